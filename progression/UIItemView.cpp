/*
 * Prices one car level at a time, shows it on the car panel and carries out its purchase or
 * upgrade. LoadLevel clamps the level, LoadFigures fills the numeric fields from the catalogue and
 * the saved counts, ApplySaleState sets how the level is sold, and Refresh turns all of that into
 * texts, colours and button states. That order matters, since each step reads what the one before
 * it stored. Purchases and upgrades pay first, then save the new count and advance the price in
 * place. Coin events re-enter through OnRefreshUiCoins, which updates the buttons and may raise
 * the shop's notice.
 */
#include "progression/UIItemView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "board/GameActionManager.h"
#include "board/GameManager.h"
#include "engagement/TutorialManagerExtension.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "frame/ActionManagerExtension.h"
#include "frame/ApplicationManager.h"
#include "frame/GameConfig.h"
#include "frame/GameData.h"
#include "progression/ItemDiamondPrices.h"
#include "progression/ItemShopDetail.h"
#include "progression/ShopManager.h"
#include "state/Helper.h"
#include "state/PlayerData.h"
#include "state/Unit.h"
#include "ui/ApplicationLanguage.h"
#include "ui/SoundManagerExtension.h"
#include "ui/StringExtensions.h"
#include "ui/UIGameManager.h"
#include "engagement/MissionManagerExtension.h"

namespace {

using ActionEnums::ActionID;

constexpr float kTalkChance = 0.3f;     // an upgrade makes the car chatter this often
constexpr float kNoticeChance = 0.5f;   // an affordable price still arms the notice this often

void SetWidgetText(const engine::Ref<engine::Text>& widget, const std::string& text) {
    if (engine::Text* label = widget.get()) label->SetText(text);
}

// A localized pattern with one argument; the argument alone while the text is missing.
std::string FormatOr(const std::string& pattern, const std::string& argument) {
    if (pattern.empty()) return argument;
    return StringExtensions::Format(pattern, argument);
}

// The configured limit wins, then the catalogue's highest level, then 1. The result must be at
// least 1, because callers pass it as the upper bound of std::clamp with a lower bound of 1.
int HighestCarLevel() {
    if (GameConfig::_MaxLevelItem > 0) return GameConfig::_MaxLevelItem;
    if (GameData* data = GameData::Instance()) return std::max(data->ItemDataGroup.GetMaxLevel(), 1);
    return 1;
}

}  // namespace

// Returns a fraction, not a percentage: coefficient 2 at level 3 gives 8 / 100 = 0.08. Level 0
// needs its own exit, since any power of 0 is 1 and would grant 0.01 without an upgrade.
double UIItemView::ComputeDiscount(float upgradeCoefficient, int level) {
    if (level < 1) return 0;
    return std::pow(static_cast<double>(upgradeCoefficient), level) / 100.0;
}

// Missing game data or a missing equipment row gives 0, which leaves prices at their full amount.
double UIItemView::GetDiscount(AbilityId id) {
    GameData* data = GameData::Instance();
    const EquipmentData* equipment = data ? data->EquipmentData.GetData(id) : nullptr;
    if (!equipment) return 0;
    return ComputeDiscount(equipment->UpgradeCoefficient, PlayerData::GetEquipmentUpgrade(static_cast<int>(id)));
}

// The discount applies to the base, then the price grows once per car already bought. Base 100,
// discount 0.08, coefficient 1.5 and 2 bought give 92 * 2.25 = 207. FixUnit runs last, so value
// and unit must be read as a pair.
void UIItemView::GetCarPrice(const ItemNodeData& data, int bought, double discount, double& value, int& unit) {
    const double base = static_cast<double>(data.Prices);
    value = (base - base * discount) * std::pow(static_cast<double>(data.PricesCoefficient), bought);
    unit = data.PricesUnit;
    Helper::FixUnit(value, unit);
}

// Same form as the car price, but driven by the upgrade count: 50 with discount 0.1, coefficient 2
// and 3 upgrades gives 50 * 0.9 * 8 = 360.
void UIItemView::GetUpgradePrice(const ItemNodeData& data, int upgrades, double discount, double& value, int& unit) {
    value = static_cast<double>(data.PricesUpgrade) * (1.0 - discount) *
            std::pow(static_cast<double>(data.PriceUpgradeCoefficient), upgrades);
    unit = data.PricesUnitUpgrade;
    Helper::FixUnit(value, unit);
}

