/*
 * Checks the rules for equipment upgrades and the row that sells them. The rule tests call static
 * methods for price, effect, level cap and button state on hand-made data. The view tests run
 * inside a full game: they set a balance, create a row with MakeView() or by hand, trigger the
 * upgrade, and read back the balance, the level and the stored value. Balances and levels are
 * process-wide, so a test sets what it needs before it creates the row.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "frame/ActionManagerExtension.h"
#include "frame/GameData.h"
#include "income/EarningManager.h"
#include "income/EquipmentData.h"
#include "income/UIEquipmentView.h"
#include "state/PlayerData.h"
#include "tests/harness/GameHarness.h"
#include "ui/ApplicationLanguage.h"

namespace {

using carmerge::testing::GameHarness;
using carmerge::testing::HarnessOptions;

// Builds a row whose effect coefficient is fixed at 1.5. A maxLevel of 0 means no cap, and the
// default fromLevel of 1 keeps the player level from blocking the upgrade.
EquipmentData Row(AbilityId id, CurrencyId currency, float price, float priceCoefficient, int maxLevel = 0,
                  int fromLevel = 1) {
    EquipmentData data;
    data.Name = "Test ability";
    data.AbilityId = id;
    data.CurrencyId = static_cast<int>(currency);
    data.UpgradeCoefficient = 1.5f;
    data.Price = price;
    data.PriceCoefficient = priceCoefficient;
    data.UpgradeFromLevel = fromLevel;
    data.MaxLevel = maxLevel;
    return data;
}

TEST(EquipmentRuleTest, PriceAndEffectGrowWithTheLevel) {
    struct Case {
        float price;
        int priceUnit;
        float coefficient;
        int level;
        double value;
        int unit;
    };
    // The price is price x coefficient^level, brought to a unit where each step is a factor of
    // 1000. 5 at unit 1 with 2.4 at level 3 is 5,000 x 13.824 = 69,120 at unit 0, and 500,000 x 10
    // = 5,000,000 becomes 5,000 at unit 1.
    const Case prices[] = {
        {10, 0, 2.5f, 0, 10, 0},
        {10, 0, 2.5f, 1, 25, 0},
        {5, 1, 2.4f, 3, 5000 * 2.4 * 2.4 * 2.4, 0},
        {500000, 0, 10, 1, 5000, 1},  // raised to normal form
        {5, 1, 1, 0, 5000, 0},        // a designer price below 1000 at unit 1 is lowered
    };
    for (const Case& c : prices) {
        EquipmentData data = Row(AbilityId::DiscountBuy, CurrencyId::Cash, c.price, c.coefficient);
        data.PriceUnit = c.priceUnit;
        double value = 0;
        int unit = 0;
        UIEquipmentView::GetPrice(data, c.level, value, unit);
        // The tolerance is relative because the coefficients are floats: 2.4f is not exactly 2.4,
        // and the error grows with each power.
        EXPECT_NEAR(value, c.value, 1e-6 * c.value) << "price " << c.price << " at level " << c.level;
        EXPECT_EQ(unit, c.unit);
    }

    const EquipmentData data = Row(AbilityId::IncreaseEarnCoins, CurrencyId::Cash, 1, 1);
    double value = 0;
    int unit = 0;
    UIEquipmentView::GetEffect(data, 0, value, unit);
    EXPECT_DOUBLE_EQ(value, 1) << "the bonus is 1 percent at level 0";
    // The effect is coefficient^level with no price involved: 1.5^0 = 1 and 1.5^2 = 2.25.
    UIEquipmentView::GetEffect(data, 2, value, unit);
    EXPECT_DOUBLE_EQ(value, 2.25);
}

TEST(EquipmentRuleTest, MaximumLevelAndPlayerLevelGateTheButton) {
    const EquipmentData capped = Row(AbilityId::DiscountBuy, CurrencyId::Cash, 1, 1, /*maxLevel=*/5, /*fromLevel=*/3);
    EXPECT_TRUE(UIEquipmentView::IsMaxLevel(capped, 5));
    EXPECT_FALSE(UIEquipmentView::IsMaxLevel(capped, 4));
    EXPECT_FALSE(UIEquipmentView::IsMaxLevel(Row(AbilityId::DiscountBuy, CurrencyId::Cash, 1, 1, 0), 1000))
        << "no maximum";
    // The arguments after the row are the upgrade level, the player level and one more condition.
    // Each refused call below changes a single argument of this accepted one, so each gate is
    // tested alone.
    EXPECT_TRUE(UIEquipmentView::IsUpgradeEnabled(capped, 4, 3, true));
    EXPECT_FALSE(UIEquipmentView::IsUpgradeEnabled(capped, 5, 3, true));
    EXPECT_FALSE(UIEquipmentView::IsUpgradeEnabled(capped, 4, 2, true));
    EXPECT_FALSE(UIEquipmentView::IsUpgradeEnabled(capped, 4, 3, false));
}

