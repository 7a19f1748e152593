// Gift boxes in the game scene: placing, dropping in, opening, restarts.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "board/BoxBehaviour.h"
#include "board/GameManager.h"
#include "board/NodeGridComponent.h"
#include "engine/services/Audio.h"
#include "frame/GameConfig.h"
#include "frame/PoolEnums.h"
#include "state/PlayerData.h"
#include "tests/progression/ShopSceneSetup.h"

namespace {

using shoptest::ShopScene;

// Looks through the effect clips the scene has issued and tells only that the clip is among them.
// It says nothing about when or how often, so a test that needs an order must check other state in
// between.
bool Issued(ShopScene& scene, const std::string& clip) {
    const auto clips = scene.game.Audio().Issued(engine::AudioChannel::Effects);
    return std::find(clips.begin(), clips.end(), clip) != clips.end();
}

// The (row, column) of every closed box.
std::set<std::pair<int, int>> BoxCells(const ShopScene& scene) {
    // Pairs are row first, so GetIndexY comes before GetIndexX. As a set it would fold two boxes
    // in one cell into one entry, which is why a test of distinct cells also compares the free
    // count.
    std::set<std::pair<int, int>> cells;
    for (BoxBehaviour* box : scene.Boxes()) cells.insert({box->GetIndexY(), box->GetIndexX()});
    return cells;
}

// The cell is taken, given its level and saved as soon as the box is created, while IsReady holds
// back the tap until the box has landed. Opening swaps the box for a car in the same cell, so the
// free count drops once, at the purchase, and not again.
TEST(BoxSceneTest, ShopBoxDropsIntoAFreeCellAndOpensOnATapAfterLanding) {
    ShopScene scene;
    GameManager* board = scene.Board();
    const int freeBefore = board->GetFreeCount();

    board->SetBoxReward(3);
    ASSERT_EQ(scene.Boxes().size(), 1u);
    BoxBehaviour* box = scene.Boxes().front();
    const int row = box->GetIndexY(), column = box->GetIndexX();
    EXPECT_EQ(board->GetFreeCount(), freeBefore - 1);
    EXPECT_EQ(box->GetLevel(), 3);
    EXPECT_FALSE(box->IsUnbox());
    EXPECT_FALSE(box->IsReady);
    EXPECT_GT(box->GetPosition().y, scene.game.CellPoint(row, column).y + 2) << "starts above its cell";
    NodeGridComponent* cell = scene.game.CellAt(row, column);
    EXPECT_EQ(cell->GetInfoLevel(), 3);
    EXPECT_FALSE(cell->IsLevelShown()) << "a closed box shows no level badge";
    EXPECT_FALSE(cell->IsActiveState()) << "a bought box is no merge target";
    // The store call takes the column first, unlike the scene helpers here, which take the row
    // first.
    EXPECT_EQ(PlayerData::LoadLevelItemStatic(column, row), 3);

    scene.game.Tap(scene.game.CellPoint(row, column));
    EXPECT_EQ(scene.BoxAt(row, column), box) << "a tap during the drop does nothing";

    // Long enough for the whole drop. The landing has to set IsReady before the second tap, which
    // would otherwise be ignored like the first.
    scene.game.RunSeconds(0.3);
    EXPECT_TRUE(box->IsReady);
    EXPECT_NEAR(box->GetPosition().y, scene.game.CellPoint(row, column).y, 1e-4);
    EXPECT_TRUE(Issued(scene, "box_appear"));

    scene.game.Tap(scene.game.CellPoint(row, column));
    NodeComponent* car = scene.game.ItemAt(row, column);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(scene.BoxAt(row, column), nullptr);
    EXPECT_TRUE(car->IsUnbox());
    EXPECT_EQ(car->GetLevel(), 3);
    // The old pointer can still be read because the box is only switched off for reuse, not
    // destroyed.
    EXPECT_FALSE(box->gameObject()->activeSelf()) << "the box went back to its pool";
    EXPECT_TRUE(cell->IsActiveState());
    EXPECT_TRUE(cell->IsLevelShown());
    EXPECT_EQ(board->GetFreeCount(), freeBefore - 1);
    EXPECT_TRUE(Issued(scene, "box_open"));
}

// Three rewards compete for two cells. The first two must land in different cells and the third
// must disappear without touching a car or a box already there.
TEST(BoxSceneTest, BoxesWonAtOnceTakeDifferentCellsAndTheOnesWithoutRoomAreLost) {
    ShopScene scene;
    GameManager* board = scene.Board();
    // Cars everywhere but two cells.
    const std::set<std::pair<int, int>> open = {{0, 1}, {1, 1}};
    // Every car is level 1, so the board holds a merge throughout. Without such a pair the rule
    // for the last free cell could refuse the second box, and the test would no longer be about
    // room.
    for (int row = 0; row < board->_Row; ++row)
        for (int column = 0; column < board->_Column; ++column)
            if (board->IsUsableCell(column, row) && !open.count({row, column})) scene.game.PlaceCar(1, row, column);
    ASSERT_EQ(board->GetFreeCount(), 2);

    board->SetRandomReward();
    board->SetRandomReward();
    board->SetRandomReward();
    EXPECT_EQ(BoxCells(scene), open);
    EXPECT_EQ(board->GetFreeCount(), 0);
    for (BoxBehaviour* box : scene.Boxes())
        EXPECT_TRUE(scene.game.CellAt(box->GetIndexY(), box->GetIndexX())->IsActiveState())
            << "reward boxes leave the merge state alone";
}

// With one free cell left, a new car may only fill it when the full board still holds a
// merge; otherwise cars of all different levels could fill the board for good.
TEST(BoxSceneTest, TheLastFreeCellOnlyTakesACarThatLeavesAMerge) {
    // Levels below 1 are added to the top level, so the cases follow the catalogue's size: with
    // first at -4 and five cars the board holds top - 4 up to top, and a boxLevel of 0 is the top
    // level itself.
    struct Case {
        const char* name;
        int first;      // the other cells hold first, first + 1, ... (below 1: from the top)
        bool pair;      // ... except that the second car repeats the first
        int boxLevel;   // below 1: from the top
        bool placed;
    };
    // With five cars the rows give 2 3 4 5 6 with box 1, 1 2 3 4 5 with box 1, 2 2 3 4 5 with box
    // 1, and the five highest levels with a top box. The last one has an equal partner but is
    // still refused, since a pair of top cars does not count as a merge.
    const Case cases[] = {
        {"all different, a new level", 2, false, 1, false},
        {"all different, the box matches one", 1, false, 1, true},
        {"a merge already on the board", 2, true, 1, true},
        {"only the top level would match", -4, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShopScene scene;
        GameManager* board = scene.Board();
        const int top = GameConfig::_MaxLevelItem;
        const int boxLevel = c.boxLevel < 1 ? top + c.boxLevel : c.boxLevel;
        int level = c.first < 1 ? top + c.first : c.first;
        int placedCars = 0;
        for (int row = 0; row < board->_Row; ++row)
            for (int column = 0; column < board->_Column; ++column) {
                // Each placed car lowers the free count, so once one cell is left the remaining
                // passes of both loops do nothing.
                if (!board->IsUsableCell(column, row) || board->GetFreeCount() == 1) continue;
                scene.game.PlaceCar(level, row, column);
                // In a pair case the level stays put after the first car only, which makes the
                // second car its twin; from then on it rises by one per car.
                if (!(c.pair && placedCars == 0)) ++level;
                ++placedCars;
            }
        ASSERT_EQ(board->GetFreeCount(), 1);
        // Level is one past the last car placed, so top + 1 is still fine: the last car was then
        // exactly the top level. More usable cells than levels would fail here rather than ask for
        // cars that do not exist.
        ASSERT_LE(level, top + 1);
        // Asked before any box is dropped, because a placed box would change the board the answer
        // is about.
        EXPECT_EQ(board->CanTakeNewCar(boxLevel), c.placed);
        board->SetBoxReward(boxLevel);
        board->SetRandomReward();
        // In a refused case both the bought and the random box must leave the cell free. In the
        // others the first box fills it and the second finds no room, so the count is 0 and not
        // lower.
        EXPECT_EQ(board->GetFreeCount(), c.placed ? 0 : 1);
    }
}

// Each row has a single entry, so the draw cannot vary. The first table gives level + 10 for
// highest cars 1 to 5; a player at 7 is past its end and gets the row for 5, which is 15. The
// second table has a row for 7 and gives 2, so the two results also show which table each call
// used.
TEST(BoxSceneTest, RewardBoxesDrawTheirLevelFromTheOddsOfTheHighestCar) {
    auto options = shoptest::Options([] { PlayerData::LastLevelUnlocked = 7; });
    options.editData = [](carmerge::SceneData& data) {
        RandomReward odds;
        for (int level = 1; level <= 5; ++level) odds._RewardProperties.push_back({level, {{level + 10, 1}}});
        data.randomReward = odds;
        RandomReward free;
        free._RewardProperties = {{7, {{2, 1}}}};
        data.randomTouchBox = free;
    };
    ShopScene scene(options);
    scene.Board()->SetRandomReward();
    scene.Board()->SetRandomTouchBoxReward();
    std::multiset<int> levels;
    for (BoxBehaviour* box : scene.Boxes()) levels.insert(box->GetLevel());
    EXPECT_EQ(levels, (std::multiset<int>{2, 15})) << "beyond the table: its last row";
}

TEST(BoxSceneTest, ClosedBoxComesBackAsAnOpenedCarAfterARestart) {
    ShopScene scene;
    scene.Board()->SetBoxReward(4);
    BoxBehaviour* box = scene.Boxes().front();
    // Noted before the restart, since afterwards the car is looked up by its cell and not through
    // the old box.
    const int row = box->GetIndexY(), column = box->GetIndexX();

    scene.Restart();
    NodeComponent* car = scene.game.ItemAt(row, column);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(scene.BoxAt(row, column), nullptr);
    EXPECT_TRUE(car->IsUnbox());
    EXPECT_EQ(car->GetLevel(), 4);
}

// The first two boxes get time to land and the third is dropped after that wait, so one call meets
// both states. The order matters: a wait after the third box would let it land and be opened as
// well.
TEST(BoxSceneTest, ForceUnlockOpensLandedBoxesOnlyAndLeavesCarsAlone) {
    ShopScene scene;
    GameManager* board = scene.Board();
    NodeComponent* parked = scene.game.PlaceCar(2, 0, 0);
    board->SetBoxReward(1);
    board->SetRandomReward();
    scene.game.RunSeconds(0.3);
    board->SetBoxReward(5);  // still dropping
    ASSERT_EQ(scene.Boxes().size(), 3u);

    board->ForceUnlockAllBoxes();
    ASSERT_EQ(scene.Boxes().size(), 1u);
    EXPECT_EQ(scene.Boxes().front()->GetLevel(), 5);
    EXPECT_EQ(scene.game.ItemAt(0, 0), parked);
    EXPECT_EQ(parked->GetLevel(), 2);
    // The parked car is left out and a closed box does not count as unboxed, so only the cars that
    // came out of the two landed boxes are added up.
    int opened = 0;
    for (int row = 0; row < board->_Row; ++row)
        for (int column = 0; column < board->_Column; ++column)
            if (NodeComponent* item = scene.game.ItemAt(row, column); item && item != parked && item->IsUnbox()) ++opened;
    EXPECT_EQ(opened, 2);
}

TEST(BoxSceneTest, ABoxMovedByTheBoardDropsInAgain) {
    ShopScene scene;
    scene.Board()->SetBoxReward(2);
    BoxBehaviour* box = scene.Boxes().front();
    scene.game.RunSeconds(0.3);
    ASSERT_TRUE(box->IsReady);

    const engine::Vector3 to = scene.game.CellPoint(1, 3);
    // Setting a position starts a new drop towards that point instead of placing the box there, so
    // IsReady goes back to false until it has landed again.
    box->SetPosition(to.x, to.y, 0);
    EXPECT_FALSE(box->IsReady);
    scene.game.RunSeconds(0.3);
    EXPECT_TRUE(box->IsReady);
    EXPECT_NEAR(box->GetPosition().x, to.x, 1e-4);
    EXPECT_NEAR(box->GetPosition().y, to.y, 1e-4);
}

}  // namespace