// Earnings compound per upgrade and take no discount: 10 with coefficient 1.2 after 2 upgrades
// shows 14.4.
void UIItemView::GetShownEarning(const ItemNodeData& data, int upgrades, double& value, int& unit) {
    value = static_cast<double>(data.ProfitPerSec) * std::pow(static_cast<double>(data.ProfitPerUpgradeCoefficient), upgrades);
    unit = data.ProfitPerSecUnit;
    Helper::FixUnit(value, unit);
}

// The two topmost unlocked levels are sold for diamonds. With highest 10, level 11 is locked, 9
// and 10 cost diamonds, and 8 and below cost coins.
UIItemView::SaleState UIItemView::GetSaleState(int level, int highest) {
    if (level > highest) return SaleState::Locked;
    if (level >= highest - 1) return SaleState::Diamonds;
    return SaleState::Coins;
}

// Takes the fraction from ComputeDiscount, so 0.08 becomes "-8.00%". A zero discount still yields
// "-0.00%"; Refresh hides the banner in that case.
std::string UIItemView::FormatDiscount(double discount) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "-%.2f%%", discount * 100.0);
    return buffer;
}

// The flag makes repeated calls harmless: without it the coin event would be registered again for
// the same view. OnDestroy uses it to undo only a registration that took place.
void UIItemView::RegisterEvents() {
    if (_IsRegistered) return;
    _IsRegistered = true;
    ActionManagerExtension::RegisterActionEvent(this, ActionID::RefreshUICoins,
                                                ActionCallback::Bind(this, &UIItemView::OnRefreshUiCoins));
    ConnectButtons();
}

void UIItemView::ConnectButtons() {
    // Each handler copies this Ref, and a tap after the view is gone finds it empty and does
    // nothing.
    engine::Ref<UIItemView> self(this);
    const auto connect = [&self](const engine::Ref<engine::Button>& button, void (UIItemView::*operation)()) {
        if (engine::Button* target = button.get())
            target->onClick = [self, operation] {
                if (self) (self.get()->*operation)();
            };
    };
    connect(interact_buy_items, &UIItemView::InteractBuy);
    connect(interact_upgrade_items, &UIItemView::InteractUpgrade);
    connect(interact_next, &UIItemView::InteractNext);
    connect(interact_previous, &UIItemView::InteractPrevious);
    connect(interact_close, &UIItemView::InteractClose);
}

void UIItemView::RefreshLabels() {
    text_label_shop = ApplicationLanguage::Text_label_shop;
    text_label_upgrade = ApplicationLanguage::Text_label_upgrade;
    text_label_buy = ApplicationLanguage::Text_label_buy;
    text_label_speed = ApplicationLanguage::Text_label_speed;
    text_label_earning = ApplicationLanguage::Text_label_earning;
    SetWidgetText(label_shop, text_label_shop);
    SetWidgetText(label_upgrade, text_label_upgrade);
    SetWidgetText(label_buy, text_label_buy);
    SetWidgetText(label_speed, text_label_speed);
    SetWidgetText(label_earning, text_label_earning);
}

// Copies the already computed fields to whichever widgets are assigned and decides nothing itself.
// Button states are kept apart so that a coin change can update them without rewriting the texts
// and pictures.
void UIItemView::ShowOnWidgets() {
    SetWidgetText(item_level, text_item_level);
    SetWidgetText(label_item_name, text_item_name);
    SetWidgetText(label_earning_items, text_earning);
    SetWidgetText(label_upgrade_level, text_upgrade_level);
    SetWidgetText(label_price_buy, text_price_buy);
    SetWidgetText(label_price_upgrade, text_price_upgrade);
    SetWidgetText(label_buy_discount, text_buy_discount);
    SetWidgetText(label_upgrade_discount, text_upgrade_discount);
    SetWidgetText(label_total_items, text_total_items);
    if (engine::SpriteRenderer* picture = sprite_renderer.get()) {
        picture->sprite = sprite;
        picture->color = sprite_color;
    }
    if (engine::SpriteRenderer* icon = currency_icon_renderer.get()) icon->sprite = currency_icon;
    if (engine::Image* bar = earning_process.get()) bar->fillAmount = earning_value_percents;
    if (engine::Image* bar = speed_process.get()) bar->fillAmount = speed_value_percents;
    if (engine::GameObject* banner = banner_discount_buy.get()) banner->SetActive(is_banner_discount_buy);
    if (engine::GameObject* banner = banner_discount_upgrade.get()) banner->SetActive(is_banner_discount_upgrade);
}

