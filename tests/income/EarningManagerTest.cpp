/*
 * Checks how the income per second is put together and how a lap's payout reaches the player's
 * balance. Running cars are registered and unregistered by their data entry, and their profits add
 * up to a raw sum. The equipment bonus and the cash and speed multipliers are applied on top when
 * the income is read. Those factors are held by the manager and refreshed by the
 * UpdateEarningCoins event, so a test that changes them must post it. Scene tests call
 * BuildScene() before they use the manager.
 */
#include <gtest/gtest.h>

#include <string>

#include "frame/ActionManagerExtension.h"
#include "frame/Contains.h"
#include "income/EarningManager.h"
#include "state/PlayerData.h"
#include "tests/board/GameActionTestFixture.h"

namespace {

using actiontest::ActionSceneTest;
using actiontest::MakeCar;

// The result is value x (1 + percent / 100) x (1 + fromCoins + fromSpeed). The multipliers are
// added and not multiplied together: 2 and 4 give 7, not 3 x 5 = 15.
struct RealCase {
    const char* name;
    double value;
    int unit;
    double percent;
    float fromCoins;
    float fromSpeed;
    double expectedValue;
    int expectedUnit;
};

TEST(EarningRuleTest, RealEarningAddsTheBonusThenBothMultipliers) {
    const RealCase cases[] = {
        {"level-0 bonus of 1 percent", 40, 0, 1, 0, 0, 40.4, 0},
        {"more cash doubles on top", 40, 0, 1, 2, 0, 40.4 * 3, 0},
        {"both multipliers with coefficient 3", 40, 0, 1, 2, 4, 40.4 * 7, 0},
        {"growth raises the unit", 900000, 0, 100, 2, 0, 5400, 1},
        {"no income stays nothing", 0, 0, 1, 2, 4, 0, 0},
    };
    for (const RealCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The rule rewrites value and unit in place, so it works on copies of the constant case.
        double value = c.value;
        int unit = c.unit;
        EarningManager::ApplyRealEarning(value, unit, c.percent, 0, c.fromCoins, c.fromSpeed);
        // The tolerance scales with the expected value, and the added 1 keeps it above zero for
        // the case that expects 0. In the growth case 900,000 x 2 x 3 = 5,400,000 becomes 5,400 at
        // unit 1.
        EXPECT_NEAR(value, c.expectedValue, 1e-9 * (1 + c.expectedValue));
        EXPECT_EQ(unit, c.expectedUnit);
    }
}

TEST_F(ActionSceneTest, CarProfitGrowsWithShopUpgradesOfItsLevel) {
    BuildScene();
    const ItemNodeData car = MakeCar(3, 10, 4);
    double value = 0;
    int unit = 0;
    EarningManager::GetProfitOfCar(car, value, unit);
    EXPECT_DOUBLE_EQ(value, 10);
    // Two upgrades at a coefficient of 1.5 give 10 x 2.25 = 22.5. The result is per second, so the
    // 4 s lap plays no part in it.
    PlayerData::SaveItemUpgradeProfitCoefficient(3, 2);
    EarningManager::GetProfitOfCar(car, value, unit);
    EXPECT_NEAR(value, 10 * 1.5 * 1.5, 1e-5);
    EXPECT_EQ(unit, 0);
}

TEST_F(ActionSceneTest, IncomeIsZeroWithoutRunningCarsAndFollowsRegistrations) {
    BuildScene();
    EXPECT_DOUBLE_EQ(earning_->ProfitPerSec(), 0);
    EXPECT_EQ(earning_->ProfitUnit(), 0);
    EXPECT_EQ(earning_->GetProfitPerSec().front(), '$');
    EXPECT_NE(earning_->GetProfitPerSec().find('0'), std::string::npos);

    const ItemNodeData fast = MakeCar(2, 10, 4);
    const ItemNodeData fastTwin = MakeCar(2, 10, 4);  // another entry of the same level
    const ItemNodeData slow = MakeCar(1, 3, 4);
    // The same entry is registered twice because two cars of one level may run at once: 10 + 10 +
    // 3 = 23, and 23 x 1.01 = 23.23 with the bonus.
    earning_->RegisterData(&fast);
    earning_->RegisterData(&fast);
    earning_->RegisterData(&slow);
    EXPECT_DOUBLE_EQ(earning_->_ProfitPerSec, 23);
    EXPECT_NEAR(earning_->ProfitPerSec(), 23 * 1.01, 1e-9) << "the level-0 bonus of 1 percent";
    EXPECT_EQ(earning_->GetProfitPerSec(), "$23.23");

    // Cars are matched by level and not by address, so the twin entry takes off one of the two
    // registered above: 23 - 10 = 13. Levels 2 and 1 each keep one car, hence two entries.
    earning_->UnRegisterData(&fastTwin);
    EXPECT_DOUBLE_EQ(earning_->_ProfitPerSec, 13) << "one car of that level left";
    EXPECT_EQ(earning_->_DataInMining.size(), 2u);

    const ItemNodeData unknown = MakeCar(9, 100, 4);
    earning_->UnRegisterData(&unknown);
    EXPECT_DOUBLE_EQ(earning_->_ProfitPerSec, 13) << "a level that does not run changes nothing";

    earning_->UnRegisterData(&fast);
    earning_->UnRegisterData(&slow);
    // The second removal finds no car of that level running and must leave the sum at 0.
    earning_->UnRegisterData(&slow);
    EXPECT_DOUBLE_EQ(earning_->_ProfitPerSec, 0);
    EXPECT_DOUBLE_EQ(earning_->ProfitPerSec(), 0);
}

TEST_F(ActionSceneTest, SubtractingAnUpgradedCarNeverTakesTheIncomeBelowZero) {
    BuildScene();
    const ItemNodeData car = MakeCar(4, 10, 4);
    earning_->RegisterData(&car);
    // The car was added at 10 but is now worth 10 x 1.5^3 = 33.75, so a plain subtraction would
    // end at -23.75. The sum has to stop at 0 instead.
    PlayerData::SaveItemUpgradeProfitCoefficient(4, 3);  // upgraded in the shop while it runs
    earning_->UnRegisterData(&car);
    EXPECT_DOUBLE_EQ(earning_->_ProfitPerSec, 0);
    EXPECT_EQ(earning_->_ProfitUnit, 0);
}

TEST_F(ActionSceneTest, EquipmentUpgradeAndMultipliersReachTheIncomeOnUpdateEarningCoins) {
    BuildScene();
    const ItemNodeData car = MakeCar(1, 10, 4);
    earning_->RegisterData(&car);
    EXPECT_NEAR(earning_->ProfitPerSec(), 10.1, 1e-9);

    PlayerData::SaveEquipmentUpgrade(static_cast<int>(AbilityId::IncreaseEarnCoins), 3);  // 2^3 = 8 percent
    Contains::MultiRewardFromCoins = 2;
    EXPECT_NEAR(earning_->ProfitPerSec(), 10.1, 1e-9) << "nothing changes before the event";
    // Until this event the manager goes on using the factors it read earlier. Afterwards the
    // income is 10 x 1.08 x (1 + 2) = 32.4.
    ActionManagerExtension::PostActionEvent(nullptr, ActionEnums::ActionID::UpdateEarningCoins);
    EXPECT_DOUBLE_EQ(earning_->profit_data, 8);
    EXPECT_NEAR(earning_->ProfitPerSec(), 10.8 * 3, 1e-9);
}

TEST_F(ActionSceneTest, AnEarningsAbilityWithoutADataRowGivesNoBonus) {
    BuildScene();
    // The row is removed after the scene is built, so the event below is needed to make the
    // manager look again. The saved upgrade level must then count for nothing, and even the 1
    // percent of level 0 is gone.
    data_->EquipmentData._EquipmentData.clear();  // a game shipped without that ability
    PlayerData::SaveEquipmentUpgrade(static_cast<int>(AbilityId::IncreaseEarnCoins), 3);
    ActionManagerExtension::PostActionEvent(nullptr, ActionEnums::ActionID::UpdateEarningCoins);
    EXPECT_DOUBLE_EQ(earning_->profit_data, 0);

    const ItemNodeData car = MakeCar(1, 10, 4);
    earning_->RegisterData(&car);
    EXPECT_DOUBLE_EQ(earning_->ProfitPerSec(), 10);
    double lap = 40;
    int unit = 0;
    earning_->GetRealEarning(lap, unit);
    EXPECT_DOUBLE_EQ(lap, 40);
}

TEST_F(ActionSceneTest, LapPayoutIsCreditedAndSaved) {
    BuildScene();
    int refreshes = 0;
    ActionEventDispatcher::Instance()->RegisterEvent(
        ActionEnums::ActionID::RefreshUICoins, ActionCallback::Tagged(this, 1, [&](const ActionParam&) { ++refreshes; }));
    double value = 40;  // one lap of a car paying 10 per second in 4 seconds
    int unit = 0;
    earning_->GetRealEarning(value, unit);
    EXPECT_NEAR(value, 40.4, 1e-9);
    // UpdateEarning credits the amount as given. The bonus was already added by GetRealEarning,
    // and applying it twice would give 40.804.
    earning_->UpdateEarning(value, unit);
    EXPECT_NEAR(PlayerData::Coins, 40.4, 1e-9);
    EXPECT_NEAR(StoredCoins(), 40.4, 1e-9);
    EXPECT_EQ(refreshes, 1);
}

}  // namespace
