// Experience and the player level in the game scene.
#include <gtest/gtest.h>

#include "board/GameActionManager.h"
#include "board/GameManager.h"
#include "frame/ApplicationManager.h"
#include "frame/Contains.h"
#include "state/PlayerData.h"
#include "tests/harness/GameHarness.h"

namespace {

using carmerge::testing::GameHarness;
using carmerge::testing::HarnessOptions;

// Plays the level-up through the whole game, with the needs and board sizes taken from its own
// level data instead of fixed numbers.
TEST(GameActionSceneTest, ReachingTheExperienceNeedRaisesTheLevelAndGrowsTheBoard) {
    HarnessOptions options;
    options.completeFirstTutorial = true;
    GameHarness game(options);
    ASSERT_NE(game.Actions(), nullptr);
    const LevelData levels = game.Application()->_LevelData;  // a copy: Restart rebuilds the scene
    const int need = levels.GetExpWithLevel(1);
    // Guarantees that need - 1 is a real, positive amount that falls short of the level.
    ASSERT_GT(need, 1);
    EXPECT_EQ(Contains::ExpNeedReach, need);
    const int cellsBefore = game.Board()->_MaxNodeActive;

    game.Actions()->SetExp(need - 1);
    EXPECT_EQ(game.Level(), 1);
    // The total is now need - 1 + 3 = need + 2, so the level costs need and 2 remain.
    game.Actions()->SetExp(3);
    EXPECT_EQ(game.Level(), 2);
    EXPECT_EQ(game.Exp(), 2) << "the surplus stays for the next level";
    EXPECT_EQ(Contains::ExpNeedReach, levels.GetExpWithLevel(2));
    EXPECT_EQ(game.Board()->_MaxNodeActive, levels.GetMaxItemWithLevel(2));
    EXPECT_GT(game.Board()->_MaxNodeActive, cellsBefore);
    EXPECT_EQ(game.Board()->_MaxBaseActive, levels.GetMaxItemInPlayWithLevel(2));

    // The rebuilt scene must reach the same level, surplus and board size from saved data alone.
    game.Restart();
    EXPECT_EQ(game.Level(), 2);
    EXPECT_EQ(game.Exp(), 2);
    EXPECT_EQ(game.Board()->_MaxNodeActive, levels.GetMaxItemWithLevel(2));
}

}  // namespace
