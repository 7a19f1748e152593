/*
 * Runs the bonus item's cycle of hiding, waiting, appearing with an offer, being tapped and
 * paying. AppearBonusCurrency drives the cycle, and the drift's end-of-pass callback draws new
 * offers in between; both go through RollOffer and UpdateReward. A press enters at
 * PostPositionBonusCoins and either pays at once or opens the panel, whose video pays later. Both
 * ways end in OnWatchAdsCompleted, which stores the claim time before it restarts the cycle,
 * because the routine works out its wait from that time.
 */
#include "engagement/BonusManager.h"

#include <algorithm>
#include <chrono>

#include "ads/AdManagerExtension.h"
#include "ads/AnalyticsManagerExtension.h"
#include "board/FxMoving.h"
#include "board/GameActionManager.h"
#include "board/GameManager.h"
#include "engagement/MissionManagerExtension.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "frame/ActionManagerExtension.h"
#include "frame/ApplicationManager.h"
#include "frame/GameConfig.h"
#include "frame/GameData.h"
#include "income/EarningManager.h"
#include "state/Helper.h"
#include "state/PlayerData.h"
#include "ui/ApplicationLanguage.h"
#include "ui/SoundManagerExtension.h"

using ActionEnums::ActionID;

// Income below 1 is raised to 1 only at unit 0. An income of 0.2 at unit 0 with quantity 300 gives
// 1 * 300 = 300, while 2.5 at unit 1 with quantity 600 gives 1500 at unit 1, which FixUnit then
// brings to normal form.
void BonusManager::CashReward(double p, int u, int quantity, double& value, int& unit) {
    if (u == 0 && p < 1) p = 1;
    value = p * quantity;
    unit = u;
    Helper::FixUnit(value, unit);
}

// A centre of (2, 5) with width 3 and height 2 takes x between 0.5 and 3.5 and y between 4 and 6,
// edges left out; z plays no part.
bool BonusManager::IsInsideTapArea(engine::Vector3 centre, float width, float height, float x, float y) {
    return centre.x - width / 2 < x && x < centre.x + width / 2 && centre.y - height / 2 < y &&
           y < centre.y + height / 2;
}

void BonusManager::Awake() {
    Singleton<BonusManager>::Awake();
    if (engine::GameObject* panel = transform_hub_reward.get()) panel->SetActive(false);
}

void BonusManager::Start() {
    // The callbacks hold a Ref and test it on the click, so a button that outlives the manager
    // does nothing.
    engine::Ref<BonusManager> self(this);
    if (engine::Button* button = button_watch_ads.get())
        button->onClick = [self] {
            if (self) self->InteractWatchAdsForReward();
        };
    if (engine::Button* button = button_close.get())
        button->onClick = [self] {
            if (self) self->InteractClose();
        };
    // An instance that is not the registered singleton stops here, so it neither listens to events
    // nor runs a second appear routine.
    if (!IsRegisteredInstance()) return;
    RefreshAppearBonusCurrency();
    Subscribe();
    IsReady = true;
}

void BonusManager::OnApplicationPause(bool paused) {
    // The restart works the wait out again from the clock, so time spent away counts towards the
    // cool-down.
    if (!paused && IsRegisteredInstance()) RefreshAppearBonusCurrency();
}

void BonusManager::OnDestroy() {
    if (IsRegisteredInstance()) {
        Unsubscribe();
        if (ApplicationManager* application = ApplicationManager::Instance())
            if (application->CurrentDialog() == this) application->UnSetDialog(this);
    }
    Singleton<BonusManager>::OnDestroy();
}