class EquipmentViewTest : public ::testing::Test {
protected:
    // Level 5 satisfies the rows' default player level. Coins and diamonds start at 0, so an
    // upgrade can be paid only from what the test itself provides.
    void SetUp() override {
        HarnessOptions options;
        options.preparePlayer = [] {
            PlayerData::Level = 5;
            PlayerData::Coins = 0;
            PlayerData::Diamonds = 0;
        };
        game_ = std::make_unique<GameHarness>(options);
    }

    // Init receives the address of the row, so pass a named object that lives as long as the view
    // is used, not a temporary. No button is attached here, so tests read the state from
    // is_interactable.
    UIEquipmentView* MakeView(const EquipmentData& data) {
        auto* view = engine::GameObject::Create("EquipmentRow")->AddComponent<UIEquipmentView>();
        view->Init(&data);
        return view;
    }

    // The default of -1 tells a level that was never saved from a saved level 0. The key must
    // match the one the game saves under.
    static int StoredLevel(AbilityId id) {
        return PlayerData::LoadPref("EquipmentUpgrade-" + std::to_string(static_cast<int>(id)), -1);
    }

    std::unique_ptr<GameHarness> game_;
};

TEST_F(EquipmentViewTest, CashUpgradeSpendsCoinsRaisesTheLevelAndRefreshesTheRow) {
    const EquipmentData data = Row(AbilityId::DiscountUpgradeItems, CurrencyId::Cash, 100, 2);
    PlayerData::Coins = 150;
    UIEquipmentView* view = MakeView(data);
    EXPECT_TRUE(view->is_interactable);
    EXPECT_EQ(view->text_price, "$100");

    // 150 - 100 leaves 50, and the next price is 100 x 2 = 200.
    view->InteractUpgrade();
    EXPECT_DOUBLE_EQ(PlayerData::Coins, 50);
    EXPECT_EQ(view->_Level, 1);
    EXPECT_EQ(StoredLevel(AbilityId::DiscountUpgradeItems), 1);
    EXPECT_EQ(view->text_price, "$200");
    EXPECT_FALSE(view->is_interactable) << "50 coins do not cover the next price";

    PlayerData::Coins = 200;
    // Assigning the balance directly notifies no one, so the event is what makes the row check its
    // price again.
    ActionManagerExtension::PostActionEvent(nullptr, ActionEnums::ActionID::RefreshUICoins);
    EXPECT_TRUE(view->is_interactable) << "the state follows every coin refresh";
}

TEST_F(EquipmentViewTest, CocaUpgradeSpendsCocaThroughTheButton) {
    const EquipmentData data = Row(AbilityId::DiscountUpgradeItems, CurrencyId::Coca, 60, 1.8f);
    PlayerData::Coca = 100;
    engine::GameObject* row = engine::GameObject::Create("EquipmentRow");
    auto* button = row->AddComponent<engine::Button>();
    auto* view = row->AddComponent<UIEquipmentView>();
    // The button is assigned before Init, and the click below must reach the upgrade without a
    // frame being run in between.
    view->_ButtonUpgrade = button;
    view->Init(&data);
    button->Click();
    EXPECT_DOUBLE_EQ(PlayerData::Coca, 40);
    EXPECT_EQ(view->_Level, 1);
    EXPECT_FALSE(button->interactable) << "108 coca is not affordable";
    // This call bypasses the disabled button, so InteractUpgrade must check the balance itself: 60
    // x 1.8 = 108 against the 40 left.
    view->InteractUpgrade();
    EXPECT_DOUBLE_EQ(PlayerData::Coca, 40);
    EXPECT_EQ(view->_Level, 1);
}

