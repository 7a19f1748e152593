/*
 * Runs the load and show cycle of four ad formats against the installed network. A preload raises
 * the format's loading flag, installs its handlers and asks for a load; the loaded or failed event
 * lowers the flag again. Availability checks and shows read that flag and start a preload when
 * nothing is ready. When a rewarded video or an interstitial ends, its handlers preload the next
 * one, while a native ad that was taken is replaced at the next request. The state is static and
 * has no lock, so calls and events must share one thread.
 */
#include "ads/MobileAdsHelper.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/services/Services.h"

using engine::AdFormat;
using engine::AdHandlers;

namespace {

engine::IAdNetwork& Network() { return engine::Services::Ads(); }

void OnRewardedVideoLoaded() {
    MobileAdsHelper::_RewardedVideoLoading = false;
    engine::Log().info("Ads: rewarded video loaded");
}

void OnRewardedVideoFailedToLoad(const std::string& message) {
    // The flag has to fall on failure as well as on success; left up, it would block each later
    // preload and show of this format.
    MobileAdsHelper::_RewardedVideoLoading = false;
    engine::Log().info("Ads: rewarded video failed to load: {}", message);
}

// Rewarded and closed race for the pending callback: whichever comes first with it
// decides the outcome, the other finds none.
void FinishRewardedVideo(bool rewarded) {
    // Taken out before it runs, so a callback stored during the call is not wiped afterwards.
    MobileAdsHelper::RewardCallback callback = std::exchange(MobileAdsHelper::_RewardedVideoCallback, nullptr);
    if (callback) callback(rewarded);
    // Runs even when no callback was waiting. When closed follows rewarded, the second preload
    // returns at once if the first load is still in flight.
    MobileAdsHelper::PreloadRewardedVideo();
}

AdHandlers RewardedVideoHandlers() {
    AdHandlers on;
    on.loaded = OnRewardedVideoLoaded;
    on.failedToLoad = OnRewardedVideoFailedToLoad;
    on.rewarded = [] {
        engine::Log().info("Ads: rewarded video paid its reward");
        FinishRewardedVideo(true);
    };
    on.closed = [] {
        engine::Log().info("Ads: rewarded video closed");
        FinishRewardedVideo(false);
    };
    on.failedToShow = [](const std::string& message) {
        engine::Log().info("Ads: rewarded video failed to show: {}", message);
        // Set before finishing because the callback reads it: AdsManager picks its alert by this
        // flag.
        MobileAdsHelper::_LastShowFailed = true;
        FinishRewardedVideo(false);
    };
    return on;
}

AdHandlers InterstitialHandlers() {
    AdHandlers on;
    on.loaded = [] {
        MobileAdsHelper::_InterstitialLoading = false;
        engine::Log().info("Ads: interstitial loaded");
    };
    on.failedToLoad = [](const std::string& message) {
        MobileAdsHelper::_InterstitialLoading = false;
        engine::Log().info("Ads: interstitial failed to load: {}", message);
    };
    on.closed = [] {
        engine::Log().info("Ads: interstitial shown");
        // Both endings ask for the next interstitial at once, which gives it time to load before
        // the next request.
        MobileAdsHelper::PreloadInterstitial();
    };
    on.failedToShow = [](const std::string& message) {
        engine::Log().info("Ads: interstitial failed to show: {}", message);
        MobileAdsHelper::PreloadInterstitial();
    };
    return on;
}

AdHandlers BannerHandlers() {
    AdHandlers on;
    on.loaded = [] {
        MobileAdsHelper::_IsBannerLoading = false;
        // Every completed load of the view hides it; the next dialog shows it again.
        MobileAdsHelper::HideBanner();
        engine::Log().info("Ads: banner loaded");
    };
    on.failedToLoad = [](const std::string& message) {
        MobileAdsHelper::_IsBannerLoading = false;
        engine::Log().info("Ads: banner failed to load: {}", message);
    };
    return on;
}

AdHandlers NativeAdHandlers() {
    AdHandlers on;
    // The ad object arrives by its own event, apart from loaded, which lowers the flag.
    // IsNativeAdAvailable needs both to have happened.
    on.nativeLoaded = [](std::shared_ptr<engine::NativeAd> ad) { MobileAdsHelper::_NativeAd = std::move(ad); };
    on.loaded = [] {
        MobileAdsHelper::_NativeAdLoading = false;
        engine::Log().info("Ads: native ad loaded");
    };
    on.failedToLoad = [](const std::string& message) {
        MobileAdsHelper::_NativeAdLoading = false;
        engine::Log().info("Ads: native ad failed to load: {}", message);
    };
    return on;
}

// The banner view exists once its first load was asked for.
bool bannerViewCreated = false;

}  // namespace

void MobileAdsHelper::InitializeBanner(const std::string& android, const std::string& ios) {
    // The identifiers are stored first because the preload passes one to the network. If a load is
    // already in flight the preload is ignored, and the new identifier is used from the next one
    // on. The other three formats work the same way.
    _BannerIDAndroid = android;
    _BannerIDIOS = ios;
    PreloadBanner();
}

void MobileAdsHelper::InitializeInterstitial(const std::string& android, const std::string& ios) {
    _InterstitialIDAndroid = android;
    _InterstitialIDIOS = ios;
    PreloadInterstitial();
}

void MobileAdsHelper::InitializeRewardedVideo(const std::string& android, const std::string& ios) {
    _RewardedVideoIDAndroid = android;
    _RewardedVideoIDIOS = ios;
    PreloadRewardedVideo();
}