void BonusManager::Subscribe() {
    // The flag keeps a second call from registering the handlers twice, and Unsubscribe uses it to
    // do nothing when there is nothing to remove.
    if (subscribed_) return;
    subscribed_ = true;
    ActionManagerExtension::RegisterActionEvent(this, ActionID::SetStateInteractUI,
                                                ActionCallback::Bind(this, &BonusManager::HandleStateInteractUI));
    if (FxMoving* drift = fx_moving_bonus.get()) {
        engine::Ref<BonusManager> self(this);
        moving_end_id = drift->AddOnMovingEnd([self] {
            // The offer on an open panel is the one its video pays: it holds still.
            if (self && !self->IsEnable) self->RollOffer();
        });
    }
}

void BonusManager::Unsubscribe() {
    if (!subscribed_) return;
    subscribed_ = false;
    ActionManagerExtension::RemoveActionEvent(this, ActionID::SetStateInteractUI,
                                              ActionCallback::Bind(this, &BonusManager::HandleStateInteractUI));
    if (FxMoving* drift = fx_moving_bonus.get()) drift->RemoveOnMovingEnd(moving_end_id);
}

// Only the flag changes: while it is false the item keeps drifting and changing offers, but
// PostPositionBonusCoins turns presses away.
void BonusManager::HandleStateInteractUI(const ActionParam& param) { IsReady = UnboxBool(param, true); }

void BonusManager::RefreshAppearBonusCurrency() {
    // Two routines at once would hide and show the same item against each other, so the old one is
    // stopped first.
    if (handle_appear_bonus_currency) StopCoroutine(handle_appear_bonus_currency);
    handle_appear_bonus_currency = StartCoroutine(AppearBonusCurrency());
}

engine::Routine BonusManager::AppearBonusCurrency() {
    // With a cool-down of 60 seconds, an elapsed time of 45 leaves a wait of 15, 100 leaves 0 and
    // -500 leaves 60.
    const double cooldown = GameConfig::MaxTimeWaitingAppearCurrency;
    double elapsed = Helper::GetElapsedSeconds(PlayerData::_LastTimeAppearBonusCurrency);
    // The stamp keeps whole seconds; a claim of this run is timed to the frame.
    if (!claim_stamp_.empty() && claim_stamp_ == PlayerData::_LastTimeAppearBonusCurrency)
        elapsed = std::chrono::duration<double>(Helper::GetUtcTime() - claim_moment_).count();
    // A stamp ahead of the clock (the clock was set back) waits one cool-down, not until then.
    const double wait = std::clamp(cooldown - elapsed, 0.0, cooldown);
    // Taps are refused before the shrink starts, so an item on its way out cannot be claimed
    // again.
    is_enabled_bonus_currency = false;
    engine::GameObject* item = transform_bonus_coins.get();
    if (item) engine::Tween::Scale(item->transform(), 0.0f, kShrinkSeconds).SetEase(engine::Ease::InBack);
    co_await engine::WaitForSeconds(kShrinkSeconds);

    // Fetched again after each wait, since the item may have been destroyed in the meantime.
    item = transform_bonus_coins.get();
    if (item) item->SetActive(false);
    co_await engine::WaitForSeconds(wait);

    item = transform_bonus_coins.get();
    if (item) {
        item->SetActive(true);
        // A scale animation still running would go on writing the scale, so it is ended before the
        // item is set to 0 and grown to kShownScale.
        engine::Tween::Complete(item->transform(), false);
        item->transform()->SetLocalScale({0, 0, 0});
        engine::Tween::Scale(item->transform(), kShownScale, kShrinkSeconds);
    }
    is_enabled_bonus_currency = true;
    RollOffer();
    handle_appear_bonus_currency = {};
}

void BonusManager::RollOffer() {
    if (_CurrencyData) _BonusCurrencyId = _CurrencyData->GetRandomBonus();
    UpdateReward();
}

