#pragma once
// One row of the upgrade shop: an equipment ability with its level, effect, price and
// upgrade button. It keeps the row's texts and the button state (a view draws them);
// pressing the button spends the price through the application manager and raises
// the ability's level.
//
// Talks to: PlayerData (balances, equipment levels), ApplicationManager (spending,
// alerts, amount texts), GameActionManager (level-up and tap effects), GameManager
// (icon shake), the action bus (RefreshUICoins in; refreshes, UpdateEarningCoins and
// UpdateDiscountBuy out), AdManagerExtension (the rewarded video of an ad-priced
// upgrade), the sound manager.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "frame/ActionParam.h"
#include "frame/CurrencyId.h"
#include "income/EquipmentData.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

class UIEquipmentView : public engine::Component {
public:
    UIEquipmentView() = default;
    UIEquipmentView(const UIEquipmentView&) = delete;
    UIEquipmentView& operator=(const UIEquipmentView&) = delete;

    // The pure rules of one ability at upgrade level `level`.
    // Price of the next upgrade: Price x PriceCoefficient^level at PriceUnit, in normal form.
    static void GetPrice(const EquipmentData& data, int level, double& value, int& unit);
    // Effect: UpgradeCoefficient^level at unit 0, raised.
    static void GetEffect(const EquipmentData& data, int level, double& value, int& unit);
    // Whether the level has reached a positive MaxLevel.
    static bool IsMaxLevel(const EquipmentData& data, int level);
    // Whether the player's balance of `currency` covers (value, unit); diamonds compare
    // with the whole part of the price. Ads is always affordable, Lock never.
    static bool CanAfford(CurrencyId currency, double value, int unit);
    // Whether the upgrade button is enabled at player level `playerLevel`.
    static bool IsUpgradeEnabled(const EquipmentData& data, int level, int playerLevel, bool affordable);
    // A price as a plain amount at unit 0 (diamonds are counted, not kept in units).
    static double WholeAmount(double value, int unit);

    // Listens to RefreshUICoins while the row is shown.
    void OnEnable() override;
    void OnDisable() override;

    // Takes the ability's data and reads its stored level; a set upgrade button without
    // a click action gets InteractUpgrade.
    void Init(const EquipmentData* data);
    // Recomputes price and effect from the level and rewrites the texts and the button.
    void Refresh();
    // The button's enabled state (player level, maximum level, balance).
    void RefreshInteractable();
    // The upgrade button was pressed.
    void InteractUpgrade();
    // A rewarded ad for an Ads-priced upgrade was watched.
    void OnWatchAdsCompleted();
    // RefreshUICoins listener.
    void OnRefreshUiCoins(const ActionParam& param);

    const EquipmentData* _EquipmentData = nullptr;  // the ability (owned by GameData)
    int _Level = 0;                // current upgrade level
    double price_value = 0;        // price of the next upgrade
    int price_unit = 0;
    double effect_value = 0;       // current effect
    int effect_unit = 0;
    std::string text_description;  // effect description (empty for abilities without one)
    std::string text_level;        // "Lv" text
    std::string text_price;        // "$" + price, or the max label
    bool is_interactable = true;   // the upgrade button's state

    // Optional widgets the texts and state are copied to.
    engine::Ref<engine::Text> _TextDescription;
    engine::Ref<engine::Text> _TextLevel;
    engine::Ref<engine::Text> _TextPrice;
    engine::Ref<engine::Button> _ButtonUpgrade;
    engine::Ref<engine::GameObject> _Icon;  // shaken and celebrated on an upgrade

private:
    // Level up, store, recompute, refresh, then the ability's event.
    void CompleteUpgrade();
    void PlayUpgradeEffects();
    std::string AmountText(double value, int unit, int decimals) const;
};