void MobileAdsHelper::InitializeNativeAd(const std::string& android, const std::string& ios) {
    _NativeAdIDAndroid = android;
    _NativeAdIDIOS = ios;
    PreloadNativeAd();
}

void MobileAdsHelper::PreloadRewardedVideo() {
    if (_RewardedVideoLoading) return;
    engine::Log().info("Ads: loading a rewarded video");
    // The flag goes up and the handlers go in before Load, so an event reported from inside that
    // call is handled and its lowering of the flag is not undone afterwards.
    _RewardedVideoLoading = true;
    Network().SetHandlers(AdFormat::RewardedVideo, RewardedVideoHandlers());
    Network().Load(AdFormat::RewardedVideo, _RewardedVideoIDAndroid);
}

void MobileAdsHelper::PreloadInterstitial() {
    if (_InterstitialLoading) return;
    engine::Log().info("Ads: loading an interstitial");
    _InterstitialLoading = true;
    Network().SetHandlers(AdFormat::Interstitial, InterstitialHandlers());
    Network().Load(AdFormat::Interstitial, _InterstitialIDAndroid);
}

void MobileAdsHelper::PreloadBanner() {
    if (_IsBannerLoading) return;
    _IsBannerLoading = true;
    engine::Log().info("Ads: loading a banner");
    // Must be set before Load: the loaded handler calls HideBanner, which leaves the network alone
    // while this is false.
    bannerViewCreated = true;
    Network().SetHandlers(AdFormat::Banner, BannerHandlers());
    Network().Load(AdFormat::Banner, _BannerIDAndroid);
}

void MobileAdsHelper::PreloadNativeAd() {
    if (_NativeAdLoading) return;
    _NativeAdLoading = true;
    engine::Log().info("Ads: loading a native ad");
    Network().SetHandlers(AdFormat::Native, NativeAdHandlers());
    Network().Load(AdFormat::Native, _NativeAdIDAndroid);
}

bool MobileAdsHelper::IsRewardedVideoAvailable() {
    // The flag is tested first. During a load the network is not asked, and the preload below
    // returns at once, so checking every frame does not pile up requests.
    if (!_RewardedVideoLoading && Network().IsLoaded(AdFormat::RewardedVideo)) return true;
    PreloadRewardedVideo();
    return false;
}

bool MobileAdsHelper::IsInterstitialAvailable() {
    if (!_InterstitialLoading && Network().IsLoaded(AdFormat::Interstitial)) return true;
    PreloadInterstitial();
    return false;
}

bool MobileAdsHelper::IsBannerAvailable() {
    // Banner readiness is judged from these two flags, without asking the network.
    if (!_IsBannerLoading && bannerViewCreated) return true;
    PreloadBanner();
    return false;
}

bool MobileAdsHelper::IsNativeAdAvailable() {
    // Readiness here means an ad is held in the slot, so it ends as soon as GetNativeAd hands that
    // ad out.
    if (!_NativeAdLoading && _NativeAd) return true;
    PreloadNativeAd();
    return false;
}

void MobileAdsHelper::ShowRewardedVideo(RewardCallback callback) {
    if (_RewardedVideoLoading || !Network().IsLoaded(AdFormat::RewardedVideo)) {
        PreloadRewardedVideo();
        return;
    }
    engine::Log().info("Ads: showing a rewarded video");
    // Cleared for each video, so that an earlier failure does not decide this one's alert. It and
    // the callback are set before Show because the outcome may arrive during that call.
    _LastShowFailed = false;
    _RewardedVideoCallback = std::move(callback);
    Network().Show(AdFormat::RewardedVideo);
}

void MobileAdsHelper::ShowInterstitial() {
    if (_InterstitialLoading || !Network().IsLoaded(AdFormat::Interstitial)) {
        PreloadInterstitial();
        return;
    }
    engine::Log().info("Ads: showing an interstitial");
    Network().Show(AdFormat::Interstitial);
}

void MobileAdsHelper::ShowBanner() {
    // A request made during a load is not remembered: the loaded handler hides the view, and it
    // takes another ShowBanner to display it.
    if (_IsBannerLoading || !bannerViewCreated) {
        PreloadBanner();
        return;
    }
    engine::Log().info("Ads: showing the banner");
    Network().Show(AdFormat::Banner);
}

void MobileAdsHelper::HideBanner() {
    engine::Log().info("Ads: hiding the banner");
    if (bannerViewCreated) Network().Hide(AdFormat::Banner);
}

std::shared_ptr<engine::NativeAd> MobileAdsHelper::GetNativeAd() {
    if (!IsNativeAdAvailable()) return nullptr;
    // Empties the slot, so each ad goes to one caller, who then holds it. The next availability
    // check finds none and starts a preload.
    return std::exchange(_NativeAd, nullptr);
}

void MobileAdsHelper::Reset() {
    _BannerIDAndroid.clear();
    _BannerIDIOS.clear();
    _InterstitialIDAndroid.clear();
    _InterstitialIDIOS.clear();
    _RewardedVideoIDAndroid.clear();
    _RewardedVideoIDIOS.clear();
    _NativeAdIDAndroid.clear();
    _NativeAdIDIOS.clear();
    // Lowering the flags lets the next initialisation load again even if an earlier request never
    // reported back.
    _RewardedVideoLoading = _InterstitialLoading = _IsBannerLoading = _NativeAdLoading = false;
    _NativeAd.reset();
    _RewardedVideoCallback = nullptr;
    _LastShowFailed = false;
    bannerViewCreated = false;
}
