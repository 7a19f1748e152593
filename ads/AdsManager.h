#pragma once
// The game-facing side of the advertisements: on creation it initialises the four
// formats (banner, interstitial, rewarded video, native ad) with the unit identifiers
// of the settings, then it shows the rewarded videos of the reward placements, paces
// the interstitials between dialogs and shows the banner while a dialog is open. A
// persistent controller: it outlives scene changes, and a second copy destroys itself.
//
// Talks to: MobileAdsHelper (the network's formats), the settings (unit identifiers),
// ApplicationManager and the message layer (telling the player why a video paid
// nothing). Components reach it through AdManagerExtension.
#include <cstdint>
#include <functional>

#include "frame/Singleton.h"

class AdsManager : public Singleton<AdsManager> {
public:
    using Action = std::function<void()>;

    // The setting keys of the unit identifiers, in the order the formats start.
    static constexpr const char* kBannerUnitKey = "ad_unit_banner";
    static constexpr const char* kInterstitialUnitKey = "ad_unit_interstitial";
    static constexpr const char* kRewardedUnitKey = "ad_unit_rewarded";
    static constexpr const char* kNativeUnitKey = "ad_unit_native";

    AdsManager();
    AdsManager(const AdsManager&) = delete;
    AdsManager& operator=(const AdsManager&) = delete;

    // Registers; the registered instance initialises the four formats (each starts
    // its first load).
    void Awake() override;

    // Shows the rewarded video: a video watched to the end runs OnCompletedRewardVideo,
    // any other end OnFailedRewardVideo and tells the player why nothing was paid; the
    // action that ran is cleared. Not ready: a load starts and neither runs.
    void ShowRewardVideo();
    // Whether a rewarded video is ready (a load starts when it is not).
    bool IsRewardVideoAvailable() const;
    // Starts a rewarded-video load unless one is in flight.
    void RefreshRewardVideo();
    // Shows the banner (a dialog opened).
    void ShowBanner();
    // Hides the banner (the dialog closed).
    void HideBanner();
    // A dialog closed: every fourth request shows an interstitial (when one is ready).
    void ShowInterstitial();

    // The alert for a rewarded video that paid nothing: the no-video alert when the
    // network could not show it, else the text that only a whole video pays.
    static void AlertRewardNotPaid();

    Action OnCompletedRewardVideo;   // runs once a video is watched to the end
    Action OnFailedRewardVideo;      // runs when it ends otherwise
    std::int32_t InterstitialCount = 0;  // designer: the pacing counter's start value
};
