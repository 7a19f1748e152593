// The drifting bonus item in the game scene, played with the real pointer on the test
// clock: when it appears (first launch, after a claim, across a restart and a pause),
// its drift and the offer drawn anew at each turn, the instant cash, the video offers
// paid once through the panel, offers refused or closed early that pay nothing, the
// strict tap rectangle, and presses the bonus leaves to the board.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "board/FxMoving.h"
#include "board/GameManager.h"
#include "board/ItemNodeData.h"
#include "board/NodeComponent.h"
#include "engagement/BonusManager.h"
#include "engagement/MissionEventDispatcher.h"
#include "engine/core/GameObject.h"
#include "engine/services/AdNetwork.h"
#include "engine/ui/Widgets.h"
#include "frame/ApplicationManager.h"
#include "frame/IDialog.h"
#include "income/EarningManager.h"
#include "state/Helper.h"
#include "state/PlayerData.h"
#include "tests/harness/GameHarness.h"
#include "tests/harness/PanelWalk.h"

namespace {

using carmerge::testing::GameHarness;
using carmerge::testing::HarnessOptions;
using engine::AdFormat;
using engine::ScriptedAdNetwork;
using engine::Vector3;

constexpr double kAway = 30.2;  // cool-down plus the shrink

// With a single offer any positive weight gives the same draw, so the default of 1 is enough. The
// icon is a placeholder that a test replaces when it checks pictures.
BonusProperty Offer(BonusId id, int quantity, int weight = 1) { return {id, quantity, {"fx/coin"}, weight}; }

// A player at level 5 (missions count) with the given offers, and a mission bus that
// counts GetBonus posts into `bonusPosts`.
HarnessOptions Player(std::vector<BonusProperty> offers, int* bonusPosts = nullptr,
                      std::function<void()> prepare = {}) {
    // The lambdas below run later, after this function has returned, so they capture their
    // arguments by value. The counter is captured as a pointer and must outlive the game.
    HarnessOptions options;
    options.completeFirstTutorial = true;
    options.editData = [offers](carmerge::SceneData& data) {
        // Inside a lambda an ASSERT leaves only the lambda, but it does keep the next line from
        // using an empty optional.
        ASSERT_TRUE(data.bonus.has_value());
        data.bonus->_BonusProperties = offers;
    };
    options.preparePlayer = [prepare] {
        PlayerData::Level = 5;
        PlayerData::SaveLevel();
        // Runs after the level is set, so a test's own preparation can still override it.
        if (prepare) prepare();
    };
    options.extendScene = [bonusPosts](const carmerge::SceneData&) {
        MissionEventDispatcher* bus = MissionEventDispatcher::InstanceAwake();
        // Adds a bus only when the scene has none, so the counter is registered on the one that is
        // in use.
        if (!bus) bus = engine::GameObject::Create("MissionBus")->AddComponent<MissionEventDispatcher>();
        if (bonusPosts)
            bus->RegisterEvent(MissionId::GetBonus,
                               ActionCallback::Tagged(bonusPosts, 1, [bonusPosts](const ActionParam&) { ++*bonusPosts; }));
    };
    return options;
}

BonusManager& Bonus() {
    BonusManager* bonus = BonusManager::Instance();
    // Throwing makes GoogleTest report a failed test where a null dereference would crash the
    // whole run. The manager is looked up at each call, so no reference is carried across a
    // restart.
    if (!bonus) throw std::runtime_error("no BonusManager in the scene");
    return *bonus;
}

// Seconds of game time until the item takes taps (-1 when it does not within `limit`).
double SecondsUntilShown(GameHarness& game, double limit) {
    int frames = 0;
    // With a step of 1/60 s and a limit of 1 s this allows 61 frames.
    const int most = static_cast<int>(limit / game.FrameStep()) + 1;
    // Tested before a frame runs, so an item that is already tappable gives 0. Callers that accept
    // this use ASSERT_GE, and those that expect a wait use ASSERT_GT.
    while (!Bonus().IsTappable()) {
        if (frames >= most) return -1;
        game.RunFrames(1);
        ++frames;
    }
    return frames * game.FrameStep();
}

Vector3 WatchButton() { return Bonus().button_watch_ads->transform()->position(); }
Vector3 CloseButton() { return Bonus().button_close->transform()->position(); }

// Holds the item still at a world point, so a tap lands exactly where the test means.
void HoldItemAt(Vector3 point) {
    FxMoving* drift = Bonus().fx_moving_bonus.get();
    // Without this the item would drift away from the point on the following frames.
    drift->_Speed = 0;
    drift->SetPosition(point.x, point.y, 0);
}

// The wait is what remains of 30 s since the stored claim, plus 0.2 s: a claim 10 s ago leaves 20
// + 0.2. An hour leaves nothing but the 0.2, and so does a missing or unreadable stamp. A stamp
// from the future counts as a claim made just now, so the wait is capped at 30.2 s instead of
// growing to hours.
TEST(BonusSceneTest, TheItemAppearsAfterTheCoolDownLeftByTheStoredClaimTime) {
    struct Case {
        const char* name;
        // A function and not a string, so the time is read when the game is being prepared and not
        // when the table is built.
        std::function<std::string()> stamp;  // null: nothing stored
        double expected;
    };
    const Case cases[] = {
        {"first launch", nullptr, 0.2},
        {"a stamp that does not parse", [] { return std::string("31/31/20x0 25:61"); }, 0.2},
        {"claimed 10 s ago",
         [] { return Helper::ToTimeString(Helper::GetUtcTime() - std::chrono::seconds(10)); }, 20.2},
        {"claimed an hour ago",
         [] { return Helper::ToTimeString(Helper::GetUtcTime() - std::chrono::hours(1)); }, 0.2},
        {"a stamp ahead of the clock",
         [] { return Helper::ToTimeString(Helper::GetUtcTime() + std::chrono::hours(5)); }, kAway},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness game(Player({Offer(BonusId::FreeCash, 10)}, nullptr, [&c] {
            if (!c.stamp) return;
            PlayerData::_LastTimeAppearBonusCurrency = c.stamp();
            PlayerData::SaveLastTimeAppearBonusCurrency();
        }));
        // The limit lies above the longest wait of 30.2 s, so a result of -1 means the item did
        // not come back at all.
        const double shown = SecondsUntilShown(game, 40);
        EXPECT_NEAR(shown, c.expected, 0.05);
        EXPECT_EQ(Bonus().CurrentBonus(), BonusId::FreeCash) << "no offer drawn";
        EXPECT_TRUE(Bonus().transform_bonus_coins->activeSelf());
    }
}

TEST(BonusSceneTest, AfterAClaimTheItemIsAwayThirtySecondsAndAFifthAlsoAcrossARestart) {
    // A negative value stands for the run without a restart.
    for (const double restartAfter : {-1.0, 10.0, 20.0}) {
        SCOPED_TRACE(restartAfter < 0 ? std::string("no restart") : "restart after " + std::to_string(restartAfter));
        GameHarness game(Player({Offer(BonusId::FreeCash, 10)}));
        ASSERT_GT(SecondsUntilShown(game, 1), 0);
        // Free cash is claimed by the tap itself, so the cool-down starts here.
        game.Tap(Bonus().GetPositionBonusCoins());
        ASSERT_FALSE(Bonus().IsTappable()) << "the claim did not hide the item";

        if (restartAfter < 0) {
            EXPECT_NEAR(SecondsUntilShown(game, 40), kAway, 0.05);
            continue;
        }
        // Spends part of the cool-down in the first run; the second run has to wait only for the
        // rest.
        game.RunSeconds(restartAfter);
        ASSERT_FALSE(Bonus().IsTappable());
        game.Restart();
        // A new run knows the claim from its stamp alone, which keeps whole seconds.
        const double left = 30 - Helper::GetElapsedSeconds(PlayerData::_LastTimeAppearBonusCurrency);
        // Dropping the fraction of a second makes the claim look up to 1 s older. After a restart
        // at 10 s, the time left is therefore between about 19 and 20 s, and the bounds 18.95 and
        // 20.05 add a small tolerance.
        ASSERT_GT(left, 30 - restartAfter - 1.05);
        ASSERT_LT(left, 30 - restartAfter + 0.05);
        EXPECT_NEAR(SecondsUntilShown(game, 40), left + 0.2, 0.05);
    }
}

TEST(BonusSceneTest, BackFromAPauseTheItemHidesForTheCoolDownLeftAndReturnsWithANewOffer) {
    struct Case {
        const char* name;
        double awaySeconds;  // clock time while paused
        bool claimFirst;
        double expected;     // after the resume
    };
    // An unclaimed item has no cool-down, so it is back after 0.2 s. After a claim, time away
    // counts: 10 s leaves 20 + 0.2, and 60 s uses up the whole 30.
    const Case cases[] = {
        {"shown, a short pause", 5, false, 0.2},
        {"claimed, back 10 s later", 10, true, 20.2},
        {"claimed, back after the cool-down", 60, true, 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness game(Player({Offer(BonusId::FreeCash, 10, 1), Offer(BonusId::X5Cash, 50, 1)}));
        ASSERT_GT(SecondsUntilShown(game, 1), 0);
        if (c.claimFirst) {
            // Reports a completed claim directly, without a tap or a panel, because only the
            // cool-down it starts matters here.
            Bonus().OnWatchAdsCompleted(BonusId::FreeCash, 10);
            ASSERT_FALSE(Bonus().IsTappable());
        }
        game.World().SendApplicationPause(true);
        // The clock moves between the two pause messages, so the time away can only be learned
        // from the clock and not from counted frames.
        game.AdvanceClock(std::chrono::duration<double>(c.awaySeconds));
        game.World().SendApplicationPause(false);
        // One frame lets the resume take effect. The wait is measured after it, and the tolerance
        // covers that frame.
        game.RunFrames(1);
        EXPECT_FALSE(Bonus().IsTappable()) << "the resume did not hide the item first";
        EXPECT_NEAR(SecondsUntilShown(game, 40), c.expected, 0.05);
    }
}

// Compares each frame with the one before. A flip of _Direction marks a turn, and only in such a
// frame may the offer change.
TEST(BonusSceneTest, TheItemDriftsBetweenItsEndsAndTheOfferChangesOnlyAtATurn) {
    GameHarness game(Player({Offer(BonusId::FreeCash, 10, 50), Offer(BonusId::X5Cash, 50, 50)}));
    ASSERT_GT(SecondsUntilShown(game, 1), 0);
    const BonusItemLayout& look = game.SceneValues().bonus->item;
    FxMoving& drift = *Bonus().fx_moving_bonus;

    int turns = 0, changes = 0, still = 0;
    Vector3 before = Bonus().GetPositionBonusCoins();
    bool direction = drift._Direction;
    BonusId offer = Bonus().CurrentBonus();
    // 2400 frames, which is 40 s at 60 frames a second.
    for (int frame = 0; frame < 60 * 40; ++frame) {
        game.RunFrames(1);
        const Vector3 now = Bonus().GetPositionBonusCoins();
        const bool turned = drift._Direction != direction;
        turns += turned;
        // The check goes one way only: a change needs a turn, but a turn may draw the same offer
        // again. So changes are not compared with turns, and one change in the whole run is
        // enough.
        if (Bonus().CurrentBonus() != offer) {
            ++changes;
            EXPECT_TRUE(turned) << "the offer changed mid-pass at frame " << frame;
        }
        // The frame of a turn is left out, because the item may reverse and take a new height in
        // it.
        if (!turned) {
            // Between the turns it moves toward the end it faces, at one height.
            const float step = now.x - before.x;
            if (step == 0) ++still;
            // A true _Direction means heading for driftEnd. Comparing the two conditions for
            // equality makes the check work whether the end lies to the right or to the left of
            // the start.
            EXPECT_EQ(step > 0, direction == (look.driftEnd.x > look.driftStart.x)) << "frame " << frame;
            EXPECT_FLOAT_EQ(now.y, before.y) << "frame " << frame;
        }
        // A step can carry the item slightly past an end before it turns, so 0.05 of overshoot is
        // allowed.
        EXPECT_GE(now.x, std::min(look.driftStart.x, look.driftEnd.x) - 0.05f);
        EXPECT_LE(now.x, std::max(look.driftStart.x, look.driftEnd.x) + 0.05f);
        // The height may lie above or below the start height, so the larger of the two ranges
        // bounds both sides.
        EXPECT_NEAR(now.y, look.driftStart.y, std::max(look.driftUp, look.driftDown) + 0.01f);
        // The remembered values are updated last, after the checks that compare them with this
        // frame.
        before = now;
        direction = drift._Direction;
        offer = Bonus().CurrentBonus();
    }
    // 7 units at 0.8 to 1 unit a second: a turn every 7 to 9 s.
    EXPECT_GE(turns, 4);
    EXPECT_LE(turns, 6);
    EXPECT_GE(changes, 1) << "the offer was never drawn again";
    EXPECT_EQ(still, 0);
}

// Coins paid to the player once every flight has landed.
double CoinsAfterFlights(GameHarness& game) {
    // Coins are counted when they land. Tests call this before a claim too, so that earlier
    // flights are already in the baseline.
    game.RunSeconds(3);
    return game.CoinsTotal();
}

TEST(BonusSceneTest, ATapOnFreeCashPaysItsSecondsOfIncomeAtOnce) {
    struct Case {
        const char* name;
        float profit;  // coins a second of a level-1 car; 0: no car runs
        bool floor;    // the income is below one coin a second
    };
    const Case cases[] = {
        {"no car running: one coin a second", 0, true},
        {"a car at 0.3 a second: still one coin a second", 0.3f, true},
        {"a car at 60 a second", 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int posts = 0;
        HarnessOptions options = Player({Offer(BonusId::FreeCash, 10)}, &posts);
        // Keeps a copy of the edit that Player made, because the assignment below replaces it and
        // the offers would be lost.
        auto offers = options.editData;
        options.editData = [offers, &c](carmerge::SceneData& data) {
            offers(data);
            for (ItemNodeData& entry : data.catalogue._ItemNodeDatas) {
                if (entry.Level != 1) continue;
                entry.ProfitPerSec = c.profit;
                // With such a long lap, the change in coins can only come from the bonus.
                entry.PerCircleTime = 1000;  // no lap pays during the test
            }
        };
        GameHarness game(options);
        // A profit of 0 stands for an empty track, so no car is placed. Otherwise the car must be
        // dragged from the board to the track, since the income counts running cars.
        if (c.profit > 0) {
            ASSERT_NE(game.PlaceCar(1, 0, 0), nullptr);
            game.DragTo(game.CellPoint(0, 0), game.TrackPoint());
            game.RunSeconds(1);
        }
        ASSERT_GE(SecondsUntilShown(game, 1), 0);
        // The income shown on the HUD, with the equipment bonus.
        const double income = game.Earning()->ProfitPerSec();
        ASSERT_EQ(game.Earning()->ProfitUnit(), 0);
        // Confirms that the case really is on the side of the one-coin limit that it claims to
        // test.
        ASSERT_EQ(income < 1, c.floor) << income;
        const double before = CoinsAfterFlights(game);
        game.Tap(Bonus().GetPositionBonusCoins());
        EXPECT_FALSE(Bonus().IsOpen()) << "free cash needs no panel";
        EXPECT_FALSE(Bonus().IsTappable());
        // Below the limit, 10 seconds pay 10 * 1 = 10 coins; an income of exactly 60 would pay
        // 600.
        EXPECT_NEAR(CoinsAfterFlights(game) - before, c.floor ? 10 : 10 * income, 0.01);
        EXPECT_EQ(posts, 1);
    }
}

TEST(BonusSceneTest, AVideoOfferOpensThePanelAndItsWatchButtonPaysOnce) {
    struct Case {
        const char* name;
        BonusProperty offer;
        int diamonds;
        double coins;
    };
    // No car runs in these cases, so the cash offer pays 50 seconds at one coin a second.
    const Case cases[] = {
        {"diamonds", Offer(BonusId::FreeDiamonds, 3), 3, 0},
        {"cash", Offer(BonusId::X5Cash, 50), 0, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int posts = 0;
        GameHarness game(Player({c.offer}, &posts));
        ASSERT_GE(SecondsUntilShown(game, 1), 0);
        // Both baselines are taken before the panel opens, and the later checks use them again, so
        // a second payment would show as well.
        const double coins = CoinsAfterFlights(game);
        const int diamonds = game.Diamonds();

        game.Tap(Bonus().GetPositionBonusCoins());
        ASSERT_TRUE(Bonus().IsOpen());
        // BonusManager is itself the dialog that holds the slot; there is no separate panel object
        // to compare with.
        EXPECT_EQ(game.Application()->CurrentDialog(), static_cast<IDialog*>(&Bonus()));
        EXPECT_TRUE(Bonus().transform_hub_reward->activeInHierarchy());
        // Without this block, a press on the panel could also pick up a car behind it.
        EXPECT_FALSE(game.Board()->_IsTouchReady) << "the board still takes touches under the panel";
        EXPECT_FALSE(Bonus().label_value_get->text().empty());

        game.Tap(WatchButton());
        EXPECT_NEAR(CoinsAfterFlights(game) - coins, c.coins, 0.01);
        EXPECT_EQ(game.Diamonds() - diamonds, c.diamonds);
        EXPECT_FALSE(Bonus().IsOpen());
        EXPECT_FALSE(Bonus().IsTappable());
        EXPECT_TRUE(game.Board()->_IsTouchReady);
        EXPECT_EQ(posts, 1);

        // The closed panel's button takes no more taps, and nothing else arrives.
        game.Tap(WatchButton());
        // Compared with the baseline from before the first payment, so the total must still be
        // exactly one reward.
        EXPECT_NEAR(CoinsAfterFlights(game) - coins, c.coins, 0.01);
        EXPECT_EQ(game.Diamonds() - diamonds, c.diamonds);
        EXPECT_EQ(posts, 1);
    }
}

TEST(BonusSceneTest, AnOfferRefusedOrAVideoNotWatchedPaysNothingAndTheItemStays) {
    struct Case {
        const char* name;
        ScriptedAdNetwork::LoadAnswer load;
        ScriptedAdNetwork::ShowAnswer show;
        bool pressClose;
    };
    // Each row leaves only one reason for not being paid. The close button is pressed while a
    // rewarded video is ready, and the row without a video would be rewarded if one were shown.
    const Case cases[] = {
        {"close button", ScriptedAdNetwork::LoadAnswer::Fill, ScriptedAdNetwork::ShowAnswer::Rewarded, true},
        {"video closed early", ScriptedAdNetwork::LoadAnswer::Fill, ScriptedAdNetwork::ShowAnswer::ClosedEarly, false},
        {"no video to show", ScriptedAdNetwork::LoadAnswer::NoFill, ScriptedAdNetwork::ShowAnswer::Rewarded, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int posts = 0;
        HarnessOptions options = Player({Offer(BonusId::FreeDiamonds, 3)}, &posts);
        options.scriptAds = [&c](ScriptedAdNetwork& ads) {
            ads.SetLoadAnswer(AdFormat::RewardedVideo, c.load);
            ads.SetShowAnswer(c.show);
        };
        GameHarness game(options);
        ASSERT_GE(SecondsUntilShown(game, 1), 0);
        const int diamonds = game.Diamonds();
        const double coins = CoinsAfterFlights(game);
        game.Tap(Bonus().GetPositionBonusCoins());
        ASSERT_TRUE(Bonus().IsOpen());
        // Counted after the panel has opened, so a later increase comes from the press on the
        // watch button and not from loads made earlier.
        const int loads = game.Ads().LoadCount(AdFormat::RewardedVideo);

        game.Tap(c.pressClose ? CloseButton() : WatchButton());
        game.RunSeconds(3);
        EXPECT_EQ(game.Diamonds(), diamonds);
        EXPECT_NEAR(game.CoinsTotal(), coins, 0.01);
        EXPECT_EQ(posts, 0);
        EXPECT_TRUE(Bonus().IsTappable()) << "the item left without a claim";
        // Only the close button closes the panel. After a failed video it stays open and the
        // player can try again.
        EXPECT_EQ(Bonus().IsOpen(), !c.pressClose);
        // Follows the panel: the board gets its touches back only in the case where the panel was
        // closed.
        EXPECT_EQ(game.Board()->_IsTouchReady, c.pressClose);
        if (c.load == ScriptedAdNetwork::LoadAnswer::NoFill) {
            EXPECT_GT(game.Ads().LoadCount(AdFormat::RewardedVideo), loads) << "no reload asked for";
        }
    }
}

TEST(BonusSceneTest, ATapOnOrJustOutsideTheRectangleIsRefusedAndJustInsideItIsTaken) {
    // A diamond offer opens the panel without paying anything, so IsOpen shows directly whether a
    // tap was taken.
    GameHarness game(Player({Offer(BonusId::FreeDiamonds, 3)}));
    ASSERT_GE(SecondsUntilShown(game, 1), 0);
    const Vector3 c{0.5f, 5.5f, 0};
    HoldItemAt(c);
    game.RunFrames(1);
    // Half sizes, because the rectangle is centred on the item.
    const float w = Bonus().width_bonus_currency / 2, h = Bonus().height_bonus_currency / 2;
    // Four points lie 0.02 beyond one side each, and the fifth lies beyond a corner on both axes.
    for (const Vector3 offset : {Vector3{w + 0.02f, 0, 0}, Vector3{-w - 0.02f, 0, 0}, Vector3{0, h + 0.02f, 0},
                                 Vector3{0, -h - 0.02f, 0}, Vector3{w + 0.02f, h + 0.02f, 0}}) {
        game.Tap(c + offset);
        EXPECT_FALSE(Bonus().IsOpen()) << "taken at " << offset.x << ", " << offset.y;
    }
    // Comes last because it opens the panel, and with the panel open the refusals above would
    // prove nothing.
    game.Tap(c + Vector3{w - 0.02f, -h + 0.02f, 0});
    EXPECT_TRUE(Bonus().IsOpen()) << "a tap just inside the corner was refused";
}

// A dialog that takes the slot but leaves the board its touches.
class HeldSlot : public IDialog {
public:
    // Neither method changes anything, so the board keeps its touches and the case tests only how
    // the bonus reacts to an occupied slot.
    void DisableHud() override {}
    void EnableHud() override {}
};

TEST(BonusSceneTest, PressesTheBonusDoesNotTakeReachTheBoardAsUsual) {
    struct Case {
        const char* name;
        bool dialogOpen;
        bool coolingDown;
        bool bonusTakes;
    };
    // The bonus takes a press only when it is shown and no dialog is open; the other two rows each
    // remove one of these conditions.
    const Case cases[] = {
        {"item shown, nothing open", false, false, true},
        {"a dialog holds the slot", true, false, false},
        {"item away after a claim", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness game(Player({Offer(BonusId::FreeDiamonds, 3)}));
        ASSERT_GE(SecondsUntilShown(game, 1), 0);
        ASSERT_NE(game.PlaceCar(1, 0, 0), nullptr);
        const Vector3 cell = game.CellPoint(0, 0);
        // The item now lies exactly over the car, so the same press could belong to either of
        // them.
        HoldItemAt(cell);
        // Starts the cool-down without a reward, so the item is away when the drag begins.
        if (c.coolingDown) Bonus().OnWatchAdsCompleted(BonusId::None, 0);
        HeldSlot slot;
        if (c.dialogOpen) game.Application()->SetDialog(&slot);
        game.RunFrames(1);

        // If the bonus takes the press, the drag never begins on the board and the car stays at
        // (0, 0). Otherwise the car ends up at (1, 1).
        game.DragTo(cell, game.CellPoint(1, 1));
        game.RunSeconds(1);
        EXPECT_EQ(Bonus().IsOpen(), c.bonusTakes);
        EXPECT_EQ(game.ItemAt(0, 0) != nullptr, c.bonusTakes) << "the car moved under a press the bonus took";
        EXPECT_EQ(game.ItemAt(1, 1) != nullptr, !c.bonusTakes) << "the board did not drag the car";
        // The slot object is local and is destroyed before the game, so it must be taken out first
        // or the application would keep a dangling pointer.
        if (c.dialogOpen) game.Application()->UnSetDialog(&slot);
    }
}

// The checks the panel walk makes of every HUD panel, for the one the board's sky opens.
TEST(BonusSceneTest, ThePanelDrawsInsideTheWindowAndItsCloseGivesTheBoardBack) {
    GameHarness game(Player({Offer(BonusId::X5Cash, 50)}));
    ASSERT_GE(SecondsUntilShown(game, 1), 0);
    game.PlaceCar(1, carmerge::testing::kSpareRow, 0);
    game.PlaceCar(1, carmerge::testing::kSpareRow, 1);
    game.Tap(Bonus().GetPositionBonusCoins());
    ASSERT_EQ(carmerge::testing::OpenPanel(game), &Bonus());

    const carmerge::testing::DrawnWidgets drawn = carmerge::testing::DrawnUnder(game, Bonus());
    // Lower limits and not exact counts, so adding a decoration to the panel does not break the
    // test.
    EXPECT_GE(drawn.pictures.size(), 4u);
    EXPECT_GE(drawn.texts.size(), 3u);
    const std::vector<engine::Button*> closes = carmerge::testing::CloseControls(game, Bonus());
    // An ASSERT, because front() on an empty list is undefined. It also rules out a second close
    // control.
    ASSERT_EQ(closes.size(), 1u);
    const engine::Button& close = *closes.front();
    // Passes the half size along with the centre, so the whole button has to fit in the window and
    // not just its middle.
    EXPECT_TRUE(carmerge::testing::Window(game).Holds(close.transform()->position(),
                                                      carmerge::testing::HalfSize(close, close.size)));

    game.Tap(close.transform()->position());
    EXPECT_EQ(carmerge::testing::OpenPanel(game), nullptr);
    EXPECT_TRUE(carmerge::testing::BoardAnswers(game));
}

TEST(BonusSceneTest, TheItemShowsTheOffersPictureAndTheCurrencyItPays) {
    struct Case {
        BonusId id;
        const char* picture;
        const char* currency;  // null: no badge
        const char* amount;    // the panel's amount with no car running
    };
    // With no car running, each second is worth one coin, so 10 and 50 seconds read "$10" and
    // "$50". Diamonds are a plain count without the sign.
    const Case cases[] = {
        {BonusId::FreeCash, "fx/coin", nullptr, "$10"},
        {BonusId::X5Cash, "ui/reward_x5_coins", "fx/coin", "$50"},
        {BonusId::FreeDiamonds, "fx/diamond", "fx/diamond", "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(BonusData::Name(c.id));
        BonusProperty offer = Offer(c.id, c.id == BonusId::FreeDiamonds ? 3 : c.id == BonusId::X5Cash ? 50 : 10);
        // Replaces the icon that Offer sets, so the picture checked below can only come from this
        // case's offer.
        offer.Icon.name = c.picture;
        GameHarness game(Player({offer}));
        ASSERT_GE(SecondsUntilShown(game, 1), 0);
        EXPECT_EQ(Bonus().icon_reward->sprite.name, c.picture);
        // Free cash has no badge, so the badge must be switched off there and on for the other two
        // offers.
        EXPECT_EQ(Bonus().icon_currency->gameObject()->activeSelf(), c.currency != nullptr);
        if (c.currency) {
            EXPECT_EQ(Bonus().icon_currency->sprite.name, c.currency);
        }
        // Nothing has been tapped yet, so the amount must already be filled in when the item
        // appears and not only when the panel opens.
        EXPECT_EQ(Bonus().label_value_get->text(), c.amount);
    }
}

}  // namespace
