/*
 * Names the ad formats and implements a scripted ad network that answers from preset results. Load
 * and Show update their counters at once and push outcomes onto queue_ as closures; Poll runs
 * those, calling the handlers set for the format. A load must be delivered by Poll before Show can
 * succeed, and a full-screen show uses it up. The per-format arrays share the enum value as index.
 */
#include "engine/services/AdNetwork.h"

#include <utility>

namespace engine {

const char* AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner: return "banner";
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::RewardedVideo: return "rewarded";
        case AdFormat::Native: return "native";
    }
    return "unknown";
}

namespace {

// A native ad of the script: records which views the game registered.
class ScriptedNativeAd final : public NativeAd {
public:
    explicit ScriptedNativeAd(std::shared_ptr<std::vector<NativeAdView>> registered)
        : registered_(std::move(registered)) {}

    bool RegisterView(NativeAdView which, GameObject* view) override {
        if (!view) return false;
        registered_->push_back(which);
        return true;
    }

private:
    // Shared with the network, so a view registered on any of its ads lands in the one list
    // RegisteredViews returns.
    std::shared_ptr<std::vector<NativeAdView>> registered_;
};

}  // namespace

ScriptedAdNetwork::ScriptedAdNetwork() : registered_(std::make_shared<std::vector<NativeAdView>>()) {
    for (LoadAnswer& answer : loadAnswer_) answer = LoadAnswer::Fill;
}

void ScriptedAdNetwork::SetHandlers(AdFormat format, AdHandlers handlers) {
    handlers_[Index(format)] = std::move(handlers);
}

void ScriptedAdNetwork::Load(AdFormat format, const std::string& unitId) {
    const int i = Index(format);
    ++loads_[i];
    unitIds_.push_back(unitId);
    // The answer is fixed at the call, while handlers_ is read at delivery: SetLoadAnswer after
    // Load changes nothing for this request, SetHandlers does.
    const LoadAnswer answer = loadAnswer_[i];
    Queue([this, format, i, answer] {
        AdHandlers& on = handlers_[i];
        if (answer != LoadAnswer::Fill) {
            if (on.failedToLoad) on.failedToLoad(answer == LoadAnswer::NoFill ? "no fill" : "network error");
            return;
        }
        if (format == AdFormat::Native) {
            auto ad = std::make_shared<ScriptedNativeAd>(registered_);
            ad->headline = nativeHeadline;
            ad->body = nativeBody;
            ad->callToAction = nativeCallToAction;
            ad->icon = Sprite{"ad_icon"};
            ad->images = {Sprite{"ad_main"}};
            if (on.nativeLoaded) on.nativeLoaded(std::move(ad));
        } else {
            // Set at delivery, so a first load leaves IsLoaded false until Poll has run.
            loaded_[i] = true;
        }
        if (on.loaded) on.loaded();
    });
}

void ScriptedAdNetwork::Show(AdFormat format) {
    const int i = Index(format);
    ++shows_[i];
    if (format == AdFormat::Banner) {
        // Showing a banner does not clear its slot, so it can be hidden and shown again after one
        // load.
        bannerVisible_ = loaded_[i];
        return;
    }
    if (format == AdFormat::Native) return;
    if (!loaded_[i] || showAnswer_ == ShowAnswer::FailToShow) {
        Queue([this, i] {
            if (handlers_[i].failedToShow) handlers_[i].failedToShow("ad not ready");
        });
        return;
    }
    loaded_[i] = false;
    showing_ = true;
    showingFormat_ = format;
    const ShowAnswer answer = showAnswer_;
    Queue([this, i] {
        if (handlers_[i].opened) handlers_[i].opened();
    });
    if (answer == ShowAnswer::Opened) return;
    // Queued behind the opened event, so one Poll delivers opened, then rewarded if due, then
    // closed.
    Finish(answer == ShowAnswer::Rewarded);
}

void ScriptedAdNetwork::Finish(bool rewarded) {
    const int i = Index(showingFormat_);
    const bool rewardedVideo = showingFormat_ == AdFormat::RewardedVideo;
    Queue([this, i, rewarded, rewardedVideo] {
        // Cleared before the handlers run, so IsShowingFullScreen is already false when they are
        // called.
        showing_ = false;
        if (rewarded && rewardedVideo && handlers_[i].rewarded) handlers_[i].rewarded();
        if (handlers_[i].closed) handlers_[i].closed();
    });
}

void ScriptedAdNetwork::Hide(AdFormat format) {
    ++hides_[Index(format)];
    if (format == AdFormat::Banner) bannerVisible_ = false;
}

void ScriptedAdNetwork::Poll() {
    // Events queued while delivering wait for the next poll, as a real network's would.
    std::deque<std::function<void()>> due = std::exchange(queue_, {});
    for (auto& event : due) event();
}

}  // namespace engine
