// The lucky wheel in the game scene, played with the real pointer on the test clock:
// the spin buttons, the wheel stopping on the drawn slice, the reward card paying each
// reward once, the turns refilling on schedule across restarts, the refusals, the ad
// ticket kept over a restart, and nothing won lost to a closed panel, an ended game or
// a full board.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "board/GameManager.h"
#include "board/NodeComponent.h"
#include "engagement/MessageManager.h"
#include "engagement/WheelLuckyManager.h"
#include "engine/core/GameObject.h"
#include "engine/services/AdNetwork.h"
#include "engine/ui/Widgets.h"
#include "frame/ApplicationManager.h"
#include "frame/GameConfig.h"
#include "frame/GameData.h"
#include "frame/PoolEnums.h"
#include "state/Helper.h"
#include "state/PlayerData.h"
#include "tests/harness/GameHarness.h"
#include "ui/ApplicationLanguage.h"
#include "ui/UIGameManager.h"

namespace {

using carmerge::testing::GameHarness;
using carmerge::testing::HarnessOptions;
using std::chrono::minutes;
using std::chrono::seconds;

constexpr double kSpinSeconds = 8;   // more than any turn of the shipped wheel
constexpr double kCardSeconds = 3;   // the card's animation is 1.75 s

// Quantities of the test wheel, one slice per reward.
constexpr int kX5Seconds = 60, kDiamonds = 3, kSpeedUpSeconds = 150, kBoxes = 2;

// A player past the wheel's level gate with `diamonds`; `prepare` changes more.
HarnessOptions Player(int diamonds, std::function<void()> prepare = {}) {
    HarnessOptions options;
    options.completeFirstTutorial = true;
    // Both arguments are captured by value because the lambda runs after this function has
    // returned. Level and diamonds are saved as well as set, so a later restart finds them too,
    // and `prepare` comes last so it can overrule them.
    options.preparePlayer = [diamonds, prepare] {
        PlayerData::Level = 3;
        PlayerData::SaveLevel();
        PlayerData::Diamonds = diamonds;
        PlayerData::SaveDiamonds();
        if (prepare) prepare();
    };
    return options;
}

// The wheel draws `favourite` (a weight a million times the others'), from place `at`.
std::function<void(carmerge::SceneData&)> Favour(RewardId favourite, int at) {
    return [favourite, at](carmerge::SceneData& data) {
        // Listed in the numeric order of RewardId, because `favourite` is used below as the index
        // into it.
        std::vector<WheelLuckyProperty> others = {
            {RewardId::X5RewardCoins, kX5Seconds, 1, {"ui/reward_x5_coins"}},
            {RewardId::Diamonds, kDiamonds, 1, {"fx/diamond"}},
            {RewardId::SpeedUp, kSpeedUpSeconds, 1, {"ui/reward_speed_up"}},
            {RewardId::Box, kBoxes, 1, {"boxes/box_2"}},
        };
        WheelLuckyProperty chosen = others[static_cast<std::size_t>(favourite)];
        // The weights now sum to 1,000,003, so the other three together get about three draws in a
        // million and the tests can count on the outcome.
        chosen.Percent = 1000000;
        others.erase(others.begin() + static_cast<int>(favourite));
        // Erasing first leaves three slices, so `at` may be 0 to 3. Favouring SpeedUp at 1 turns
        // X5RewardCoins, Diamonds, Box into X5RewardCoins, SpeedUp, Diamonds, Box.
        others.insert(others.begin() + at, chosen);
        data.wheel->_WheelLuckyProperties = others;
    };
}

// With the default of no diamonds a spin can only be had through the ad, which is how the tests
// below start it.
HarnessOptions Favouring(RewardId favourite, int at, int diamonds = 0, std::function<void()> prepare = {}) {
    HarnessOptions options = Player(diamonds, std::move(prepare));
    options.editData = Favour(favourite, at);
    return options;
}

// Sets and saves both halves of the turn state: the count and the time from which the refill is
// reckoned. Passed in through `prepare`, so the wheel finds them when the game starts.
void WithTurns(int turns, const std::string& stamp) {
    PlayerData::_LastNumberTurnSpin = turns;
    PlayerData::SaveNumberTurnSpin();
    PlayerData::_LastTimeSpinLucky = stamp;
    PlayerData::SaveLastTimeSpinLucky();
}

// Looks the manager up on each call, so no reference has to be carried over a restart. It throws
// instead of using ASSERT, which needs a function returning void.
WheelLuckyManager& Wheel() {
    WheelLuckyManager* wheel = WheelLuckyManager::Instance();
    if (!wheel) throw std::runtime_error("no WheelLuckyManager in the scene");
    return *wheel;
}

UIWheelLucky& Panel() { return *Wheel()._UiWheelLucky; }

void OpenWheel(GameHarness& game) {
    game.Tap(UIGameManager::Instance()->transform_icon_lucky_wheel->transform()->position());
    game.RunFrames(2);
}

void PressAdSpin(GameHarness& game) { game.Tap(Wheel().GetPositionSpinButton()); }
void PressGemSpin(GameHarness& game) { game.Tap(Wheel().GetPositionSpinGemButton()); }

// Watches the ad, then spins with the ticket; true when the wheel turns.
bool SpinWithAd(GameHarness& game) {
    // The first tap shows the ad and earns the ticket without turning the wheel; the frames
    // between let the ad finish and report back. The second tap spends the ticket.
    PressAdSpin(game);
    game.RunFrames(5);
    PressAdSpin(game);
    return Wheel().IsSpinning();
}

// Counts by pool id, so cars on the board do not disturb the number, and empty cells, where ItemAt
// gives null, are skipped.
int BoxesOnBoard(GameHarness& game) {
    int boxes = 0;
    for (int row = 0; row < game.SceneValues().layout._MaxRow; ++row)
        for (int column = 0; column < game.SceneValues().layout._MaxColumn; ++column)
            if (NodeComponent* item = game.ItemAt(row, column);
                item && item->GetPoolId() == static_cast<std::int32_t>(PoolEnums::PoolId::BaseItemBox))
                ++boxes;
    return boxes;
}

const std::string& Shown() { return MessageManager::Instance()->ShownMessage(); }

TEST(WheelSceneTest, TheHudButtonOpensThePanelWithTheTurnsAndItsLabels) {
    GameHarness game(Player(0));
    OpenWheel(game);
    ASSERT_TRUE(Wheel().IsOpen());
    EXPECT_EQ(game.Application()->CurrentDialog(), &Wheel());
    EXPECT_FALSE(game.Board()->_IsTouchReady);
    EXPECT_EQ(Panel()._TextNumberSpin->text(), "3/3");
    EXPECT_EQ(Panel()._LabelWheelLucky->text(), ApplicationLanguage::Text_label_spin_and_win);
    EXPECT_EQ(Panel()._LabelFree->text(), ApplicationLanguage::Text_label_watch_to_spin);
    // Every slice shows its picture and amount.
    for (int i = 0; i < Wheel()._WheelLuckyData->GetSize(); ++i) {
        EXPECT_EQ(Panel()._ImageIcons[static_cast<std::size_t>(i)]->sprite, *Wheel()._WheelLuckyData->GetIcon(i));
        EXPECT_EQ(Panel()._TextRenderer[static_cast<std::size_t>(i)]->text(),
                  std::to_string(Wheel()._WheelLuckyData->GetQuantity(i)));
    }
}

// Each reward from a different place of the wheel: the wheel stops inside that slice,
// the card comes up with its picture and pays once.
TEST(WheelSceneTest, ASpinStopsInTheDrawnSliceAndTheCardPaysItOnce) {
    struct Case {
        RewardId id;
        int at;
        std::function<int(GameHarness&)> measure;
        int paid;
        double settle;  // seconds for the payout to land
    };
    // The four rewards sit at places 2, 0, 3 and 1, so each place is a stopping point once. The
    // two timers are credited by the tap itself and need no settling; diamonds and boxes take time
    // to arrive.
    const std::vector<Case> cases = {
        {RewardId::X5RewardCoins, 2, [](GameHarness&) { return PlayerData::TotalTimeMultiRewardCoins; }, kX5Seconds, 0},
        {RewardId::Diamonds, 0, [](GameHarness& g) { return g.Diamonds(); }, kDiamonds, 3},
        {RewardId::SpeedUp, 3, [](GameHarness&) { return PlayerData::TotalTimeSpeedUp; }, kSpeedUpSeconds, 0},
        {RewardId::Box, 1, [](GameHarness& g) { return BoxesOnBoard(g); }, kBoxes, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("reward " + std::to_string(static_cast<int>(c.id)) + " at place " + std::to_string(c.at));
        GameHarness game(Favouring(c.id, c.at));
        OpenWheel(game);
        ASSERT_TRUE(SpinWithAd(game));
        // The reward is settled as the spin starts, not read off where the wheel stops, and the
        // turn is used by then too: 3 becomes 2.
        ASSERT_EQ(Wheel().DrawnReward(), c.id);
        EXPECT_EQ(PlayerData::_LastNumberTurnSpin, 2);

        ASSERT_TRUE(game.RunUntil([] { return !Panel().IsTurning(); }, kSpinSeconds));
        game.RunFrames(1);
        const float part = 360.0f / static_cast<float>(Wheel()._MaxPartItem);
        const float angle = Panel().GetAngleRotation();
        // GetAngleRotation leaves out the whole turns. With four parts of 90 degrees, place 2
        // covers 180 up to 270, and its centre 225 gives 225 / 90 = 2.5, which rounds down to 2.
        EXPECT_EQ(static_cast<int>(std::floor(angle / part)), c.at) << angle;
        EXPECT_FLOAT_EQ(Panel()._TransformLuckyWheel->transform()->localEulerAngles().z, Panel()._AngleRotation.z);
        // Turned whole turns first, and never past the slice.
        EXPECT_GE(Panel()._AngleRotation.z, WheelLuckyManager::TargetAngle(c.at, Wheel()._MaxPartItem, Wheel()._MaxRoundRotation));
        EXPECT_TRUE(Panel().IsRewardShown());
        EXPECT_EQ(Panel()._SpriteReward->sprite, *Wheel()._WheelLuckyData->GetIcon(c.id));

        const int before = c.measure(game);
        ASSERT_TRUE(game.RunUntil([] { return Wheel().IsRewardReady(); }, kCardSeconds));
        game.Tap(Wheel().GetPositionReward());
        game.RunSeconds(c.settle);
        const int after = c.measure(game);
        // The two timers keep running down while the game runs, so the amount may be a little
        // short.
        EXPECT_NEAR(after - before, c.paid, 1);
        EXPECT_FALSE(Wheel().IsSpinning());
        EXPECT_FALSE(Panel().IsRewardShown());
        // The card is gone: more taps there pay nothing.
        game.Tap(Wheel().GetPositionReward());
        game.RunSeconds(c.settle);
        // At most, not equal, because a timer may have run down meanwhile; a second payout would
        // push the value above `after`.
        EXPECT_LE(c.measure(game), after);
        EXPECT_FALSE(PlayerData::IsWatchAdsForSpin) << "the ticket is spent by the spin";
    }
}

TEST(WheelSceneTest, TurnsComeBackOnTheirScheduleAcrossARestart) {
    struct Case {
        const char* name;
        int turns;
        std::chrono::duration<double> away;
        int turnsAfter;
        int waitAfter;
    };
    // A period is ten minutes. 25 minutes hold two whole periods, giving two turns, and the five
    // minutes left over are dropped: the wait starts again in full. An hour holds six but the
    // count stops at three, and with a full count there is no wait. Nine minutes are one short,
    // which leaves 60 seconds.
    const std::vector<Case> cases = {
        {"ten minutes with two", 2, minutes(10), 3, 0},
        {"25 minutes with none: two and a fresh period", 0, minutes(25), 2, GameConfig::NextTimeWaitingForSpin},
        {"an hour with none: all three", 0, minutes(60), 3, 0},
        {"nine minutes with one", 1, minutes(9), 1, 60},
        {"a clock set back an hour keeps the turns and starts the period again", 1, -minutes(60), 1,
         GameConfig::NextTimeWaitingForSpin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int turns = c.turns;
        GameHarness game(Player(0, [turns] { WithTurns(turns, Helper::GetUtcTimeString()); }));
        EXPECT_EQ(Wheel().TurnsLeft(), c.turns);
        game.AdvanceClock(c.away);
        game.Restart();
        EXPECT_EQ(Wheel().TurnsLeft(), c.turnsAfter);
        EXPECT_NEAR(Wheel().SecondsToNextTurn(), c.waitAfter, 1);
        // The refilled count must be stored too; -1 is the answer for a missing key and can match
        // no case.
        EXPECT_EQ(PlayerData::LoadPref(PlayerData::KeyNumberTurnSpin, -1), c.turnsAfter);
    }
}

TEST(WheelSceneTest, ASpinFromThreeStartsThePeriodAndTheOpenPanelCountsItDown) {
    GameHarness game(Player(5));
    OpenWheel(game);
    PressGemSpin(game);
    ASSERT_TRUE(Wheel().IsSpinning());
    EXPECT_EQ(game.Diamonds(), 3);
    EXPECT_EQ(Wheel().TurnsLeft(), 2);
    // Dropping from the full three is what starts the period, so the stamp is the present moment
    // and the wait is a whole period.
    EXPECT_EQ(PlayerData::_LastTimeSpinLucky, Helper::GetUtcTimeString());
    EXPECT_EQ(Wheel().SecondsToNextTurn(), GameConfig::NextTimeWaitingForSpin);
    EXPECT_TRUE(Panel()._TextNextTime->gameObject()->activeSelf());
    ASSERT_TRUE(game.RunUntil([] { return Wheel().IsRewardReady(); }, kSpinSeconds + kCardSeconds));
    game.Tap(Wheel().GetPositionReward());

    // The panel stays open: the count-down runs down to the turn coming back.
    game.RunSeconds(100);
    // The period began at the spin, so the turn and the card have used up time besides the 100
    // seconds. That share is not known exactly: the formula takes it as 8 seconds and allows 10
    // either way, which with a 600-second period accepts 482 to 502.
    EXPECT_NEAR(Wheel().SecondsToNextTurn(), GameConfig::NextTimeWaitingForSpin - 100 - kSpinSeconds, kSpinSeconds + 2);
    EXPECT_EQ(Panel()._TextNextTime->text(), Helper::ConvertToTime(Wheel().SecondsToNextTurn()));
    // Less than a whole period is left by now, so one period is a generous limit. The turn has to
    // come back with the panel open and no restart.
    ASSERT_TRUE(game.RunUntil([] { return Wheel().TurnsLeft() == 3; }, GameConfig::NextTimeWaitingForSpin));
    EXPECT_EQ(Panel()._TextNumberSpin->text(), "3/3");
    EXPECT_FALSE(Panel()._TextNextTime->gameObject()->activeSelf());
}

TEST(WheelSceneTest, WithoutATurnBothButtonsSayWhyAndNothingTurns) {
    for (const bool withDiamonds : {false, true}) {
        SCOPED_TRACE(withDiamonds ? "diamond spin" : "ad spin");
        // Ten diamonds are more than the spin costs, so the refusal can only come from the missing
        // turn.
        GameHarness game(Player(10, [] { WithTurns(0, Helper::GetUtcTimeString()); }));
        OpenWheel(game);
        // Taken before the press: an unchanged number shows that no ad was played for a spin that
        // could not follow.
        const int shows = game.Ads().ShowCount(engine::AdFormat::RewardedVideo);
        if (withDiamonds)
            PressGemSpin(game);
        else
            PressAdSpin(game);
        game.RunFrames(5);
        EXPECT_EQ(Shown(), ApplicationLanguage::Text_label_come_back_later_for_spin);
        // Two empty strings would also pass the comparison above, so the text itself is checked.
        EXPECT_FALSE(ApplicationLanguage::Text_label_come_back_later_for_spin.empty());
        EXPECT_FALSE(Wheel().IsSpinning());
        EXPECT_EQ(Wheel().TurnsLeft(), 0);
        EXPECT_EQ(game.Diamonds(), 10);
        EXPECT_EQ(game.Ads().ShowCount(engine::AdFormat::RewardedVideo), shows);
    }
}

TEST(WheelSceneTest, ADiamondSpinWithOneDiamondIsRefusedAndUsesNoTurn) {
    GameHarness game(Player(1));
    OpenWheel(game);
    PressGemSpin(game);
    game.RunFrames(2);
    EXPECT_EQ(Shown(), ApplicationLanguage::Text_description_not_enough_diamonds);
    EXPECT_FALSE(Wheel().IsSpinning());
    EXPECT_EQ(Wheel().TurnsLeft(), 3);
    EXPECT_EQ(game.Diamonds(), 1);
}

TEST(WheelSceneTest, AWatchedAdStillSpinsAfterARestartWithoutAnotherAd) {
    GameHarness game(Player(0));
    OpenWheel(game);
    PressAdSpin(game);
    game.RunFrames(5);
    ASSERT_TRUE(Wheel().HasAdTicket());
    EXPECT_FALSE(Wheel().IsSpinning()) << "the ad itself does not spin";
    EXPECT_EQ(Panel()._LabelFree->text(), ApplicationLanguage::Text_label_let_spin);

    game.Restart();
    OpenWheel(game);
    EXPECT_EQ(Panel()._LabelFree->text(), ApplicationLanguage::Text_label_let_spin);
    // Counted after the restart, so the ad watched before it is not in the comparison: the saved
    // ticket alone must start the spin.
    const int shows = game.Ads().ShowCount(engine::AdFormat::RewardedVideo);
    PressAdSpin(game);
    EXPECT_TRUE(Wheel().IsSpinning());
    game.RunFrames(5);
    EXPECT_EQ(game.Ads().ShowCount(engine::AdFormat::RewardedVideo), shows);
}

TEST(WheelSceneTest, NoAdToShowAsksForOneAndSaysSo) {
    HarnessOptions options = Player(0);
    options.scriptAds = [](engine::ScriptedAdNetwork& ads) {
        ads.SetLoadAnswer(engine::AdFormat::RewardedVideo, engine::ScriptedAdNetwork::LoadAnswer::NoFill);
    };
    GameHarness game(options);
    OpenWheel(game);
    // The game may have asked for ads while starting, so the test looks for a load beyond those
    // already made.
    const int loads = game.Ads().LoadCount(engine::AdFormat::RewardedVideo);
    PressAdSpin(game);
    game.RunFrames(2);
    EXPECT_EQ(Shown(), ApplicationLanguage::Text_description_no_more_ads);
    EXPECT_GT(game.Ads().LoadCount(engine::AdFormat::RewardedVideo), loads);
    EXPECT_FALSE(Wheel().HasAdTicket());
    EXPECT_EQ(Wheel().TurnsLeft(), 3);
}

TEST(WheelSceneTest, ThePanelStaysOpenUntilThePayoutAndThenGivesTheBoardBack) {
    GameHarness game(Favouring(RewardId::SpeedUp, 1));
    OpenWheel(game);
    ASSERT_TRUE(SpinWithAd(game));
    // Close is tried in the three stages before the payout, and each time the panel must stay, so
    // the player cannot walk away from an unpaid reward.
    game.Tap(Wheel().GetPositionClose());  // turning
    EXPECT_TRUE(Wheel().IsOpen());
    ASSERT_TRUE(game.RunUntil([] { return Panel().IsRewardShown(); }, kSpinSeconds));
    game.Tap(Wheel().GetPositionClose());  // the card coming up
    EXPECT_TRUE(Wheel().IsOpen());
    ASSERT_TRUE(game.RunUntil([] { return Wheel().IsRewardReady(); }, kCardSeconds));
    game.Tap(Wheel().GetPositionClose());  // the card waiting
    EXPECT_TRUE(Wheel().IsOpen());
    EXPECT_TRUE(Wheel().IsRewardReady());

    game.Tap(Wheel().GetPositionReward());
    EXPECT_NEAR(PlayerData::TotalTimeSpeedUp, kSpeedUpSeconds, 1);
    game.Tap(Wheel().GetPositionClose());
    EXPECT_FALSE(Wheel().IsOpen());
    EXPECT_EQ(game.Application()->CurrentDialog(), nullptr);
    EXPECT_TRUE(game.Board()->_IsTouchReady);
}

// The game ends while the wheel turns or the card waits: the next start pays the
// reward; the turn stays used.
TEST(WheelSceneTest, AGameEndedBeforeTheCardWasTappedPaysAtTheNextStart) {
    for (const bool cardShown : {false, true}) {
        SCOPED_TRACE(cardShown ? "card waiting" : "wheel turning");
        GameHarness game(Favouring(RewardId::X5RewardCoins, 3));
        OpenWheel(game);
        ASSERT_TRUE(SpinWithAd(game));
        if (cardShown) {
            ASSERT_TRUE(game.RunUntil([] { return Wheel().IsRewardReady(); }, kSpinSeconds + kCardSeconds));
        }
        // Nothing has been paid yet, so what the timer holds after the restart comes from the
        // reward kept over it.
        EXPECT_EQ(PlayerData::TotalTimeMultiRewardCoins, 0);
        game.Restart();
        game.RunFrames(2);
        EXPECT_NEAR(PlayerData::TotalTimeMultiRewardCoins, kX5Seconds, 1);
        EXPECT_EQ(Wheel().TurnsLeft(), 2);
        EXPECT_FALSE(Wheel().IsSpinning());
        // Paid once: a further restart pays nothing more.
        game.Restart();
        game.RunFrames(2);
        // The timer runs down during play, so it may be lower by now; a second payout would bring
        // it to about 120.
        EXPECT_LE(PlayerData::TotalTimeMultiRewardCoins, kX5Seconds);
    }
}

// Boxes won on a full board wait, stored, and drop as soon as a cell frees up.
TEST(WheelSceneTest, BoxesWonOnAFullBoardWaitForAFreeCell) {
    GameHarness game(Favouring(RewardId::Box, 0));
    GameManager& board = *game.Board();
    const ItemNodeData* car = game.Data()->ItemDataGroup.GetDataItemWithLevel(1);
    // Each pass must occupy the cell it was given, or the loop would not end. The cars share level
    // 1 so that two of them can merge later.
    while (board.IsFreeIndexGrid()) {
        const NodeIndex cell = board.GetFreeIndexGrid();
        board.SetBaseItemGrid(car, cell.x, cell.y);
    }
    OpenWheel(game);
    ASSERT_TRUE(SpinWithAd(game));
    ASSERT_TRUE(game.RunUntil([] { return Wheel().IsRewardReady(); }, kSpinSeconds + kCardSeconds));
    game.Tap(Wheel().GetPositionReward());
    EXPECT_EQ(Shown(), ApplicationLanguage::Text_description_no_more_park);
    game.RunSeconds(2);
    EXPECT_EQ(BoxesOnBoard(game), 0);
    // The tap still claims the card; the boxes move to the waiting count instead of being dropped
    // or lost.
    EXPECT_EQ(Wheel().BoxesWaiting(), kBoxes);

    game.Restart();
    game.RunSeconds(2);
    EXPECT_EQ(Wheel().BoxesWaiting(), kBoxes) << "the waiting boxes survive a restart";

    // A merge frees one cell: one box drops, the other still waits.
    std::vector<engine::Vector3> cars;
    for (int row = 0; row < game.SceneValues().layout._MaxRow && cars.size() < 2; ++row)
        for (int column = 0; column < game.SceneValues().layout._MaxColumn && cars.size() < 2; ++column)
            if (game.ItemAt(row, column)) cars.push_back(game.CellPoint(row, column));
    ASSERT_EQ(cars.size(), 2u);
    game.DragTo(cars[0], cars[1]);
    game.RunSeconds(2);
    // Merging turns two cars into one, which frees a single cell, so of the two boxes one lands
    // and 2 - 1 = 1 stays.
    EXPECT_EQ(BoxesOnBoard(game), 1);
    EXPECT_EQ(Wheel().BoxesWaiting(), kBoxes - 1);
    // The stored count must follow each drop, or a restart would bring back a box already
    // delivered.
    EXPECT_EQ(PlayerData::LoadPref(WheelLuckyManager::KeyBoxesWaiting, -1), kBoxes - 1);
}

// The HUD's wheel icon turns while a spin waits and rests upright with none.
TEST(WheelSceneTest, TheHudIconTurnsOnlyWhileATurnIsHeld) {
    for (const int turns : {0, 1, 3}) {
        SCOPED_TRACE(std::to_string(turns) + " turns");
        GameHarness game(Player(0, [turns] { WithTurns(turns, Helper::GetUtcTimeString()); }));
        game.RunSeconds(1);
        // Read after a second of play: exactly 0 with no turn held, and otherwise more than 10
        // degrees in either direction, since the check drops the sign.
        const float angle = UIGameManager::Instance()->transform_icon_lucky_wheel->transform()->localEulerAngles().z;
        if (turns == 0)
            EXPECT_FLOAT_EQ(angle, 0);
        else
            EXPECT_GT(std::fabs(angle), 10) << angle;
    }
}

}  // namespace
