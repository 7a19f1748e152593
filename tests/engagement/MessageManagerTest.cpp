// The message layer in the game scene: toast and notice timings (the latest text wins),
// the pop-in, the forced message's callbacks and the rate prompt waiting for the open
// panel, each driven through the real alerts, panels and buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "board/GameActionManager.h"
#include "board/GameManager.h"
#include "board/LevelData.h"
#include "engagement/MessageManager.h"
#include "engagement/MessageManagerExtension.h"
#include "engagement/UIMessageManager.h"
#include "engine/core/GameObject.h"
#include "engine/services/Services.h"
#include "engine/ui/Widgets.h"
#include "frame/ApplicationManager.h"
#include "progression/LevelPlayerManager.h"
#include "progression/ShopManager.h"
#include "progression/UIUnlockManager.h"
#include "progression/UnlockManager.h"
#include "state/PlayerData.h"
#include "tests/harness/GameHarness.h"
#include "ui/ApplicationLanguage.h"
#include "ui/UIGameManager.h"

namespace {

using carmerge::testing::GameHarness;
using carmerge::testing::HarnessOptions;

// Plays the message layer inside a whole game scene. Player builds the starting state,
// MessageScene boots a harness with it, and the tests raise messages directly, through alerts or
// through real level-ups and merges, step the game's time and then read the manager's flags, the
// view's objects, the issued sounds and the dialog slot. Much of it follows the rate prompt, which
// is first a request and opens on a later frame, once no panel or forced message is in its way. A
// check therefore has to come after the frames that let the change happen.
HarnessOptions Player(std::function<void()> prepare = {}) {
    HarnessOptions options;
    options.completeFirstTutorial = true;
    options.preparePlayer = [prepare] {
        PlayerData::LastLevelUnlocked = 30;  // no unlock panel gets in the way
        // Runs after the default above, so a test can override it, as the ones that set
        // LastLevelUnlocked to 4 do. The check is needed because calling an empty std::function
        // throws.
        if (prepare) prepare();
    };
    return options;
}

// A booted game together with a recorder for opened links. The accessors look the manager up on
// each call and keep no pointer, so a test can go on using them after game.Restart().
class MessageScene {
public:
    explicit MessageScene(HarnessOptions options = Player()) : game(std::move(options)) {
        // Install takes over the recorder and gives back a plain pointer, which the tests use to
        // read the opened links. It runs in the body, after the member game has been built.
        links = engine::Services::Install(std::make_unique<engine::RecordingLinks>());
    }

    MessageManager& Messages() const { return *MessageManager::Instance(); }
    UIMessageManager& View() const { return *Messages()._UiMessageManager; }
    ApplicationManager& Application() const { return *game.Application(); }
    // Taps an element of the message layer where it is drawn.
    void Tap(const char* holder, const char* element) {
        engine::GameObject* object = Find(holder, element);
        // A fatal assertion in a helper returns from the helper only; the calling test goes on
        // with its next line.
        ASSERT_NE(object, nullptr) << holder << "/" << element;
        game.Tap(object->transform()->position());
    }
    engine::Vector3 At(const char* holder, const char* element) const {
        return Find(holder, element)->transform()->position();
    }
    // Counts over the whole list of issued effects, so a test interested in one tap compares with
    // a count taken just before it.
    int Sounds(const std::string& clip) const {
        const auto issued = game.Audio().Issued(engine::AudioChannel::Effects);
        return static_cast<int>(std::count(issued.begin(), issued.end(), clip));
    }
    // Seconds until the toast is gone, at most `limit`.
    double SecondsUntilToastGoes(double limit) {
        // Steps one frame at a time, so the result is exact to one frame. A toast that never goes
        // gives a value of at least the limit, which fails the caller's upper bound instead of
        // hanging the test.
        double seconds = 0;
        while (Messages().IsMessageShown() && seconds < limit) {
            game.RunFrames(1);
            seconds += game.FrameStep();
        }
        return seconds;
    }

