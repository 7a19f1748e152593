#pragma once
// Entry point of the advertisement placements. The ad placement work fills these in;
// until then they only log, and no scene creates this controller yet.
#include "frame/Singleton.h"

class AdsManager : public Singleton<AdsManager> {
public:
    // Shows the banner (a dialog opened).
    void ShowBanner();
    // Hides the banner (the dialog closed).
    void HideBanner();
    // Asks for an interstitial after a dialog closed; the placement decides whether one shows.
    void ShowInterstitial();
};
