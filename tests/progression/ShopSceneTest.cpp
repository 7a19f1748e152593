// The shop in the game scene: quick-buy, the car panel's sales, upgrades, browsing,
// the dialog and the notices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "board/BoxBehaviour.h"
#include "board/FreeCarManager.h"
#include "board/GameManager.h"
#include "frame/ActionManagerExtension.h"
#include "frame/ApplicationManager.h"
#include "frame/GameConfig.h"
#include "frame/GameData.h"
#include "income/EquipmentData.h"
#include "income/GameMovingManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "income/UIEquipmentView.h"
#include "state/PlayerData.h"
#include "tests/progression/ShopSceneSetup.h"
#include "ui/ApplicationLanguage.h"
#include "ui/Layout.h"
#include "ui/StringExtensions.h"
#include "ui/UIGameManager.h"

namespace {

using shoptest::Options;
using shoptest::ShopScene;
using Buy = ShopManager::BuyResult;

// Drives the shop inside a running game scene. A test hands the player's starting state to the
// harness, acts through ShopManager, the car panel or pointer taps, and then reads back the
// balance, the boxes on the board, the alert and the saved purchase counts. That state lives in
// static PlayerData, so writing to it does not by itself refresh what is shown: tests reload the
// level or post RefreshUICoins before they look. Expected prices mostly come from the catalogue
// through Car, so they follow the data.
const ItemNodeData& Car(ShopScene& scene, int level) { return *scene.game.Data()->ItemDataGroup.GetDataItemWithLevel(level); }

// The lambda is stored in the options and runs after this function has returned, so it captures
// both numbers by value.
auto Rich(int highest, int diamonds = 0) {
    return Options([highest, diamonds] {
        PlayerData::Coins = 500;
        PlayerData::CoinUnit = 2;  // 500 million
        PlayerData::LastLevelUnlocked = highest;
        PlayerData::Diamonds = diamonds;
    });
}

TEST(ShopSceneTest, QuickBuyChargesTheGrowingPriceAndDropsAShopBoxThatOpensOnATap) {
    ShopScene scene(Options([] { PlayerData::Coins = 1000; }));
    const ItemNodeData& car = Car(scene, 1);
    double price = 0;
    int unit = 0;
    ShopManager::GetQuickBuyPrice(1, price, unit);
    // Nothing has been bought yet, so the coefficient is raised to the power 0 and the catalogue
    // price comes back unchanged.
    EXPECT_DOUBLE_EQ(price, car.Prices);

    EXPECT_EQ(ShopManager::QuickBuy(1), Buy::Bought);
    EXPECT_NEAR(scene.game.CoinsTotal(), 1000 - car.Prices, 1e-9);
    // This saved count is the exponent of the next price. If a purchase did not raise it, the
    // second car would cost the same as the first.
    EXPECT_EQ(PlayerData::GetNumberBuyItemProfitCoefficient(1), 1);
    ShopManager::GetQuickBuyPrice(1, price, unit);
    EXPECT_NEAR(price, car.Prices * car.PricesCoefficient, 1e-4);

    ASSERT_EQ(scene.Boxes().size(), 1u);
    BoxBehaviour* box = scene.Boxes().front();
    // The picture is what tells a bought box from the other kinds of gift box.
    EXPECT_EQ(box->_SpriteBox->sprite.name, box->_BoxData.GetIcon(BoxId::ShopBox)->name);
    // GetIndexY is the row and GetIndexX the column. Both are read before the tap, so the later
    // look-ups go by cell and do not rely on the box object once it has been opened.
    const int row = box->GetIndexY(), column = box->GetIndexX();
    scene.game.RunSeconds(0.3);
    scene.game.Tap(scene.game.CellPoint(row, column));
    ASSERT_NE(scene.game.ItemAt(row, column), nullptr);
    EXPECT_TRUE(scene.game.ItemAt(row, column)->IsUnbox());
    EXPECT_EQ(scene.game.ItemAt(row, column)->GetLevel(), 1);

    // A second purchase pays the grown price.
    const double before = scene.game.CoinsTotal();
    EXPECT_EQ(ShopManager::QuickBuy(1), Buy::Bought);
    EXPECT_NEAR(before - scene.game.CoinsTotal(), car.Prices * car.PricesCoefficient, 1e-3);
}

TEST(ShopSceneTest, QuickBuyOnAFullBoardAlertsAndChargesNothing) {
    ShopScene scene(Options([] { PlayerData::Coins = 1000; }));
    // The 1000 coins would pay for the car, so the refusal below can only come from the full
    // board.
    scene.FillBoard();
    EXPECT_EQ(ShopManager::QuickBuy(1), Buy::NoPark);
    EXPECT_EQ(scene.LastAlert(), ApplicationLanguage::Text_description_no_more_park);
    EXPECT_DOUBLE_EQ(scene.game.CoinsTotal(), 1000);
    EXPECT_EQ(PlayerData::GetNumberBuyItemProfitCoefficient(1), 0);
    // The free-car offer answers a shortage of coins, not of space, so it has to stay closed here.
    EXPECT_FALSE(scene.FreeCar()->IsOpen());
}

TEST(ShopSceneTest, QuickBuyIntoTheLastFreeCellNeedsACarThatCanMerge) {
    ShopScene scene(Options([] { PlayerData::Coins = 1000; }));
    GameManager* board = scene.Board();
    // Cars of levels 2, 3, ... everywhere but one cell: nothing merges.
    int level = 2;
    // The free count is asked again at each cell, so filling stops when one cell is left, and
    // level++ gives each car placed here a level of its own.
    for (int row = 0; row < board->_Row; ++row)
        for (int column = 0; column < board->_Column; ++column)
            if (board->IsUsableCell(column, row) && board->GetFreeCount() > 1) scene.game.PlaceCar(level++, row, column);
    ASSERT_EQ(board->GetFreeCount(), 1);

    EXPECT_EQ(ShopManager::QuickBuy(1), Buy::NoPark) << "a level-1 car would leave the board full and stuck";
    EXPECT_EQ(scene.LastAlert(), ApplicationLanguage::Text_description_no_more_park);
    EXPECT_DOUBLE_EQ(scene.game.CoinsTotal(), 1000);
    EXPECT_EQ(board->GetFreeCount(), 1);

    // Level 2 was the first one placed, so its twin is on the board. Filling the last cell is
    // allowed as long as a merge can free one again.
    EXPECT_EQ(ShopManager::QuickBuy(2), Buy::Bought) << "a level-2 car merges with the one parked";
    EXPECT_EQ(board->GetFreeCount(), 0);
}

TEST(ShopSceneTest, QuickBuyShortOfCoinsOpensTheFreeCarOffer) {
    // The 99 coins have to lie below the catalogue's price for level 1, otherwise the car would
    // simply be sold.
    ShopScene scene(Options([] { PlayerData::Coins = 99; }));
    EXPECT_EQ(ShopManager::QuickBuy(1), Buy::NotEnoughCoins);
    EXPECT_TRUE(scene.FreeCar()->IsOpen());
    EXPECT_DOUBLE_EQ(scene.game.CoinsTotal(), 99);
    EXPECT_TRUE(scene.Boxes().empty());
    EXPECT_EQ(PlayerData::GetNumberBuyItemProfitCoefficient(1), 0);
}

TEST(ShopSceneTest, CarPanelSellsOldLevelsForCoinsTheNewestTwoForDiamondsAndLocksTheRest) {
    // With highest level 7, level 5 sells for coins, level 6 for diamonds, and level 8 is locked.
    // One panel is reloaded for each of the three, so values left over from the previous level
    // would show up.
    ShopScene scene(Rich(7, 1000));
    scene.Shop()->EnableItemShop();
    UIItemView* panel = scene.Panel();

    // The upgrade count has to be saved before LoadLevel, which is the call that turns it into the
    // panel's texts.
    PlayerData::SaveItemUpgradeProfitCoefficient(5, 2);
    panel->LoadLevel(5);
    EXPECT_TRUE(panel->is_unlock);
    EXPECT_FALSE(panel->is_use_diamond);
    EXPECT_EQ(panel->text_item_name, ApplicationLanguage::GetItemName(5));
    EXPECT_EQ(panel->text_upgrade_level, StringExtensions::Format(ApplicationLanguage::Text_description_lv, "2"));
    // The expected text is made from the panel's own amount, so this checks the wording and the
    // cash format. The amount itself is checked where an upgrade is bought.
    EXPECT_EQ(panel->text_earning,
              StringExtensions::Format(ApplicationLanguage::Text_description_earning_each_sec,
                                       scene.game.Application()->AppendFromCashUnit(panel->price_earning,
                                                                                    panel->price_earning_unit, 2)));
    EXPECT_EQ(panel->text_price_buy, scene.game.Application()->AppendFromCashUnit(panel->price, panel->price_unit, 0));
    EXPECT_EQ(panel->sprite_color, (engine::Color{1, 1, 1, 1}));
    EXPECT_FLOAT_EQ(panel->speed_value_percents, ItemShopDetail::Load().GetSpeed(5));
    EXPECT_GT(panel->earning_value_percents, 0);
    EXPECT_FALSE(panel->sprite.empty());
    EXPECT_TRUE(panel->is_can_buy);

    panel->LoadLevel(6);
    EXPECT_TRUE(panel->is_use_diamond);
    // A diamond price is a bare number, without the cash unit that a coin price gets.
    EXPECT_EQ(panel->text_price_buy, std::to_string(panel->price_diamonds));
    EXPECT_GT(panel->price_diamonds, 0);
    EXPECT_TRUE(panel->is_can_buy);

    panel->LoadLevel(8);
    EXPECT_FALSE(panel->is_unlock);
    for (const std::string* text : {&panel->text_item_name, &panel->text_earning, &panel->text_upgrade_level,
                                    &panel->text_price_buy, &panel->text_price_upgrade})
        EXPECT_EQ(*text, "????");
    // The level number and the position in the list stay readable for a locked car. The total of
    // 30 is the number of levels in the catalogue.
    EXPECT_EQ(panel->text_item_level, "8");
    EXPECT_EQ(panel->text_total_items, "8/30");
    EXPECT_EQ(panel->sprite_color, (engine::Color{0, 0, 0, 1}));
    EXPECT_EQ(panel->speed_value_percents, 0);
    EXPECT_EQ(panel->earning_value_percents, 0);
    EXPECT_FALSE(panel->is_can_buy);
    EXPECT_FALSE(panel->is_can_upgrade);
    EXPECT_FALSE(panel->is_banner_discount_buy);

    // A locked level cannot be bought even when pressed.
    panel->InteractBuy();
    panel->InteractUpgrade();
    EXPECT_TRUE(scene.Boxes().empty());
    EXPECT_EQ(PlayerData::Diamonds, 1000);
}

TEST(ShopSceneTest, TheFirstPanelStateIsLevelOneForCoinsUntilTheShopOpens) {
    ShopScene scene;  // a new player: highest car level 1
    UIItemView* panel = scene.Panel();
    // By the sale rule, level 1 of a new player costs diamonds, since highest 1 puts it among the
    // newest two. The panel still starts in a coin state, and opening the shop is what brings it
    // into line with the rule.
    EXPECT_EQ(panel->level, 1);
    EXPECT_FALSE(panel->is_use_diamond);
    scene.Shop()->EnableItemShop();
    EXPECT_TRUE(panel->is_use_diamond) << "level 1 is among the two newest";
}

TEST(ShopSceneTest, DiamondSaleChargesDiamondsAndLeavesTheQuickBuyLevel) {
    ShopScene scene(Rich(7, 100));
    scene.Shop()->EnableItemShop();
    UIItemView* panel = scene.Panel();
    panel->LoadLevel(7);
    // The price and the balance are noted before the purchase, because the press may refresh the
    // panel.
    const int price = panel->price_diamonds;
    const double coins = scene.game.CoinsTotal();

    panel->InteractBuy();
    EXPECT_EQ(PlayerData::Diamonds, 100 - price);
    EXPECT_DOUBLE_EQ(scene.game.CoinsTotal(), coins);
    ASSERT_EQ(scene.Boxes().size(), 1u);
    EXPECT_EQ(scene.Boxes().front()->GetLevel(), 7);
    // A diamond purchase is counted like a coin purchase, in the same per-level count that makes
    // the coin price grow.
    EXPECT_EQ(PlayerData::GetNumberBuyItemProfitCoefficient(7), 1);

    panel->InteractClose();
    // The quick-buy charges coins, so a level bought for diamonds is not handed to it on closing;
    // it stays at level 1.
    EXPECT_EQ(scene.Shop()->GetQuickBuyLevel(), 1);
    EXPECT_FALSE(scene.Shop()->IsOpen());
}

TEST(ShopSceneTest, ADiamondSaleTheBalanceCannotPayAlertsAndChangesNothing) {
    // The 3 diamonds have to be fewer than the price of level 7 for this case to be reached.
    ShopScene scene(Rich(7, 3));
    scene.Shop()->EnableItemShop();
    UIItemView* panel = scene.Panel();
    panel->LoadLevel(7);
    EXPECT_FALSE(panel->is_can_buy);

    // The call goes straight to the method and bypasses the disabled button, so InteractBuy has to
    // check the balance itself.
    panel->InteractBuy();
    EXPECT_EQ(scene.LastAlert(), ApplicationLanguage::Text_description_not_enough_diamonds);
    // LastAlert gives an empty string when no alert shows, so an empty language text would let the
    // comparison above pass without any alert.
    EXPECT_FALSE(ApplicationLanguage::Text_description_not_enough_diamonds.empty());
    EXPECT_EQ(PlayerData::Diamonds, 3);
    EXPECT_TRUE(scene.Boxes().empty());
    EXPECT_EQ(PlayerData::GetNumberBuyItemProfitCoefficient(7), 0);
}

TEST(ShopSceneTest, CoinSaleThenCloseMakesTheQuickBuySellThatLevel) {
    ShopScene scene(Rich(7));
    ShopManager* shop = scene.Shop();
    shop->EnableItemShop();
    // The open shop is the current dialog and the board takes no touches meanwhile. Closing has to
    // undo both, or the player could no longer move cars.
    EXPECT_EQ(scene.game.Application()->CurrentDialog(), shop);
    EXPECT_FALSE(scene.Board()->_IsTouchReady);
    EXPECT_TRUE(ShopManager::IsEnabledItemShop);

    UIItemView* panel = scene.Panel();
    panel->LoadLevel(3);
    // The checks below set the price against a difference in plain coins, which is valid only
    // while its unit is 0.
    ASSERT_EQ(panel->price_unit, 0);
    const double price = panel->price;
    const double coins = scene.game.CoinsTotal();
    panel->InteractBuy();
    // The balance is held as about 500 of unit 2, so a small price changes only its far decimals.
    // The tolerance is therefore a share of the price and not a fixed amount.
    EXPECT_NEAR(coins - scene.game.CoinsTotal(), price, 1e-3 * price);
    ASSERT_EQ(scene.Boxes().size(), 1u);
    EXPECT_EQ(scene.Boxes().front()->GetLevel(), 3);
    // The panel refreshes itself after the sale. No LoadLevel call is needed to see the price
    // multiplied by the coefficient once more.
    EXPECT_NEAR(panel->price, price * Car(scene, 3).PricesCoefficient, 1e-6 * price) << "the next one costs more";

    panel->InteractClose();
    // After a coin sale, closing leaves the quick-buy on the level just bought.
    EXPECT_EQ(shop->GetQuickBuyLevel(), 3);
    EXPECT_EQ(scene.game.Application()->CurrentDialog(), nullptr);
    EXPECT_TRUE(scene.Board()->_IsTouchReady);
    EXPECT_FALSE(ShopManager::IsEnabledItemShop);
}

TEST(ShopSceneTest, PanelPurchaseOnAFullBoardAlertsAndChargesNothing) {
    ShopScene scene(Rich(7, 100));
    scene.FillBoard();
    scene.Shop()->EnableItemShop();
    UIItemView* panel = scene.Panel();
    // At highest 7, level 3 is paid in coins and level 7 in diamonds, so both ways of paying meet
    // the full board.
    for (int level : {3, 7}) {
        panel->LoadLevel(level);
        panel->InteractBuy();
        EXPECT_EQ(scene.LastAlert(), ApplicationLanguage::Text_description_no_more_park) << level;
    }
    EXPECT_EQ(PlayerData::Diamonds, 100);
    // The stored value and its unit are checked separately and exactly, because a refused purchase
    // must not touch either.
    EXPECT_DOUBLE_EQ(PlayerData::Coins, 500);
    EXPECT_EQ(PlayerData::CoinUnit, 2);
}

TEST(ShopSceneTest, BrowsingStopsAtTheFirstAndTheLastLevel) {
    ShopScene scene(Rich(7));
    scene.Shop()->EnableItemShop();
    UIItemView* panel = scene.Panel();
    panel->LoadLevel(1);
    // Stepping back from level 1 stays there and does not wrap round to the last level.
    panel->InteractPrevious();
    EXPECT_EQ(panel->level, 1);
    panel->InteractNext();
    EXPECT_EQ(panel->level, 2);
    EXPECT_EQ(panel->text_total_items, "2/30");
    // The last level comes from the catalogue and lies beyond the highest car, 7. Browsing
    // therefore runs on through the locked levels and stops only where the data ends.
    const int last = scene.game.Data()->ItemDataGroup.GetMaxLevel();
    panel->LoadLevel(last);
    panel->InteractNext();
    EXPECT_EQ(panel->level, last);
    EXPECT_FALSE(panel->is_unlock);
}

TEST(ShopSceneTest, AnUpgradeIsPaidInCoinsAndRaisesTheLapPayout) {
    ShopScene scene(Rich(5));
    scene.Shop()->EnableItemShop();
    UIItemView* panel = scene.Panel();
    panel->LoadLevel(2);
    const ItemNodeData& car = Car(scene, 2);
    double lapBefore = 0, lapAfter = 0;
    int unitBefore = 0, unitAfter = 0;
    GameMovingManager::GetLapEarning(car, lapBefore, unitBefore);
    const double coins = scene.game.CoinsTotal();
    // This has to be read before the press, since afterwards the panel already shows the price of
    // the next upgrade.
    const double upgradePrice = panel->price_upgrade;

    panel->InteractUpgrade();
    EXPECT_NEAR(coins - scene.game.CoinsTotal(), upgradePrice, 1e-6 * upgradePrice);
    EXPECT_EQ(PlayerData::GetNumberUpgradeItemProfitCoefficient(2), 1);
    EXPECT_NEAR(panel->price_upgrade, upgradePrice * car.PriceUpgradeCoefficient, 1e-6 * upgradePrice);
    // One upgrade multiplies the shown earning by its coefficient once: 2 per second at a
    // coefficient of 1.25 would become 2.5.
    EXPECT_NEAR(panel->price_earning, car.ProfitPerSec * car.ProfitPerUpgradeCoefficient, 1e-4);
    GameMovingManager::GetLapEarning(car, lapAfter, unitAfter);
    // The ratio below compares bare values, which makes sense only if both payouts have the same
    // unit.
    EXPECT_EQ(unitAfter, unitBefore);
    // The shop only saves the upgrade count, so this ratio shows that the payout of the moving
    // cars reads the same count as the panel.
    EXPECT_NEAR(lapAfter / lapBefore, car.ProfitPerUpgradeCoefficient, 1e-5);
}

TEST(ShopSceneTest, AnUpgradeWithoutTheCoinsAlerts) {
    ShopScene scene(Options([] {
        // Highest level 5 makes level 1 an unlocked coin level, so the missing coins are the one
        // reason for the refusal.
        PlayerData::Coins = 10;
        PlayerData::LastLevelUnlocked = 5;
    }));
    scene.Shop()->EnableItemShop();
    scene.Panel()->LoadLevel(1);
    EXPECT_FALSE(scene.Panel()->is_can_upgrade);
    // The panel reports the shortage with an alert, whereas a quick-buy short of coins opens the
    // free-car offer.
    scene.Panel()->InteractUpgrade();
    EXPECT_EQ(scene.LastAlert(), ApplicationLanguage::Text_description_not_enough_cash);
    EXPECT_EQ(PlayerData::GetNumberUpgradeItemProfitCoefficient(1), 0);
    EXPECT_DOUBLE_EQ(scene.game.CoinsTotal(), 10);
}

TEST(ShopSceneTest, DiscountEquipmentLowersThePanelPriceAndShowsItsBanner) {
    ShopScene scene(Rich(5));
    scene.Shop()->EnableItemShop();
    UIItemView* panel = scene.Panel();
    panel->LoadLevel(1);
    EXPECT_FALSE(panel->is_banner_discount_buy);
    EXPECT_FALSE(panel->is_banner_discount_upgrade);
    EXPECT_DOUBLE_EQ(panel->price, Car(scene, 1).Prices);

    // The saved equipment level reaches the price at the next LoadLevel, which works out the
    // discount anew.
    PlayerData::SaveEquipmentUpgrade(static_cast<int>(AbilityId::DiscountBuy), 2);
    const float coefficient = scene.game.Data()->EquipmentData.GetData(AbilityId::DiscountBuy)->UpgradeCoefficient;
    // Equipment level 2 gives the coefficient squared, in percent. A coefficient of 2 would mean 4
    // %, and a car of 100 coins would then cost 96.
    const double discount = coefficient * coefficient / 100.0;
    panel->LoadLevel(1);
    EXPECT_TRUE(panel->is_banner_discount_buy);
    // Buying and upgrading have separate discounts, so one banner must not bring up the other.
    EXPECT_FALSE(panel->is_banner_discount_upgrade);
    EXPECT_NEAR(panel->price, Car(scene, 1).Prices * (1 - discount), 1e-4);
    EXPECT_EQ(panel->text_buy_discount, UIItemView::FormatDiscount(discount));
    double quick = 0;
    int unit = 0;
    ShopManager::GetQuickBuyPrice(1, quick, unit);
    EXPECT_DOUBLE_EQ(quick, panel->price) << "the quick-buy applies the same discount";
}

TEST(ShopSceneTest, UpgradeNoticeRaisesTheShopBadgeOnceTheCoinsCoverThePrice) {
    ShopScene scene(Options([] { PlayerData::Coins = 0; }));
    ShopManager* shop = scene.Shop();
    UIItemView* panel = scene.Panel();
    ASSERT_TRUE(panel->is_enabled_notice) << "armed at creation: the coins are below the price";
    EXPECT_FALSE(shop->IsNoticeShopShown());

    // One coin below the noted price must not raise the badge, while exactly that price must: the
    // limit itself counts as enough.
    PlayerData::Coins = panel->last_price_notice - 1;
    // Setting the static balance notifies nobody. This event is what makes the panel compare the
    // coins with the price it noted.
    ActionManagerExtension::PostActionEvent(nullptr, ActionEnums::ActionID::RefreshUICoins);
    EXPECT_FALSE(shop->IsNoticeShopShown());

    PlayerData::Coins = panel->last_price_notice;
    ActionManagerExtension::PostActionEvent(nullptr, ActionEnums::ActionID::RefreshUICoins);
    EXPECT_TRUE(shop->IsNoticeShopShown());
    EXPECT_FALSE(panel->is_enabled_notice) << "disarmed until the shop closes";

    shop->EnableItemShop();
    EXPECT_FALSE(shop->IsNoticeShopShown()) << "opening the car panel hides it";
}

TEST(ShopSceneTest, EquipmentNoticeWatchesTheCheapestCoinUpgrade) {
    ShopScene scene(Options([] { PlayerData::Coins = 0; }));
    ShopManager* shop = scene.Shop();
    ASSERT_FALSE(shop->equipment_view_list.empty());
    ASSERT_TRUE(shop->is_enabled_notice);
    double cheapest = 0;
    bool found = false;
    // Rows priced in another currency are left out, as the notice compares coins only. The first
    // cash row sets the starting value through found, so no made-up maximum is needed.
    for (const auto& row : shop->equipment_view_list)
        if (row->_EquipmentData->CurrencyId == static_cast<int>(CurrencyId::Cash) && (!found || row->price_value < cheapest)) {
            cheapest = row->price_value;
            found = true;
        }
    ASSERT_TRUE(found);
    EXPECT_DOUBLE_EQ(shop->last_price_notice, cheapest);

    // Exactly the cheapest price is enough: the badge goes up as soon as one row can be paid,
    // whatever the others cost.
    PlayerData::Coins = cheapest;
    ActionManagerExtension::PostActionEvent(nullptr, ActionEnums::ActionID::RefreshUICoins);
    EXPECT_TRUE(shop->IsNoticeEquipmentsShown());
    shop->EnableEquipmentShop();
    EXPECT_FALSE(shop->IsNoticeEquipmentsShown());
    EXPECT_TRUE(ShopManager::IsEnableEquipmentShop);
    // The car panel and the equipment list share one shop, so opening either has to hide the
    // other.
    EXPECT_TRUE(shop->upgrade_transform->activeSelf());
    EXPECT_FALSE(shop->item_transform->activeSelf());
    shop->DisableHud();
    EXPECT_FALSE(ShopManager::IsEnableEquipmentShop);
}

TEST(ShopSceneTest, ShopBuildsOneRowPerEquipmentWithTheAdBeforeTheSecond) {
    // Static, so that the callback stored in the ShopManager can reach it without a capture. It is
    // cleared first because its contents would otherwise outlive a run and spoil the count in the
    // next one.
    static std::vector<engine::GameObject*> ads;
    ads.clear();
    auto options = Options();
    // Rows from the scene's pool, whose plain template gives itself back after a while.
    options.editData = [](carmerge::SceneData& data) {
        data.layout.pools.push_back({static_cast<std::int32_t>(PoolEnums::PoolId::InteractEquipmentView), 6, true});
    };
    options.extendScene = [](const carmerge::SceneData& data) {
        // This replaces the default setup function, so the shop objects have to be added here.
        // They also come first, because the callback is set on the ShopManager they create.
        shoptest::AddShopObjects(data);
        ShopManager::Instance()->ad = [](engine::Transform* parent) {
            ads.push_back(engine::GameObject::Create("Ad", parent));
            return ads.back();
        };
    };
    ShopScene scene(options);
    ShopManager* shop = scene.Shop();
    const EquipmentGroupData& equipment = scene.game.Data()->EquipmentData;
    // The sizes must match before the loop, which uses one index for both lists.
    ASSERT_EQ(static_cast<int>(shop->equipment_view_list.size()), equipment.GetSize());
    for (int i = 0; i < equipment.GetSize(); ++i) {
        UIEquipmentView* row = shop->equipment_view_list[static_cast<std::size_t>(i)].get();
        EXPECT_EQ(row->_EquipmentData, equipment.GetData(i));
        EXPECT_EQ(row->transform()->parent(), shop->grid_upgrade->transform());
    }
    ASSERT_EQ(ads.size(), 1u);
    EXPECT_EQ(ads[0]->transform()->parent(), shop->grid_upgrade->transform());
    shop->EnableEquipmentShop();
    // Runs long enough for a pooled row to give itself back. A row that kept the template's
    // behaviour would be gone from the grid in the checks below.
    scene.game.RunSeconds(2);
    for (const auto& row : shop->equipment_view_list) {
        ASSERT_TRUE(row);
        EXPECT_TRUE(row->gameObject()->activeInHierarchy()) << "rows stay in the open shop";
        EXPECT_EQ(row->transform()->parent(), shop->grid_upgrade->transform());
    }
    // The ad sits between the first and the second row.
    const auto& children = shop->grid_upgrade->transform()->children();
    // Guards the three index reads below, which need two equipment rows and the ad.
    ASSERT_GE(children.size(), 3u);
    EXPECT_EQ(children[0], shop->equipment_view_list[0]->transform());
    EXPECT_EQ(children[1], ads[0]->transform());
    EXPECT_EQ(children[2], shop->equipment_view_list[1]->transform());
}

}  // namespace