void BonusManager::UpdateReward() {
    // FreeCash and None leave this null, which hides both currency badges; the offer's own picture
    // is set separately below.
    const engine::Sprite* currency = nullptr;
    if (GameData* data = GameData::Instance()) {
        if (_BonusCurrencyId == BonusId::X5Cash) currency = data->CurrencyIcon.GetIconCurrency(CurrencyId::Cash);
        if (_BonusCurrencyId == BonusId::FreeDiamonds)
            currency = data->CurrencyIcon.GetIconCurrency(CurrencyId::Diamonds);
    }
    for (engine::SpriteRenderer* icon : {icon_currency.get(), icon_currency_ui.get()}) {
        if (!icon) continue;
        icon->gameObject()->SetActive(currency != nullptr);
        if (currency) icon->sprite = *currency;
    }

    const int quantity = _CurrencyData ? _CurrencyData->GetQuantity(_BonusCurrencyId) : 0;
    ApplicationManager* application = ApplicationManager::Instance();
    std::string text;
    if (_BonusCurrencyId == BonusId::FreeDiamonds) {
        profit = quantity;
        profit_unit = 0;
        if (application) text = application->AppendFromUnit(quantity, 0);
    } else if (_BonusCurrencyId == BonusId::FreeCash || _BonusCurrencyId == BonusId::X5Cash) {
        const EarningManager* earning = EarningManager::Instance();
        // Without an EarningManager the income counts as 0, which CashReward raises to 1 a second,
        // so an amount is still shown.
        CashReward(earning ? earning->ProfitPerSec() : 0, earning ? earning->ProfitUnit() : 0, quantity, profit,
                   profit_unit);
        if (application) text = application->AppendFromCashUnit(profit, profit_unit);
    }
    if (engine::Text* label = label_value_get.get()) label->SetText(text);

    if (engine::SpriteRenderer* icon = icon_reward.get()) {
        const engine::Sprite* picture = _CurrencyData ? _CurrencyData->GetIcon(_BonusCurrencyId) : nullptr;
        icon->sprite = picture ? *picture : engine::Sprite{};
    }
}

engine::Vector3 BonusManager::GetPositionBonusCoins() const {
    const engine::GameObject* item = transform_bonus_coins.get();
    return item ? item->transform()->position() : engine::Vector3{};
}

bool BonusManager::PostPositionBonusCoins(float x, float y, float z) {
    (void)z;
    if (IsEnable || !IsReady || !is_enabled_bonus_currency) return false;
    if (const ApplicationManager* application = ApplicationManager::Instance())
        if (application->IsDialogEnable) return false;
    // The live position is used because the item moves. It is also kept for the payout: while the
    // panel is open the IsEnable test above returns first, so the spot of the opening tap is still
    // stored when the video pays.
    const engine::Vector3 c = GetPositionBonusCoins();
    position_bonus_coins = c;
    if (!IsInsideTapArea(c, width_bonus_currency, height_bonus_currency, x, y)) return false;

    if (_BonusCurrencyId == BonusId::FreeCash) {
        // FreeCash shares the claim path of the videos, so the cool-down, the stored stamp and the
        // mission event apply to it too.
        OnWatchAdsCompleted(BonusId::FreeCash, _CurrencyData ? _CurrencyData->GetQuantity(BonusId::FreeCash) : 0);
        if (GameActionManager* actions = GameActionManager::Instance()) {
            actions->InstanceFxTapCoins(c.x, c.y - 1, c.z);
            actions->InstanceFxTapFlower(c.x, c.y - 1, c.z);
        }
        SoundManagerExtension::PlayAudioSound(this, SoundId::BalloonClick);
        AnalyticsManagerExtension::RecordTouchButton(this, "free_bonus_cash_reward");
        return true;
    }
    EnableHud();
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnButton);
    return true;
}

void BonusManager::EnableHud() {
    if (ApplicationManager* application = ApplicationManager::Instance()) application->SetDialog(this);
    if (engine::Text* text = description_watch_ads.get())
        text->SetText(ApplicationLanguage::Text_description_watch_to_get_free);
    if (engine::Text* text = label_bonus_reward.get()) text->SetText(ApplicationLanguage::Text_label_bonus_reward);
    // The amount follows the income of the moment the panel opens.
    UpdateReward();
    if (GameManager* board = GameManager::Instance()) board->DisableTouch();
    IsEnable = true;
    if (engine::GameObject* panel = transform_hub_reward.get()) panel->SetActive(true);
}