void UIItemView::ShowInteractableOnWidgets() {
    if (engine::Button* button = interact_buy_items.get()) button->interactable = is_can_buy;
    if (engine::Button* button = interact_upgrade_items.get()) button->interactable = is_can_upgrade;
}

void UIItemView::OnDestroy() {
    if (!_IsRegistered) return;
    _IsRegistered = false;
    // The removal binds the same object and method as the registration, so the two calls must be
    // changed together.
    ActionManagerExtension::RemoveActionEvent(this, ActionID::RefreshUICoins,
                                              ActionCallback::Bind(this, &UIItemView::OnRefreshUiCoins));
}

// Unlike LoadLevel, this treats the level as a coin sale whatever the player has unlocked, so the
// first view is never locked or priced in diamonds.
void UIItemView::InitFirstState(int shownLevel) {
    level = std::clamp(shownLevel, 1, HighestCarLevel());
    LoadFigures();
    ApplySaleState(SaleState::Coins);
    Refresh();
}

void UIItemView::LoadLevel(int shownLevel) {
    level = std::clamp(shownLevel, 1, HighestCarLevel());
    LoadFigures();
    // The sale state is taken from the clamped level, not from the argument, so it matches the
    // figures just loaded.
    ApplySaleState(GetSaleState(level, PlayerData::LastLevelUnlocked));
    Refresh();
}

// Recomputes every figure from saved counts, which also restores the progress bars after a locked
// level has zeroed them. It shows nothing by itself; Refresh must follow.
void UIItemView::LoadFigures() {
    GameData* data = GameData::Instance();
    const ItemNodeData* entry = data ? data->ItemDataGroup.GetDataItemWithLevel(level) : nullptr;
    // The entry's own level is compared as well, so a row for another level is not priced as this
    // one. On a mismatch blank data is used, with only the level filled in.
    if (entry && entry->Level == level) {
        item_data = *entry;
    } else {
        engine::LogError("UIItemView: no catalogue entry for car level " + std::to_string(level));
        item_data = ItemNodeData{};
        item_data.Level = level;
    }
    currency_id = CurrencyId::Cash;
    // Counts and discounts must be read before the three price calls below, which take them as
    // input.
    number_buy_times = PlayerData::GetNumberBuyItemProfitCoefficient(level);
    number_upgrade_times = PlayerData::GetNumberUpgradeItemProfitCoefficient(level);
    discount_prices = GetDiscount(AbilityId::DiscountBuy);
    discount_upgrade_prices = GetDiscount(AbilityId::DiscountUpgradeItems);
    earning_value_percents = _ItemShopDetail ? _ItemShopDetail->GetEarning(level) : 0;
    speed_value_percents = _ItemShopDetail ? _ItemShopDetail->GetSpeed(level) : 0;
    // -1 marks a missing diamond table. Both InteractBuy and RefreshInteractable refuse prices of
    // 0 or less.
    price_diamonds = _ItemDiamondPrices ? _ItemDiamondPrices->GetPrice(level) : -1;
    GetCarPrice(item_data, number_buy_times, discount_prices, price, price_unit);
    GetUpgradePrice(item_data, number_upgrade_times, discount_upgrade_prices, price_upgrade, price_upgrade_unit);
    GetShownEarning(item_data, number_upgrade_times, price_earning, price_earning_unit);
    // Cleared first, so a level without an icon does not keep the previous level's picture.
    sprite = {};
    if (data)
        if (const engine::Sprite* icon = data->ItemNodeIdleImage.GetIcon(level)) sprite = *icon;
}

// Packs three states into two flags. A diamond level counts as unlocked, so its upgrade stays
// available, and a locked level clears the diamond flag and gets the cash icon.
void UIItemView::ApplySaleState(SaleState state) {
    is_unlock = state != SaleState::Locked;
    is_use_diamond = state == SaleState::Diamonds;
}

// Without an ApplicationManager the amount is still formatted, using a default Unit. Callers ask
// for 2 decimals for earnings and 0 for prices.
std::string UIItemView::CashText(double value, int unit, int decimals) const {
    if (ApplicationManager* application = ApplicationManager::Instance())
        return application->AppendFromCashUnit(value, unit, decimals);
    return Helper::AppendCashAmount(Unit{}, value, unit, decimals);
}

