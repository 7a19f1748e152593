/*
 * Runs the shop dialog over its life. Start fills in missing panels, prepares the car panel, adds
 * one upgrade row per equipment entry and listens for coin changes. EnableItemShop and
 * EnableEquipmentShop both go through EnableHud, which takes the dialog slot and locks the board;
 * DisableHud undoes this. Closing also re-arms the notices: the lowest coin price among the rows
 * is stored, and a later RefreshUICoins event can raise the upgrade badge once. Quick-buy stands
 * apart from the panels: its static methods work from the board, the catalogue and the saved
 * player counters.
 */
#include "progression/ShopManager.h"

#include <algorithm>

#include "board/FreeCarManager.h"
#include "board/GameManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "frame/ActionManagerExtension.h"
#include "frame/ApplicationManager.h"
#include "frame/GameData.h"
#include "frame/PoolComponent.h"
#include "frame/PoolEnums.h"
#include "frame/PoolExtension.h"
#include "income/UIEquipmentView.h"
#include "progression/UIItemView.h"
#include "state/Helper.h"
#include "state/PlayerData.h"
#include "ui/UIGameManager.h"

namespace {

using ActionEnums::ActionID;

// Does nothing when the reference yields no object, so the open and close paths need no checks of
// their own.
void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* target = object.get()) target->SetActive(active);
}

}  // namespace

void ShopManager::Awake() { Singleton<ShopManager>::Awake(); }

// A second ShopManager that is not the registered instance builds nothing, and _IsCreated keeps a
// repeated call from doubling rows and listeners.
void ShopManager::Start() {
    if (!IsRegisteredInstance() || _IsCreated) return;
    _IsCreated = true;
    engine::GameObject* shop = EnsurePanel(shop_transform, "Shop", gameObject());
    engine::GameObject* items = EnsurePanel(item_transform, "ItemShop", shop);
    engine::GameObject* upgrades = EnsurePanel(upgrade_transform, "UpgradeShop", shop);
    EnsurePanel(grid_upgrade, "GridUpgrade", upgrades);

    if (!cat_shop_view) cat_shop_view = items->AddComponent<UIItemView>();
    UIItemView* view = cat_shop_view.get();
    // The two price tables must reach the view before InitFirstState puts it on level 1.
    view->_ItemShopDetail = _ItemShopDetail;
    view->_ItemDiamondPrices = _ItemDiamondPrices;

    equipment_view_list.clear();
    items->SetActive(false);
    upgrades->SetActive(true);
    view->InitFirstState(1);
    // Rows come before RememberNotices, which scans equipment_view_list for the lowest price; with
    // an empty list the equipment notice would stay off.
    BuildRows();
    ActionManagerExtension::RegisterActionEvent(this, ActionID::RefreshUICoins,
                                                ActionCallback::Bind(this, &ShopManager::OnRefreshUiCoins));
    view->RegisterEvents();
    RememberNotices();
    shop->SetActive(false);
}

void ShopManager::OnDestroy() {
    if (_IsCreated)
        ActionManagerExtension::RemoveActionEvent(this, ActionID::RefreshUICoins,
                                                  ActionCallback::Bind(this, &ShopManager::OnRefreshUiCoins));
    // The two flags are static and outlive this object, so a shop destroyed while open has to
    // clear them, or the next scene would start with a panel marked as open.
    if (_IsOpen) {
        IsEnabledItemShop = false;
        IsEnableEquipmentShop = false;
        if (ApplicationManager* application = ApplicationManager::Instance()) application->UnSetDialog(this);
    }
    Singleton<ShopManager>::OnDestroy();
}

// A field set beforehand, as ShopViews::Build does, is kept as it is; an empty one gets a bare
// object under the parent.
engine::GameObject* ShopManager::EnsurePanel(engine::Ref<engine::GameObject>& field, const char* name,
                                             engine::GameObject* parent) {
    if (!field) field = engine::GameObject::Create(name, parent->transform());
    return field.get();
}

