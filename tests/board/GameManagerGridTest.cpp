// The grid rules of the board: sizing the usable block, cell centres and the cell
// under a point, the free list, storing cells and loading them back.
#include <set>
#include <utility>

#include "BoardTestFixture.h"
#include "state/Vector.h"

namespace boardtest {
namespace {

// Checks how the board turns a cell count into a block of columns and rows, converts between cells
// and world points, and keeps its free list and stored levels in step. The first tests use the
// static sizing function or a bare controller whose fields they set by hand. The fixture tests
// build a small scene, put cars in by level, column and row, and compare the board, its cells and
// the stored player data. What must be in the store or the level table is set before the scene is
// built, because start-up reads it.
struct SizingCase {
    int maxItem, previousRow, maxColumn, maxRow;
    int cells, column, row;
};

TEST(GameManagerSizingTest, BlockFollowsTheUsableCellCount) {
    // Where the count fills whole rows, rows follow from the column limit: 9 cells on 4 columns
    // make two full rows and one over, so 3 rows. With few cells the row count leads instead: 6
    // cells on 3 previous rows give 6 / 3 = 2 columns.
    const SizingCase cases[] = {
        {2, 0, 5, 5, 4, 2, 2},    // a table value below 4 still gives 4 cells
        {5, 0, 5, 5, 5, 3, 2},    // few cells: rows kept (at least 2), columns = 5 / 2 + 5 % 2
        {6, 3, 5, 5, 6, 2, 3},    // few cells keep the previous row count
        {9, 0, 4, 5, 9, 4, 3},    // a partly filled last row adds a row
        {8, 2, 4, 5, 8, 4, 2},    // exactly full rows
        {40, 2, 4, 5, 40, 4, 5},  // more cells than the grid: clamped to the largest grid
    };
    for (const SizingCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "maxItem " << c.maxItem << " previous row " << c.previousRow);
        const GameManager::BlockSize block = GameManager::ComputeBlockSize(c.maxItem, c.previousRow, c.maxColumn, c.maxRow);
        // The clamp concerns the block's sides and not the count: 40 cells on a 4 by 5 grid still
        // report 40.
        EXPECT_EQ(block.maxNodeActive, c.cells);
        EXPECT_EQ(block.column, c.column);
        EXPECT_EQ(block.row, c.row);
    }
}

// The usable-cell rule on a bare controller (no scene start-up).
TEST(GameManagerSizingTest, UsableCellsFillTheBlockRowByRow) {
    engine::World world;
    auto* board = engine::GameObject::Create("Board")->AddComponent<GameManager>();

    board->_Column = 3, board->_Row = 2, board->_MaxNodeActive = 5;
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}) EXPECT_TRUE(board->IsUsableCell(x, y)) << x << "," << y;
    // Cells are numbered row by row, y * columns + x, so (2, 1) is 1 * 3 + 2 = 5, just past the
    // last usable number 4. It lies inside the 3 by 2 rectangle, which is why the two range checks
    // below disagree about it.
    EXPECT_FALSE(board->IsUsableCell(2, 1));
    EXPECT_TRUE(board->IsOutOfMaxBase(2, 1));
    EXPECT_FALSE(board->IsOutOfGrid(2, 1));

    board->_Column = 4, board->_Row = 3, board->_MaxNodeActive = 9;
    // Number 2 * 4 + 0 = 8 is the last of nine; the rest of that row has numbers 9 to 11.
    EXPECT_TRUE(board->IsUsableCell(0, 2));
    for (int x = 1; x < 4; ++x) EXPECT_FALSE(board->IsUsableCell(x, 2)) << x;
    EXPECT_TRUE(board->IsOutOfGrid(-1, 0));
    EXPECT_TRUE(board->IsOutOfGrid(4, 0));
    EXPECT_TRUE(board->IsOutOfGrid(0, 3));
}