// Rebuilds all display fields from the current figures, then pushes them to the widgets and
// re-evaluates the buttons. It does not reload prices, so callers change those first.
void UIItemView::Refresh() {
    text_item_level = std::to_string(level);
    text_total_items = std::to_string(level) + "/" + std::to_string(total_items);
    text_buy_discount = FormatDiscount(discount_prices);
    text_upgrade_discount = FormatDiscount(discount_upgrade_prices);
    if (!is_unlock) {
        text_item_name = kLockedText;
        text_earning = kLockedText;
        text_upgrade_level = kLockedText;
        text_price_buy = kLockedText;
        text_price_upgrade = kLockedText;
        // Opaque black tints the picture into a silhouette, and the unlocked branch must set white
        // again to bring its colours back.
        sprite_color = {0, 0, 0, 1};
        earning_value_percents = 0;
        speed_value_percents = 0;
        is_banner_discount_buy = false;
        is_banner_discount_upgrade = false;
    } else {
        std::string name = ApplicationLanguage::GetItemName(level);
        // The catalogue name stands in when the language has no name for this level.
        text_item_name = name.empty() ? item_data.Name : name;
        text_earning = FormatOr(ApplicationLanguage::Text_description_earning_each_sec,
                                CashText(price_earning, price_earning_unit, 2));
        text_upgrade_level = FormatOr(ApplicationLanguage::Text_description_lv, std::to_string(number_upgrade_times));
        text_price_buy = is_use_diamond ? std::to_string(price_diamonds) : CashText(price, price_unit, 0);
        text_price_upgrade = CashText(price_upgrade, price_upgrade_unit, 0);
        sprite_color = {1, 1, 1, 1};
        is_banner_discount_buy = discount_prices > 0;
        is_banner_discount_upgrade = discount_upgrade_prices > 0;
    }
    currency_icon = {};
    if (GameData* data = GameData::Instance())
        if (const engine::Sprite* icon =
                data->CurrencyIcon.GetIconCurrency(is_use_diamond ? CurrencyId::Diamonds : currency_id))
            currency_icon = *icon;
    ShowOnWidgets();
    RefreshInteractable();
}

// Only compares the wallet with stored prices, so it is cheap enough to run on each coin event.
// Upgrades are checked against coins even when the car itself costs diamonds.
void UIItemView::RefreshInteractable() {
    if (!is_unlock) {
        is_can_buy = false;
        is_can_upgrade = false;
        ShowInteractableOnWidgets();
        return;
    }
    // A level without a diamond price is not for sale (paying -1 would add a diamond).
    is_can_buy = is_use_diamond ? price_diamonds > 0 && PlayerData::Diamonds >= price_diamonds
                                : Helper::IsEqualOrSmaller(PlayerData::Coins, PlayerData::CoinUnit, price, price_unit);
    is_can_upgrade = Helper::IsEqualOrSmaller(PlayerData::Coins, PlayerData::CoinUnit, price_upgrade, price_upgrade_unit);
    ShowInteractableOnWidgets();
}

void UIItemView::InteractBuy() {
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnButton);
    if (!is_unlock) return;
    if (is_use_diamond && price_diamonds <= 0) {
        engine::LogError("UIItemView: car level " + std::to_string(level) + " has no diamond price");
        return;
    }
    GameManager* board = GameManager::Instance();
    ApplicationManager* application = ApplicationManager::Instance();
    if (!board || !application) return;
    // Room is checked before payment, so a full board costs the player nothing.
    if (!board->CanTakeNewCar(level)) {
        application->AlertNoMorePark();
        return;
    }
    // Kept in a local so that the payment, the refresh event and the tap effect all refer to the
    // same currency.
    const bool diamonds = is_use_diamond;
    // IsMinusCurrency takes the money and reports success, so nothing that can refuse the sale may
    // come after it. The button state is not relied on here.
    const bool paid = diamonds ? application->IsMinusCurrency(price_diamonds, 0, CurrencyId::Diamonds)
                               : application->IsMinusCurrency(price, price_unit, CurrencyId::Cash);
    if (!paid) {
        application->AlertNotEnoughCurrency(diamonds ? CurrencyId::Diamonds : CurrencyId::Cash);
        return;
    }
    CompletePurchase();
    ActionManagerExtension::PostActionEvent(this, diamonds ? ActionID::RefreshUIDiamonds : ActionID::RefreshUICoins);
    PlayTapEffect(diamonds);
}