namespace {

// Buttons in an empty strip at the top of the screen, one unit apart.
engine::Button* AddButton(UIItemView* panel, float x) {
    engine::GameObject* object = engine::GameObject::Create("Button", panel->transform());
    object->transform()->SetPosition({x, 7.6f, 0});
    auto* button = object->AddComponent<engine::Button>();
    // Buttons 0.8 wide and one unit apart leave a gap of 0.2, so a tap at a whole x hits exactly
    // one of them.
    button->size = {0.8f, 0.4f};
    // A high order puts the button in front of whatever else lies at that point.
    button->sortingOrder = 100;
    return button;
}

TEST(ShopSceneTest, PanelButtonsPressedWithThePointerBrowseBuyAndClose) {
    ShopScene scene(Rich(7));
    UIItemView* panel = scene.Panel();
    panel->interact_previous = AddButton(panel, -3);
    panel->interact_next = AddButton(panel, -2);
    panel->interact_buy_items = AddButton(panel, -1);
    panel->interact_upgrade_items = AddButton(panel, 0);
    panel->interact_close = AddButton(panel, 1);
    panel->label_price_buy = engine::GameObject::Create("Price", panel->transform())->AddComponent<engine::Text>();
    // The buttons have to be assigned before this call, which connects the ones the panel holds at
    // that moment.
    panel->ConnectButtons();
    const auto at = [](float x) { return engine::Vector3{x, 7.6f, 0}; };

    scene.Shop()->EnableItemShop();
    scene.game.RunFrames(1);
    // Two presses of the next button lead from level 1 to 3, which is a coin level at highest 7
    // and can therefore become the quick-buy's level.
    scene.game.Tap(at(-2));
    scene.game.Tap(at(-2));
    EXPECT_EQ(panel->level, 3);
    // The widget has to show the same text as the panel's field, which the tests without widgets
    // read directly.
    EXPECT_EQ(panel->label_price_buy->text(), panel->text_price_buy);
    EXPECT_TRUE(panel->interact_buy_items->interactable);

    scene.game.Tap(at(-1));
    ASSERT_EQ(scene.Boxes().size(), 1u);
    EXPECT_EQ(scene.Boxes().front()->GetLevel(), 3);

    scene.game.Tap(at(1));
    EXPECT_FALSE(scene.Shop()->IsOpen());
    EXPECT_EQ(scene.Shop()->GetQuickBuyLevel(), 3);
}

TEST(ShopSceneTest, AnUnaffordablePanelButtonIsDisabledAndItsPressDoesNothing) {
    ShopScene scene(Options([] {
        // The 50 coins lie below the price of level 1. The highest level has to be 3 or more, here
        // 5, because otherwise level 1 would cost diamonds and the coins would not matter.
        PlayerData::Coins = 50;
        PlayerData::LastLevelUnlocked = 5;
    }));
    UIItemView* panel = scene.Panel();
    panel->interact_buy_items = AddButton(panel, -1);
    panel->ConnectButtons();
    scene.Shop()->EnableItemShop();
    scene.game.RunFrames(1);
    EXPECT_FALSE(panel->interact_buy_items->interactable);
    // This press goes through the pointer, so the disabled button has to stop it before
    // InteractBuy is reached.
    scene.game.Tap({-1, 7.6f, 0});
    EXPECT_TRUE(scene.Boxes().empty());
    EXPECT_DOUBLE_EQ(scene.game.CoinsTotal(), 50);

    // Coins arrive while the panel is open: the button comes alive on the refresh.
    PlayerData::Coins = 5000;
    // The level is not loaded again, so the event alone has to bring the button back to life.
    ActionManagerExtension::PostActionEvent(nullptr, ActionEnums::ActionID::RefreshUICoins);
    EXPECT_TRUE(panel->interact_buy_items->interactable);
    scene.game.Tap({-1, 7.6f, 0});
    EXPECT_EQ(scene.Boxes().size(), 1u);
}

}  // namespace