TEST(GameManagerPositionTest, CellCentresAndCellsUnderPoints) {
    engine::World world;
    auto* board = engine::GameObject::Create("Board")->AddComponent<GameManager>();
    // The block is centred on this point with a pitch of 1 + 0.25 = 1.25. Column 0 of 4 lies 1.5
    // pitches to the left, 1 - 1.875 = -0.875, and row 0 of 2 half a pitch up, -2 + 0.625 =
    // -1.375. These are exact in binary, so the centres can be compared with plain equality.
    board->_DefaultPosition = {1, -2, 0};
    board->_WidthOffset = 1;
    board->_HeightOffset = 1;
    board->_DistanceOffset = 0.25f;
    board->_Column = 4;
    board->_Row = 2;

    EXPECT_EQ(board->GetPositionWithIndex(0, 0), (engine::Vector3{-0.875f, -1.375f, 0}));
    EXPECT_EQ(board->_SetPosition, (engine::Vector3{-0.875f, -1.375f, 0})) << "the centre is kept as scratch";
    EXPECT_EQ(board->GetPositionWithIndex(3, 1), (engine::Vector3{2.875f, -2.625f, 0}));

    // Column 0 spans from W/2 left of its centre to W/2 + D right of it.
    EXPECT_EQ(board->GetIndexXWithPositionX(-1.375f), 0) << "exactly on the left edge";
    // The division must round down: truncating -0.001 / 1.25 would give 0 and catch points outside
    // the block.
    EXPECT_EQ(board->GetIndexXWithPositionX(-1.376f), -1) << "a hair further left";
    EXPECT_EQ(board->GetIndexXWithPositionX(-0.126f), 0);
    EXPECT_EQ(board->GetIndexXWithPositionX(-0.125f), 1);
    // The result has no upper limit, (10 + 1.375) / 1.25 = 9.1, so a caller has to check the range
    // before using it as a cell.
    EXPECT_EQ(board->GetIndexXWithPositionX(10), 9) << "right of the block gives a column past the block";

    // Row 0 catches from D below its centre to H above it.
    EXPECT_EQ(board->GetIndexYWithPositionY(-0.375f), 0) << "H above the centre";
    EXPECT_EQ(board->GetIndexYWithPositionY(-0.374f), -1);
    EXPECT_EQ(board->GetIndexYWithPositionY(-1.624f), 0) << "just inside D below the centre";
    EXPECT_EQ(board->GetIndexYWithPositionY(-1.626f), 1);

    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(board->GetIndexWithPosition(board->GetPositionWithIndex(x, y)), (NodeIndex{x, y})) << x << "," << y;
}

using GameManagerGridTest = BoardTest;

TEST_F(GameManagerGridTest, StartUpShowsOnlyTheUsableBlockAndListsItsCellsAsFree) {
    BuildScene();

    EXPECT_EQ(board_->_MaxNodeActive, 8);
    EXPECT_EQ(board_->_Column, 4);
    EXPECT_EQ(board_->_Row, 2);
    EXPECT_EQ(board_->_MaxBaseActive, 2);
    // All 4 by 5 cells exist from the start; those below the second row are merely hidden.
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 5; ++y) EXPECT_EQ(CellAt(x, y)->IsShown(), y < 2) << x << "," << y;
    EXPECT_EQ(board_->GetFreeCount(), 8);
    EXPECT_EQ(board_->_TextBaseActive->text(), "0/2");
    EXPECT_TRUE(board_->_IsReady);
}

TEST_F(GameManagerGridTest, FreeListTakesEachFreeCellOnceThenAnswersNone) {
    BuildScene();
    board_->SetUnFreeIndexGrid(1, 1);
    // If this removed some other entry, only six cells would be left to take below.
    board_->SetUnFreeIndexGrid(1, 1);  // a second removal finds nothing

    std::set<std::pair<int, int>> taken;
    while (board_->IsFreeIndexGrid()) {
        const NodeIndex cell = board_->GetFreeIndexGrid();
        // The answer is also kept in a field, which must match the cell just handed out.
        EXPECT_EQ(board_->_FreeIndex, cell);
        EXPECT_TRUE(taken.insert({cell.x, cell.y}).second) << "taken twice: " << cell.x << "," << cell.y;
    }
    EXPECT_EQ(taken.size(), 7u);
    EXPECT_EQ(taken.count({1, 1}), 0u);

    // An empty list answers (-1, -1), and the field takes that value too, so it does not go on
    // naming the last cell taken.
    EXPECT_EQ(board_->GetFreeIndexGrid(), (NodeIndex{-1, -1}));
    EXPECT_EQ(board_->_FreeIndex, (NodeIndex{-1, -1}));
    EXPECT_EQ(board_->GetFreeCount(), 0);
}

TEST_F(GameManagerGridTest, StoringCellsPersistsLevelsAndEmptiesAcrossARestart) {
    BuildScene();
    TestCar* car = Put(3, 2, 1);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(PlayerData::LoadLevelItemStatic(2, 1), 3);
    EXPECT_EQ(CellAt(2, 1)->GetInfoLevel(), 3);
    EXPECT_EQ(CellAt(2, 1)->GetInfoInstanceId(), car->GetId());
    EXPECT_TRUE(CellAt(2, 1)->IsLevelShown()) << "an opened car shows its level badge";
    Put(5, 0, 0);
    // Storing null has to overwrite the saved level 5 with -1, or the car would come back at the
    // restart.
    board_->SetNodeInGrid(0, 0, nullptr);
    EXPECT_EQ(PlayerData::LoadLevelItemStatic(0, 0), -1);
    EXPECT_EQ(CellAt(0, 0)->GetInfoLevel(), -1);
    EXPECT_FALSE(CellAt(0, 0)->IsLevelShown());

    Restart();

    // The restart loads the cars from the store, so they are looked up again by cell.
    ASSERT_NE(CarAt(2, 1), nullptr);
    EXPECT_EQ(CarAt(2, 1)->GetLevel(), 3);
    EXPECT_EQ(CarAt(2, 1)->GetPosition(), Centre(2, 1));
    EXPECT_EQ(CarAt(0, 0), nullptr) << "an emptied cell stays empty";
    EXPECT_EQ(board_->GetFreeCount(), 7);
}