    GameHarness game;
    engine::RecordingLinks* links = nullptr;

private:
    // Matches the holder among the view's direct children, then looks two levels below it: its
    // children and their children. The first match wins, and an element nested deeper gives null.
    engine::GameObject* Find(const char* holder, const char* element) const {
        for (engine::Transform* child : View().transform()->children())
            if (child->gameObject()->name() == holder)
                for (engine::Transform* part : child->children()) {
                    if (part->gameObject()->name() == element) return part->gameObject();
                    for (engine::Transform* inner : part->children())
                        if (inner->gameObject()->name() == element) return inner->gameObject();
                }
        return nullptr;
    }
};

TEST(MessageManagerTest, TwoAlertsHalfASecondApartShowTheSecondTextUntilOneToTwoSecondsAfterIt) {
    MessageScene scene;
    scene.Application().AlertNotEnoughCurrency(CurrencyId::Diamonds);
    EXPECT_EQ(scene.Messages().ShownMessage(), ApplicationLanguage::Text_description_not_enough_diamonds);
    scene.game.RunSeconds(0.5);
    scene.Application().AlertNoMorePark();
    EXPECT_EQ(scene.Messages().ShownMessage(), ApplicationLanguage::Text_description_no_more_park);
    EXPECT_TRUE(scene.View()._TransformMessageHud->activeSelf());

    // Measured from the second alert, which came 0.5 s after the first: the toast has to stay 1 to
    // 2 s from here, whatever time the first text had left.
    const double stays = scene.SecondsUntilToastGoes(5);
    EXPECT_GE(stays, 1.0);
    EXPECT_LE(stays, 2.0);
    EXPECT_FALSE(scene.View()._TransformMessageHud->activeSelf());
    EXPECT_EQ(scene.Messages().ShownMessage(), "");
}

TEST(MessageManagerTest, ToastNoticeAndRatePromptPopInWithAnOutBackEase) {
    struct Case {
        const char* name;
        std::function<void(MessageScene&)> raise;
        std::function<engine::GameObject*(UIMessageManager&)> popped;
    };
    const Case cases[] = {
        {"toast", [](MessageScene& s) { s.Messages().ShowMessage("Locked!"); },
         [](UIMessageManager& v) { return v._TransformMessageHud.get(); }},
        {"notice", [](MessageScene& s) { s.Messages().ShowNotice("Mission completed!", nullptr); },
         [](UIMessageManager& v) { return v._TransformNoticeHud.get(); }},
        {"rate prompt",
         [](MessageScene& s) {
             // The request alone doesn't open the prompt; one frame has to pass before its board
             // is active and can be measured.
             s.Messages().ShowRate(false);
             s.game.RunFrames(1);
         },
         [](UIMessageManager& v) { return v.transform_rate_board.get(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scene for each case, so no earlier message is up and the element really pops in.
        MessageScene scene;
        c.raise(scene);
        engine::GameObject* object = c.popped(scene.View());
        ASSERT_TRUE(object->activeInHierarchy());
        EXPECT_LT(object->transform()->localScale().x, 0.5f) << "starts small";
        float largest = 0;
        // The overshoot exists only in the middle of the ease, so the scale is read after every
        // frame and the largest value kept. Looking at the end alone would also accept an ease
        // that grows straight to 1.
        for (double t = 0; t < MessageManager::kPopSeconds; t += scene.game.FrameStep()) {
            scene.game.RunFrames(1);
            largest = std::max(largest, object->transform()->localScale().x);
        }
        // Two spare frames, in case the summed frame steps end just short of the pop time; after
        // them the scale must be back at 1.
        scene.game.RunFrames(2);
        EXPECT_GT(largest, 1.01f) << "an out-back ease overshoots";
        EXPECT_FLOAT_EQ(object->transform()->localScale().x, 1);
        EXPECT_FLOAT_EQ(object->transform()->localScale().y, 1);
    }
}

TEST(MessageManagerTest, ANoticeSoundsOnceWhenItPopsInAndTheLatestTextAndIconWin) {
    MessageScene scene;
    const engine::Sprite first{"fx/star"}, second{"fx/diamond"};
    scene.Messages().ShowNotice("Merge 5 cars: done!", &first);
    EXPECT_EQ(scene.Sounds("notice"), 1);
    // Short enough that the first notice is still up, so the second one replaces it instead of
    // popping in anew.
    scene.game.RunSeconds(1.5);
    scene.Messages().ShowNotice("Buy 3 cars: done!", &second);
    EXPECT_EQ(scene.Sounds("notice"), 1) << "a notice over a shown one is silent";
    EXPECT_EQ(scene.View()._NoticeText->text(), "Buy 3 cars: done!");
    EXPECT_EQ(scene.View()._NoticeIcon->sprite, second);

    // Two to three seconds after the last one it is gone.
    scene.game.RunSeconds(1.9);
    // 1.9 s after the second notice is 1.5 + 1.9 = 3.4 s after the first, longer than a single
    // notice lasts. Still being shown proves that the second one started the time again; 1.2 s
    // later, at 3.1 s, it must be gone.
    EXPECT_TRUE(scene.Messages().IsNoticeShown());
    scene.game.RunSeconds(1.2);
    EXPECT_FALSE(scene.Messages().IsNoticeShown());
    EXPECT_FALSE(scene.View()._TransformNoticeHud->activeSelf());

    scene.Messages().ShowNotice("Tap 10 cars: done!", &first);
    EXPECT_EQ(scene.Sounds("notice"), 2) << "a fresh notice pops in with its sound";
}

TEST(MessageManagerTest, ARatePromptRaisedWhileTheLevelUpPanelIsOpenShowsOnlyAfterItCloses) {
    // The level-up goes from 6 to 7, which is no fifth level, so the only request for the prompt
    // is the one made below.
    MessageScene scene(Player([] { PlayerData::Level = 6; }));
    LevelPlayerManager* panel = LevelPlayerManager::Instance();
    scene.game.Actions()->LevelUp();
    // The panel counts as ready once it is open and its level animation has ended; the tap on its
    // close button comes after that.
    ASSERT_TRUE(scene.game.RunUntil([&] { return panel->IsOpen() && !panel->is_animation_level; }, 3));
    scene.game.RunSeconds(0.3);

    // The result is true although nothing is visible yet: it says that the request was taken, not
    // that the prompt is open.
    EXPECT_TRUE(MessageManagerExtension::ShowRate(nullptr, false));
    scene.game.RunSeconds(1);
    EXPECT_FALSE(scene.Messages().IsRateShown());
    EXPECT_TRUE(scene.Messages().IsRateWaiting());
    EXPECT_EQ(scene.Application().CurrentDialog(), panel);

    scene.game.Tap(panel->transform_close_reward->transform()->position());
    ASSERT_FALSE(panel->IsOpen());
    scene.game.RunFrames(2);
    EXPECT_TRUE(scene.Messages().IsRateShown());
    EXPECT_FALSE(scene.Messages().IsRateWaiting());
    EXPECT_EQ(scene.View()._Description_Rate->text(), ApplicationLanguage::Text_description_rate_me);
    EXPECT_EQ(scene.View().label_rate_now->text(), ApplicationLanguage::Text_label_rate_now);
    // A dialog like every panel: it holds the slot, and neither the board nor the HUD
    // behind its shade takes a touch.
    EXPECT_EQ(scene.Application().CurrentDialog(), &scene.Messages());
    EXPECT_FALSE(scene.game.Board()->_IsTouchReady);
    scene.game.Tap(UIGameManager::Instance()->transform_shop_button->transform()->position());
    EXPECT_FALSE(ShopManager::Instance()->IsOpen());
    EXPECT_TRUE(scene.Messages().IsRateShown());
}

TEST(MessageManagerTest, TheRateButtonsDecideWhetherTheNextUnforcedPromptShows) {
    struct Case {
        const char* button;
        bool opensStore;
        bool showsAgainUnforced;
    };
    // Rating opens the store and ends the unforced prompts; closing opens nothing and leaves them
    // on.
    const Case cases[] = {{"ButtonRate", true, false}, {"ButtonClose", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        MessageScene scene;
        scene.Messages().ShowRate(false);
        scene.game.RunSeconds(0.3);
        ASSERT_TRUE(scene.Messages().IsRateShown());
        const int taps = scene.Sounds("button");
        scene.Tap("RateHud", c.button);
        EXPECT_EQ(scene.Sounds("button"), taps + 1);
        EXPECT_FALSE(scene.Messages().IsRateShown());
        EXPECT_EQ(scene.Application().CurrentDialog(), nullptr);
        EXPECT_FALSE(scene.Application().IsDialogEnable);
        EXPECT_TRUE(scene.game.Board()->_IsTouchReady);
        // Fatal on purpose, as the first entry is read next and must exist.
        ASSERT_EQ(scene.links->opened.size(), c.opensStore ? 1u : 0u);
        if (c.opensStore) {
            EXPECT_NE(scene.links->opened[0].find(engine::Services::Device().ApplicationIdentifier()),
                      std::string::npos);
        }

        // The choice outlives the process.
        scene.game.Restart();
        // The stored flag is true after the rate button and false after the close button, so it
        // marks a player who has rated and not a prompt that is open.
        EXPECT_EQ(PlayerData::IsOpenRate(), c.opensStore);
        scene.Messages().ShowRate(false);
        scene.game.RunFrames(2);
        EXPECT_EQ(scene.Messages().IsRateShown(), c.showsAgainUnforced);
        // For a player who has rated, an unforced request is dropped and not queued; otherwise it
        // could come up later, after some other panel.
        EXPECT_EQ(scene.Messages().IsRateWaiting(), false);
        // After the close button the prompt is already up again, so the forced request is tried
        // only for the player who rated.
        if (c.showsAgainUnforced) continue;
        scene.Messages().ShowRate(true);
        scene.game.RunFrames(2);
        EXPECT_TRUE(scene.Messages().IsRateShown()) << "a forced prompt shows even after the player rated";
    }
}

// The application manager asks at every fifth player level when the level-up panel
// closes, and at every fifth car level, where the unlock panel is open first.
TEST(MessageManagerTest, TheEveryFifthLevelChecksReachThePrompt) {
    struct Case {
        int level;
        bool prompts;
    };
    // The numbers are the levels before the level-up: 4 becomes 5 and 9 becomes 10, which both ask
    // for the prompt, while 5 becomes 6 and doesn't.
    for (const Case& c : {Case{4, true}, Case{5, false}, Case{9, true}}) {
        SCOPED_TRACE(c.level);
        MessageScene scene(Player([&] { PlayerData::Level = c.level; }));
        LevelPlayerManager* panel = LevelPlayerManager::Instance();
        scene.game.Actions()->LevelUp();
        ASSERT_TRUE(scene.game.RunUntil([&] { return panel->IsOpen() && !panel->is_animation_level; }, 3));
        scene.game.RunSeconds(0.3);
        EXPECT_FALSE(scene.Messages().IsRateShown());
        scene.game.Tap(panel->transform_close_reward->transform()->position());
        scene.game.RunFrames(2);
        EXPECT_EQ(scene.Messages().IsRateShown(), c.prompts);
    }

    MessageScene scene(Player([] {
        PlayerData::Level = 40;
        // The two level 4 cars merge into level 5, one above this value, so the merge both unlocks
        // a car and reaches a fifth car level.
        PlayerData::LastLevelUnlocked = 4;
    }));
    UnlockManager* unlock = UnlockManager::Instance();
    scene.game.PlaceCar(4, 0, 0);
    scene.game.PlaceCar(4, 0, 1);
    scene.game.DragTo(scene.game.CellPoint(0, 0), scene.game.CellPoint(0, 1));
    ASSERT_TRUE(scene.game.RunUntil([&] { return unlock->IsOpen(); }, 1));
    // Here the request is made while the unlock panel is already open, so it has to wait. In the
    // loop above it came with the closing of the panel.
    EXPECT_TRUE(scene.Messages().IsRateWaiting());
    EXPECT_FALSE(scene.Messages().IsRateShown());
    // The close button is tapped only after the unlock animation has stopped running.
    ASSERT_TRUE(scene.game.RunUntil([&] { return !unlock->_UiUnlockManager->is_running_unlocked; }, 2));
    scene.game.Tap(unlock->_UiUnlockManager->_ButtonClose->transform()->position());
    scene.game.RunFrames(2);
    EXPECT_TRUE(scene.Messages().IsRateShown());
}

// A merge that reaches car level 5 and completes a player level: the unlock panel
// opens, the prompt and the level-up panel both wait for it; the level-up goes first.
TEST(MessageManagerTest, ALevelUpWaitingBesideThePromptOpensFirstAndThePromptFollowsIt) {
    // Loaded before the scene because the preparing function, which runs while the harness is set
    // up, reads it by reference.
    const LevelData levels = LevelData::Load();
    MessageScene scene(Player([&] {
        PlayerData::Level = 1;
        // One point short of what level 1 needs, so the experience from the single merge completes
        // the level. With LastLevelUnlocked at 4, the same merge also unlocks car level 5.
        PlayerData::Exp = levels.GetExpWithLevel(1) - 1;
        PlayerData::LastLevelUnlocked = 4;
    }));
    UnlockManager* unlock = UnlockManager::Instance();
    LevelPlayerManager* panel = LevelPlayerManager::Instance();
    scene.game.PlaceCar(4, 0, 0);
    scene.game.PlaceCar(4, 0, 1);
    scene.game.DragTo(scene.game.CellPoint(0, 0), scene.game.CellPoint(0, 1));
    // Both results of the merge must be in before going on: the unlock panel is open and the
    // player has reached level 2, though no level-up panel can be seen yet.
    ASSERT_TRUE(scene.game.RunUntil([&] { return unlock->IsOpen() && scene.game.Level() == 2; }, 3));
    ASSERT_TRUE(scene.game.RunUntil([&] { return !unlock->_UiUnlockManager->is_running_unlocked; }, 2));
    EXPECT_TRUE(scene.Messages().IsRateWaiting());

    scene.game.Tap(unlock->_UiUnlockManager->_ButtonClose->transform()->position());
    scene.game.RunFrames(3);
    EXPECT_TRUE(panel->IsOpen());
    EXPECT_FALSE(scene.Messages().IsRateShown());
    // Closing one panel must not release both waiting dialogs: the level-up takes the slot, and
    // the prompt goes on waiting until that panel is closed too.
    EXPECT_TRUE(scene.Messages().IsRateWaiting());

    ASSERT_TRUE(scene.game.RunUntil([&] { return !panel->is_animation_level; }, 3));
    scene.game.RunSeconds(0.3);
    scene.game.Tap(panel->transform_close_reward->transform()->position());
    EXPECT_FALSE(panel->IsOpen());
    scene.game.RunFrames(2);
    EXPECT_TRUE(scene.Messages().IsRateShown());
    EXPECT_EQ(scene.Application().CurrentDialog(), &scene.Messages());
}

TEST(MessageManagerTest, TheForcedMessagesCallbacksRunAtMostOnceEvenWhenTappedAgain) {
    struct Case {
        const char* button;
        int completed, closed;
    };
    // Each button runs its own callback once and leaves the other at zero.
    for (const Case& c : {Case{"ButtonAccept", 1, 0}, Case{"ButtonClose", 0, 1}}) {
        SCOPED_TRACE(c.button);
        MessageScene scene;
        int completed = 0, closed = 0;
        scene.Messages().ShowForceMessage("A new version is ready.", true, [&] { ++completed; }, [&] { ++closed; });
        EXPECT_TRUE(scene.Messages().IsForceShown());
        EXPECT_EQ(scene.View()._ForceText->text(), "A new version is ready.");
        EXPECT_FALSE(scene.game.Board()->_IsTouchReady);

        // Taken while the message is still up, so that the second tap hits the same place after
        // the first one has closed it.
        const engine::Vector3 at = scene.At("ForceGroup", c.button);
        const int taps = scene.Sounds("button");
        scene.game.Tap(at);
        scene.game.Tap(at);
        scene.game.RunFrames(2);
        EXPECT_EQ(completed, c.completed);
        EXPECT_EQ(closed, c.closed);
        // One more click sound for two taps: the second one pressed no button, so the callback
        // count isn't right merely by luck.
        EXPECT_EQ(scene.Sounds("button"), taps + 1);
        EXPECT_FALSE(scene.Messages().IsForceShown());
        EXPECT_TRUE(scene.game.Board()->_IsTouchReady);
    }
}

TEST(MessageManagerTest, AForcedMessageWithoutCloseOnlyAnswersAcceptAndHoldsTheRatePrompt) {
    MessageScene scene;
    int completed = 0, closed = 0;
    // The false leaves out the close button, so accepting is the only way on. The closed callback
    // is passed all the same, to show that it never runs.
    scene.Messages().ShowForceMessage("Update to keep playing.", false, [&] { ++completed; }, [&] { ++closed; });
    EXPECT_FALSE(scene.View().transform_close_update->activeSelf());
    // Asked for while the forced message is up. The request is kept and not lost, as the end of
    // this test shows.
    scene.Messages().ShowRate(false);
    scene.game.RunSeconds(0.5);
    EXPECT_FALSE(scene.Messages().IsRateShown()) << "the prompt waits for the forced message";

    // Where the close button would be, the shade takes the tap.
    scene.game.Tap(scene.View().transform_close_update->transform()->position());
    EXPECT_TRUE(scene.Messages().IsForceShown());
    EXPECT_EQ(closed, 0);

    scene.Tap("ForceGroup", "ButtonAccept");
    EXPECT_EQ(completed, 1);
    // Accepting removes what the prompt was waiting for; it then opens by itself in the next
    // frames, without a second request.
    scene.game.RunFrames(2);
    EXPECT_TRUE(scene.Messages().IsRateShown());
}

// Without a message layer (the first scene) an alert still reaches the player through
// the platform toasts; the prompts are skipped.
TEST(MessageManagerTest, WithoutAMessageLayerAlertsFallBackToThePlatformToasts) {
    HarnessOptions options = Player();
    options.extendScene = [](const carmerge::SceneData&) {
        // Destroying the manager's object leaves Instance() null for the rest of the test, which
        // the assertion below confirms before anything depends on it.
        engine::GameObject::Destroy(MessageManager::InstanceAwake()->gameObject());
    };
    GameHarness game(options);
    auto* toasts = engine::Services::Install(std::make_unique<engine::RecordingToasts>());
    ASSERT_EQ(MessageManager::Instance(), nullptr);
    game.Application()->AlertNoMorePark();
    ASSERT_EQ(toasts->shown.size(), 1u);
    EXPECT_EQ(toasts->shown[0].text, ApplicationLanguage::Text_description_no_more_park);
    // Even a forced request is refused when there is no manager; the caller learns it from the
    // false result.
    EXPECT_FALSE(MessageManagerExtension::ShowRate(nullptr, true));
    int answered = 0;
    EXPECT_FALSE(MessageManagerExtension::ShowForceMessage(nullptr, "x", true, [&] { ++answered; }, {}));
    // Neither the accept nor the close callback stands in for an answer: a caller that gets false
    // must not expect one to run.
    EXPECT_EQ(answered, 0);
}

}  // namespace