namespace {

TEST(ShopSceneTest, TwoBoughtCarsOpenedFromTheirBoxesMergeIntoTheNextLevel) {
    ShopScene scene(Options([] { PlayerData::Coins = 1000; }));
    ASSERT_EQ(ShopManager::QuickBuy(1), Buy::Bought);
    // The second car costs the grown price, so the 1000 coins have to cover the price plus the
    // price times the coefficient.
    ASSERT_EQ(ShopManager::QuickBuy(1), Buy::Bought);
    std::vector<std::pair<int, int>> cells;
    // Cells are kept as row and column while the boxes are still closed, because Boxes no longer
    // finds them once they are open.
    for (BoxBehaviour* box : scene.Boxes()) cells.push_back({box->GetIndexY(), box->GetIndexX()});
    ASSERT_EQ(cells.size(), 2u);
    scene.game.RunSeconds(0.3);
    for (const auto& [row, column] : cells) scene.game.Tap(scene.game.CellPoint(row, column));
    scene.game.RunSeconds(0.5);

    // The car from the first cell is dropped on the second. The merged car stays where it was
    // dropped, so the first cell has to end up empty and the second has to hold level 2.
    scene.game.DragTo(scene.game.CellPoint(cells[0].first, cells[0].second),
                      scene.game.CellPoint(cells[1].first, cells[1].second));
    scene.game.RunSeconds(1);
    EXPECT_EQ(scene.game.ItemAt(cells[0].first, cells[0].second), nullptr);
    ASSERT_NE(scene.game.ItemAt(cells[1].first, cells[1].second), nullptr);
    EXPECT_EQ(scene.game.ItemAt(cells[1].first, cells[1].second)->GetLevel(), 2);
}

}  // namespace

