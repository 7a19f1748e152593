// The track in the game scene: cars sent from the board, the running-car limit,
// recall by a tap, speed-up and a restart.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "board/FXCoin.h"
#include "board/GameManager.h"
#include "board/NodeGridComponent.h"
#include "engine/ui/Widgets.h"
#include "frame/ActionManagerExtension.h"
#include "frame/ApplicationManager.h"
#include "frame/PoolEnums.h"
#include "frame/PoolManager.h"
#include "income/BasePlaneComponent.h"
#include "income/BasePlaneMoving.h"
#include "income/EarningManager.h"
#include "income/GameMovingManager.h"
#include "state/PlayerData.h"
#include "tests/harness/GameHarness.h"

namespace {

using carmerge::testing::GameHarness;
using carmerge::testing::HarnessOptions;

// Feeds both the edited catalogue and the expected times, so the two stay in step.
constexpr float kLapSeconds = 3;

// Level-1 cars lap in 3 s and earn 10 coins a second.
HarnessOptions QuickLaps() {
    HarnessOptions options;
    options.completeFirstTutorial = true;
    options.editData = [](carmerge::SceneData& data) {
        for (ItemNodeData& entry : data.catalogue._ItemNodeDatas) {
            // Cars of other levels keep their own lap times and profits, so the sums below hold
            // for level 1 only.
            if (entry.Level != 1) continue;
            entry.PerCircleTime = kLapSeconds;
            entry.ProfitPerSec = 10;
            entry.ProfitPerSecUnit = 0;
        }
    };
    return options;
}

// Gives each test a fresh game with quick laps. The car pointers its helpers hand out are the
// parked cars in the cells; the twin that drives is reached through GetPlaneMoving.
class TrackSceneTest : public testing::Test {
protected:
    TrackSceneTest() : game_(QuickLaps()) {}

    GameMovingManager* Track() const { return GameMovingManager::Instance(); }
    BasePlaneComponent* CarAt(int row, int column) const {
        // Null for an empty cell as well as for an item that is not a car, so callers assert on
        // the result before using it.
        return dynamic_cast<BasePlaneComponent*>(game_.ItemAt(row, column));
    }
    // Parks a level-1 car in (row, column) and drags it onto the track.
    BasePlaneComponent* SendToTrack(int row, int column) {
        game_.PlaceCar(1, row, column);
        game_.DragTo(game_.CellPoint(row, column), game_.TrackPoint());
        // Gives the drop time to take effect. The parked car is returned even if the track refused
        // it, so a result that is not null does not prove that it runs.
        game_.RunSeconds(0.3);
        return CarAt(row, column);
    }
    // Ask only about a car that is on the track: a parked or refused one has no moving twin, and
    // GetPlaneMoving gives null.
    int Laps(const BasePlaneComponent* car) const {
        return Track()->GetTween(car->GetPlaneMoving()).CompletedLoops();
    }
    std::string CounterText() const { return game_.Board()->_TextBaseActive->text(); }
    // What one lap of a level-1 car pays now: a lap's worth of its profit, grown by the
    // equipment bonus and the multipliers.
    double LapPayout() const {
        // Starts from 10 * 3 = 30 coins at unit 0, before any bonus.
        double value = 10 * kLapSeconds;
        int unit = 0;
        if (const EarningManager* earning = EarningManager::Instance()) earning->GetRealEarning(value, unit);
        // Folds the unit back into plain coins so the result compares directly with CoinsTotal:
        // 1.5 with unit 1 would be 1500.
        return value * std::pow(1000.0, unit);
    }
    // The floating lap payout text now shown, if any.
    const FXCoin* LapText() {
        // Returns the first match, which is enough while a single car is lapping.
        for (const auto& object : game_.World().objects()) {
            const FXCoin* fx = object->GetComponent<FXCoin>();
            if (fx && object->activeInHierarchy() &&
                fx->_PoolId == static_cast<std::int32_t>(PoolEnums::PoolId::FxRaiseGold))
                return fx;
        }
        return nullptr;
    }
    // Runners waiting unused in the pool. It falls by one when a car is sent out and rises by one
    // when its twin has flown home, so tests compare it with a count taken beforehand.
    std::size_t PooledRunners() const {
        return game_.Pools()->PooledCount(static_cast<std::int32_t>(PoolEnums::PoolId::BaseItemMoving));
    }

