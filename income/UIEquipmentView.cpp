/*
 * Shows one upgradable item with its level, effect and price, and sells the next level for the
 * currency its data names. Init binds the data and reads the saved level; Refresh then derives
 * price and effect from that level and caches them for the button state and the charge.
 * InteractUpgrade takes the payment, or plays a video, before CompleteUpgrade raises and saves the
 * level and refreshes the view. Amounts travel as a value plus a unit, where each unit step is a
 * factor of 1000. While enabled, the view also rechecks its button whenever coins change.
 */
#include "income/UIEquipmentView.h"

#include <cmath>
#include <string>

#include "ads/AdManagerExtension.h"
#include "board/GameActionManager.h"
#include "board/GameManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"
#include "frame/ActionManagerExtension.h"
#include "frame/ApplicationManager.h"
#include "state/Helper.h"
#include "state/PlayerData.h"
#include "state/Unit.h"
#include "ui/ApplicationLanguage.h"
#include "ui/SoundManagerExtension.h"
#include "ui/StringExtensions.h"

namespace {

using ActionEnums::ActionID;

void SetWidgetText(const engine::Ref<engine::Text>& widget, const std::string& text) {
    if (engine::Text* label = widget.get()) label->SetText(text);
}

}  // namespace

// The price compounds from level 0, which costs the plain Price: a Price of 5 with a coefficient
// of 2 gives 40 at level 3, before the unit is adjusted. The level is the current one, so this is
// the cost of the next upgrade.
void UIEquipmentView::GetPrice(const EquipmentData& data, int level, double& value, int& unit) {
    value = static_cast<double>(data.Price) * std::pow(static_cast<double>(data.PriceCoefficient), level);
    unit = data.PriceUnit;
    Helper::FixUnit(value, unit);
    // A designer price such as 5 at unit 1 is not normal; comparisons need it normal.
    Helper::FixNumber(value, unit);
}

// Level 0 gives a factor of 1, meaning no change; a coefficient of 1.1 gives 1.21 at level 2.
void UIEquipmentView::GetEffect(const EquipmentData& data, int level, double& value, int& unit) {
    value = std::pow(static_cast<double>(data.UpgradeCoefficient), level);
    unit = 0;
    Helper::FixUnit(value, unit);
}

// A MaxLevel of 0 or less means no limit. With 10, level 9 can still be upgraded and level 10
// cannot.
bool UIEquipmentView::IsMaxLevel(const EquipmentData& data, int level) {
    return data.MaxLevel > 0 && level >= data.MaxLevel;
}

// Turns a value and unit into one plain number: 2.5 at unit 2 is 2,500,000.
double UIEquipmentView::WholeAmount(double value, int unit) { return value * std::pow(1000.0, unit); }

bool UIEquipmentView::CanAfford(CurrencyId currency, double value, int unit) {
    switch (currency) {
        case CurrencyId::Cash: return Helper::IsEqualOrSmaller(PlayerData::Coins, PlayerData::CoinUnit, value, unit);
        case CurrencyId::Coca: return Helper::IsEqualOrSmaller(PlayerData::Coca, PlayerData::CocaUnit, value, unit);
        // Compounding can leave a fraction, so the price is rounded down for this check: 10.8
        // counts as 10.
        case CurrencyId::Diamonds: return PlayerData::Diamonds >= std::floor(WholeAmount(value, unit));
        case CurrencyId::Ads: return true;
        case CurrencyId::Lock: return false;
    }
    // Reached when the number cast from the item's data matches no enumerator; such a currency can
    // never be afforded.
    return false;
}

bool UIEquipmentView::IsUpgradeEnabled(const EquipmentData& data, int level, int playerLevel, bool affordable) {
    return playerLevel >= data.UpgradeFromLevel && !IsMaxLevel(data, level) && affordable;
}

void UIEquipmentView::OnEnable() {
    ActionManagerExtension::RegisterActionEvent(this, ActionID::RefreshUICoins,
                                                ActionCallback::Bind(this, &UIEquipmentView::OnRefreshUiCoins));
}