// Also runs after a FreeCash claim, when the panel was never opened, so no step here may rely on
// EnableHud having run.
void BonusManager::DisableHud() {
    if (GameManager* board = GameManager::Instance()) board->EnableTouch();
    if (ApplicationManager* application = ApplicationManager::Instance()) application->UnSetDialog(this);
    IsEnable = false;
    if (engine::GameObject* panel = transform_hub_reward.get()) panel->SetActive(false);
}

void BonusManager::InteractClose() {
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnButton);
    DisableHud();
}

void BonusManager::InteractWatchAdsForReward() {
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnButton);
    if (AdManagerExtension::IsRewardVideoAvailable(this)) {
        engine::Ref<BonusManager> self(this);
        AdManagerExtension::ExecuteRewardAds(this, [self] {
            if (!self) return;
            const BonusId id = self->_BonusCurrencyId;
            self->OnWatchAdsCompleted(id, self->_CurrencyData ? self->_CurrencyData->GetQuantity(id) : 0);
            if (id == BonusId::FreeDiamonds)
                AnalyticsManagerExtension::RecordTouchButton(self.get(), "watch_ads_for_bonus_diamonds");
            if (id == BonusId::X5Cash) AnalyticsManagerExtension::RecordTouchButton(self.get(), "watch_ads_for_bonus_cash");
        });
        return;
    }
    // With no video ready, another is requested and the panel stays open, so the player can try
    // again or close it.
    AdManagerExtension::RefreshRewardVideo(this);
    if (ApplicationManager* application = ApplicationManager::Instance()) application->AlertNoAdsAvailable();
}

void BonusManager::OnWatchAdsCompleted(BonusId id, int quantity) {
    if (id == BonusId::FreeDiamonds) {
        GameActionManager* actions = GameActionManager::Instance();
        // This method changes and saves the balance itself only when there is no
        // GameActionManager; otherwise it hands the quantity to the diamond flight.
        if (!actions) {
            PlayerData::Diamonds += quantity;
            PlayerData::SaveDiamonds();
            ActionManagerExtension::PostActionEvent(this, ActionID::RefreshUIDiamonds);
        } else {
            actions->InstanceFxDiamonds(engine::Vector3{}, actions->GetPositionHubDiamonds(), quantity);
        }
    } else if (id == BonusId::FreeCash || id == BonusId::X5Cash) {
        if (const EarningManager* earning = EarningManager::Instance()) {
            double value = 0;
            int unit = 0;
            // The cash is worked out again from the present income, not taken from profit: 300
            // seconds shown as 3000 at 10 a second pay 3600 if the income has risen to 12.
            CashReward(earning->ProfitPerSec(), earning->ProfitUnit(), quantity, value, unit);
            if (GameManager* board = GameManager::Instance())
                board->FxEarnCoin(value, unit, position_bonus_coins.x, position_bonus_coins.y, position_bonus_coins.z);
        }
    }
    // Moment and stamp are set together, since AppearBonusCurrency uses the moment only while the
    // stored stamp equals claim_stamp_. Both must be in place before RefreshAppearBonusCurrency,
    // or the new routine could count from the previous claim and skip the wait.
    claim_moment_ = Helper::GetUtcTime();
    claim_stamp_ = Helper::ToTimeString(claim_moment_);
    PlayerData::_LastTimeAppearBonusCurrency = claim_stamp_;
    PlayerData::SaveLastTimeAppearBonusCurrency();
    RefreshAppearBonusCurrency();
    DisableHud();
    MissionManagerExtension::PostMissionEvent(this, MissionId::GetBonus);
}
