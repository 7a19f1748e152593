#pragma once
// One-line access to the advertisements from any component: each call goes to the
// AdsManager instance, and without one does nothing, answers no or runs the failure
// action. The component argument only mirrors the call site and is not used.
//
// The reward placements all follow one pattern:
//   if (AdManagerExtension::IsRewardVideoAvailable(this)) {
//       AdManagerExtension::ExecuteRewardAds(this, [self] { if (self) self->Grant(); });
//   } else {
//       AdManagerExtension::RefreshRewardVideo(this);
//       application->AlertNoAdsAvailable();
//   }
#include <functional>

namespace engine {
class Component;
}

namespace AdManagerExtension {

using Action = std::function<void()>;

// Shows a rewarded video: onCompleted runs once when it is watched to the end, onFailed
// (when given) when it ends otherwise. Without an AdsManager onFailed runs at once.
void ExecuteRewardAds(const engine::Component* component, Action onCompleted, Action onFailed = {});
// Whether a rewarded video is ready; no without an AdsManager.
bool IsRewardVideoAvailable(const engine::Component* component);
// Starts a rewarded-video load.
void RefreshRewardVideo(const engine::Component* component);
// Shows / hides the banner.
void ExecuteBanner(const engine::Component* component);
void DisableBanner(const engine::Component* component);

}  // namespace AdManagerExtension
