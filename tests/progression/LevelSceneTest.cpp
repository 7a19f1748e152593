// The player level in the game scene: a merge that levels up grows the board and
// opens the level-up panel once no other panel is open; the panel animates, then its
// buttons collect and close it.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>

#include "board/GameActionManager.h"
#include "board/GameManager.h"
#include "board/LevelData.h"
#include "engagement/MessageManager.h"
#include "engine/core/GameObject.h"
#include "engine/services/Services.h"
#include "engine/ui/Widgets.h"
#include "frame/ApplicationManager.h"
#include "progression/LevelPlayerManager.h"
#include "progression/UIUnlockManager.h"
#include "progression/UnlockManager.h"
#include "state/PlayerData.h"
#include "tests/harness/GameHarness.h"
#include "ui/ApplicationLanguage.h"

namespace {

using carmerge::testing::GameHarness;
using carmerge::testing::HarnessOptions;

// The options run the given function to set up PlayerData. Tests pass lambdas that capture locals
// by reference, so those locals must be declared before the harness.
HarnessOptions Player(std::function<void()> prepare) {
    HarnessOptions options;
    options.completeFirstTutorial = true;
    options.preparePlayer = std::move(prepare);
    return options;
}

// The network has no video to offer.
HarnessOptions WithoutVideos(HarnessOptions options) {
    // Takes the options by value and hands them back, so it can be wrapped around Player and keep
    // the setup made there.
    options.scriptAds = [](engine::ScriptedAdNetwork& ads) {
        ads.SetLoadAnswer(engine::AdFormat::RewardedVideo, engine::ScriptedAdNetwork::LoadAnswer::NoFill);
    };
    return options;
}

engine::Vector3 At(const engine::Ref<engine::GameObject>& object) { return object->transform()->position(); }

// Reads x alone, taking the scale to be the same on both axes.
float ScaleOf(const engine::Ref<engine::GameObject>& object) { return object->transform()->localScale().x; }

// Every usable empty cell is on the free list, and only those.
void ExpectFreeListIsTheEmptyUsableCells(GameHarness& game) {
    GameManager* board = game.Board();
    std::set<std::pair<int, int>> listed;
    // The two lists are read in parallel, entry i of both making up one cell, so equal lengths are
    // needed before indexing.
    ASSERT_EQ(board->_FreeIndexXColumn.size(), board->_FreeIndexYColumn.size());
    for (std::size_t i = 0; i < board->_FreeIndexXColumn.size(); ++i)
        EXPECT_TRUE(listed.emplace(board->_FreeIndexXColumn[i], board->_FreeIndexYColumn[i]).second)
            << "cell listed twice";
    // The expected set is worked out cell by cell from the board itself and not from the lists, so
    // a cell that was left out or wrongly kept shows up as a difference.
    std::set<std::pair<int, int>> expected;
    // Mind the argument order in this loop: IsUsableCell takes the column first, ItemAt the row
    // first.
    for (int column = 0; column < board->_MaxColumn; ++column)
        for (int row = 0; row < board->_MaxRow; ++row)
            if (board->IsUsableCell(column, row) && !game.ItemAt(row, column)) expected.emplace(column, row);
    EXPECT_EQ(listed, expected);
}

int UsableCells(const GameManager& board) {
    int count = 0;
    for (int column = 0; column < board._MaxColumn; ++column)
        for (int row = 0; row < board._MaxRow; ++row) count += board.IsUsableCell(column, row);
    return count;
}

}  // namespace

