/*
 * Forwards each call to the current AdsManager instance, looked up anew every time because there
 * may be none.
 */
#include "ads/AdManagerExtension.h"

#include <utility>

#include "ads/AdsManager.h"

namespace AdManagerExtension {

void ExecuteRewardAds(const engine::Component*, Action onCompleted, Action onFailed) {
    AdsManager* ads = AdsManager::Instance();
    if (!ads) {
        // onFailed may be empty, and calling an empty std::function throws, so it is tested first.
        if (onFailed) onFailed();
        return;
    }
    // Both fields are set before the show because the outcome callback reads them; an earlier pair
    // is overwritten, even by an empty onFailed.
    ads->OnCompletedRewardVideo = std::move(onCompleted);
    ads->OnFailedRewardVideo = std::move(onFailed);
    ads->ShowRewardVideo();
}

bool IsRewardVideoAvailable(const engine::Component*) {
    AdsManager* ads = AdsManager::Instance();
    return ads && ads->IsRewardVideoAvailable();
}

void RefreshRewardVideo(const engine::Component*) {
    if (AdsManager* ads = AdsManager::Instance()) ads->RefreshRewardVideo();
}

void ExecuteBanner(const engine::Component*) {
    if (AdsManager* ads = AdsManager::Instance()) ads->ShowBanner();
}

void DisableBanner(const engine::Component*) {
    if (AdsManager* ads = AdsManager::Instance()) ads->HideBanner();
}

}  // namespace AdManagerExtension