TEST_F(GameManagerGridTest, AStoredLevelMissingFromTheCatalogueLoadsAsTheFirstEntry) {
    // Saved before the scene is built, since start-up is what reads it.
    PlayerData::SaveItemStatic(42, 1, 0);
    BuildScene();

    ASSERT_NE(CarAt(1, 0), nullptr);
    EXPECT_EQ(CarAt(1, 0)->GetLevel(), 1);
}

TEST_F(GameManagerGridTest, LevelUpAddsEmptyCellsAndMovesItemsToTheNewCentres) {
    BuildScene();
    TestCar* car = Put(2, 3, 1);
    const engine::Vector3 before = car->GetPosition();

    PlayerData::Level = 2;  // 12 cells: 4 columns by 3 rows
    // Resizing comes first, because the free list is rebuilt from the usable cells of the new
    // block.
    board_->InstanceBase();
    board_->UpdateFreeList();

    EXPECT_EQ(board_->_Row, 3);
    EXPECT_EQ(board_->_MaxBaseActive, 3);
    EXPECT_EQ(CarAt(3, 1), car) << "the car keeps its cell";
    EXPECT_EQ(car->GetPosition(), Centre(3, 1));
    // With three rows, row 1 becomes the middle one, half a pitch higher than it was with two.
    EXPECT_NE(car->GetPosition(), before);
    EXPECT_EQ(CellAt(3, 1)->GetPosition(), Centre(3, 1));
    EXPECT_EQ(board_->GetFreeCount(), 11);
    for (int x = 0; x < 4; ++x) EXPECT_TRUE(CellAt(x, 2)->IsShown()) << x;
}

TEST_F(GameManagerGridTest, AnItemWhoseCellLeavesTheBlockMovesIntoIt) {
    // Six cells lay out as 3 x 2; seven on a 5-column grid as 5 + 2, where (2, 1) is
    // the eighth cell and no longer usable.
    maxColumn_ = 5;
    // The third number of each entry is the usable cell count, 6 and then 7.
    levels_._LevelProperties = {{1, 100, 6, 2}, {2, 200, 7, 2}};
    BuildScene();
    ASSERT_EQ(board_->_Column, 3);
    TestCar* car = Put(4, 2, 1);

    PlayerData::Level = 2;
    board_->InstanceBase();
    board_->UpdateFreeList();

    ASSERT_EQ(board_->_Column, 5);
    // On 5 columns (2, 1) has number 1 * 5 + 2 = 7, and only 0 to 6 are usable.
    EXPECT_EQ(board_->GetNodeInGrid(2, 1), nullptr);
    EXPECT_FALSE(CellAt(2, 1)->IsShown());
    EXPECT_EQ(CarAt(0, 0), car) << "moved to the first empty usable cell";
    EXPECT_EQ(car->GetIndexX(), 0);
    EXPECT_EQ(car->GetIndexY(), 0);
    EXPECT_EQ(car->GetPosition(), Centre(0, 0));
    // Both slots must change: a stale level at (2, 1) would leave the same car stored twice.
    EXPECT_EQ(PlayerData::LoadLevelItemStatic(2, 1), -1);
    EXPECT_EQ(PlayerData::LoadLevelItemStatic(0, 0), 4);
    EXPECT_EQ(board_->GetFreeCount(), 6);
}

TEST_F(GameManagerGridTest, TutorialQueriesFindIdleAndBusyItemsAndAnEqualPair) {
    BuildScene();
    // With nothing to point at, the position queries answer a marker value and the pair query an
    // empty list.
    EXPECT_EQ(board_->GetPositionBusyItemNode(), Vector::Vector3Null);
    EXPECT_EQ(board_->GetPositionFreeItemNode(), Vector::Vector3Null);
    EXPECT_TRUE(board_->GetRandomFreeToUseItemNode().empty());

    TestCar* busy = Put(2, 0, 0);
    busy->SetBusy(true);
    Put(2, 1, 1);
    EXPECT_EQ(board_->GetPositionBusyItemNode(), CellAt(0, 0)->GetPosition());
    EXPECT_EQ(board_->GetPositionFreeItemNode(), Centre(1, 1));
    EXPECT_TRUE(board_->GetRandomFreeToUseItemNode().empty()) << "a busy car is no partner";

    Put(2, 3, 0);
    const std::vector<engine::Vector3> pair = board_->GetRandomFreeToUseItemNode();
    ASSERT_EQ(pair.size(), 2u);
    // The car in column 1 comes before the one in column 3, although the latter is in the upper
    // row.
    EXPECT_EQ(pair[0], Centre(1, 1));
    EXPECT_EQ(pair[1], Centre(3, 0));
}

}  // namespace
}  // namespace boardtest
