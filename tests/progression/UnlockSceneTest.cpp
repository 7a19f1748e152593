// The unlock panel in the game scene: the first car of a new level opens it once, at
// once, with that car; its buttons wait for the picture to pop in.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "board/GameManager.h"
#include "board/ItemNodeImage.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/services/Services.h"
#include "engine/ui/Widgets.h"
#include "frame/ApplicationManager.h"
#include "frame/GameData.h"
#include "progression/UIUnlockManager.h"
#include "progression/UnlockManager.h"
#include "state/PlayerData.h"
#include "tests/harness/GameHarness.h"
#include "ui/ApplicationLanguage.h"
#include "ui/StringExtensions.h"

namespace {

using carmerge::testing::GameHarness;
using carmerge::testing::HarnessOptions;

// Takes the hook by value and moves it into the options, so a lambda's captures, such as the car
// level in the last test, travel with them. The tests use the hook to set the static PlayerData
// fields they start from.
HarnessOptions Player(std::function<void()> prepare) {
    HarnessOptions options;
    options.completeFirstTutorial = true;
    options.preparePlayer = std::move(prepare);
    return options;
}

// The network has no video to offer.
HarnessOptions WithoutVideos(HarnessOptions options) {
    // The options come in by value and only the ad script is set, so this can wrap what Player
    // returned and keep its tutorial flag and hook. The no-fill answer is given for rewarded
    // videos alone.
    options.scriptAds = [](engine::ScriptedAdNetwork& ads) {
        ads.SetLoadAnswer(engine::AdFormat::RewardedVideo, engine::ScriptedAdNetwork::LoadAnswer::NoFill);
    };
    return options;
}

engine::Vector3 At(const engine::Ref<engine::Button>& button) { return button->transform()->position(); }

}  // namespace

TEST(UnlockSceneTest, TheFirstCarOfANewLevelOpensThePanelOnce) {
    // Top player level: no experience, so no level-up panel joins in.
    GameHarness game(Player([] {
        PlayerData::Level = 40;
        // With the record at 3, two level 2 cars merge to 3, which is not above it, while two
        // level 3 cars merge to 4, which is.
        PlayerData::LastLevelUnlocked = 3;
    }));
    UnlockManager* unlock = UnlockManager::Instance();
    ASSERT_NE(unlock, nullptr);
    UIUnlockManager& view = *unlock->_UiUnlockManager;
    GameManager* board = game.Board();

    // A merge to level 3 or below opens nothing.
    game.PlaceCar(2, 0, 0);
    game.PlaceCar(2, 0, 1);
    game.DragTo(game.CellPoint(0, 0), game.CellPoint(0, 1));
    game.RunSeconds(1);
    // Proves the merge took place; had the drag failed, the closed panel checked next would mean
    // nothing.
    ASSERT_EQ(game.ItemAt(0, 1)->GetLevel(), 3);
    EXPECT_FALSE(unlock->IsOpen());
    EXPECT_EQ(PlayerData::LastLevelUnlocked, 3);

    game.PlaceCar(3, 1, 0);
    game.PlaceCar(3, 1, 1);
    game.DragTo(game.CellPoint(1, 0), game.CellPoint(1, 1));
    // Waiting on the condition, not for a fixed time, leaves the picture still popping in, which
    // the early tap on the close button below depends on.
    ASSERT_TRUE(game.RunUntil([&] { return unlock->IsOpen(); }, 1));
    EXPECT_EQ(unlock->_Level, 4);
    EXPECT_EQ(PlayerData::LastLevelUnlocked, 4);
    EXPECT_EQ(game.Application()->CurrentDialog(), unlock);
    // The board takes no touches while the panel is up; the check after closing expects them back.
    EXPECT_FALSE(board->_IsTouchReady);
    EXPECT_TRUE(view._TransformUnlockHud->activeInHierarchy());
    EXPECT_EQ(view.image_icon->sprite, *game.Data()->ItemNodeIdleImage.GetIcon(4));
    EXPECT_GE(unlock->meiyuan, 4.50);
    EXPECT_LE(unlock->meiyuan, 4.87);
    EXPECT_EQ(view._NameItem->text(), ApplicationLanguage::GetItemName(4));

    game.Tap(At(view._ButtonClose));
    EXPECT_TRUE(unlock->IsOpen()) << "the close button waits for the picture";
    ASSERT_TRUE(game.RunUntil([&] { return !view.is_running_unlocked; }, 2));
    EXPECT_NEAR(view.image_icon->transform()->localScale().x, UIUnlockManager::kIconScale, 1e-3);
    game.Tap(At(view._ButtonClose));
    EXPECT_FALSE(unlock->IsOpen());
    EXPECT_FALSE(view._TransformUnlockHud->activeSelf());
    EXPECT_EQ(game.Application()->CurrentDialog(), nullptr);
    EXPECT_TRUE(board->_IsTouchReady);

    // A second car of level 4 opens nothing; the record survives a restart.
    game.PlaceCar(3, 0, 2);
    // Fresh cells, since (0, 1) and (1, 1) still hold the merged cars. The result is level 4
    // again, equal to the record and not above it.
    game.PlaceCar(3, 0, 3);
    game.DragTo(game.CellPoint(0, 2), game.CellPoint(0, 3));
    game.RunSeconds(1);
    ASSERT_EQ(game.ItemAt(0, 3)->GetLevel(), 4);
    EXPECT_FALSE(unlock->IsOpen());
    // Only the static record is read after this; unlock, view and board were fetched before the
    // restart.
    game.Restart();
    EXPECT_EQ(PlayerData::LastLevelUnlocked, 4);
}