    GameHarness game_;
};

TEST_F(TrackSceneTest, ACarDroppedOnTheTrackRunsWhileItsParkedTwinWaitsHidden) {
    const std::size_t pooled = PooledRunners();
    BasePlaneComponent* car = SendToTrack(0, 0);
    ASSERT_NE(car, nullptr);
    const int limit = game_.Board()->_MaxBaseActive;
    EXPECT_EQ(game_.Board()->_NumberBaseActive, 1);
    EXPECT_EQ(CounterText(), "1/" + std::to_string(limit));
    EXPECT_TRUE(car->IsBusy());
    // The parked car stays in its cell with its sprite off, and the cell shows its two icons in
    // its place.
    EXPECT_FALSE(car->sprite_renderer->enabled());
    EXPECT_TRUE(game_.CellAt(0, 0)->IsIconBackShown());
    EXPECT_TRUE(game_.CellAt(0, 0)->IsIconItemShown());
    EXPECT_EQ(PlayerData::LoadItemMoving(0, 0), 1);
    ASSERT_NE(car->GetPlaneMoving(), nullptr);
    EXPECT_EQ(Track()->GetMovingCount(), 1);
    EXPECT_EQ(PooledRunners(), pooled - 1);
    EXPECT_TRUE(Track()->IsMovingCars());
}

TEST_F(TrackSceneTest, ACarSentFromTheBoardPaysOneLapsWorthEveryLapTimeAndTheCoinsAreSaved) {
    BasePlaneComponent* car = SendToTrack(0, 0);
    ASSERT_NE(car, nullptr);
    const double perLap = LapPayout();
    // Proves the expected payout includes a bonus; a plain 30 would let a missing bonus go
    // unnoticed.
    ASSERT_GT(perLap, 10 * kLapSeconds);  // the equipment bonus applies from its level 0
    // The drag and the pull-away took part of the first lap already.
    game_.RunSeconds(kLapSeconds - 0.5);
    EXPECT_EQ(Laps(car), 0);
    EXPECT_EQ(game_.CoinsTotal(), 0);
    // The lap must finish within this short window. Together with the zero laps and coins just
    // before, it shows that payment comes at the finish line and not earlier.
    ASSERT_TRUE(game_.RunUntil([&] { return Laps(car) == 1; }, 0.6));
    EXPECT_NEAR(game_.CoinsTotal(), perLap, 1e-9);
    // The payout text rises just left of the finish line.
    const FXCoin* text = LapText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->_TextCoins->text(), game_.Application()->AppendFromCashUnit(perLap, 0));
    const float shift = game_.Board()->GetPositionEndLine().x - text->transform()->position().x;
    EXPECT_GE(shift, 0.25f - 1e-3f);
    EXPECT_LE(shift, 0.5f + 1e-3f);
    // Two more lap times bring the count to three, and the total must be exactly three payouts,
    // with nothing paid between laps.
    game_.RunSeconds(2 * kLapSeconds);
    EXPECT_EQ(Laps(car), 3);
    EXPECT_NEAR(game_.CoinsTotal(), 3 * perLap, 1e-9);

    // The coins must come back from the store. The tolerance is wider here than for the running
    // total.
    game_.Restart();
    EXPECT_NEAR(game_.CoinsTotal(), 3 * perLap, 1e-6);
}

TEST_F(TrackSceneTest, AFullTrackSendsTheNextCarBackToItsCell) {
    const int limit = game_.Board()->_MaxBaseActive;
    const int columns = game_.Board()->_Column;
    ASSERT_GT(limit, 0);
    // Leaves at least one cell free for the car that will be refused.
    ASSERT_LT(limit, game_.Board()->_MaxNodeActive);
    EXPECT_EQ(limit, game_.SceneValues().levels.GetMaxItemInPlayWithLevel(game_.Level()));
    // Fills the cells row by row: with 4 columns, i = 5 would be row 1, column 1. Each car waits
    // in its own cell's slot while its twin runs.
    for (int i = 0; i < limit; ++i) ASSERT_NE(SendToTrack(i / columns, i % columns), nullptr);
    ASSERT_EQ(game_.Board()->_NumberBaseActive, limit);

    // The first cell after those used above, found by the same division.
    const int row = limit / columns;
    const int column = limit % columns;
    game_.PlaceCar(1, row, column);
    game_.DragTo(game_.CellPoint(row, column), game_.TrackPoint());
    game_.RunSeconds(0.5);
    BasePlaneComponent* refused = CarAt(row, column);
    ASSERT_NE(refused, nullptr);
    // A refusal must leave no trace: the car is idle, visible, back at its cell's centre and
    // without a twin, and the counters stay at the limit.
    EXPECT_FALSE(refused->IsBusy());
    EXPECT_EQ(refused->GetPlaneMoving(), nullptr);
    EXPECT_TRUE(refused->sprite_renderer->enabled());
    const engine::Vector3 home = game_.CellPoint(row, column);
    EXPECT_NEAR(refused->GetPosition().x, home.x, 1e-3);
    EXPECT_NEAR(refused->GetPosition().y, home.y, 1e-3);
    EXPECT_EQ(game_.Board()->_NumberBaseActive, limit);
    EXPECT_EQ(CounterText(), std::to_string(limit) + "/" + std::to_string(limit));
    EXPECT_EQ(Track()->GetMovingCount(), limit);
    // The store marks cells by (column, row): the refused car's cell stays unmarked.
    EXPECT_EQ(PlayerData::LoadItemMoving(column, row), -1);
}