void ShopManager::BuildRows() {
    GameData* data = GameData::Instance();
    if (!data) return;
    engine::Transform* parent = grid_upgrade->transform();
    const EquipmentGroupData& equipment = data->EquipmentData;
    for (int i = 0; i < equipment.GetSize(); ++i) {
        // The ad goes in just before row 1, so the container holds row 0, ad, row 1 and so on.
        // With a single equipment entry it is not placed.
        if (i == 1 && ad) ad(parent);
        engine::GameObject* row = PoolExtension::GetPool(PoolEnums::PoolId::InteractEquipmentView, false);
        if (!row) row = engine::GameObject::Create("UIEquipmentView", nullptr, false);
        // A row stays in the shop for the scene: a timed return to the pool would take it away.
        if (PoolComponent* timer = row->GetComponent<PoolComponent>()) timer->duration = 0;
        row->transform()->SetParent(parent);
        row->transform()->SetLocalScale({1, 1, 1});
        row->SetActive(true);
        // Rows stocked by ShopViews already carry their view with its widgets connected; the
        // component is added here for a bare object.
        UIEquipmentView* view = row->GetComponent<UIEquipmentView>();
        if (!view) view = row->AddComponent<UIEquipmentView>();
        view->Init(equipment.GetData(i));
        equipment_view_list.emplace_back(view);
    }
}

void ShopManager::EnableHud() {
    if (ApplicationManager* application = ApplicationManager::Instance()) application->SetDialog(this);
    if (GameManager* board = GameManager::Instance()) board->DisableTouch();
    SetActive(shop_transform, true);
    _IsOpen = true;
}

void ShopManager::EnableItemShop() {
    EnableHud();
    SetActive(item_transform, true);
    if (UIItemView* view = cat_shop_view.get()) {
        // DisableHud and the upgrade panel both switch the view off, so it is switched on again
        // here, then reloads the level it last showed to pick up changes made meanwhile.
        view->SetEnabled(true);
        view->RefreshLabels();
        view->LoadLevel(view->level);
    }
    SetActive(upgrade_transform, false);
    IsEnabledItemShop = true;
    SetStateNoticeShop(false);
}

void ShopManager::EnableEquipmentShop() {
    EnableHud();
    IsEnableEquipmentShop = true;
    SetActive(item_transform, false);
    if (UIItemView* view = cat_shop_view.get()) view->SetEnabled(false);
    SetActive(upgrade_transform, true);
    // Levels, prices or balances may have changed since the rows were last drawn, so they are
    // refreshed after the panel is active. A row whose object is gone is skipped.
    for (const engine::Ref<UIEquipmentView>& row : equipment_view_list)
        if (UIEquipmentView* view = row.get()) view->Refresh();
    SetStateNoticeEquipments(false);
}

void ShopManager::DisableHud() {
    SetActive(shop_transform, false);
    if (GameManager* board = GameManager::Instance()) board->EnableTouch();
    if (ApplicationManager* application = ApplicationManager::Instance()) application->UnSetDialog(this);
    if (UIItemView* view = cat_shop_view.get()) view->SetEnabled(false);
    _IsOpen = false;
    // Purchases made in the shop may have moved the lowest price, so the notices are worked out
    // afresh on closing.
    RememberNotices();
    IsEnabledItemShop = false;
    IsEnableEquipmentShop = false;
}

void ShopManager::RememberNotices() {
    if (UIItemView* view = cat_shop_view.get()) view->RememberNotice();
    RememberEquipmentNotice();
}

void ShopManager::RememberEquipmentNotice() {
    // Makes the first eligible row overwrite the price kept from the previous call, which might
    // otherwise be lower than anything now on sale. With prices 500, 200 and 300 in one unit, 500
    // is taken first, 200 replaces it and 300 is passed over.
    bool found = false;
    for (const engine::Ref<UIEquipmentView>& row : equipment_view_list) {
        const UIEquipmentView* view = row.get();
        if (!view || !view->_EquipmentData) continue;
        // The badge speaks of coins: rows paid otherwise, or at their highest level, are
        // left out (a free ad-paid row would raise it at every coin change).
        if (view->_EquipmentData->CurrencyId != static_cast<int>(CurrencyId::Cash)) continue;
        if (UIEquipmentView::IsMaxLevel(*view->_EquipmentData, view->_Level)) continue;
        if (!found || Helper::IsSmaller(view->price_value, view->price_unit, last_price_notice, last_price_unit_notice)) {
            last_price_notice = view->price_value;
            last_price_unit_notice = view->price_unit;
            found = true;
        }
    }
    // No coin-priced row is left to buy, so the stored price is stale and the notice must stay
    // off.
    if (!found) {
        is_enabled_notice = false;
        return;
    }
    // With a lowest price of 200, coins of 150 in the same unit arm the notice for certain. Coins
    // of 200 or more leave it to the random draw, so the badge does not return after every
    // closing.
    is_enabled_notice =
        Helper::IsSmaller(PlayerData::Coins, PlayerData::CoinUnit, last_price_notice, last_price_unit_notice) ||
        engine::Random::value() < kNoticeChance;
}