namespace {

// The scene with the HUD, built the way the scene builder does when it lacks one.
ShopScene WithHud(std::function<void()> preparePlayer) {
    auto options = Options(std::move(preparePlayer));
    // This replaces the default setup function, so AddShopObjects has to be called from here or
    // the scene would lack the shop.
    options.extendScene = [](const carmerge::SceneData& data) {
        shoptest::AddShopObjects(data);
        // A HUD made by the scene builder is kept; building a second one would leave two behind a
        // single Instance.
        if (!UIGameManager::Instance()) {
            // Static, so the layout is read once and stays alive after the function returns.
            static const Layout layout = Layout::Load("hud", UIGameManager::Schema());
            UIGameManager::Build(engine::GameObject::Create("Hud")->transform(), layout);
        }
    };
    return ShopScene(options);
}

// The HUD's quick-buy shows the shop's price of the next car of `level`.
void ExpectQuickBuyPrice(const UIGameManager& hud, int level) {
    double price = 0;
    int unit = 0;
    ShopManager::GetQuickBuyPrice(level, price, unit);
    // Prices of different levels differ widely, so the tolerance is a share of the price. The unit
    // has to match exactly, because a wrong one is a factor of 1000.
    EXPECT_NEAR(hud.price, price, 1e-9 * price);
    EXPECT_EQ(hud.price_unit, unit);
}

TEST(ShopSceneTest, ClosingTheCarPanelHandsTheLevelToTheHudsQuickBuy) {
    // Being constexpr, it can be used in the lambda below without a capture.
    constexpr int kHighest = 9;
    ShopScene scene = WithHud([] {
        PlayerData::Coins = 500;
        PlayerData::CoinUnit = 2;
        PlayerData::LastLevelUnlocked = kHighest;
    });
    UIGameManager* hud = UIGameManager::Instance();
    ASSERT_NE(hud, nullptr);
    // The quick-buy cannot sell anything below level 1, even if the catalogue gives a lower number
    // for this car.
    const int floor = std::max(1, Car(scene, kHighest).BuyFromLevel);
    EXPECT_EQ(hud->level_buying, floor) << "the quick-buy starts at the catalogue's level for the highest car";
    // The choice has to lie above the starting level, since the HUD does not go down for a lower
    // one. It also has to sell for coins, which at highest 9 means level 7 or below.
    const int chosen = floor + 1;
    ASSERT_EQ(UIItemView::GetSaleState(chosen, kHighest), UIItemView::SaleState::Coins)
        << "the catalogue leaves a coin level above the quick-buy's";

    scene.Shop()->EnableItemShop();
    scene.Panel()->LoadLevel(chosen);
    scene.Panel()->InteractBuy();
    scene.Panel()->InteractClose();
    EXPECT_EQ(hud->level_buying, chosen);
    ExpectQuickBuyPrice(*hud, chosen);  // the HUD sells the next car of that level
}

TEST(ShopSceneTest, TheQuickBuyRisesWithTheHighestCar) {
    ShopScene scene = WithHud([] {
        PlayerData::Coins = 500;
        // 500 of unit 6 is 5 x 10^20 coins, a balance meant to keep the purchase at the end from
        // failing for lack of coins.
        PlayerData::CoinUnit = 6;
    });
    UIGameManager* hud = UIGameManager::Instance();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->level_buying, 1);
    const int top = GameConfig::_MaxLevelItem;
    ASSERT_GT(Car(scene, top).BuyFromLevel, 1) << "the catalogue lets the quick-buy rise";
    // The levels go upwards because the quick-buy only rises. A smaller number after a larger one
    // would leave it where it was.
    for (int highest : {5, 9, 14, top}) {
        SCOPED_TRACE(highest);
        // Unlocking a car has to reach the HUD by itself: no refresh event is posted before the
        // check.
        scene.Board()->SetUnlockHighItem(highest);
        const int floor = std::max(1, Car(scene, highest).BuyFromLevel);
        EXPECT_EQ(hud->level_buying, floor);
        ExpectQuickBuyPrice(*hud, floor);
    }
    // The button sells that level, and a lower shop choice does not take it back down.
    hud->InteractBuyItems();
    ASSERT_EQ(scene.Boxes().size(), 1u);
    EXPECT_EQ(scene.Boxes().front()->GetLevel(), hud->level_buying);
    const int risen = hud->level_buying;
    scene.Shop()->SetQuickBuyLevel(1);
    EXPECT_EQ(hud->level_buying, risen);
}