// Assumes the price has already been paid. The new count is saved before anything is shown or
// handed out.
void UIItemView::CompletePurchase() {
    ++number_buy_times;
    PlayerData::SaveItemProfitCoefficient(level, number_buy_times);
    // One more multiplication matches what GetCarPrice would give for the raised count: 207 * 1.5
    // = 310.5, the same as 92 * 1.5^3. The coin price advances after a diamond purchase too, while
    // the diamond price stays as loaded.
    price *= static_cast<double>(item_data.PricesCoefficient);
    Helper::FixUnit(price, price_unit);
    Refresh();
    if (GameManager* board = GameManager::Instance()) board->SetBoxReward(level);
    TutorialManagerExtension::PostCompletedTutorial(this, TutorialId::HowToPlayGame);
    PostMission(false);
    // Only coin purchases are remembered, because InteractClose passes this level to the
    // quick-buy.
    if (!is_use_diamond) last_level_buying = level;
}

// Upgrades are paid in cash whatever currency the car uses, and need no free place on the board.
void UIItemView::InteractUpgrade() {
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnButton);
    if (!is_unlock) return;
    ApplicationManager* application = ApplicationManager::Instance();
    if (!application) return;
    if (!application->IsMinusCurrency(price_upgrade, price_upgrade_unit, CurrencyId::Cash)) {
        application->AlertNotEnoughCurrency(CurrencyId::Cash);
        return;
    }
    CompleteUpgrade();
}

// Runs after payment. The price advances by one factor, while the earning is recomputed from the
// new count; both must be done before Refresh, which only formats them.
void UIItemView::CompleteUpgrade() {
    ++number_upgrade_times;
    PlayerData::SaveItemUpgradeProfitCoefficient(level, number_upgrade_times);
    price_upgrade *= static_cast<double>(item_data.PriceUpgradeCoefficient);
    Helper::FixUnit(price_upgrade, price_upgrade_unit);
    GetShownEarning(item_data, number_upgrade_times, price_earning, price_earning_unit);
    Refresh();
    ActionManagerExtension::PostActionEvent(this, ActionID::RefreshUpgradeItems);
    PostMission(true);
    if (engine::Random::value() < kTalkChance) SoundManagerExtension::PlayAudioSound(this, SoundId::ItemTouchTalk);
    PlayUpgradeEffects();
    SoundManagerExtension::PlayAudioSound(this, SoundId::UpgradeLevelUp);
    ActionManagerExtension::PostActionEvent(this, ActionID::RefreshUICoins);
    const engine::Text* upgradePrice = label_price_upgrade.get();
    // The effect appears at the upgrade price, or at the panel's own position when that label is
    // unassigned.
    const engine::Vector3 at = upgradePrice ? upgradePrice->transform()->position() : transform()->position();
    if (GameActionManager* actions = GameActionManager::Instance()) actions->InstanceFxTap(at.x, at.y, at.z);
}

void UIItemView::InteractNext() {
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnButton);
    // At the highest level the same level is loaded again, so the tap sounds but the view does not
    // wrap round.
    LoadLevel(std::min(level + 1, HighestCarLevel()));
}

void UIItemView::InteractPrevious() {
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnButton);
    LoadLevel(std::max(level - 1, 1));
}

// The quick-buy gets the last level bought with coins, or level 1 when there was none. Without a
// ShopManager nothing happens, not even hiding.
void UIItemView::InteractClose() {
    ShopManager* shop = ShopManager::Instance();
    if (!shop) return;
    shop->DisableHud();
    shop->SetQuickBuyLevel(last_level_buying > 0 ? last_level_buying : 1);
}

// Stores the current upgrade price as the target for OnRefreshUiCoins. A price out of reach always
// arms the notice; one already affordable arms it about half the time. The level notice is armed
// in either case.
void UIItemView::RememberNotice() {
    last_price_notice = price_upgrade;
    last_price_unit_notice = price_upgrade_unit;
    is_enabled_notice = Helper::IsSmaller(PlayerData::Coins, PlayerData::CoinUnit, last_price_notice,
                                          last_price_unit_notice) ||
                        engine::Random::value() < kNoticeChance;
    is_enabled_level_notice = true;
}

