// The board in the whole game scene, driven by the pointer as a player would.
#include <gtest/gtest.h>

#include <string>

#include "board/GameManager.h"
#include "board/NodeComponent.h"
#include "board/NodeGridComponent.h"
#include "engine/ui/Widgets.h"
#include "frame/ApplicationManager.h"
#include "frame/GameData.h"
#include "income/BasePlaneComponent.h"
#include "income/GameMovingManager.h"
#include "state/PlayerData.h"
#include "tests/harness/GameHarness.h"

namespace {

using carmerge::testing::GameHarness;
using carmerge::testing::HarnessOptions;

// Plays the board through the harness: place cars, drag or tap, let game time run, then compare
// the cells, the counter and the stored player data. Harness calls name a cell by row and then
// column, while the stored data takes column and then row, so the same cell appears with its
// numbers swapped. Merges and flights back take time, so their results are checked only after the
// game has run on. Each test starts its own game, and the helpers here supply a player past the
// first tutorial and the text of the running-car counter.
HarnessOptions TutorialDone() {
    HarnessOptions options;
    options.completeFirstTutorial = true;
    return options;
}

std::string Counter(GameHarness& game) { return game.Board()->_TextBaseActive->text(); }

TEST(GameManagerSceneTest, StartUpSizesTheBoardForANewPlayerAndMarksTheGameReady) {
    GameHarness game;
    GameManager* board = game.Board();
    ASSERT_NE(board, nullptr);

    // Six cells on 4 columns need a second row, of which only columns 0 and 1 are usable.
    EXPECT_EQ(board->_MaxNodeActive, 6);
    EXPECT_EQ(board->_Column, 4);
    EXPECT_EQ(board->_Row, 2);
    EXPECT_EQ(board->GetFreeCount(), 6);
    EXPECT_TRUE(game.CellAt(1, 1)->IsShown());
    // Row 1, column 2 has number 1 * 4 + 2 = 6, and the usable numbers are 0 to 5.
    EXPECT_FALSE(game.CellAt(1, 2)->IsShown()) << "the seventh cell is not usable yet";
    EXPECT_EQ(Counter(game), "0/2");
    EXPECT_TRUE(ApplicationManager::IsGameReady);
}

TEST(GameManagerSceneTest, TwoEqualCarsMergeAndPayTheirExperienceWhenTheStarsLand) {
    GameHarness game;
    game.PlaceCar(2, 0, 0);
    // The car dropped on survives and rises a level, so this pointer stays the one to check; the
    // dragged car gives up its cell.
    NodeComponent* target = game.PlaceCar(2, 0, 1);
    const int expBefore = game.Exp();

    game.DragTo(game.CellPoint(0, 0), game.CellPoint(0, 1));
    game.RunSeconds(0.5);
    EXPECT_EQ(target->GetLevel(), 3) << "the merge has finished";
    // The level changes before the experience is paid, so the two are checked at separate moments,
    // 0.5 and 1.5 seconds after the drop.
    EXPECT_EQ(game.Exp(), expBefore) << "the stars are still flying";

    game.RunSeconds(1);
    // The amount comes from the entry of the level reached, 3, and not from that of the two cars
    // merged.
    EXPECT_EQ(game.Exp(), expBefore + game.Data()->ItemDataGroup.GetDataItemWithLevel(3)->Exp);
    EXPECT_EQ(game.ItemAt(0, 0), nullptr);
    EXPECT_EQ(game.ItemAt(0, 1), target);
    EXPECT_EQ(PlayerData::LoadLevelItemStatic(0, 0), -1);
    EXPECT_EQ(PlayerData::LoadLevelItemStatic(1, 0), 3) << "stored by column, then row";
    EXPECT_EQ(PlayerData::LastLevelUnlocked, 3) << "a new highest level is recorded";
    EXPECT_TRUE(game.Board()->_IsReady);
}

TEST(GameManagerSceneTest, UnequalCarsAndTopLevelCarsSwapPlaces) {
    GameHarness game;
    const int top = game.Data()->ItemDataGroup.GetMaxLevel();
    struct Case {
        int row, left, right;
    };
    // Two top-level cars are equal but have no higher level to become, so they swap as unequal
    // ones do. Each case has its own row, which lets both run on one board; row 1 has just the two
    // usable cells needed.
    for (const Case& c : {Case{0, 1, 2}, Case{1, top, top}}) {
        SCOPED_TRACE(c.left == c.right ? "top level" : "unequal");
        NodeComponent* left = game.PlaceCar(c.left, c.row, 0);
        NodeComponent* right = game.PlaceCar(c.right, c.row, 1);

        game.DragTo(game.CellPoint(c.row, 0), game.CellPoint(c.row, 1));
        game.RunSeconds(0.5);

        EXPECT_EQ(game.ItemAt(c.row, 0), right);
        EXPECT_EQ(game.ItemAt(c.row, 1), left);
        EXPECT_EQ(right->GetLevel(), c.right);
        // Both the cell contents and the world positions must be exchanged, or a car would be
        // drawn away from the cell that holds it.
        EXPECT_EQ(left->GetPosition(), game.CellPoint(c.row, 1));
        EXPECT_EQ(right->GetPosition(), game.CellPoint(c.row, 0));
    }
}

TEST(GameManagerSceneTest, ACarParksInAnEmptyCellAndFliesBackFromOutsideTheBlock) {
    GameHarness game;
    NodeComponent* car = game.PlaceCar(3, 0, 0);

    game.DragTo(game.CellPoint(0, 0), game.CellPoint(1, 1));
    // The move must also clear the old cell, otherwise one car would occupy two.
    EXPECT_EQ(game.ItemAt(1, 1), car);
    EXPECT_EQ(game.ItemAt(0, 0), nullptr);

    // It has number 1 * 4 + 3 = 7: inside the 4 by 2 rectangle but past the six usable cells, so a
    // check of the rectangle alone would accept the drop.
    game.DragTo(game.CellPoint(1, 1), game.CellPoint(1, 3));  // a cell not usable at level 1
    game.RunSeconds(0.3);
    EXPECT_EQ(game.ItemAt(1, 1), car);
    EXPECT_EQ(car->GetPosition(), game.CellPoint(1, 1));
    EXPECT_EQ(game.ItemAt(1, 3), nullptr);
    // The failed drop leaves the stored level where it was.
    EXPECT_EQ(PlayerData::LoadLevelItemStatic(1, 1), 3);
}

TEST(GameManagerSceneTest, TheTrashRefusesCarsUntilTheFirstTutorialIsCompleted) {
    // Each pass starts a new game, so the second does not see the first one's car or free list.
    for (bool completed : {false, true}) {
        SCOPED_TRACE(completed ? "tutorial completed" : "tutorial running");
        HarnessOptions options;
        options.completeFirstTutorial = completed;
        GameHarness game(options);
        NodeComponent* car = game.PlaceCar(4, 0, 2);

        game.DragTo(game.CellPoint(0, 2), game.TrashPoint());
        game.RunSeconds(0.3);

        // The car is still in its cell exactly when the tutorial is not completed. The pointer is
        // only compared, as the car may be gone by now.
        EXPECT_EQ(game.ItemAt(0, 2) == car, !completed);
        EXPECT_EQ(PlayerData::LoadLevelItemStatic(2, 0), completed ? -1 : 4);
        EXPECT_EQ(game.Board()->GetFreeCount(), completed ? 6 : 5);
    }
}

TEST(GameManagerSceneTest, ACarDroppedOnTheTrackRunsUntilTheTrackIsFullAndComesBackOnATap) {
    GameHarness game(TutorialDone());
    // The running twin is reached through the derived type, so a failed cast ends the test below
    // before it is used.
    auto* first = dynamic_cast<BasePlaneComponent*>(game.PlaceCar(2, 0, 0));
    auto* second = dynamic_cast<BasePlaneComponent*>(game.PlaceCar(3, 0, 1));
    NodeComponent* third = game.PlaceCar(4, 0, 2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    game.DragTo(game.CellPoint(0, 0), game.TrackPoint());
    EXPECT_EQ(Counter(game), "1/2");
    // A running car still occupies its cell, which is marked with icons, so nothing else can be
    // parked there.
    EXPECT_EQ(game.ItemAt(0, 0), first) << "the car keeps its cell";
    EXPECT_TRUE(first->IsBusy());
    EXPECT_NE(first->GetPlaneMoving(), nullptr);
    EXPECT_TRUE(game.CellAt(0, 0)->IsIconBackShown());
    EXPECT_TRUE(game.CellAt(0, 0)->IsIconItemShown());
    // The running level is stored apart from the parked one, and -1 means that no car of this cell
    // is running.
    EXPECT_EQ(PlayerData::LoadItemMoving(0, 0), 2);
    ASSERT_NE(GameMovingManager::Instance(), nullptr);
    EXPECT_TRUE(GameMovingManager::Instance()->IsMovingCars());

    game.DragTo(game.CellPoint(0, 1), game.TrackPoint());
    // Two cars already fill the two places, so this drop has to be refused.
    game.DragTo(game.CellPoint(0, 2), game.TrackPoint());
    game.RunSeconds(0.3);
    EXPECT_EQ(Counter(game), "2/2");
    EXPECT_FALSE(third->IsBusy()) << "a full track sends the car back";
    EXPECT_EQ(third->GetPosition(), game.CellPoint(0, 2));
    EXPECT_EQ(PlayerData::LoadItemMoving(2, 0), -1);

    // Calling the first car back must free its place on the track, clear both icons and erase its
    // running entry.
    game.Tap(game.CellPoint(0, 0));
    game.RunSeconds(0.5);
    EXPECT_EQ(Counter(game), "1/2");
    EXPECT_FALSE(first->IsBusy());
    EXPECT_EQ(first->GetPlaneMoving(), nullptr);
    EXPECT_EQ(first->GetPosition(), game.CellPoint(0, 0));
    EXPECT_FALSE(game.CellAt(0, 0)->IsIconBackShown());
    EXPECT_FALSE(game.CellAt(0, 0)->IsIconItemShown());
    EXPECT_EQ(PlayerData::LoadItemMoving(0, 0), -1);
    EXPECT_TRUE(game.Board()->_IsReady);
}

TEST(GameManagerSceneTest, ARestartRestoresParkedAndRunningCars) {
    GameHarness game(TutorialDone());
    game.PlaceCar(5, 0, 3);
    game.PlaceCar(2, 1, 0);
    game.PlaceCar(7, 1, 1);
    // Three kinds of state are saved now: a car left alone, one running and one moved to another
    // cell.
    game.DragTo(game.CellPoint(1, 1), game.TrackPoint());
    game.DragTo(game.CellPoint(0, 3), game.CellPoint(0, 1));  // park elsewhere

    game.Restart();

    // Cars are fetched again by cell, since the restart builds the board anew.
    ASSERT_NE(game.ItemAt(0, 1), nullptr);
    EXPECT_EQ(game.ItemAt(0, 1)->GetLevel(), 5);
    EXPECT_EQ(game.ItemAt(0, 3), nullptr);
    ASSERT_NE(game.ItemAt(1, 0), nullptr);
    EXPECT_EQ(game.ItemAt(1, 0)->GetLevel(), 2);
    NodeComponent* running = game.ItemAt(1, 1);
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->GetLevel(), 7);
    EXPECT_TRUE(running->IsBusy()) << "the running car is back on the track";
    EXPECT_TRUE(game.CellAt(1, 1)->IsIconBackShown());
    EXPECT_EQ(Counter(game), "1/2");
    // The running car counts as occupying its cell too: 6 - 3 = 3.
    EXPECT_EQ(game.Board()->GetFreeCount(), 3);
}

TEST(GameManagerSceneTest, StoredRunningCarsAllGoBackOnTheTrackEvenAboveTheLimit) {
    HarnessOptions options = TutorialDone();
    options.preparePlayer = [] {
        for (int column = 0; column < 3; ++column) {  // three running cars, two allowed at level 1
            // A running car needs both entries, its level in the cell and its level on the track.
            PlayerData::SaveItemStatic(2, column, 0);
            PlayerData::SaveItemMoving(2, column, 0);
        }
    };
    GameHarness game(options);

    for (int column = 0; column < 3; ++column) {
        NodeComponent* car = game.ItemAt(0, column);
        ASSERT_NE(car, nullptr) << column;
        EXPECT_TRUE(car->IsBusy()) << column;
        EXPECT_TRUE(game.CellAt(0, column)->IsIconBackShown()) << column;
        EXPECT_TRUE(game.CellAt(0, column)->IsIconItemShown()) << column;
    }
    EXPECT_EQ(Counter(game), "3/2");
    // Three is already past two, so fullness must mean at least the limit; a test for equality
    // would open the track again.
    EXPECT_FALSE(game.Board()->IsSetItemForMinerGold(game.TrackPoint().x, game.TrackPoint().y, 0));
}

TEST(GameManagerSceneTest, AGiftBoxCannotBeDraggedAndACarDroppedOnItFliesBack) {
    GameHarness game;
    NodeComponent* car = game.PlaceCar(3, 0, 0);
    // These cars and the next fill every other usable cell, which fixes where the box must land.
    for (int column = 1; column < 4; ++column) game.PlaceCar(1, 0, column);
    game.PlaceCar(2, 1, 0);
    game.Board()->SetBoxReward(3);  // the one free cell left: row 1, column 1
    game.RunSeconds(0.5);           // the box has landed
    NodeComponent* box = game.ItemAt(1, 1);
    ASSERT_NE(box, nullptr);
    // The checks below hold only for a box that is still closed.
    ASSERT_FALSE(box->IsUnbox());

    // The target holds a level 3 car, so a draggable box would merge or swap here.
    game.DragTo(game.CellPoint(1, 1), game.CellPoint(0, 0));
    EXPECT_EQ(game.ItemAt(1, 1), box) << "a box does not move";
    EXPECT_EQ(box->GetPosition(), game.CellPoint(1, 1));

    game.DragTo(game.CellPoint(0, 0), game.CellPoint(1, 1));
    game.RunSeconds(0.3);
    EXPECT_EQ(game.ItemAt(0, 0), car) << "no merge with a box of the same level";
    EXPECT_EQ(car->GetLevel(), 3);
    EXPECT_EQ(car->GetPosition(), game.CellPoint(0, 0));
    EXPECT_EQ(game.ItemAt(1, 1), box);
}

}  // namespace