TEST_F(EquipmentViewTest, DiamondUpgradeIsOfferedOnlyFromTheGrownPrice) {
    const EquipmentData data = Row(AbilityId::DiscountBuy, CurrencyId::Diamonds, 10, 2.5f);
    // The level is saved before the view is made so that the row starts at level 1, where the
    // price is 10 x 2.5 = 25. A balance of 24 is then one short, although it would cover the base
    // price.
    PlayerData::SaveEquipmentUpgrade(static_cast<int>(AbilityId::DiscountBuy), 1);
    PlayerData::Diamonds = 24;
    UIEquipmentView* view = MakeView(data);
    EXPECT_DOUBLE_EQ(view->price_value, 25);
    EXPECT_FALSE(view->is_interactable);
    view->InteractUpgrade();
    EXPECT_EQ(PlayerData::Diamonds, 24);
    EXPECT_EQ(view->_Level, 1);

    PlayerData::Diamonds = 25;
    // Diamonds are set directly here, so the row is refreshed by hand before its state is read.
    view->RefreshInteractable();
    EXPECT_TRUE(view->is_interactable);
    view->InteractUpgrade();
    EXPECT_EQ(PlayerData::Diamonds, 0);
    EXPECT_EQ(view->_Level, 2);
    EXPECT_EQ(StoredLevel(AbilityId::DiscountBuy), 2);
    EXPECT_EQ(PlayerData::LoadPref(PlayerData::KeyDiamonds, -1), 0);
}

TEST_F(EquipmentViewTest, AdUpgradeNeedsAWatchedAdAndLockNeverUpgrades) {
    const EquipmentData ad = Row(AbilityId::DiscountUpgradeFood, CurrencyId::Ads, 0, 1);
    const EquipmentData locked = Row(AbilityId::IncreaseEarnFood, CurrencyId::Lock, 0, 1);
    PlayerData::Coins = 1000;
    UIEquipmentView* adView = MakeView(ad);
    adView->InteractUpgrade();
    EXPECT_EQ(adView->_Level, 0) << "nothing is granted before the video is watched";
    // Calling the completion handler directly stands for a video watched to its end. It alone
    // grants the level, and the coins stay untouched.
    adView->OnWatchAdsCompleted();
    EXPECT_EQ(adView->_Level, 1);
    EXPECT_DOUBLE_EQ(PlayerData::Coins, 1000);

    UIEquipmentView* lockView = MakeView(locked);
    EXPECT_FALSE(lockView->is_interactable);
    // A locked row refuses even a direct call, although its price is 0 and the player has 1,000
    // coins.
    lockView->InteractUpgrade();
    EXPECT_EQ(lockView->_Level, 0);
}

TEST_F(EquipmentViewTest, AtItsMaximumLevelTheRowShowsMaxAndRefusesUpgrades) {
    const EquipmentData data = Row(AbilityId::DiscountUpgradeItems, CurrencyId::Cash, 1, 1, /*maxLevel=*/5);
    // Level 5 equals the cap. The price is still 1 with 1,000 coins at hand, so the cap alone can
    // block the upgrade.
    PlayerData::SaveEquipmentUpgrade(static_cast<int>(AbilityId::DiscountUpgradeItems), 5);
    PlayerData::Coins = 1000;
    UIEquipmentView* view = MakeView(data);
    EXPECT_EQ(view->text_price, ApplicationLanguage::Text_label_max);
    EXPECT_FALSE(view->is_interactable);
    view->InteractUpgrade();
    // The ad's completion is a second way to gain a level, so it has to respect the cap too.
    view->OnWatchAdsCompleted();
    EXPECT_EQ(view->_Level, 5);
    EXPECT_DOUBLE_EQ(PlayerData::Coins, 1000);
}

TEST_F(EquipmentViewTest, EarningsUpgradeRaisesTheBonusOfTheIncome) {
    // Uses the game's own row, because the earning manager takes its coefficient from the same
    // data.
    const EquipmentData* data = game_->Data()->EquipmentData.GetData(AbilityId::IncreaseEarnCoins);
    ASSERT_NE(data, nullptr);
    PlayerData::Coins = 900000;
    UIEquipmentView* view = MakeView(*data);
    ASSERT_NE(game_->Earning(), nullptr);
    EXPECT_DOUBLE_EQ(game_->Earning()->profit_data, 1);
    EXPECT_TRUE(view->is_interactable);
    // The test posts no event itself, so the upgrade has to make the manager read its bonus again.
    // It goes from coefficient^0 = 1 to coefficient^1.
    view->InteractUpgrade();
    EXPECT_EQ(view->_Level, 1);
    EXPECT_NEAR(game_->Earning()->profit_data, data->UpgradeCoefficient, 1e-6);
}

}  // namespace