TEST(UnlockSceneTest, DoubleWithoutAVideoOnlyAlerts) {
    // The unlock record is left as a new player has it, so the first merge, 1 and 1 to 2, has to
    // open the panel.
    GameHarness game(WithoutVideos(Player([] { PlayerData::Level = 40; })));
    engine::LogCapture log;
    const std::string alert = "[Message] " + ApplicationLanguage::Text_description_no_more_ads;
    UnlockManager* unlock = UnlockManager::Instance();
    UIUnlockManager& view = *unlock->_UiUnlockManager;

    game.PlaceCar(1, 0, 0);
    game.PlaceCar(1, 0, 1);
    game.DragTo(game.CellPoint(0, 0), game.CellPoint(0, 1));
    ASSERT_TRUE(game.RunUntil([&] { return unlock->IsOpen(); }, 1));
    game.Tap(At(view._ButtonDouble));
    EXPECT_EQ(log.Count("[Message] "), 0u) << "the double button waits for the picture";

    ASSERT_TRUE(game.RunUntil([&] { return !view.is_running_unlocked; }, 2));
    game.Tap(At(view._ButtonDouble));
    EXPECT_EQ(log.Count("[Message] "), 1u);
    // One message in total and one equal to the alert: together they show that nothing else was
    // reported.
    EXPECT_EQ(log.Count(alert), 1u);
    EXPECT_TRUE(unlock->IsOpen());
    game.Tap(At(view._ButtonClose));
    EXPECT_FALSE(unlock->IsOpen());
}

TEST(UnlockSceneTest, ThePanelNamesTheLevelOfTheNewCar) {
    for (int level : {2, 5, 12}) {
        SCOPED_TRACE("car level " + std::to_string(level));
        GameHarness game(Player([level] {
            PlayerData::Level = 40;
            // One below the car to be made: for 5, the record is 4 and two level 4 cars merge to
            // 5.
            PlayerData::LastLevelUnlocked = level - 1;
        }));
        // Each pass builds its own game, so the manager is fetched again inside the loop.
        UnlockManager* unlock = UnlockManager::Instance();
        game.PlaceCar(level - 1, 0, 0);
        game.PlaceCar(level - 1, 0, 1);
        game.DragTo(game.CellPoint(0, 0), game.CellPoint(0, 1));
        ASSERT_TRUE(game.RunUntil([&] { return unlock->IsOpen(); }, 1));
        EXPECT_EQ(unlock->_UiUnlockManager->label_level->text(),
                  StringExtensions::Format(ApplicationLanguage::Text_description_lv, std::to_string(level)));
    }
}