// Plays the case where two panels want the screen: the merge makes a new car and also fills the
// experience, and the level-up panel must queue behind the unlock panel.
TEST(LevelSceneTest, AMergeThatLevelsUpGrowsTheBoardAndItsPanelWaitsForTheUnlockPanel) {
    const LevelData levels = LevelData::Load();
    GameHarness game(Player([&] {
        PlayerData::Level = 1;
        PlayerData::Exp = levels.GetExpWithLevel(1) - 1;  // any merge levels up
    }));
    LevelPlayerManager* panel = LevelPlayerManager::Instance();
    UnlockManager* unlock = UnlockManager::Instance();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(unlock, nullptr);
    GameManager* board = game.Board();
    // Fixes the starting size, so the growth checked later can be put down to the level-up.
    ASSERT_EQ(UsableCells(*board), levels.GetMaxItemWithLevel(1));

    game.PlaceCar(1, 0, 0);
    game.PlaceCar(1, 0, 1);
    game.DragTo(game.CellPoint(0, 0), game.CellPoint(0, 1));
    // A first car of level 2: the unlock panel takes the slot at once.
    ASSERT_TRUE(game.RunUntil([&] { return unlock->IsOpen(); }, 1));
    EXPECT_EQ(game.Application()->CurrentDialog(), unlock);

    // The experience comes with the merge stars and not at the moment of the drop, which is why
    // the unlock panel is open before the level changes.
    ASSERT_TRUE(game.RunUntil([&] { return game.Level() == 2; }, 3)) << "the merge stars never landed";
    // The board grows as soon as the level does, while both panels are still ahead of the player.
    EXPECT_EQ(UsableCells(*board), levels.GetMaxItemWithLevel(2));
    EXPECT_EQ(board->_MaxNodeActive, levels.GetMaxItemWithLevel(2));
    ExpectFreeListIsTheEmptyUsableCells(game);

    // The level-up panel waits while the unlock panel is open.
    game.RunSeconds(2);
    // The flag is already set although nothing is shown: it covers the time in the queue as well
    // as the visible animation, so read it together with IsOpen.
    EXPECT_TRUE(panel->is_animation_level);
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_FALSE(panel->transform_hub->activeSelf());
    EXPECT_FALSE(board->_IsTouchReady);

    game.Tap(At(unlock->_UiUnlockManager->_ButtonClose->gameObject()));
    EXPECT_FALSE(unlock->IsOpen());
    // The queued panel is given two frames to take the freed slot.
    game.RunFrames(2);
    ASSERT_TRUE(panel->IsOpen());
    EXPECT_TRUE(panel->transform_hub->activeInHierarchy());
    EXPECT_EQ(game.Application()->CurrentDialog(), panel);
    EXPECT_FALSE(board->_IsTouchReady);
    EXPECT_EQ(ScaleOf(panel->transform_close_reward), 0) << "buttons hidden while the panel animates";
    // Called directly, because buttons at scale 0 cannot be tapped; the guard has to sit in the
    // method and not just in the hidden buttons.
    panel->InteractClose();
    EXPECT_TRUE(panel->IsOpen()) << "closing is ignored during the animation";

    ASSERT_TRUE(game.RunUntil([&] { return !panel->is_animation_level; }, 3));
    // The buttons are still growing when the animation flag clears, so the scales are read a
    // little later.
    game.RunSeconds(0.3);
    EXPECT_EQ(panel->text_level->text(), "2");
    EXPECT_NEAR(ScaleOf(panel->transform_close_reward), 1, 1e-3);
    EXPECT_NEAR(ScaleOf(panel->transform_double_reward), 1, 1e-3);

    game.Tap(At(panel->transform_close_reward));
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_FALSE(panel->transform_hub->activeSelf());
    // Closing has to give back the dialog slot, clear the dialog flag and return touch to the
    // board; if one were left behind, the board or the next panel would stay blocked.
    EXPECT_EQ(game.Application()->CurrentDialog(), nullptr);
    EXPECT_FALSE(game.Application()->IsDialogEnable);
    EXPECT_TRUE(board->_IsTouchReady);
}

// A level gained while the panel animates changes the level but queues nothing; one gained while
// the finished panel is open is kept and shown next. So 3 gets no panel here, and 4 follows 2.
TEST(LevelSceneTest, ALevelUpDuringTheAnimationOpensNoPanelOneWhileItIsOpenFollowsIt) {
    GameHarness game(Player([] { PlayerData::LastLevelUnlocked = 30; }));
    LevelPlayerManager* panel = LevelPlayerManager::Instance();
    ASSERT_NE(panel, nullptr);

    // Raises the level directly, without a merge, so no stars or new car affect the timing.
    game.Actions()->LevelUp();
    game.RunFrames(3);
    ASSERT_TRUE(panel->IsOpen());
    ASSERT_TRUE(panel->is_animation_level);
    game.Actions()->LevelUp();  // level 3 while level 2 animates
    EXPECT_EQ(game.Level(), 3);
    EXPECT_EQ(panel->Level, 2);
    // Zero means that no level is waiting.
    EXPECT_EQ(panel->PendingLevel(), 0);

    ASSERT_TRUE(game.RunUntil([&] { return !panel->is_animation_level; }, 3));
    game.Actions()->LevelUp();  // level 4 while level 2 is open
    EXPECT_EQ(panel->Level, 2) << "the open panel keeps showing its own level";
    EXPECT_EQ(panel->text_level->text(), "2");
    // The waiting level is stored apart from the shown one, so the open panel's number and reward
    // do not change under the player.
    EXPECT_EQ(panel->PendingLevel(), 4);

    game.RunSeconds(0.3);
    panel->InteractClose();
    game.RunFrames(3);
    ASSERT_TRUE(panel->IsOpen()) << "the waiting level opens right after the first panel closes";
    EXPECT_EQ(panel->Level, 4);
    ASSERT_TRUE(game.RunUntil([&] { return !panel->is_animation_level; }, 3));
    EXPECT_EQ(panel->text_level->text(), "4");
    panel->InteractClose();
    game.RunFrames(3);
    // After the second close nothing is left waiting, so the chain ends and the slot is free.
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_EQ(game.Application()->CurrentDialog(), nullptr);
}

