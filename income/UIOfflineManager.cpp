/*
 * Fills the offline-earnings panel and passes its taps on. Awake writes the diamond price, Start
 * wires the buttons, and EnableHud shows the root and rewrites the localized labels. Amounts and
 * the time away arrive as finished text through the setters, so no revenue is worked out here. The
 * collects go to OfflineManager, and the state kept between calls is _IsWatchAds, which gates the
 * video tap.
 */
#include "income/UIOfflineManager.h"

#include "ads/AnalyticsManagerExtension.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "frame/GameConfig.h"
#include "income/OfflineManager.h"
#include "ui/ApplicationLanguage.h"
#include "ui/SoundManagerExtension.h"
#include "ui/StringExtensions.h"

namespace {

// A field without a widget is skipped, so callers need not test their labels first.
void SetText(const engine::Ref<engine::Text>& field, const std::string& value) {
    if (engine::Text* text = field.get()) text->SetText(value);
}

}  // namespace

void UIOfflineManager::Awake() { Init(); }

void UIOfflineManager::Start() {
    // The handlers hold this Ref and test it on each tap, so a click that outlives the component
    // does nothing.
    engine::Ref<UIOfflineManager> self(this);
    if (engine::Button* watch = _WatchAds.get())
        watch->onClick = [self] {
            if (self) self->WatchAdsForX2();
        };
    if (engine::Button* diamonds = _ButtonDiamonds.get())
        diamonds->onClick = [self] {
            if (self) self->InteractUseDiamonds();
        };
    if (engine::Button* collect = _ButtonCollect.get())
        collect->onClick = [self] {
            if (self) self->Collect();
        };
}

void UIOfflineManager::Init() { SetText(_LabelDiamondLost, std::to_string(GameConfig::DiamondUseForRevenueOffline)); }

void UIOfflineManager::EnableHud() {
    if (engine::GameObject* hud = _TransformBonusHud.get()) hud->SetActive(true);
    // Rewritten on every opening, so a language changed while the panel was hidden takes effect.
    RefreshLanguage();
}

void UIOfflineManager::Close() {
    // Only the root is hidden: the texts and _IsWatchAds keep their last values until the setters
    // run again.
    if (engine::GameObject* hud = _TransformBonusHud.get()) hud->SetActive(false);
}

void UIOfflineManager::RefreshLanguage() {
    SetText(_LabelOfflineEarning, ApplicationLanguage::Text_label_offline_earning);
    SetText(_LabelEarned, ApplicationLanguage::Text_description_you_earned);
    SetText(_DescriptionGetRevenueFromAds,
            StringExtensions::Format(ApplicationLanguage::Text_description_revenue_from_ads,
                                     std::to_string(GameConfig::RevenueCanGetFromAds)));
    SetText(_DescriptionGetRevenueFromDiamonds,
            StringExtensions::Format(ApplicationLanguage::Text_description_revenue_from_diamonds,
                                     std::to_string(GameConfig::RevenueCanGetFromDiamond)));
}

void UIOfflineManager::UpdateTextRevenue(const std::string& value) { SetText(_TextRevenue, value); }

void UIOfflineManager::EnableWatchAds() {
    if (engine::CanvasGroup* group = _GroupWatchAds.get()) group->alpha = 1;
    _IsWatchAds = true;
}

// The button itself stays enabled, so taps still reach WatchAdsForX2, which drops them by the
// flag. Keep the alpha and the flag together, or the look and the behaviour part ways.
void UIOfflineManager::DisableWatchAds() {
    if (engine::CanvasGroup* group = _GroupWatchAds.get()) group->alpha = kDimmedAlpha;
    _IsWatchAds = false;
}

void UIOfflineManager::SetTimeAway(const std::string& value) { SetText(_DescriptionTimeGoAway, value); }

void UIOfflineManager::SetRevenueFromAds(const std::string& value) { SetText(_TextRevenueWatchAds, value); }

void UIOfflineManager::SetRevenueFromDiamonds(const std::string& value) { SetText(_TextRevenueBuyDiamond, value); }

void UIOfflineManager::WatchAdsForX2() {
    // Leaves before the sound and the analytics record, so a tap on the dimmed button leaves no
    // trace.
    if (!_IsWatchAds) return;
    if (OfflineManager* manager = OfflineManager::Instance()) manager->WatchAdsForRevenue();
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnButton);
    RecordTouchButton("watch_ads_for_more_offline_coins");
}

// The tap is recorded whatever the manager decides, so the analytics name counts taps and not
// payouts.
void UIOfflineManager::InteractUseDiamonds() {
    if (OfflineManager* manager = OfflineManager::Instance()) manager->UseDiamondForRevenue();
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnButton);
    RecordTouchButton("diamonds_for_more_offline_coins");
}

// Does not call Close itself; ending the offer is left to the manager.
void UIOfflineManager::Collect() {
    if (OfflineManager* manager = OfflineManager::Instance()) manager->DisableOfflineManager();
}

void UIOfflineManager::RecordTouchButton(const char* name) const {
    AnalyticsManagerExtension::RecordTouchButton(this, name);
}