void UIEquipmentView::OnDisable() {
    // Names the same event, object and method as OnEnable; change the two together, or the
    // callback may stay registered on a disabled view.
    ActionManagerExtension::RemoveActionEvent(this, ActionID::RefreshUICoins,
                                              ActionCallback::Bind(this, &UIEquipmentView::OnRefreshUiCoins));
}

void UIEquipmentView::Init(const EquipmentData* data) {
    // Init can run again for another item, so the handler is attached only if the button has none.
    // It reads the view's current data at click time and needs no renewal.
    if (engine::Button* button = _ButtonUpgrade.get(); button && !button->onClick) {
        engine::Ref<UIEquipmentView> self = this;
        button->onClick = [self] {
            if (UIEquipmentView* view = self.get()) view->InteractUpgrade();
        };
    }
    // Only the pointer is kept, so the data must outlive its use here. With null the level becomes
    // 0, Refresh leaves the old texts standing, and a click does no more than play its sound.
    _EquipmentData = data;
    _Level = data ? PlayerData::GetEquipmentUpgrade(static_cast<int>(data->AbilityId)) : 0;
    Refresh();
}

// Without an ApplicationManager the amount is still formatted, using a default Unit.
std::string UIEquipmentView::AmountText(double value, int unit, int decimals) const {
    if (ApplicationManager* application = ApplicationManager::Instance())
        return application->AppendFromUnit(value, unit, decimals);
    return Helper::AppendAmount(Unit{}, value, unit, decimals);
}

void UIEquipmentView::Refresh() {
    const EquipmentData* data = _EquipmentData;
    if (!data) return;
    // Price and effect are computed first because the texts below, RefreshInteractable and
    // InteractUpgrade all use the cached results.
    GetPrice(*data, _Level, price_value, price_unit);
    GetEffect(*data, _Level, effect_value, effect_unit);

    const std::string effect = AmountText(effect_value, effect_unit, 2);
    switch (data->AbilityId) {
        case AbilityId::IncreaseEarnCoins:
            text_description = StringExtensions::Format(ApplicationLanguage::Text_description_equip_earning, effect);
            break;
        case AbilityId::DiscountBuy:
            text_description = StringExtensions::Format(ApplicationLanguage::Text_description_equip_discount_buy, effect);
            break;
        case AbilityId::DiscountUpgradeItems:
            text_description =
                StringExtensions::Format(ApplicationLanguage::Text_description_equip_discount_upgrade, effect);
            break;
        // Clearing keeps the previous item's description from staying when the view is bound to an
        // ability without a text.
        default: text_description.clear(); break;
    }
    text_level = StringExtensions::Format(ApplicationLanguage::Text_description_lv, std::to_string(_Level));
    text_price = IsMaxLevel(*data, _Level) ? ApplicationLanguage::Text_label_max
                                           : "$" + AmountText(price_value, price_unit, 0);
    SetWidgetText(_TextDescription, text_description);
    SetWidgetText(_TextLevel, text_level);
    SetWidgetText(_TextPrice, text_price);
    RefreshInteractable();
}

// Works from the cached price, so a coin change only repeats the comparison; after a level change,
// Refresh must run first.
void UIEquipmentView::RefreshInteractable() {
    const EquipmentData* data = _EquipmentData;
    if (!data) return;
    const auto currency = static_cast<CurrencyId>(data->CurrencyId);
    is_interactable =
        IsUpgradeEnabled(*data, _Level, PlayerData::Level, CanAfford(currency, price_value, price_unit));
    if (engine::Button* button = _ButtonUpgrade.get()) button->interactable = is_interactable;
}

void UIEquipmentView::OnRefreshUiCoins(const ActionParam& /*param*/) { RefreshInteractable(); }

