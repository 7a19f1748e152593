/*
 * Checks what a car pays for a tap and for idling, and how a parked car's flags and picture change
 * as it is sent out, brought back or pooled. The payout cases call static methods on a bare data
 * entry and feed the upgrade count and cash multiplier through process-wide statics. The car cases
 * build a template car in a headless world. Both kinds touch that process-wide state, so it is
 * reset before and after each test.
 */
#include "income/BasePlaneComponent.h"

#include <gtest/gtest.h>

#include <ostream>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Widgets.h"
#include "frame/Contains.h"
#include "frame/GameData.h"
#include "frame/ProcessState.h"
#include "state/PlayerData.h"

namespace {

// One unit step is a factor of 1000. A lap is worth profit x lap seconds x coefficient^upgrades x
// (1 + moreCash): ThreeUpgrades gives 10 x 4 x 2^3 = 320, so a tap pays 16 and an idle payout 32.
struct PayoutCase {
    const char* name;
    float profitPerSec;
    int profitUnit;
    float lapSeconds;
    float upgradeCoefficient;
    int upgrades;
    float moreCash;  // Contains::MultiRewardFromCoins
    double tap;
    int tapUnit;
    double idle;
    int idleUnit;
};

// GoogleTest finds this by overload when it prints a parameter; without it a failure would show
// the struct's raw bytes.
void PrintTo(const PayoutCase& c, std::ostream* os) { *os << c.name; }

class PayoutTest : public testing::TestWithParam<PayoutCase> {
protected:
    void SetUp() override { ResetProcessState(); }
    void TearDown() override { ResetProcessState(); }
};

TEST_P(PayoutTest, TapPaysAOneTwentiethLapAndIdleATenthWithAtLeastOneCoin) {
    const PayoutCase& c = GetParam();
    ItemNodeData entry;
    entry.Level = 4;
    entry.ProfitPerSec = c.profitPerSec;
    entry.ProfitPerSecUnit = c.profitUnit;
    entry.PerCircleTime = c.lapSeconds;
    entry.ProfitPerUpgradeCoefficient = c.upgradeCoefficient;
    // The list is indexed by level - 1, so the fourth element belongs to the level-4 entry above.
    PlayerData::ShopItemUpgradeProfitPercent = {0, 0, 0, c.upgrades};
    Contains::MultiRewardFromCoins = c.moreCash;

    double value = 0;
    int unit = -1;
    BasePlaneComponent::GetTapEarning(entry, value, unit);
    EXPECT_NEAR(value, c.tap, c.tap * 1e-6);
    EXPECT_EQ(unit, c.tapUnit);
    // The tap's results are still in both variables, so this also proves that the call overwrites
    // them and does not add to them.
    BasePlaneComponent::GetIdleEarning(entry, value, unit);
    EXPECT_NEAR(value, c.idle, c.idle * 1e-6);
    EXPECT_EQ(unit, c.idleUnit);
}

INSTANTIATE_TEST_SUITE_P(
    Cars, PayoutTest,
    testing::Values(PayoutCase{"Plain", 10, 0, 4, 1, 0, 0, 2, 0, 4, 0},
                    PayoutCase{"BelowOneCoin", 1.5f, 0, 4, 1, 0, 0, 1, 0, 1, 0},
                    PayoutCase{"MoreCashTriplesTapAndIdle", 10, 0, 4, 1, 0, 2, 6, 0, 12, 0},
                    PayoutCase{"ThreeUpgrades", 10, 0, 4, 2, 3, 0, 16, 0, 32, 0},
                    // 100 and 200 at unit 1 are lowered to whole coins.
                    PayoutCase{"LoweredFromThousands", 500, 1, 4, 1, 0, 0, 100000, 0, 200000, 0},
                    // 450,000 and 900,000 at unit 2, doubled: the idle payout is raised.
                    PayoutCase{"RaisedAfterUpgrades", 900000, 2, 10, 2, 1, 0, 900000, 2, 1800, 3}),
    [](const testing::TestParamInfo<PayoutCase>& info) { return info.param.name; });

// A parked car from the pool template with a board icon set in the game data.
class ParkedCarTest : public testing::Test {
protected:
    ParkedCarTest() {
        // The reset comes first, since it would otherwise undo the game data set up below.
        ResetProcessState();
        auto* data = engine::GameObject::Create("GameData")->AddComponent<GameData>();
        data->ItemNodeImage._Item = {{1, {"cars/car_01"}}, {2, {"cars/car_02"}}};
        entry_.Level = 2;
        entry_.PerCircleTime = 4;
        entry_.ProfitPerSec = 10;
        car_ = BasePlaneComponent::CreateTemplate(nullptr)->GetComponent<BasePlaneComponent>();
    }
    // The destructor body runs before the members are destroyed, so the reset happens while the
    // world still exists.
    ~ParkedCarTest() override { ResetProcessState(); }

    bool RendererOn() const { return car_->sprite_renderer->enabled(); }

    engine::World world_;
    engine::HeadlessBackend backend_{world_};
    ItemNodeData entry_;
    BasePlaneComponent* car_ = nullptr;
};

TEST_F(ParkedCarTest, InitShowsTheLevelsBoardIconAndTakesTheInstanceId) {
    // Hiding the car first makes the renderer check below prove that Init itself turns it on.
    car_->SetDisable();
    car_->Init(&entry_);
    EXPECT_EQ(car_->sprite_renderer->sprite.name, "cars/car_02");
    EXPECT_TRUE(RendererOn());
    EXPECT_EQ(car_->GetLevel(), 2);
    EXPECT_EQ(car_->GetId(), car_->GetInstanceID());
    EXPECT_EQ(car_->GetPoolId(), 2);
}

TEST_F(ParkedCarTest, SendingOutHidesAndBusiesTheCarAndStopsItsIdleEarning) {
    car_->Init(&entry_);
    car_->SetEnable();
    EXPECT_FALSE(car_->IsStop());
    EXPECT_FALSE(car_->IsBusy());

    car_->SetDisable();
    car_->SetBusy(true);
    EXPECT_FALSE(RendererOn());
    EXPECT_TRUE(car_->IsStop());
    EXPECT_TRUE(car_->IsBusy());
    EXPECT_TRUE(car_->IsMinerGold);

    car_->SetEnable();
    car_->SetBusy(false);
    EXPECT_TRUE(RendererOn());
    EXPECT_FALSE(car_->IsStop());
    EXPECT_FALSE(car_->IsBusy());
}

TEST_F(ParkedCarTest, ACarTakenByItsPoolStopsEarning) {
    car_->Init(&entry_);
    car_->SetEnable();
    // SetDisable is not called here: deactivating the object must be enough to stop the car.
    car_->gameObject()->SetActive(false);
    EXPECT_TRUE(car_->IsStop());
}

TEST_F(ParkedCarTest, ATapOnABusyCarWithoutATwinOnlyForgetsIt) {
    car_->Init(&entry_);
    car_->SetBusy(true);
    // No twin was ever set, so the call has to cope with a null one, and it leaves the busy flag
    // for SetBusy(false) to clear.
    car_->TouchBusy();
    EXPECT_EQ(car_->GetPlaneMoving(), nullptr);
    EXPECT_TRUE(car_->IsBusy());
}

}  // namespace