void ShopManager::OnRefreshUiCoins(const ActionParam&) {
    if (!is_enabled_notice) return;
    if (!Helper::IsEqualOrSmaller(PlayerData::Coins, PlayerData::CoinUnit, last_price_notice, last_price_unit_notice))
        return;
    // Disarmed before the badge goes up, so later coin changes do not raise it again until
    // RememberEquipmentNotice arms it anew.
    is_enabled_notice = false;
    SetStateNoticeEquipments(true);
}

void ShopManager::SetStateNoticeShop(bool shown) {
    // The state is kept here even while no HUD exists to show it.
    _IsNoticeShop = shown;
    ShowNoticeShopOnHud(shown);
}

void ShopManager::SetStateNoticeEquipments(bool shown) {
    _IsNoticeEquipments = shown;
    ShowNoticeEquipmentsOnHud(shown);
}

void ShopManager::SetQuickBuyLevel(int level) {
    // Levels start at 1, so 0 or a negative value becomes 1. The quick-buy floor is not applied
    // here; QuickBuy does that at purchase time.
    quick_buy_level = level < 1 ? 1 : level;
    InitQuickBuyOnHud(quick_buy_level);
}

int ShopManager::GetQuickBuyFloor() {
    GameData* data = GameData::Instance();
    const ItemNodeData* entry = data ? data->ItemDataGroup.GetDataItemWithLevel(PlayerData::LastLevelUnlocked) : nullptr;
    // The level is compared again because the lookup's result is not taken on trust: an entry for
    // another level counts as none, and the floor is then 1.
    if (!entry || entry->Level != PlayerData::LastLevelUnlocked) return 1;
    return std::max(1, entry->BuyFromLevel);
}

void ShopManager::GetQuickBuyPrice(int level, double& value, int& unit) {
    // Both outputs are zeroed first, so they hold a defined value when the catalogue has no entry.
    value = 0;
    unit = 0;
    GameData* data = GameData::Instance();
    const ItemNodeData* entry = data ? data->ItemDataGroup.GetDataItemWithLevel(level < 1 ? 1 : level) : nullptr;
    if (!entry) return;
    UIItemView::GetCarPrice(*entry, PlayerData::GetNumberBuyItemProfitCoefficient(entry->Level),
                            UIItemView::GetDiscount(AbilityId::DiscountBuy), value, unit);
}

ShopManager::BuyResult ShopManager::QuickBuy(int level) {
    double price = 0;
    int unit = 0;
    GetQuickBuyPrice(level, price, unit);
    return QuickBuy(level, price, unit);
}

// The order of the checks matters: the level is settled first, then the free cell, and the payment
// comes last, so a refusal costs the player nothing.
ShopManager::BuyResult ShopManager::QuickBuy(int level, double price, int priceUnit) {
    GameManager* board = GameManager::Instance();
    ApplicationManager* application = ApplicationManager::Instance();
    if (!board || !application) return BuyResult::Unavailable;
    // The caller's price belongs to the lower level and is replaced too. With a floor of 5, a
    // request for level 1 buys level 5 at the level 5 price.
    if (level < GetQuickBuyFloor()) {
        // The quick-buy sells nothing below its floor: that car at the floor's price.
        level = GetQuickBuyFloor();
        GetQuickBuyPrice(level, price, priceUnit);
    }
    if (!board->CanTakeNewCar(level)) {
        application->AlertNoMorePark();
        return BuyResult::NoPark;
    }
    // This call both tests the balance and takes the coins; past this point the purchase is paid
    // and must be delivered.
    if (!application->IsMinusCurrency(price, priceUnit, CurrencyId::Cash)) {
        if (FreeCarManager* offer = FreeCarManager::Instance()) offer->EnableHud();
        return BuyResult::NotEnoughCoins;
    }
    // The count feeds GetQuickBuyPrice, so it grows before RefreshUICoins is posted and listeners
    // that ask for the price get the next one.
    PlayerData::SaveItemProfitCoefficient(level, PlayerData::GetNumberBuyItemProfitCoefficient(level) + 1);
    board->SetBoxReward(level);
    ActionManagerExtension::PostActionEvent(board, ActionID::RefreshUICoins);
    return BuyResult::Bought;
}

void ShopManager::ShowNoticeShopOnHud(bool shown) {
    if (UIGameManager* hud = UIGameManager::Instance()) hud->SetStateNoticeShop(shown);
}

void ShopManager::ShowNoticeEquipmentsOnHud(bool shown) {
    if (UIGameManager* hud = UIGameManager::Instance()) hud->SetStateNoticeEquipments(shown);
}

void ShopManager::InitQuickBuyOnHud(int level) {
    if (UIGameManager* hud = UIGameManager::Instance()) hud->InitDataBuy(level);
}
