#pragma once
// The game's hold on the ad network: the unit identifier and the loading flag of each
// of the four formats, the loaded native ad waiting to be taken and the callback of the
// rewarded video on screen. Everything else asks it whether a format is ready, and
// shows or hides through it. It talks to the installed network (Services::Ads()) and
// sets its handlers there at every preload, so a network installed later (a test's)
// reports to it as well.
//
// While a load is in flight a format counts as not ready and further preloads are
// ignored; nothing retries a failed load by itself, the next check or show does.
// Main thread only (the network delivers its events there).
#include <functional>
#include <memory>
#include <string>

#include "engine/services/AdNetwork.h"

class MobileAdsHelper {
public:
    using RewardCallback = std::function<void(bool rewarded)>;

    static void InitializeBanner(const std::string& android, const std::string& ios);
    static void InitializeInterstitial(const std::string& android, const std::string& ios);
    static void InitializeRewardedVideo(const std::string& android, const std::string& ios);
    static void InitializeNativeAd(const std::string& android, const std::string& ios);

    static void PreloadBanner();
    static void PreloadInterstitial();
    static void PreloadRewardedVideo();
    static void PreloadNativeAd();

    // Yes when that format is ready; otherwise a preload starts and the answer is no.
    static bool IsRewardedVideoAvailable();
    static bool IsInterstitialAvailable();
    static bool IsBannerAvailable();
    static bool IsNativeAdAvailable();

    // Shows the video when ready and keeps callback for its outcome: yes when the
    // video paid its reward, no when it closed first or the network could not show it
    // (then _LastShowFailed is set). Not ready: a preload starts and the callback is
    // dropped uncalled.
    static void ShowRewardedVideo(RewardCallback callback);
    static void ShowInterstitial();
    static void ShowBanner();
    static void HideBanner();
    // Hands out the loaded native ad and clears the slot; none (and a preload) when
    // no ad is ready.
    static std::shared_ptr<engine::NativeAd> GetNativeAd();

    // Forgets every identifier, flag, ad and callback (a new process; tests). The
    // handlers subscribed at the network stay until the network is replaced.
    static void Reset();

    // The unit identifiers (empty until initialised).
    inline static std::string _BannerIDAndroid, _BannerIDIOS;
    inline static std::string _InterstitialIDAndroid, _InterstitialIDIOS;
    inline static std::string _RewardedVideoIDAndroid, _RewardedVideoIDIOS;
    inline static std::string _NativeAdIDAndroid, _NativeAdIDIOS;

    // A load request of that format is in flight.
    inline static bool _RewardedVideoLoading = false;
    inline static bool _InterstitialLoading = false;
    inline static bool _IsBannerLoading = false;
    inline static bool _NativeAdLoading = false;

    // The last loaded native ad, waiting to be taken.
    inline static std::shared_ptr<engine::NativeAd> _NativeAd;
    // The callback of the rewarded video being shown.
    inline static RewardCallback _RewardedVideoCallback;
    // The last rewarded video asked for could not be shown (its callback got no), so
    // the caller can tell the player instead of failing silently.
    inline static bool _LastShowFailed = false;
};
