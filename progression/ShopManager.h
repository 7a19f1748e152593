#pragma once
// The shop: one dialog with two panels, the car panel (UIItemView) and the upgrade
// panel (one UIEquipmentView row per equipment). It opens and closes them, keeps the
// two HUD badges that tell the player a price became affordable, and offers the
// quick-buy button of the HUD its purchase and its level.
//
// Talks to: ApplicationManager (dialog slot, spending, alerts), UIGameManager (badges,
// quick-buy level), GameManager (touch
// lock, free cells, shop boxes), FreeCarManager (offer when coins are short),
// GameData (equipment rows), PlayerData (balances, counters), the pools (rows) and
// the action bus (RefreshUICoins in, RefreshUICoins out after a quick-buy).
#include <vector>

#include "engine/core/Object.h"
#include "frame/ActionParam.h"
#include "frame/IDialog.h"
#include "frame/PoolData.h"
#include "frame/Singleton.h"

class ItemDiamondPrices;
class ItemShopDetail;
class UIEquipmentView;
class UIItemView;

namespace engine {
class GameObject;
}

class ShopManager : public Singleton<ShopManager>, public IDialog {
public:
    // What a quick-buy did.
    enum class BuyResult {
        Bought,
        NoPark,          // the board is full: alert shown, nothing charged
        NotEnoughCoins,  // the free-car offer opened instead, nothing charged
        Unavailable,     // no board or application manager in the scene
    };

    static constexpr float kNoticeChance = 0.5f;  // an affordable price still arms the badge this often

    ShopManager() = default;
    ShopManager(const ShopManager&) = delete;
    ShopManager& operator=(const ShopManager&) = delete;

    void Awake() override;
    // Creation: the panels, the car panel at level 1, the upgrade rows, the RefreshUICoins
    // listeners, both notices armed. Runs at Start, once the builder set the fields.
    void Start() override;
    void OnDestroy() override;

    // Opens the shop as the open dialog and blocks the board.
    void EnableHud() override;
    // Closes it: board touch back, dialog slot released, both notices armed again.
    void DisableHud() override;
    // Opens the car panel / the upgrade panel.
    void EnableItemShop();
    void EnableEquipmentShop();
    bool IsOpen() const { return _IsOpen; }

    // RefreshUICoins: an armed equipment notice whose price the coins cover raises the badge.
    void OnRefreshUiCoins(const ActionParam& param);
    // Remembers the lowest upgrade price among the coin-priced rows not at their highest
    // level and arms the equipment notice (coins below it, or else one time in two).
    void RememberEquipmentNotice();

    // The two HUD badges: shown on the HUD and remembered here.
    void SetStateNoticeShop(bool shown);
    void SetStateNoticeEquipments(bool shown);
    bool IsNoticeShopShown() const { return _IsNoticeShop; }
    bool IsNoticeEquipmentsShown() const { return _IsNoticeEquipments; }

    // Quick-buy. The level the HUD sells (1 at start; the car panel's close button sets
    // it to the last level bought there for coins).
    int GetQuickBuyLevel() const { return quick_buy_level; }
    void SetQuickBuyLevel(int level);
    // The lowest level the quick-buy sells: the catalogue's BuyFromLevel of the highest car
    // level reached, at least 1, so the button rises with the player instead of selling
    // level 1 at a price that only grows.
    static int GetQuickBuyFloor();
    // The current coin price of `level` with the discount and the cars bought so far.
    static void GetQuickBuyPrice(int level, double& value, int& unit);
    // Buys a car of `level` for (price, priceUnit) coins: a full board shows the
    // no-more-park alert, short coins open the free-car offer; otherwise the count grows,
    // a shop box drops into a free cell and RefreshUICoins is posted.
    static BuyResult QuickBuy(int level, double price, int priceUnit);
    // The same at the current price.
    static BuyResult QuickBuy(int level);

    // Designer:
    engine::Ref<engine::GameObject> shop_transform;     // the whole shop
    engine::Ref<engine::GameObject> item_transform;     // the car panel
    engine::Ref<engine::GameObject> upgrade_transform;  // the upgrade panel
    engine::Ref<engine::GameObject> grid_upgrade;       // the rows' container
    PoolTemplate ad;                                    // optional, placed once before the second row
    engine::Ref<UIItemView> cat_shop_view;              // the car panel's rules (added when empty)
    const ItemShopDetail* _ItemShopDetail = nullptr;        // handed to the car panel
    const ItemDiamondPrices* _ItemDiamondPrices = nullptr;

    // Run-time:
    std::vector<engine::Ref<UIEquipmentView>> equipment_view_list;  // the upgrade rows
    double last_price_notice = 0;   // lowest row price when the notice was armed
    int last_price_unit_notice = 0;
    bool is_enabled_notice = false;
    int quick_buy_level = 1;
    inline static bool IsEnabledItemShop = false;      // the car panel is open
    inline static bool IsEnableEquipmentShop = false;  // the upgrade panel is open

private:
    engine::GameObject* EnsurePanel(engine::Ref<engine::GameObject>& field, const char* name, engine::GameObject* parent);
    void BuildRows();
    void RememberNotices();
    // Calls into the HUD; skipped while it is absent.
    void ShowNoticeShopOnHud(bool shown);
    void ShowNoticeEquipmentsOnHud(bool shown);
    void InitQuickBuyOnHud(int level);

    bool _IsOpen = false;
    bool _IsNoticeShop = false;
    bool _IsNoticeEquipments = false;
    bool _IsCreated = false;
};
