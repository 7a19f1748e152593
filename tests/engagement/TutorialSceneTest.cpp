// The first-run tutorial in the real game scene, played as a player would: a tap
// anywhere for a message, a press where the hand presses, a drag along the hand's path,
// a panel closed with its own close control once the hand has left it.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/FreeCarManager.h"
#include "board/GameManager.h"
#include "board/NodeComponent.h"
#include "engagement/TutorialManager.h"
#include "engagement/TutorialManagerExtension.h"
#include "engine/services/Device.h"
#include "engine/services/Services.h"
#include "engine/ui/Widgets.h"
#include "frame/ApplicationManager.h"
#include "income/SpeedUpManager.h"
#include "progression/ShopManager.h"
#include "progression/UIItemView.h"
#include "state/PlayerData.h"
#include "tests/harness/GameHarness.h"
#include "tests/harness/PanelWalk.h"
#include "ui/ApplicationLanguage.h"
#include "ui/UIGameManager.h"

namespace {

using carmerge::SceneData;
using carmerge::testing::GameHarness;
using carmerge::testing::HarnessOptions;
using engine::Vector3;

// Plays the tutorial from the outside: Ask names what the player is being told to do by comparing
// the hand's position with the HUD, the panels and the cars, Answer makes that gesture, and Play
// repeats the two until the script ends or a condition holds. Tests then compare the recorded
// asks, the locks at each step and the stored result. The helpers reach the tutorial and the HUD
// through their singletons, so a GameHarness must be alive whenever they are called.
HarnessOptions FirstRun() {
    HarnessOptions options;
    options.completeFirstTutorial = false;
    return options;
}

TutorialManager& Tutorial() { return *TutorialManager::Instance(); }

// Positions are computed floats, so a small distance counts as the same place; a hand clearly
// beside its target does not pass.
bool Near(Vector3 a, Vector3 b) { return Vector3::Distance(a, b) < 0.05f; }

// Turns a world point into a grid index and returns the car on that cell. Callers must expect
// null, as the hand often points at something that is not a car.
NodeComponent* ItemAtPoint(GameHarness& game, Vector3 point) {
    GameManager* board = game.Board();
    return board->GetNodeInGrid(board->GetIndexWithPosition(point));
}

// What the tutorial shows the player right now, with its target checked against the
// element the player must touch.
std::string Ask(GameHarness& game) {
    TutorialManager& tutorial = Tutorial();
    // A message comes first because it covers the scene: while it is up the player has only that
    // to answer, wherever the hand may be.
    if (tutorial.IsShowingMessage()) return "message " + tutorial.MessageKey();
    const TutorialManager::HandTarget hand = tutorial.GetHandTarget();
    if (!hand.shown) return "nothing";
    UIGameManager* hud = UIGameManager::Instance();
    GameManager* board = game.Board();
    NodeComponent* from = ItemAtPoint(game, hand.start);
    if (hand.moving) {
        NodeComponent* to = ItemAtPoint(game, hand.end);
        // The start must hold a parked car and the end must be the start line. This is tested
        // before the merge, which needs a second car at the end of the path.
        if (from && !from->IsBusy() && Near(hand.end, board->GetPositionStartLine())) return "track";
        // A merge needs two different parked cars of the same level, so a hand drawn from a level
        // 1 to a level 2 car is reported as a move elsewhere.
        if (from && to && from != to && !from->IsBusy() && !to->IsBusy() && from->GetLevel() == to->GetLevel())
            return "merge";
        return "a move elsewhere";
    }
    if (Near(hand.start, hud->GetPositionTouchBox())) return "quick-buy";
    if (Near(hand.start, hud->GetPositionShopButton())) return "shop";
    if (Near(hand.start, hud->GetPositionSpeedUpButton())) return "speed-up";
    // The button counts only while its panel is enabled, so a hand resting on that spot with the
    // panel shut is not accepted as this step.
    if (SpeedUpManager* speedUp = SpeedUpManager::Instance(); speedUp && SpeedUpManager::IsEnabled &&
                                                               Near(hand.start, speedUp->GetPositionSpeedUpWithDiamonds()))
        return "speed-up diamonds";
    if (ShopManager* shop = ShopManager::Instance(); shop && ShopManager::IsEnabledItemShop &&
                                                     Near(hand.start, shop->cat_shop_view->interact_upgrade_items->transform()->position()))
        return "shop upgrade";
    // The car must be out on the track and out of its box, and the hand must be on the cell it
    // came from, because that is where the player taps to call it back.
    if (from && from->IsBusy() && from->IsUnbox() && Near(hand.start, board->GetPositionWithIndex(from->GetIndexX(), from->GetIndexY())))
        return "bring back";
    // An unknown target gets a name too, so it turns up as a mismatch in the list of asks instead
    // of passing unnoticed.
    return "a press elsewhere";
}

// Does what the tutorial asks.
void Answer(GameHarness& game) {
    TutorialManager& tutorial = Tutorial();
    if (tutorial.IsShowingMessage()) {
        game.Tap(game.TrackPoint());  // anywhere: no car, no button there
        return;
    }
    // Kept as a copy, since the gesture runs frames in which the tutorial may move on; start and
    // end remain those of the same ask.
    const TutorialManager::HandTarget hand = tutorial.GetHandTarget();
    if (hand.moving)
        game.DragTo(hand.start, hand.end);
    else
        game.Tap(hand.start);
}

// Closes the open panel with its own close control; false when there is none to tap.
bool ClosePanel(GameHarness& game) {
    engine::Component* panel = carmerge::testing::OpenPanel(game);
    if (!panel) return false;
    const std::vector<engine::Button*> closes = carmerge::testing::CloseControls(game, *panel);
    if (closes.empty()) return false;
    game.Tap(closes.front()->transform()->position());
    // True says that a close control was tapped, not that the panel is gone already.
    return true;
}

struct AskSeen {
    std::string ask;
    bool hudReady;   // the HUD's panel buttons answer
    bool boardFree;  // the board merges, swaps and sends cars to the track
    // Lets whole lists of asks be compared in one check, with the lock states included.
    bool operator==(const AskSeen&) const = default;
};

// Used by GoogleTest when a comparison fails; a locked part is written in capitals so that it
// stands out in a long list.
std::ostream& operator<<(std::ostream& out, const AskSeen& seen) {
    return out << seen.ask << (seen.hudReady ? " hud" : " HUD-LOCKED") << (seen.boardFree ? " board" : " BOARD-LOCKED");
}

// Plays the tutorial until `stop` holds or the script ends; every ask is recorded as it
// is answered. Panels that open on the way are closed once the hand is not on them.
std::vector<AskSeen> Play(GameHarness& game, const std::function<bool()>& stop = {}, double maxSeconds = 300) {
    std::vector<AskSeen> seen;
    const double frame = game.FrameStep();
    // The time grows by one frame for each pass, even when answering or waiting for a panel takes
    // longer, so maxSeconds limits the number of passes and not the exact game time.
    for (double t = 0; t < maxSeconds && Tutorial().IsRunning(); t += frame) {
        // Tested before anything is answered, so the ask that the condition names is still waiting
        // when the caller takes over.
        if (stop && stop()) break;
        if (Tutorial().IsWaitingForPlayer()) {
            // Recorded before the answer, because the locks belong to the moment of asking and may
            // change as soon as the step ends.
            seen.push_back({Ask(game), UIGameManager::Instance()->IsInteractReady(), game.Board()->_IsInteractGame});
            Answer(game);
            // Waits until the tutorial has taken the answer; going on at once would record the
            // same ask twice and repeat the gesture.
            EXPECT_TRUE(game.RunUntil([] { return !Tutorial().IsWaitingForPlayer(); }, 2)) << seen.back();
            continue;
        }
        // A hand inside a panel means that the script still needs it, as with the shop's upgrade,
        // so only panels without one are closed.
        if (game.Application()->CurrentDialog() && !Tutorial().GetHandTarget().shown) {
            // A panel animates in before its close control takes a tap.
            game.RunSeconds(0.6);
            // Asked again because the hand may have appeared during the wait, and closing the
            // panel then would take away its target.
            if (!Tutorial().GetHandTarget().shown) ClosePanel(game);
        }
        game.RunFrames(1);
    }
    return seen;
}

std::vector<nlohmann::json> Journal(const GameHarness& game) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(game.DataDirectory() / "analytics.jsonl");
    // One JSON object to a line; a line that is cut off or malformed makes the parser throw, which
    // fails the test.
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

TEST(TutorialSceneTest, AFirstRunIsWalkedThroughTheWholeScriptAndNeverAgain) {
    GameHarness game(FirstRun());
    ASSERT_EQ(Tutorial().RunningTutorial(), TutorialId::HowToPlayGame);

    const std::vector<AskSeen> seen = Play(game);

    const bool free = true, locked = false;
    // The first flag is the HUD and the second the board. Messages and quick-buys lock both, the
    // merge, track and bring-back steps free only the board, and the shop and speed-up steps free
    // both.
    const std::vector<AskSeen> expected = {
        {"message Text_description_welcome_racer", locked, locked},
        {"message Text_description_racing", locked, locked},
        {"message Text_description_racing_II", locked, locked},
        {"message Text_description_go_go", locked, locked},
        {"quick-buy", locked, locked},
        {"quick-buy", locked, locked},
        {"message Text_description_tutorial_merge", locked, locked},
        {"merge", locked, free},
        {"message Text_description_tutorial_earning", locked, locked},
        {"track", locked, free},
        {"bring back", locked, free},
        {"quick-buy", locked, locked},
        {"quick-buy", locked, locked},
        {"merge", locked, free},
        {"merge", locked, free},
        {"track", locked, free},
        {"message Text_description_tutorial_upgrade", locked, locked},
        {"shop", free, free},
        {"shop upgrade", free, free},
        {"message Text_description_tutorial_speed_up", locked, locked},
        {"speed-up", free, free},
        {"speed-up diamonds", free, free},
        {"message Text_description_tutorial_start_game", locked, locked},
        {"quick-buy", locked, locked},
    };
    // Comparing the full list also catches a step that is repeated, missing or out of order.
    EXPECT_EQ(seen, expected);

    // Over: stored, recorded, the interface free, the language the device's.
    EXPECT_FALSE(Tutorial().IsRunning());
    EXPECT_TRUE(PlayerData::IsTutorialCompleted(static_cast<int>(TutorialId::HowToPlayGame)));
    EXPECT_TRUE(UIGameManager::Instance()->IsInteractReady());
    EXPECT_TRUE(game.Board()->_IsInteractGame);
    // Counted over the whole journal, since the event must be written once and not once for each
    // step.
    int recorded = 0;
    for (const nlohmann::json& event : Journal(game))
        if (event["name"] == "completed_tutorial") {
            ++recorded;
            EXPECT_EQ(event["params"], nlohmann::json({{"name", "how_to_play_game"}}));
        }
    EXPECT_EQ(recorded, 1);
    // The trash takes cars now.
    NodeComponent* car = game.ItemAt(0, 0) ? nullptr : game.PlaceCar(1, 0, 0);
    ASSERT_NE(car, nullptr);
    game.DragTo(game.CellPoint(0, 0), game.TrashPoint());
    game.RunSeconds(0.3);
    EXPECT_EQ(game.ItemAt(0, 0), nullptr);

    game.Restart();
    EXPECT_FALSE(Tutorial().IsRunning());
    // A tutorial that began late would show its message within this time.
    game.RunSeconds(3);
    EXPECT_FALSE(Tutorial().IsShowingMessage());
    EXPECT_TRUE(UIGameManager::Instance()->IsInteractReady());
}

TEST(TutorialSceneTest, ARestartInTheMiddleBeginsAgainWithTheWelcomeAndTopsUpOnlyBelowAThousand) {
    struct Case {
        const char* name;
        double coinsBeforeRestart;  // < 0: as the two purchases left them
        double coinsAfterRestart;
    };
    // The first case is left below the limit and is raised to 1000; the second has 2500 and must
    // keep them, so the top-up neither adds to nor resets a larger sum.
    const Case cases[] = {
        {"two cars bought", -1, 1000},
        {"coins earned meanwhile", 2500, 2500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness game(FirstRun());
        // Ask is called only while the tutorial waits, when its target is settled; stopping here
        // leaves the merge message unanswered.
        Play(game, [&] { return Tutorial().IsWaitingForPlayer() && Ask(game) == "message Text_description_tutorial_merge"; });
        // Play also returns when its time is up or the script ends, so the place reached is
        // checked before anything is built on it.
        ASSERT_EQ(Ask(game), "message Text_description_tutorial_merge");
        // The first case depends on this: had the two purchases left 1000 or more, the top-up
        // would have nothing to do.
        ASSERT_LT(game.CoinsTotal(), 1000);
        if (c.coinsBeforeRestart >= 0) {
            PlayerData::Coins = c.coinsBeforeRestart;
            // Saved at once, because the restarted scene takes its coins from the store and not
            // from this variable.
            PlayerData::SaveCoins();
        }

        game.Restart();
        EXPECT_EQ(Tutorial().RunningTutorial(), TutorialId::HowToPlayGame);
        EXPECT_DOUBLE_EQ(game.CoinsTotal(), c.coinsAfterRestart);
        ASSERT_TRUE(game.RunUntil([] { return Tutorial().IsWaitingForPlayer(); }, 5));
        EXPECT_EQ(Ask(game), "message Text_description_welcome_racer");
    }
}

TEST(TutorialSceneTest, AFirstStartBelowAThousandCoinsStartsWithExactlyAThousand) {
    struct Case {
        double coins;
        int unit;
        double expected;  // plain coins
    };
    // The limit applies to the plain amount: 999.5 is raised to 1000, while 2 with unit 1 means
    // 2000 and is left alone although the number itself is small.
    const Case cases[] = {{0, 0, 1000}, {200, 0, 1000}, {999.5, 0, 1000}, {1000, 0, 1000}, {5000, 0, 5000}, {2, 1, 2000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.coins) + " unit " + std::to_string(c.unit));
        HarnessOptions options = FirstRun();
        options.preparePlayer = [&] {
            PlayerData::Coins = c.coins;
            PlayerData::CoinUnit = c.unit;
            PlayerData::SaveCoins();
        };
        GameHarness game(options);
        // Before the first message: the script's very first step.
        EXPECT_FALSE(Tutorial().IsWaitingForPlayer());
        EXPECT_DOUBLE_EQ(game.CoinsTotal(), c.expected);
        game.Restart();
        EXPECT_DOUBLE_EQ(game.CoinsTotal(), c.expected) << "stored";
    }
}

TEST(TutorialSceneTest, AnyQualifyingActionEndsTheLockedMergeStepAndNothingElseDoes) {
    struct Case {
        const char* name;
        std::function<void(GameHarness&)> act;
        bool ends;
    };
    // Reads the hand at the moment a case acts, not when the table is built, as no game exists at
    // that point.
    const auto hand = [] { return Tutorial().GetHandTarget(); };
    // Four actions that a player could reasonably take end the step, even when they are not the
    // one shown. The signal fails to because it names HowToMerge while the running tutorial is
    // HowToPlayGame.
    const Case cases[] = {
        {"the merge pointed at", [&](GameHarness& game) { game.DragTo(hand().start, hand().end); }, true},
        {"a quick-buy", [](GameHarness& game) { game.Tap(UIGameManager::Instance()->GetPositionTouchBox()); }, true},
        {"a tap on a car", [&](GameHarness& game) { game.Tap(hand().start); }, true},
        {"a car onto the track", [&](GameHarness& game) { game.DragTo(hand().start, game.Board()->GetPositionStartLine()); }, true},
        {"the locked shop button", [](GameHarness& game) { game.Tap(UIGameManager::Instance()->GetPositionShopButton()); }, false},
        {"a signal for another tutorial",
         [](GameHarness&) { TutorialManagerExtension::PostCompletedTutorial(nullptr, TutorialId::HowToMerge); }, false},
        {"a tap on empty ground", [](GameHarness& game) { game.Tap(game.TrackPoint()); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness game(FirstRun());
        Play(game, [&] { return Tutorial().IsWaitingForPlayer() && Ask(game) == "merge"; });
        ASSERT_EQ(Ask(game), "merge");

        c.act(game);
        // Half a second is the allowance for the hand to vanish; false means it was still there at
        // the end, which is what the last three cases expect.
        const bool ended = game.RunUntil([] { return !Tutorial().GetHandTarget().shown; }, 0.5);

        EXPECT_EQ(ended, c.ends);
        // One value serves both kinds of case: the HUD is free if the step ended and still locked
        // if it did not.
        EXPECT_EQ(UIGameManager::Instance()->IsInteractReady(), ended) << "the HUD is given back with the step";
        // Holds for every case, the tap on the locked shop button included: it must not open the
        // shop behind the lesson.
        EXPECT_FALSE(ShopManager::IsEnabledItemShop);
    }
}

TEST(TutorialSceneTest, ADialogOpenAtTheStartHoldsTheFirstMessageBackUntilItCloses) {
    GameHarness game(FirstRun());
    FreeCarManager* offer = FreeCarManager::Instance();
    ASSERT_NE(offer, nullptr);
    // Opened before the test runs any further frames, so the dialog is already there when the
    // script wants to show its first message.
    offer->EnableHud();

    game.RunSeconds(4);
    EXPECT_TRUE(Tutorial().MessageKey().empty());
    EXPECT_FALSE(Tutorial()._TransformBoardMessage->activeSelf());
    // While the message is held back the HUD stays free, since nothing is being taught yet.
    EXPECT_TRUE(UIGameManager::Instance()->IsInteractReady());

    offer->DisableHud();
    ASSERT_TRUE(game.RunUntil([] { return Tutorial().IsWaitingForPlayer(); }, 4));
    EXPECT_EQ(Ask(game), "message Text_description_welcome_racer");
    EXPECT_TRUE(Tutorial()._TransformBoardMessage->activeSelf());
    // The mask behind the message must have faded in completely by the time an answer is expected.
    EXPECT_GT(Tutorial()._PanelMaskMessage->alpha, 0.99f);
}

TEST(TutorialSceneTest, ACarAlreadyRunningSkipsTheMergeLessonAndIsCalledBackAfterFourSeconds) {
    HarnessOptions options = FirstRun();
    options.preparePlayer = [] {
        // The car is stored both as an item of its cell and as one that is moving, so the scene
        // starts with it already on the track.
        PlayerData::SaveItemStatic(1, 0, 0);
        PlayerData::SaveItemMoving(1, 0, 0);
    };
    GameHarness game(options);
    ASSERT_TRUE(game.Board()->IsMaxBaseActive() || game.Board()->_NumberBaseActive == 1);

    int boxes = 0;
    // Stays -1 if the second purchase is never reached; the check before the time comparison then
    // stops the test.
    double secondBuy = -1;
    std::vector<std::string> asks;
    const double frame = game.FrameStep();
    for (double t = 0; t < 60 && asks.size() < 7; t += frame) {
        if (!Tutorial().IsWaitingForPlayer()) {
            game.RunFrames(1);
            continue;
        }
        asks.push_back(Ask(game));
        // Leaves before answering, so the world time read after the loop is the moment at which
        // the hand first asks for the car.
        if (asks.back() == "bring back") break;
        Answer(game);
        // Taken after the tap on the second quick-buy, which is where the wait for the call back
        // begins.
        if (asks.back() == "quick-buy" && ++boxes == 2) secondBuy = game.World().time().time;
        ASSERT_TRUE(game.RunUntil([] { return !Tutorial().IsWaitingForPlayer(); }, 2));
    }
    const std::vector<std::string> expected = {
        "message Text_description_welcome_racer", "message Text_description_racing",
        "message Text_description_racing_II",     "message Text_description_go_go",
        "quick-buy",                              "quick-buy",
        "bring back",
    };
    EXPECT_EQ(asks, expected);
    ASSERT_GE(secondBuy, 0);
    // The box opening (0.25 s), the car's laps (4 s) and the step's own half second.
    EXPECT_GE(game.World().time().time - secondBuy, TutorialManager::kBringBackSeconds);
    EXPECT_LT(game.World().time().time - secondBuy, TutorialManager::kBringBackSeconds + 1.5);
}

TEST(TutorialSceneTest, TheEndSwitchesToTheDeviceLanguageWhateverWasChosenBefore) {
    GameHarness game(FirstRun());
    // The player picks French while the tutorial runs (on an English device).
    engine::Services::Localization().AddLanguage({"fr", "Français"}, {{"Text_label_shop", "Boutique"}});
    ASSERT_TRUE(ApplicationLanguage::Instance()->ChangeLanguage(std::string("fr")));
    // Stops at the last message, with the final quick-buy still to come, to look at the language
    // before the script is over.
    Play(game, [] { return Tutorial().MessageKey() == "Text_description_tutorial_start_game"; });
    EXPECT_EQ(PlayerData::DefaultLanguage, "fr") << "kept while the tutorial runs";
    // Carries on from that message to the end of the script; the switch to the device's language
    // must have happened by then.
    Play(game);
    ASSERT_FALSE(Tutorial().IsRunning());
    // Both the stored choice and the language in use are checked, as either could change without
    // the other.
    EXPECT_EQ(PlayerData::DefaultLanguage, "en");
    EXPECT_EQ(engine::Services::Localization().CurrentLanguage(), "en");
}

TEST(TutorialSceneTest, ASingleStepWithoutItsTargetEndsAtOnceAndOneWithItWaitsUnlocked) {
    struct Case {
        const char* name;
        TutorialId id;
        std::function<void(GameHarness&)> arrange;
        bool points;
    };
    // Fills every usable cell with a level from 1 to 29: row 1, column 2 gives 1 + 6 % 29 = 7. No
    // free cell is left for a quick-buy to aim at.
    const auto fillBoard = [](GameHarness& game) {
        for (int row = 0; row < game.Board()->_Row; ++row)
            for (int column = 0; column < game.Board()->_Column; ++column)
                if (game.Board()->IsUsableCell(column, row)) game.PlaceCar(1 + (row * 4 + column) % 29, row, column);
    };
    const Case cases[] = {
        {"quick-buy on a full board", TutorialId::HowToTouchBox, fillBoard, false},
        {"quick-buy with a free cell", TutorialId::HowToTouchBox, [](GameHarness&) {}, true},
        {"merge without an equal pair",
         TutorialId::HowToMerge, [](GameHarness& game) { game.PlaceCar(1, 0, 0), game.PlaceCar(2, 0, 1); }, false},
        {"merge with an equal pair",
         TutorialId::HowToMerge, [](GameHarness& game) { game.PlaceCar(3, 0, 0), game.PlaceCar(3, 1, 1); }, true},
        {"track without a parked car", TutorialId::HowToEarningCoins, [](GameHarness&) {}, false},
        {"track with a parked car", TutorialId::HowToEarningCoins, [](GameHarness& game) { game.PlaceCar(2, 1, 0); }, true},
        {"bring back is only recorded", TutorialId::HowToTouchItemBack, [](GameHarness& game) { game.PlaceCar(2, 1, 0); }, false},
        {"spin has nothing to show", TutorialId::HowToSpin, [](GameHarness&) {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HarnessOptions options;
        // With automatic hints off, the tutorial started below is the only one that can put a hand
        // on the screen.
        options.editData = [](SceneData& data) { data.layout.IsAutoTutorials = false; };
        GameHarness game(options);
        c.arrange(game);

        TutorialManagerExtension::ExecuteTutorial(nullptr, c.id);
        game.RunSeconds(1);

        EXPECT_EQ(Tutorial().GetHandTarget().shown, c.points);
        // The bring-back step is the exception: it shows no hand but stays running, whereas the
        // other steps without a target are over within the second.
        EXPECT_EQ(Tutorial().IsRunning(), c.points || c.id == TutorialId::HowToTouchItemBack);
        // A single step locks neither the HUD nor the board, unlike the steps of the first run.
        EXPECT_TRUE(UIGameManager::Instance()->IsInteractReady());
        EXPECT_TRUE(game.Board()->_IsInteractGame);
        if (!c.points) continue;
        game.Tap(game.TrackPoint());
        game.RunSeconds(0.2);
        EXPECT_FALSE(Tutorial().GetHandTarget().shown) << "a touch anywhere ends it";
        EXPECT_FALSE(Tutorial().IsRunning());
    }
}

TEST(TutorialSceneTest, IdleHintsComeAfterTheRecallTimeWithoutTouchesOnlyWhenTheSceneAsksForThem) {
    struct Case {
        const char* name;
        bool enabled;
        double touchEvery;  // seconds; 0: never touched
        bool hint;
    };
    // The recall time is set to 10 s below. A touch every 8 s always comes before it runs out, so
    // the second case must never see a hint.
    const Case cases[] = {
        {"idle", true, 0, true},
        {"touched now and then", true, 8, false},
        {"hints off", false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HarnessOptions options;
        options.editData = [&](SceneData& data) {
            data.layout.IsAutoTutorials = c.enabled;
            data.layout._TimeForRecallBack = 10;
        };
        GameHarness game(options);
        // Something for every hint to point at.
        game.PlaceCar(1, 0, 0);
        // Two cars of equal level serve the merge hint, either of them serves the track hint, and
        // the cells left free serve the quick-buy hint.
        game.PlaceCar(1, 0, 1);

        bool shown = false;
        for (double t = 0; t < 60 && !shown; t += 1) {
            // The time goes up in whole seconds, so the remainder is exact and the taps fall at 0,
            // 8, 16 and so on.
            if (c.touchEvery > 0 && std::fmod(t, c.touchEvery) == 0) game.Tap(game.TrackPoint());
            game.RunSeconds(1);
            shown = Tutorial().GetHandTarget().shown;
        }
        EXPECT_EQ(shown, c.hint);
        if (!shown) continue;
        const TutorialId hint = Tutorial().RunningTutorial();
        // Which of the three comes first is left open; the test asks only for a hint that has
        // something to point at.
        EXPECT_TRUE(hint == TutorialId::HowToTouchBox || hint == TutorialId::HowToMerge ||
                    hint == TutorialId::HowToEarningCoins);
        EXPECT_TRUE(UIGameManager::Instance()->IsInteractReady());
        game.Tap(game.TrackPoint());
        game.RunSeconds(0.2);
        EXPECT_FALSE(Tutorial().IsRunning());
        EXPECT_FALSE(Tutorial().GetHandTarget().shown);
    }
}

}  // namespace