TEST_F(TrackSceneTest, ATapOnTheBusyCarFliesItsTwinHomeAndParksIt) {
    BasePlaneComponent* car = SendToTrack(0, 0);
    ASSERT_NE(car, nullptr);
    // Taken while the car is out, so its twin's return must add one.
    const std::size_t pooled = PooledRunners();
    game_.RunSeconds(1);

    game_.Tap(game_.CellPoint(0, 0));
    // The recall takes effect at the tap: the count, the counter text and the stored mark change
    // before the twin has flown home. Only the parked car's own look and state wait for the flight
    // to end.
    EXPECT_EQ(Track()->GetMovingCount(), 0);
    EXPECT_EQ(game_.Board()->_NumberBaseActive, 0);
    EXPECT_EQ(CounterText(), "0/" + std::to_string(game_.Board()->_MaxBaseActive));
    EXPECT_EQ(PlayerData::LoadItemMoving(0, 0), -1);
    EXPECT_EQ(car->GetPlaneMoving(), nullptr);

    game_.RunSeconds(0.3);  // the 0.2 s flight home
    EXPECT_FALSE(car->IsBusy());
    EXPECT_TRUE(car->sprite_renderer->enabled());
    EXPECT_FALSE(car->IsStop());
    EXPECT_FALSE(game_.CellAt(0, 0)->IsIconBackShown());
    EXPECT_FALSE(game_.CellAt(0, 0)->IsIconItemShown());
    EXPECT_EQ(PooledRunners(), pooled + 1);
    EXPECT_TRUE(game_.Board()->_IsReady);

    // Parked again, it trickles idle coins (a tenth of a lap every half lap time)...
    const double coins = game_.CoinsTotal();
    game_.RunSeconds(kLapSeconds + 1);
    // Four seconds hold payments at 1.5 s and 3 s; the check asks for just one, 0.1 * 30 = 3
    // coins, before any bonus.
    EXPECT_GE(game_.CoinsTotal(), coins + 0.1 * 10 * kLapSeconds);
    // ...and can be sent out once more.
    game_.DragTo(game_.CellPoint(0, 0), game_.TrackPoint());
    EXPECT_TRUE(car->IsBusy());
    EXPECT_EQ(Track()->GetMovingCount(), 1);
}

