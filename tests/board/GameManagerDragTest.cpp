// Press, drag and release on a small board: the drop decision and its sequences.
#include <algorithm>
#include <utility>
#include <vector>

#include "BoardTestFixture.h"
#include "frame/ActionManagerExtension.h"

namespace boardtest {
namespace {

using GameManagerDragTest = BoardTest;

// Follows one merge along its timeline: the grid and the store change on release, the level after
// the bounce, and the lock ends after the growth.
TEST_F(GameManagerDragTest, TwoEqualCarsMergeIntoTheNextLevelAndFreeTheSourceCell) {
    BuildScene();
    TestCar* source = Put(2, 0, 0);
    TestCar* target = Put(2, 1, 0);
    const int freeBefore = board_->GetFreeCount();

    Drag(Centre(0, 0), Centre(1, 0));
    EXPECT_FALSE(board_->_IsReady) << "the merge animation holds the board";
    EXPECT_EQ(board_->GetNodeInGrid(0, 0), nullptr) << "the source leaves its cell at once";
    // -1 is what the store holds for an empty cell.
    EXPECT_EQ(PlayerData::LoadLevelItemStatic(0, 0), -1);

    // 0.4 s of the two cars bouncing apart and back, then 0.2 s of the new car growing.
    RunSeconds(0.3);
    // 0.3 s is still inside the 0.4 s bounce, so the target keeps its old level.
    EXPECT_EQ(target->GetLevel(), 2);
    RunSeconds(0.2);
    // At 0.5 s the bounce is over and the level has changed, but the 0.2 s growth is only half
    // done.
    EXPECT_EQ(target->GetLevel(), 3);
    EXPECT_NE(target->transform()->localScale(), engine::Vector3::One());
    EXPECT_FALSE(board_->_IsReady) << "the growth still holds the board";

    // 0.8 s in total is past the 0.6 s that both parts take.
    RunSeconds(0.3);
    EXPECT_TRUE(board_->_IsReady);
    EXPECT_EQ(CarAt(1, 0), target);
    EXPECT_EQ(target->GetLevel(), 3);
    EXPECT_EQ(target->transform()->localScale(), engine::Vector3::One());
    EXPECT_EQ(target->GetPosition(), Centre(1, 0));
    EXPECT_EQ(PlayerData::LoadLevelItemStatic(1, 0), 3);
    EXPECT_EQ(CellAt(1, 0)->GetInfoLevel(), 3);
    EXPECT_FALSE(source->gameObject()->activeSelf()) << "the source went back to its pool";
    // Two cars became one, so exactly one more cell is free.
    EXPECT_EQ(board_->GetFreeCount(), freeBefore + 1);
    EXPECT_EQ(PlayerData::LastLevelUnlocked, 3);
    EXPECT_FALSE(CellAt(0, 0)->IsIconItemShown());
}

TEST_F(GameManagerDragTest, MergingBelowTheHighestLevelReachedKeepsTheRecord) {
    // Set before the scene is built. The merge below reaches only level 2, which must not lower
    // the record of 5.
    PlayerData::LastLevelUnlocked = 5;
    BuildScene();
    Put(1, 0, 0);
    Put(1, 0, 1);

    Drag(Centre(0, 0), Centre(0, 1));
    RunSeconds(1);

    EXPECT_EQ(CarAt(0, 1)->GetLevel(), 2);
    EXPECT_EQ(PlayerData::LastLevelUnlocked, 5);
}

// Shares one check between the two reasons for a swap: unequal levels, and equal levels that
// cannot go higher.
class GameManagerSwapTest : public BoardTest {
protected:
    // Takes levels, not cars, so each case gets a fresh board. Grid, car index, position and store
    // are all compared, because a swap has to update the four together.
    void ExpectSwap(int draggedLevel, int targetLevel) {
        BuildScene();
        TestCar* dragged = Put(draggedLevel, 0, 0);
        TestCar* target = Put(targetLevel, 1, 0);

        Drag(Centre(0, 0), Centre(1, 0));
        EXPECT_FALSE(board_->_IsReady);
        // Long enough for both cars to reach their new cells and for the board to unlock.
        RunSeconds(0.5);

        EXPECT_TRUE(board_->_IsReady);
        EXPECT_EQ(CarAt(0, 0), target);
        EXPECT_EQ(CarAt(1, 0), dragged);
        EXPECT_EQ(target->GetIndexX(), 0);
        EXPECT_EQ(dragged->GetIndexX(), 1);
        EXPECT_EQ(target->GetPosition(), Centre(0, 0));
        EXPECT_EQ(dragged->GetPosition(), Centre(1, 0));
        EXPECT_EQ(target->GetLevel(), targetLevel);
        EXPECT_EQ(dragged->GetLevel(), draggedLevel);
        EXPECT_EQ(PlayerData::LoadLevelItemStatic(0, 0), targetLevel);
        EXPECT_EQ(PlayerData::LoadLevelItemStatic(1, 0), draggedLevel);
        // The two cars still fill two cells, so the free count stays where it was after Put.
        EXPECT_EQ(board_->GetFreeCount(), 6) << "a swap frees no cell";
        EXPECT_FALSE(CellAt(0, 0)->IsIconItemShown());
    }
};

TEST_F(GameManagerSwapTest, CarsOfDifferentLevelsSwapCells) { ExpectSwap(2, 3); }

// 6 is the highest level here, so there is no next level to merge into and the drop is handled as
// a swap.
TEST_F(GameManagerSwapTest, TwoCarsOfTheTopLevelSwapInsteadOfMerging) { ExpectSwap(6, 6); }

TEST_F(GameManagerDragTest, ACarDroppedOnAnEmptyCellParksThereWithoutLockingTheBoard) {
    BuildScene();
    TestCar* car = Put(2, 0, 0);

    Drag(Centre(0, 0), Centre(2, 1));

    // No time has passed since the release: parking is finished within the drop and plays no
    // sequence.
    EXPECT_TRUE(board_->_IsReady);
    EXPECT_EQ(CarAt(2, 1), car);
    EXPECT_EQ(CarAt(0, 0), nullptr);
    EXPECT_EQ(car->GetPosition(), Centre(2, 1));
    EXPECT_EQ(PlayerData::LoadLevelItemStatic(0, 0), -1);
    EXPECT_EQ(PlayerData::LoadLevelItemStatic(2, 1), 2);
    EXPECT_FALSE(CellAt(0, 0)->IsIconItemShown());

    // The old cell is free again, the new one is not.
    std::vector<std::pair<int, int>> free;
    // GetFreeIndexGrid takes the cell it returns out of the free set, which is why the loop ends.
    // It uses up the board's free cells, so it comes last in the test.
    while (board_->IsFreeIndexGrid()) {
        const NodeIndex cell = board_->GetFreeIndexGrid();
        free.emplace_back(cell.x, cell.y);
    }
    EXPECT_NE(std::find(free.begin(), free.end(), std::pair{0, 0}), free.end());
    EXPECT_EQ(std::find(free.begin(), free.end(), std::pair{2, 1}), free.end());
}

TEST_F(GameManagerDragTest, DropsThatFindNoPlaceFlyBackToTheCarsCell) {
    struct Case {
        const char* name;
        engine::Vector3 drop;
    };
    // One board serves all the cases. Each drop ends with the car back at (1, 1), which is the
    // starting state of the next.
    BuildScene();
    TestCar* busy = Put(3, 3, 1);
    // A busy car refuses both merge and swap, so its cell counts as no place to drop.
    busy->SetBusy(true);
    // The first drop stays in the car's own cell but moves 0.3 and 0.2 units, far enough to be a
    // drag and not a tap.
    const Case cases[] = {
        {"its own cell", Centre(1, 1) + engine::Vector3{0.3f, 0.2f, 0}},
        {"below the block", Centre(1, 1) + engine::Vector3{0, -4, 0}},
        {"left of the block", Centre(0, 0) + engine::Vector3{-2, 0, 0}},
        {"a busy car's cell", Centre(3, 1)},
    };
    TestCar* car = Put(2, 1, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drag(Centre(1, 1), c.drop);
        EXPECT_FALSE(board_->_IsReady) << "the flight holds the board";
        // The board must be unlocked again before the next case, or its press would be ignored.
        RunSeconds(0.3);

        EXPECT_TRUE(board_->_IsReady);
        EXPECT_EQ(CarAt(1, 1), car);
        EXPECT_EQ(car->GetPosition(), Centre(1, 1));
        EXPECT_EQ(CarAt(3, 1), busy);
        EXPECT_EQ(PlayerData::LoadLevelItemStatic(1, 1), 2);
        EXPECT_FALSE(CellAt(1, 1)->IsIconItemShown());
    }
}

TEST_F(GameManagerDragTest, AMoveShorterThanTheThresholdIsATap) {
    BuildScene();
    TestCar* car = Put(2, 0, 0);

    PressAt(Centre(0, 0));
    // 0.05 on both axes is about 0.07 units in length, still a tap; the 0.12 used further down is
    // already a drag.
    MoveTo(Centre(0, 0) + engine::Vector3{0.05f, 0.05f, 0});
    Release();
    EXPECT_EQ(car->taps, 1);
    EXPECT_EQ(car->GetPosition(), Centre(0, 0)) << "a press that never became a drag does not move the car";

    // This drag ends in the car's own cell, so the tap count is the only thing that tells it from
    // a tap.
    Drag(Centre(0, 0), Centre(0, 0) + engine::Vector3{0.12f, 0, 0});
    EXPECT_EQ(car->taps, 1) << "0.12 units is a drag";
}

TEST_F(GameManagerDragTest, ABusyCarIsTappedButNeverDragged) {
    BuildScene();
    TestCar* car = Put(2, 0, 0);
    car->SetBusy(true);

    // The tap is still delivered, but it is counted apart from taps on a car that is not busy.
    Tap(Centre(0, 0));
    EXPECT_EQ(car->busyTaps, 1);
    EXPECT_EQ(car->taps, 0);

    PressAt(Centre(0, 0));
    // The move is long enough to rule out a tap, and the busy state rules out a drag, so the
    // release does nothing.
    MoveTo(Centre(2, 1));
    EXPECT_EQ(car->GetPosition(), Centre(0, 0)) << "a busy car does not follow the pointer";
    EXPECT_FALSE(CellAt(0, 0)->IsIconItemShown());
    Release();
    EXPECT_EQ(CarAt(0, 0), car);
    EXPECT_EQ(CarAt(2, 1), nullptr);
    EXPECT_EQ(car->busyTaps, 1) << "a drag of a busy car is not a tap either";
}

TEST_F(GameManagerDragTest, DraggingShowsTheGhostAndOutlinesOnEqualCarsOnly) {
    BuildScene();
    Put(2, 0, 0);
    Put(2, 3, 0);
    Put(4, 2, 1);

    // The press is held, unlike in Drag, because the ghost and the outlines are shown only until
    // the release.
    PressAt(Centre(0, 0));
    MoveTo(Centre(1, 1));
    EXPECT_TRUE(CellAt(0, 0)->IsIconItemShown());
    EXPECT_FALSE(CellAt(0, 0)->IsOutlineShown()) << "no outline on the dragged car's own cell";
    // Level 2 matches the dragged car, so this cell is marked as a merge target; the level 4 car
    // at (2, 1) is not.
    EXPECT_TRUE(CellAt(3, 0)->IsOutlineShown());
    EXPECT_FALSE(CellAt(2, 1)->IsOutlineShown());
    // This flag follows the drag: it is on while a car is held and off after the release.
    EXPECT_TRUE(board_->is_enable_delete_house);

    Release();
    EXPECT_FALSE(CellAt(3, 0)->IsOutlineShown());
    EXPECT_FALSE(board_->is_enable_delete_house);
}

TEST_F(GameManagerDragTest, TheTrashTakesCarsOnlyAfterTheFirstTutorial) {
    BuildScene();
    TestCar* car = Put(2, 0, 0);
    const int freeBefore = board_->GetFreeCount();

    // The tutorial is not yet marked as done, so the trash counts as no place and the car flies
    // home.
    Drag(Centre(0, 0), kTrash);
    RunSeconds(0.3);
    EXPECT_EQ(CarAt(0, 0), car) << "refused: the car flies back";
    EXPECT_EQ(car->GetPosition(), Centre(0, 0));

    // The scene is not rebuilt, so the board has to see the new tutorial state at the next drop.
    PlayerData::SaveTutorial(GameManager::kTutorialHowToPlayGame, 1);
    Drag(Centre(0, 0), kTrash);

    // Removal is immediate: cell, store and pool are all updated without running a frame.
    EXPECT_EQ(CarAt(0, 0), nullptr);
    EXPECT_FALSE(car->gameObject()->activeSelf());
    EXPECT_EQ(PlayerData::LoadLevelItemStatic(0, 0), -1);
    EXPECT_EQ(board_->GetFreeCount(), freeBefore + 1);
    EXPECT_TRUE(board_->_IsReady);
    EXPECT_FALSE(CellAt(0, 0)->IsIconItemShown());
}

TEST_F(GameManagerDragTest, WhileTheTutorialLocksTheBoardCarsOnlyPark) {
    BuildScene();
    TestCar* dragged = Put(2, 0, 0);
    TestCar* equal = Put(2, 1, 0);
    // The lock arrives as an event, the same way the tutorial sends it. The ASSERT makes sure that
    // it took effect before the drops are judged.
    ActionManagerExtension::PostActionEvent(board_, ActionEnums::ActionID::SetStateInteractGame, false);
    ASSERT_FALSE(board_->_IsInteractGame);

    // Two equal cars would normally merge; with the lock on, an occupied cell is no place at all.
    Drag(Centre(0, 0), Centre(1, 0));
    RunSeconds(1);
    EXPECT_EQ(CarAt(0, 0), dragged) << "no merge: the car flies back";
    EXPECT_EQ(CarAt(1, 0), equal);
    EXPECT_EQ(equal->GetLevel(), 2);

    // An empty cell is still accepted, so the car now stands at (0, 1) and the last drag has to
    // start there.
    Drag(Centre(0, 0), Centre(0, 1));
    EXPECT_EQ(CarAt(0, 1), dragged);

    ActionManagerExtension::PostActionEvent(board_, ActionEnums::ActionID::SetStateInteractGame, true);
    Drag(Centre(0, 1), Centre(1, 0));
    RunSeconds(1);
    // The same pair merges once the lock is lifted, so the earlier refusal came from the lock
    // alone.
    EXPECT_EQ(equal->GetLevel(), 3);
}

TEST_F(GameManagerDragTest, APanelOpeningMidDragSendsTheCarHomeAndEndsThePress) {
    BuildScene();
    TestCar* car = Put(2, 0, 0);

    PressAt(Centre(0, 0));
    MoveTo(Centre(2, 1));
    ASSERT_TRUE(Near(car->GetPosition(), Centre(2, 1))) << "the car follows the pointer";
    // Touch goes off while the car is held over (2, 1). The checks come after the next move, which
    // must not drag the car any further.
    board_->DisableTouch();
    MoveTo(Centre(3, 1));
    EXPECT_EQ(car->GetPosition(), Centre(0, 0));
    EXPECT_FALSE(CellAt(0, 0)->IsIconItemShown());
    EXPECT_FALSE(board_->_IsBeginDrag);

    // The late release must neither park the car at (2, 1) nor count as a tap, because the press
    // has already ended.
    Release();
    board_->EnableTouch();
    RunSeconds(0.2);
    EXPECT_EQ(CarAt(0, 0), car);
    EXPECT_EQ(CarAt(2, 1), nullptr);
    EXPECT_EQ(car->taps, 0);

    Tap(Centre(0, 0));
    EXPECT_EQ(car->taps, 1) << "the board answers again once the panel closed";
}

TEST_F(GameManagerDragTest, PressingEmptyGroundStartsNothing) {
    BuildScene();
    TestCar* car = Put(2, 0, 0);

    // What matters is where the press begins: it starts on an empty cell and ends on the car,
    // which must be neither picked up nor tapped.
    Drag(Centre(1, 1), Centre(0, 0));

    EXPECT_FALSE(board_->_IsBeginDrag);
    EXPECT_TRUE(board_->_IsReady);
    EXPECT_EQ(CarAt(0, 0), car);
    EXPECT_EQ(car->taps, 0);
}

}  // namespace
}  // namespace boardtest