TEST(ShopSceneTest, TheShopBadgeShowsWhenAHigherLevelIsTheBetterBuy) {
    constexpr int kHighest = 9;
    ShopScene scene = WithHud([] {
        PlayerData::Coins = 500;
        PlayerData::CoinUnit = 3;
        PlayerData::LastLevelUnlocked = kHighest;
    });
    UIGameManager* hud = UIGameManager::Instance();
    ASSERT_NE(hud, nullptr);
    ASSERT_TRUE(hud->transform_notice_shop);
    const int sold = hud->level_buying;
    // The badge recommends a coin purchase, so the next level must not yet be among the two sold
    // for diamonds.
    ASSERT_EQ(UIItemView::GetSaleState(sold + 1, kHighest), UIItemView::SaleState::Coins);
    scene.Panel()->is_enabled_notice = false;  // the upgrade notice is not under test here
    auto refresh = [] { ActionManagerExtension::PostActionEvent(nullptr, ActionEnums::ActionID::RefreshUICoins); };

    // Fresh prices: two cars of a level cost less than one of the next.
    const ItemNodeData& low = Car(scene, sold);
    const ItemNodeData& high = Car(scene, sold + 1);
    // Two cars of one level merge into one of the next, so the fair comparison is twice the lower
    // price against the higher. Both are turned into plain coins first, as their units may differ.
    ASSERT_LT(2.0 * low.Prices * std::pow(1000.0, low.PricesUnit), high.Prices * std::pow(1000.0, high.PricesUnit));
    refresh();
    EXPECT_FALSE(hud->transform_notice_shop->activeSelf());

    // Bought often enough, the quick-buy's level costs more than half the next one.
    int bought = 0;
    // Finds the smallest count at which two cars cost more than one of the next level. With prices
    // 100 and 250 and a coefficient of 1.2, the doubled price runs 200, 240, 288, so the loop ends
    // at 2. It needs a coefficient above 1 to end at all.
    while (std::pow(static_cast<double>(low.PricesCoefficient), bought) * 2.0 * low.Prices * std::pow(1000.0, low.PricesUnit) <=
           high.Prices * std::pow(1000.0, high.PricesUnit))
        ++bought;
    PlayerData::SaveItemProfitCoefficient(sold, bought);
    // The prices now favour the higher level, so emptying the balance tests the second condition
    // alone: the player must also be able to pay for it.
    PlayerData::Coins = 0;
    PlayerData::CoinUnit = 0;
    refresh();
    EXPECT_FALSE(hud->transform_notice_shop->activeSelf()) << "not while the coins do not cover the higher level";
    PlayerData::Coins = 500;
    PlayerData::CoinUnit = 3;
    refresh();
    EXPECT_TRUE(hud->transform_notice_shop->activeSelf());
    scene.Shop()->EnableItemShop();
    EXPECT_FALSE(hud->transform_notice_shop->activeSelf()) << "opening the car panel hides it";
}