TEST(LevelSceneTest, DollarGroupAndBonusFollowTheNewLevel) {
    struct Case {
        int from;
        bool dollarsShown;
        std::string bonus;  // empty: any bonus of the 16-30 range
    };
    // The level reached is one above the start: 1 leads to 2 with its single amount of $0.28, 29
    // leads to 30, the last paying level, and 30 leads to 31, where the dollars end.
    const Case cases[] = {{1, true, "$0.28"}, {29, true, ""}, {30, false, "$0"}, {35, false, "$0"}};
    for (const Case& c : cases) {
        GameHarness game(Player([&] {
            PlayerData::Level = c.from;
            PlayerData::LastLevelUnlocked = 30;
        }));
        LevelPlayerManager* panel = LevelPlayerManager::Instance();
        game.Actions()->LevelUp();
        game.RunFrames(2);
        ASSERT_TRUE(panel->IsOpen()) << "from level " << c.from;
        EXPECT_EQ(panel->Level, c.from + 1);
        EXPECT_EQ(panel->lig->activeSelf(), c.dollarsShown) << "from level " << c.from;
        EXPECT_FALSE(panel->rate->activeSelf()) << "the cash-out is closed without an account";
        EXPECT_FALSE(panel->box->activeSelf());
        // An exact text is expected where the range holds one amount; at level 30 the draw is
        // random, so only the limits 0.01 and 0.10 are checked.
        if (!c.bonus.empty()) {
            EXPECT_EQ(panel->my->text(), c.bonus) << "from level " << c.from;
        } else {
            EXPECT_GE(panel->meiyuan, 0.01);
            EXPECT_LE(panel->meiyuan, 0.10);
        }
        // The reward row of the shown level, display only.
        EXPECT_EQ(panel->reward_text_diamonds->text(), std::to_string(panel->RewardLevelUpProperty.diamond_reward));
        // The lookup falls back to the last row for an unknown level, so the row's own level is
        // compared too.
        EXPECT_EQ(panel->RewardLevelUpProperty.Level, c.from + 1);
    }
}

// A video that cannot be shown must not cost the player the panel: the alert appears, the panel
// stays open and the plain close still works.
TEST(LevelSceneTest, DoubleWithoutAVideoAlertsAndTheCloseStillCollects) {
    GameHarness game(WithoutVideos(Player([] { PlayerData::LastLevelUnlocked = 30; })));
    MessageManager* messages = MessageManager::Instance();
    ASSERT_NE(messages, nullptr);
    LevelPlayerManager* panel = LevelPlayerManager::Instance();
    const int diamonds = game.Diamonds();

    game.Actions()->LevelUp();
    // Both conditions are needed, since a panel that is still animating ignores its buttons.
    ASSERT_TRUE(game.RunUntil([&] { return panel->IsOpen() && !panel->is_animation_level; }, 3));
    game.RunSeconds(0.3);
    game.Tap(At(panel->transform_double_reward));
    EXPECT_EQ(messages->ShownMessage(), ApplicationLanguage::Text_description_no_more_ads);
    EXPECT_TRUE(panel->IsOpen());

    game.Tap(At(panel->transform_close_reward));
    EXPECT_FALSE(panel->IsOpen());
    // Leaves time for a late credit to arrive, so an unchanged balance means that none was on its
    // way.
    game.RunSeconds(2);
    EXPECT_EQ(game.Diamonds(), diamonds) << "the panel's gems go to the account, not the wallet";
}

TEST(LevelSceneTest, AtTheTopLevelMergesGiveNoExperienceAndOpenNoPanel) {
    const LevelData levels = LevelData::Load();
    GameHarness game(Player([&] {
        PlayerData::Level = levels.GetMaxLevel();
        // Any value other than 0 would do: a gain and a reset to zero would both show.
        PlayerData::Exp = 5;
        PlayerData::LastLevelUnlocked = 30;
    }));
    game.PlaceCar(3, 0, 0);
    game.PlaceCar(3, 0, 1);
    game.DragTo(game.CellPoint(0, 0), game.CellPoint(0, 1));
    game.RunSeconds(2);
    // Confirms that the merge took place; without it, a failed drag would also leave the
    // experience at 5 and the test would pass for the wrong reason.
    EXPECT_EQ(game.ItemAt(0, 1)->GetLevel(), 4);
    EXPECT_EQ(game.Level(), levels.GetMaxLevel());
    EXPECT_EQ(game.Exp(), 5);
    EXPECT_FALSE(LevelPlayerManager::Instance()->IsOpen());
    // Checked besides IsOpen because a panel waiting in the queue is closed but has this flag set.
    EXPECT_FALSE(LevelPlayerManager::Instance()->is_animation_level);
}