TEST_F(TrackSceneTest, TwoCarsOfOneLevelLapOnTheirOwnAndRecallingOneLeavesTheOther) {
    BasePlaneComponent* first = SendToTrack(0, 0);
    BasePlaneComponent* second = SendToTrack(0, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    game_.Tap(game_.CellPoint(0, 0));
    game_.RunSeconds(2 * kLapSeconds);
    EXPECT_EQ(Track()->GetMovingCount(), 1);
    EXPECT_TRUE(second->IsBusy());
    EXPECT_GE(Laps(second), 1);
    EXPECT_EQ(PlayerData::LoadItemMoving(0, 0), -1);
    // The second car stands in row 0, column 1, and the store takes the column first, hence (1,
    // 0).
    EXPECT_EQ(PlayerData::LoadItemMoving(1, 0), 1);
    ASSERT_NE(EarningManager::Instance(), nullptr);
    // One entry remains for the one car still running.
    EXPECT_EQ(EarningManager::Instance()->_DataInMining.size(), 1u);
}

TEST_F(TrackSceneTest, SpeedUpBringsLapsHalfAgainAsOftenButEachPaysTheSame) {
    BasePlaneComponent* car = SendToTrack(0, 0);
    ASSERT_NE(car, nullptr);
    const double perLap = LapPayout();
    game_.RunSeconds(10 * kLapSeconds);
    const int lapsAtSpeedOne = Laps(car);
    EXPECT_NEAR(game_.CoinsTotal(), lapsAtSpeedOne * perLap, 1e-6);

    // Posts the event directly, without the dialog or its count-down, so the track's own reaction
    // is tested alone.
    ActionManagerExtension::PostActionEvent(nullptr, ActionEnums::ActionID::SpeedUp, true);
    game_.RunSeconds(10 * kLapSeconds);
    const int lapsAtSpeedUp = Laps(car) - lapsAtSpeedOne;
    EXPECT_NEAR(lapsAtSpeedOne, 10, 1);
    // At one and a half times the pace a 3 s lap takes 2 s, so 30 s give about 15. The margin of
    // one covers a lap already under way and the change of pace.
    EXPECT_NEAR(lapsAtSpeedUp, 15, 1);
    // Uses all laps, slow and fast, with one payout: if speed-up changed what a lap pays, the
    // total would be off.
    EXPECT_NEAR(game_.CoinsTotal(), Laps(car) * perLap, 1e-6);
    EXPECT_TRUE(car->GetPlaneMoving()->_FxRunLine.front()->isPlaying());
}

TEST_F(TrackSceneTest, ARestartPutsTheRunningCarsBackOnTheTrack) {
    ASSERT_NE(SendToTrack(0, 0), nullptr);
    ASSERT_NE(SendToTrack(0, 1), nullptr);
    game_.Tap(game_.CellPoint(0, 1));  // recalled: parked after the restart
    // Lets the 0.2 s flight home finish, so the recalled car is fully parked before the restart.
    game_.RunSeconds(0.5);

    game_.Restart();
    // The cars are looked up again by cell after the restart instead of reusing earlier pointers.
    BasePlaneComponent* running = CarAt(0, 0);
    BasePlaneComponent* parked = CarAt(0, 1);
    ASSERT_NE(running, nullptr);
    ASSERT_NE(parked, nullptr);
    EXPECT_TRUE(running->IsBusy());
    EXPECT_FALSE(running->sprite_renderer->enabled());
    EXPECT_TRUE(game_.CellAt(0, 0)->IsIconBackShown());
    EXPECT_FALSE(parked->IsBusy());
    EXPECT_EQ(Track()->GetMovingCount(), 1);
    EXPECT_EQ(game_.Board()->_NumberBaseActive, 1);
    ASSERT_NE(EarningManager::Instance(), nullptr);
    EXPECT_EQ(EarningManager::Instance()->_DataInMining.size(), 1u);
    // A restored car starts anywhere on the loop, within half a second.
    EXPECT_TRUE(game_.RunUntil([&] { return Laps(running) >= 1; }, kLapSeconds + 0.7));
}

// One running car in the pool and no more may be made.
TEST(TrackScenePoolTest, AnEmptyRunnerPoolSendsTheCarBackToItsCell) {
    HarnessOptions options = QuickLaps();
    // Copied before editData is replaced and captured by value, so the new hook can run the old
    // one first. Calling options.editData from inside the hook would not reach the quick-lap edit
    // any more.
    auto quickLaps = options.editData;
    options.editData = [quickLaps](carmerge::SceneData& data) {
        quickLaps(data);
        for (carmerge::ScenePool& pool : data.layout.pools) {
            if (pool.poolId != static_cast<std::int32_t>(PoolEnums::PoolId::BaseItemMoving)) continue;
            pool.quantity = 1;
            pool.isExpand = false;
        }
    };
    GameHarness game(options);
    // With room for two cars under the limit, the second refusal can only come from the empty
    // pool.
    ASSERT_GE(game.Board()->_MaxBaseActive, 2);
    game.PlaceCar(1, 0, 0);
    game.PlaceCar(1, 0, 1);
    game.DragTo(game.CellPoint(0, 0), game.TrackPoint());
    game.DragTo(game.CellPoint(0, 1), game.TrackPoint());
    game.RunSeconds(0.5);

    auto* refused = dynamic_cast<BasePlaneComponent*>(game.ItemAt(0, 1));
    ASSERT_NE(refused, nullptr);
    EXPECT_FALSE(refused->IsBusy());
    EXPECT_TRUE(refused->sprite_renderer->enabled());
    // The refused car must not be counted, or the track would lose a place that no car fills.
    EXPECT_EQ(game.Board()->_NumberBaseActive, 1);
    EXPECT_EQ(GameMovingManager::Instance()->GetMovingCount(), 1);
    // Column 1, row 0: the refused car's cell is not marked as running, so a restart has nothing
    // to send out for it.
    EXPECT_EQ(PlayerData::LoadItemMoving(1, 0), -1);
}

}  // namespace