TEST(ShopSceneTest, AnArmedNoticeShowsTheHudsShopBadge) {
    // Starting without coins keeps the balance below the upgrade price, which is what arms the
    // notice when the panel is created.
    ShopScene scene = WithHud([] { PlayerData::Coins = 0; });
    UIGameManager* hud = UIGameManager::Instance();
    ASSERT_NE(hud, nullptr);
    ASSERT_TRUE(hud->transform_notice_shop);
    EXPECT_FALSE(hud->transform_notice_shop->activeSelf());

    // Uses the price noted when the notice was armed, so the balance just reaches the limit.
    PlayerData::Coins = scene.Panel()->last_price_notice;
    ActionManagerExtension::PostActionEvent(nullptr, ActionEnums::ActionID::RefreshUICoins);
    EXPECT_TRUE(hud->transform_notice_shop->activeSelf());
    scene.Shop()->EnableItemShop();
    EXPECT_FALSE(hud->transform_notice_shop->activeSelf());
}

}  // namespace

namespace {

TEST(ShopSceneTest, PanelWidgetsFollowTheShownLevel) {
    ShopScene scene(Rich(7));
    // Only the buying discount is given, so the two banners have to differ on the same level.
    PlayerData::SaveEquipmentUpgrade(static_cast<int>(AbilityId::DiscountBuy), 1);
    UIItemView* panel = scene.Panel();
    engine::Transform* root = panel->transform();
    // The panel writes to the widgets it holds when a level loads, so they are assigned before the
    // shop opens.
    panel->banner_discount_buy = engine::GameObject::Create("BannerBuy", root);
    panel->banner_discount_upgrade = engine::GameObject::Create("BannerUpgrade", root);
    panel->earning_process = engine::GameObject::Create("Earning", root)->AddComponent<engine::Image>();
    panel->sprite_renderer = engine::GameObject::Create("Car", root)->AddComponent<engine::SpriteRenderer>();
    panel->label_item_name = engine::GameObject::Create("Name", root)->AddComponent<engine::Text>();
    scene.Shop()->EnableItemShop();

    panel->LoadLevel(3);
    EXPECT_TRUE(panel->banner_discount_buy->activeSelf());
    EXPECT_FALSE(panel->banner_discount_upgrade->activeSelf()) << "no upgrade discount bought";
    // The shop's earning figure goes into the bar unchanged as its fill amount.
    EXPECT_FLOAT_EQ(panel->earning_process->fillAmount, ItemShopDetail::Load().GetEarning(3));
    EXPECT_EQ(panel->sprite_renderer->sprite, *scene.game.Data()->ItemNodeIdleImage.GetIcon(3));
    EXPECT_EQ(panel->label_item_name->text(), ApplicationLanguage::GetItemName(3));

    // Level 9 lies above the highest car, 7. The same widgets still carry the values of level 3,
    // and each one checked below has to be reset, not merely left alone.
    panel->LoadLevel(9);
    EXPECT_FALSE(panel->banner_discount_buy->activeSelf()) << "a locked level shows no banner";
    EXPECT_EQ(panel->earning_process->fillAmount, 0);
    EXPECT_EQ(panel->sprite_renderer->color, (engine::Color{0, 0, 0, 1}));
    EXPECT_EQ(panel->label_item_name->text(), "????");
}

}  // namespace