// Looks above the quick-buy level for a car that the coins cover and that costs less than the same
// worth in quick-buy cars. Worth doubles per level: with 100 at level 5, level 7 is worth 400, so
// a price of 350 qualifies once the player holds 350, while a price of exactly 400 does not.
bool UIItemView::HasBetterLevelForCoins(int quickBuyLevel) {
    GameData* data = GameData::Instance();
    if (!data) return false;
    const double discount = GetDiscount(AbilityId::DiscountBuy);
    auto price = [&](int level, double& value, int& unit) {
        const ItemNodeData* entry = data->ItemDataGroup.GetDataItemWithLevel(level);
        if (!entry || entry->Level != level) return false;
        GetCarPrice(*entry, PlayerData::GetNumberBuyItemProfitCoefficient(level), discount, value, unit);
        return true;
    };
    double base = 0;
    int baseUnit = 0;
    // The quick-buy price is the base of every comparison, so without its catalogue entry there is
    // no answer but false.
    if (!price(quickBuyLevel, base, baseUnit)) return false;
    double worth = base;  // what the quick-buy asks for the cars one level holds
    int worthUnit = baseUnit;
    // Ends at the first level not sold for coins. With highest 10 and quick-buy 5 it tests 6, 7
    // and 8.
    for (int level = quickBuyLevel + 1;
         GetSaleState(level, PlayerData::LastLevelUnlocked) == SaleState::Coins; ++level) {
        // Doubled before the level is priced, so worth belongs to this level and not the one
        // below. FixUnit keeps the pair normalized as it grows.
        worth *= 2;
        Helper::FixUnit(worth, worthUnit);
        double value = 0;
        int unit = 0;
        if (!price(level, value, unit)) return false;
        if (Helper::IsSmaller(value, unit, worth, worthUnit) &&
            Helper::IsEqualOrSmaller(PlayerData::Coins, PlayerData::CoinUnit, value, unit))
            return true;
    }
    return false;
}

// Only the button refresh depends on is_enabled; both notices are checked regardless. Each notice
// disarms itself before raising the shop's sign, so it fires once until RememberNotice arms it
// again.
void UIItemView::OnRefreshUiCoins(const ActionParam&) {
    if (is_enabled) RefreshInteractable();
    if (is_enabled_notice &&
        Helper::IsEqualOrSmaller(PlayerData::Coins, PlayerData::CoinUnit, last_price_notice, last_price_unit_notice)) {
        is_enabled_notice = false;
        if (ShopManager* shop = ShopManager::Instance()) shop->SetStateNoticeShop(true);
    }
    if (is_enabled_level_notice) {
        UIGameManager* hud = UIGameManager::Instance();
        // An unset quick-buy level, below 1, or a missing HUD falls back to the shop's floor
        // level.
        const int quickBuy = hud && hud->level_buying >= 1 ? hud->level_buying : ShopManager::GetQuickBuyFloor();
        if (HasBetterLevelForCoins(quickBuy)) {
            is_enabled_level_notice = false;
            if (ShopManager* shop = ShopManager::Instance()) shop->SetStateNoticeShop(true);
        }
    }
}

// Plays at the currency icon, or at the panel's own position without one. The caller passes the
// currency actually paid.
void UIItemView::PlayTapEffect(bool diamonds) const {
    const engine::SpriteRenderer* icon = currency_icon_renderer.get();
    const engine::Vector3 at = icon ? icon->transform()->position() : transform()->position();
    GameActionManager* actions = GameActionManager::Instance();
    if (!actions) return;
    if (diamonds)
        actions->InstanceFxTapDiamonds(at.x, at.y, at.z);
    else
        actions->InstanceFxTap(at.x, at.y, at.z);
}

// The shake and the level-up effect share one target: the car picture, or this object when no
// picture is assigned.
void UIItemView::PlayUpgradeEffects() const {
    const engine::SpriteRenderer* picture = sprite_renderer.get();
    engine::Transform* target = picture ? picture->transform() : transform();
    const engine::Vector3 at = target->position();
    if (GameManager* board = GameManager::Instance()) board->FxShakeScale(target);
    if (GameActionManager* actions = GameActionManager::Instance()) actions->InstanceFxLevelUpItems(at.x, at.y, at.z);
}

void UIItemView::PostMission(bool upgrade) const {
    MissionManagerExtension::PostMissionEvent(this, upgrade ? MissionId::UpgradeItem : MissionId::BuyItem);
}