void UIEquipmentView::InteractUpgrade() {
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnButton);
    const EquipmentData* data = _EquipmentData;
    if (!data) return;
    // A disabled button cannot be pressed; a call from elsewhere is refused the same way.
    if (IsMaxLevel(*data, _Level) || PlayerData::Level < data->UpgradeFromLevel) return;
    ApplicationManager* application = ApplicationManager::Instance();
    if (!application) {
        engine::Log().warn("UIEquipmentView: no ApplicationManager, upgrade of {} refused", data->Name);
        return;
    }
    const auto currency = static_cast<CurrencyId>(data->CurrencyId);
    // Copied because CompleteUpgrade recomputes price_value for the following level.
    double value = price_value;
    int unit = price_unit;
    if (currency == CurrencyId::Diamonds) {
        // Diamonds are a plain count: charge the whole price, not its value without the unit.
        value = WholeAmount(price_value, price_unit);
        // The unit is now contained in the value: 1.5 at unit 1 is charged as 1500 at unit 0.
        unit = 0;
    }
    // Payment comes before any level change, so a refused charge leaves the level and its saved
    // value untouched.
    if (!application->IsMinusCurrency(value, unit, currency)) {
        application->AlertNotEnoughCurrency(currency);
        return;
    }
    switch (currency) {
        case CurrencyId::Diamonds:
            // The level is raised before the currency event, so listeners, this view's own coin
            // callback included, already see the new level and price.
            CompleteUpgrade();
            ActionManagerExtension::PostActionEvent(this, ActionID::RefreshUIDiamonds);
            PlayUpgradeEffects();
            break;
        case CurrencyId::Coca:
            CompleteUpgrade();
            ActionManagerExtension::PostActionEvent(this, ActionID::RefreshUICoca);
            PlayUpgradeEffects();
            break;
        case CurrencyId::Cash:
            CompleteUpgrade();
            ActionManagerExtension::PostActionEvent(this, ActionID::RefreshUICoins);
            PlayUpgradeEffects();
            break;
        case CurrencyId::Ads:
            if (AdManagerExtension::IsRewardVideoAvailable(this)) {
                // The video may outlast the view, so the callback checks the Ref first. The level
                // rises only in that callback, not when the video starts.
                engine::Ref<UIEquipmentView> self(this);
                AdManagerExtension::ExecuteRewardAds(this, [self] {
                    if (self) self->OnWatchAdsCompleted();
                });
            } else {
                AdManagerExtension::RefreshRewardVideo(this);
                application->AlertNoAdsAvailable();
            }
            break;
        case CurrencyId::Lock: break;
    }
}

void UIEquipmentView::OnWatchAdsCompleted() {
    // The level or the data may have changed while the video ran; without this second check the
    // level could pass MaxLevel.
    if (!_EquipmentData || IsMaxLevel(*_EquipmentData, _Level)) return;
    CompleteUpgrade();
}

// Checks nothing itself: callers must have made sure that data is set, the maximum is not reached
// and the payment or video is done.
void UIEquipmentView::CompleteUpgrade() {
    const EquipmentData* data = _EquipmentData;
    ++_Level;
    // Saved under the ability's number, the same key Init reads, and before the events below, so
    // listeners that read PlayerData find the new level.
    PlayerData::SaveEquipmentUpgrade(static_cast<int>(data->AbilityId), _Level);
    Refresh();
    // Only these two abilities announce a change here; the others post no event from this method.
    if (data->AbilityId == AbilityId::IncreaseEarnCoins)
        ActionManagerExtension::PostActionEvent(this, ActionID::UpdateEarningCoins);
    else if (data->AbilityId == AbilityId::DiscountBuy)
        ActionManagerExtension::PostActionEvent(this, ActionID::UpdateDiscountBuy);
}

void UIEquipmentView::PlayUpgradeEffects() {
    engine::GameObject* icon = _Icon.get();
    // Without an icon the level-up effect falls back to the view's own position, and the shake is
    // skipped.
    const engine::Vector3 at = icon ? icon->transform()->position() : transform()->position();
    if (GameManager* board = GameManager::Instance(); board && icon) board->FxShakeScale(icon->transform());
    if (GameActionManager* actions = GameActionManager::Instance()) {
        actions->InstanceFxLevelUp(at.x, at.y, at.z);
        const engine::Vector3 button = transform()->position();
        actions->InstanceFxTap(button.x, button.y, button.z);
    }
    SoundManagerExtension::PlayAudioSound(this, SoundId::UpgradeLevelUp);
}
