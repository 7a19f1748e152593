#pragma once
// The welcome-back panel: the coins earned while away, the time they pay for, and the
// three ways to collect them (plain, seven times after a video, three times for 5
// diamonds). The video button dims once used and then ignores taps.
//
// Talks to: OfflineManager (the three collects), the sound manager, the localized
// labels, AnalyticsManagerExtension (the touch-button names).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
class CanvasGroup;
class GameObject;
class SpriteRenderer;
class Text;
}  // namespace engine

class UIOfflineManager : public engine::Component {
public:
    // Sets the diamond price label (the labels that never change).
    void Awake() override;
    // Connects the optional buttons.
    void Start() override;

    void Init();
    // Shows the panel with its labels / hides it.
    void EnableHud();
    void Close();
    void RefreshLanguage();
    void UpdateTextRevenue(const std::string& value);
    // The video button: full and tappable / dimmed and ignoring taps.
    void EnableWatchAds();
    void DisableWatchAds();
    void SetTimeAway(const std::string& value);
    void SetRevenueFromAds(const std::string& value);
    void SetRevenueFromDiamonds(const std::string& value);
    // The buttons: the video (ignored once dimmed), the diamonds, the plain collect.
    void WatchAdsForX2();
    void InteractUseDiamonds();
    void Collect();

    bool IsWatchAds() const { return _IsWatchAds; }

    engine::Ref<engine::GameObject> _TransformBonusHud;      // designer: the panel root
    engine::Ref<engine::Text> _TextRevenue;                  // designer: the offer
    engine::Ref<engine::Text> _TextRevenueWatchAds;          // designer: the offer after a video
    engine::Ref<engine::Text> _TextRevenueBuyDiamond;        // designer: the offer after diamonds
    engine::Ref<engine::Button> _WatchAds;                   // designer: the video button
    engine::Ref<engine::CanvasGroup> _GroupWatchAds;         // designer: its fade group
    engine::Ref<engine::SpriteRenderer> _IconReward;         // designer, optional
    engine::Ref<engine::Text> _LabelOfflineEarning;          // designer: labels
    engine::Ref<engine::Text> _LabelEarned;
    engine::Ref<engine::Text> _DescriptionGetRevenueFromAds;
    engine::Ref<engine::Text> _DescriptionGetRevenueFromDiamonds;
    engine::Ref<engine::Text> _LabelDiamondLost;             // designer: the diamond price
    engine::Ref<engine::Text> _DescriptionTimeGoAway;        // designer: the time paid for
    engine::Ref<engine::Button> _ButtonDiamonds;             // designer, optional: calls InteractUseDiamonds
    engine::Ref<engine::Button> _ButtonCollect;              // designer, optional: calls Collect

    static constexpr float kDimmedAlpha = 0.5f;

private:
    void RecordTouchButton(const char* name) const;

    bool _IsWatchAds = false;
};
