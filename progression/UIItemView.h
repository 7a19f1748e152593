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

namespace engine {
class GameObject;
}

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
    // notice works while the panel is hidden) and connects the optional buttons; the
    // listener goes with the object.
    void RegisterEvents();
    // Points the optional buttons at the panel's operations.
    void ConnectButtons();
    // Sets the panel's fixed labels from the current language (each time it opens).
    void RefreshLabels();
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
    // Whether the coins buy, for coins in the shop, a level above the one the quick-buy
    // sells that is the better deal: fewer coins per level-1 car (two cars of a level
    // make one of the next). The shop badge then points the player to the higher levels.
    static bool HasBetterLevelForCoins(int quickBuyLevel);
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
    bool is_enabled_level_notice = false;  // armed with the upgrade notice, see HasBetterLevelForCoins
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
    std::string text_label_shop, text_label_upgrade, text_label_buy, text_label_speed, text_label_earning;
    bool is_banner_discount_buy = false;      // the discount banners are shown
    bool is_banner_discount_upgrade = false;
    engine::Sprite sprite;                    // the car picture
    engine::Color sprite_color;               // white unlocked, black locked
    engine::Sprite currency_icon;

    // Optional widgets the state above is copied to (a view built by the scene).
    engine::Ref<engine::Text> label_shop, label_upgrade, label_buy, label_speed, label_earning;
    engine::Ref<engine::Text> item_level, label_item_name, label_earning_items, label_upgrade_level;
    engine::Ref<engine::Text> label_price_buy, label_price_upgrade, label_buy_discount, label_upgrade_discount;
    engine::Ref<engine::Text> label_total_items;
    engine::Ref<engine::SpriteRenderer> sprite_renderer;         // the car picture; shaken on an upgrade
    engine::Ref<engine::SpriteRenderer> currency_icon_renderer;  // buy tap effect plays here
    engine::Ref<engine::Image> earning_process, speed_process;   // the two bars
    engine::Ref<engine::GameObject> banner_discount_buy, banner_discount_upgrade;
    engine::Ref<engine::Button> interact_buy_items, interact_upgrade_items;
    engine::Ref<engine::Button> interact_next, interact_previous, interact_close;

private:
    void LoadFigures();
    // Copies the state to the optional widgets.
    void ShowOnWidgets();
    void ShowInteractableOnWidgets();
    void ApplySaleState(SaleState state);
    void CompletePurchase();
    void CompleteUpgrade();
    std::string CashText(double value, int unit, int decimals) const;
    void PlayTapEffect(bool diamonds) const;
    void PlayUpgradeEffects() const;
    void PostMission(bool upgrade) const;

    bool _IsRegistered = false;
};
