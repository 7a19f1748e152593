#pragma once
// The shop's car panel: one car level at a time, with its price for coins or diamonds,
// its upgrade price and shown earning, browsing between levels, the buy and upgrade
// buttons and the upgrade notice. It keeps the panel's texts and button states (a view
// draws them) and holds the pure price rules the quick-buy button shares.
//
// Talks to: PlayerData (balances, counters, highest level), GameData (catalogue,
// equipment, shop pictures), ApplicationManager (spending, alerts, amount texts),
// GameManager (free cells, the shop box), GameActionManager (tap and level-up
// effects), ShopManager (closing, badges), the action bus and the sound manager.
#include <string>

#include "board/ItemNodeData.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Widgets.h"
#include "frame/ActionParam.h"
#include "frame/CurrencyId.h"
#include "income/EquipmentData.h"

class ItemDiamondPrices;
class ItemShopDetail;

class UIItemView : public engine::Component {
public:
    static constexpr int total_items = 30;  // the label's "{0}/{1}" total
    static constexpr const char* kLockedText = "????";

    // How a shown level is sold.
    enum class SaleState { Locked, Diamonds, Coins };

    UIItemView() = default;
    UIItemView(const UIItemView&) = delete;
    UIItemView& operator=(const UIItemView&) = delete;

    // Pure rules.
    // The discount fraction of an equipment at upgrade level `level`: coefficient^level
    // / 100 from level 1, 0 before.
    static double ComputeDiscount(float upgradeCoefficient, int level);
    // The same for the player's level of that ability (0 without its equipment row).
    static double GetDiscount(AbilityId id);
    // Car price after `bought` purchases: Prices (1 - discount) PricesCoefficient^bought
    // at PricesUnit, raised to normal form.
    static void GetCarPrice(const ItemNodeData& data, int bought, double discount, double& value, int& unit);
    // Upgrade price after `upgrades` upgrades, the same way with the upgrade fields.
    static void GetUpgradePrice(const ItemNodeData& data, int upgrades, double discount, double& value, int& unit);
    // Shown earning per second after `upgrades` upgrades.
    static void GetShownEarning(const ItemNodeData& data, int upgrades, double& value, int& unit);
    // Levels above the highest reached are locked, the two newest sell for diamonds,
    // the rest for coins.
    static SaleState GetSaleState(int level, int highest);
    // "-{0}%" with the fraction x 100 at two decimals.
    static std::string FormatDiscount(double discount);

    // Starts listening to RefreshUICoins (the shop calls it when it is created, so the
    // notice works while the panel is hidden); the listener goes with the object.
    void RegisterEvents();
    void OnDestroy() override;

    // The first state: `level` shown and sold for coins whatever the table says.
    void InitFirstState(int level);
    // Shows `level` (kept within 1 and the highest car level) and applies the sale table.
    void LoadLevel(int level);
    // Redraws every text, then the buttons.
    void Refresh();
    // Enables the buy and upgrade buttons by the balances.
    void RefreshInteractable();
    // Panel open / closed (the shop marks it).
    void SetEnabled(bool enabled) { is_enabled = enabled; }

    // Buttons.
    void InteractBuy();
    void InteractUpgrade();
    void InteractNext();
    void InteractPrevious();
    // The close button: closes the shop and hands the last level bought for coins to
    // the quick-buy button.
    void InteractClose();

    // Remembers the current upgrade price and arms the notice (coins below it, or else
    // one time in two).
    void RememberNotice();
    // RefreshUICoins: the buttons while open; an armed notice that the coins now cover
    // raises the shop badge.
    void OnRefreshUiCoins(const ActionParam& param);

    // Designer:
    const ItemShopDetail* _ItemShopDetail = nullptr;        // bar fills
    const ItemDiamondPrices* _ItemDiamondPrices = nullptr;  // diamond prices

    // Shown level and its figures.
    int level = 1;
    CurrencyId currency_id = CurrencyId::Cash;
    int number_buy_times = 0;
    int number_upgrade_times = 0;
    double discount_prices = 0;
    double discount_upgrade_prices = 0;
    double price = 0;
    int price_unit = 0;
    double price_upgrade = 0;
    int price_upgrade_unit = 0;
    double price_earning = 0;
    int price_earning_unit = 0;
    int price_diamonds = -1;
    float earning_value_percents = 0;  // bar fills, 0 to 1
    float speed_value_percents = 0;
    bool is_unlock = true;
    bool is_can_buy = false;      // buy button enabled
    bool is_can_upgrade = false;  // upgrade button enabled
    bool is_use_diamond = false;
    bool is_enabled = false;      // panel open
    bool is_enabled_notice = false;
    double last_price_notice = 0;
    int last_price_unit_notice = 0;
    int last_level_buying = 0;    // last level bought for coins; 0 before any
    ItemNodeData item_data;       // copied catalogue values of the shown level

    // Texts of the panel.
    std::string text_item_level;
    std::string text_item_name;
    std::string text_earning;
    std::string text_upgrade_level;
    std::string text_price_buy;
    std::string text_price_upgrade;
    std::string text_buy_discount;
    std::string text_upgrade_discount;
    std::string text_total_items;
    bool banner_discount_buy = false;      // shown
    bool banner_discount_upgrade = false;
    engine::Sprite sprite;                 // the car picture
    engine::Color sprite_color;            // white unlocked, black locked
    engine::Sprite currency_icon;

private:
    void LoadFigures();
    void ApplySaleState(SaleState state);
    void CompletePurchase();
    void CompleteUpgrade();
    std::string CashText(double value, int unit, int decimals) const;
    void PlayTapEffect(bool diamonds) const;
    void PlayUpgradeEffects() const;
    void PostMission(bool upgrade) const;

    bool _IsRegistered = false;
};
