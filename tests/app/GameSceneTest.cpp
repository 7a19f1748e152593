/*
 * Checks the state the game scene comes up in, both on a fresh start and after a restart with cars
 * on the board and the track. Each test builds a GameHarness, some drive it by seconds, frames and
 * drags, and all then read the board, the track or global flags such as
 * ApplicationManager::IsGameReady. Restart builds the scene anew inside the same harness, so
 * objects are looked up again after it.
 */
#include "app/GameScene.h"

#include <gtest/gtest.h>

#include <tuple>

#include "board/GameManager.h"
#include "board/NodeComponent.h"
#include "board/NodeGridComponent.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "frame/ApplicationManager.h"
#include "income/BasePlaneMoving.h"
#include "income/GameMovingManager.h"
#include "state/PlayerData.h"
#include "tests/harness/GameHarness.h"

namespace {

using carmerge::testing::GameHarness;
using carmerge::testing::HarnessOptions;

// Walks the full grid up to the board's maximum size, not just the current level's part, so a cell
// shown beyond that level would raise the count. Nodes that are missing or of another type are
// skipped.
int ShownCells(GameHarness& game) {
    GameManager* board = game.Board();
    int shown = 0;
    for (int x = 0; x < board->_MaxColumn; ++x)
        for (int y = 0; y < board->_MaxRow; ++y)
            if (auto* cell = dynamic_cast<NodeGridComponent*>(board->GetGridNode(x, y)); cell && cell->IsShown()) ++shown;
    return shown;
}

TEST(GameSceneTest, FreshStartShowsTheFirstLevelsBoardAndAnEmptyTrack) {
    GameHarness game;

    ASSERT_NE(game.Board(), nullptr);
    ASSERT_NE(GameMovingManager::Instance(), nullptr);
    EXPECT_TRUE(ApplicationManager::IsGameReady);

    const LevelData& levels = game.SceneValues().levels;
    EXPECT_EQ(ShownCells(game), levels.GetMaxItemWithLevel(1));
    // Equal to the shown count because a fresh board holds no car yet.
    EXPECT_EQ(game.Board()->GetFreeCount(), levels.GetMaxItemWithLevel(1));
    ASSERT_TRUE(game.Board()->_TextBaseActive);
    EXPECT_EQ(game.Board()->_TextBaseActive->text(), "0/" + std::to_string(levels.GetMaxItemInPlayWithLevel(1)));
    EXPECT_FALSE(GameMovingManager::Instance()->IsMovingCars());
    // The board's start-up fades the background music in through the scene's sound clips.
    game.RunSeconds(1);
    EXPECT_EQ(game.Audio().playingClip(engine::AudioChannel::Music), "music_main");
}

TEST(GameSceneTest, HarnessPointsHitTheirTargets) {
    GameHarness game;
    GameManager* board = game.Board();

    // A cell point maps back to its own cell; the track and trash points to no cell.
    for (auto [row, column] : {std::pair{0, 0}, {1, 2}, {1, 3}}) {
        engine::Vector3 p = game.CellPoint(row, column);
        // The harness takes row then column, NodeIndex the reverse: CellPoint(1, 2) must give
        // NodeIndex{2, 1}. The extra parentheses keep the macro from splitting its arguments at
        // the comma inside the braces.
        EXPECT_EQ(board->GetIndexWithPosition(p), (NodeIndex{column, row}));
    }
    engine::Vector3 track = game.TrackPoint();
    EXPECT_TRUE(board->IsSetItemForMinerGold(track.x, track.y, track.z));
    // Either test is enough: the point may lie off the grid or beyond the cells in use.
    EXPECT_TRUE(board->IsOutOfGrid(board->GetIndexXWithPositionX(game.TrashPoint().x),
                                   board->GetIndexYWithPositionY(game.TrashPoint().y)) ||
                board->IsOutOfMaxBase(board->GetIndexXWithPositionX(game.TrashPoint().x),
                                      board->GetIndexYWithPositionY(game.TrashPoint().y)));
}

TEST(GameSceneTest, ExtensionsJoinTheSceneBeforeItStartsAndAgainAfterARestart) {
    // Stands for a controller a later feature adds: it must see the board before the
    // board's start-up has run.
    struct Probe : engine::Component {
        void Awake() override { boardReadyAtAwake = ApplicationManager::IsGameReady; }
        // Starts as true so that the test fails if Awake never ran.
        bool boardReadyAtAwake = true;
    };
    int built = 0;
    HarnessOptions options;
    // Counts its calls through a reference, so `built` has to outlive the harness.
    options.extendScene = [&built](const carmerge::SceneData&) {
        ++built;
        engine::GameObject::Create("Probe")->AddComponent<Probe>();
    };
    GameHarness game(options);
    // Finds the probe on each call, since the one from before the restart is not the one to check
    // after it.
    auto probe = [] { return engine::GameObject::Find("Probe")->GetComponent<Probe>(); };
    EXPECT_FALSE(probe()->boardReadyAtAwake);
    game.Restart();
    // Once for the harness's own start and once for the restart.
    EXPECT_EQ(built, 2);
    EXPECT_FALSE(probe()->boardReadyAtAwake);
    EXPECT_TRUE(ApplicationManager::IsGameReady);
}

TEST(GameSceneTest, RestartRestoresParkedAndRunningCars) {
    HarnessOptions options;
    options.completeFirstTutorial = true;
    GameHarness game(options);
    // The arguments are level, row, column: a level 3 car that stays parked at (0, 0), then levels
    // 5 and 4, which go to the track.
    ASSERT_NE(game.PlaceCar(3, 0, 0), nullptr);
    ASSERT_NE(game.PlaceCar(5, 1, 1), nullptr);
    ASSERT_NE(game.PlaceCar(4, 0, 2), nullptr);
    game.RunSeconds(0.5);
    game.DragTo(game.CellPoint(1, 1), game.TrackPoint());
    game.RunSeconds(0.5);
    game.DragTo(game.CellPoint(0, 2), game.TrackPoint());
    game.RunSeconds(0.5);
    // Confirms both drags took effect; otherwise the checks after the restart would prove nothing.
    ASSERT_EQ(game.Board()->_NumberBaseActive, 2);

    // The next version allows one car on the track: both running cars still come back.
    game.Restart([](carmerge::SceneData& data) {
        for (LevelProperty& row : data.levels._LevelProperties) row.MaxItemInPlay = 1;
    });
    game.RunFrames(1);

    NodeComponent* parked = game.ItemAt(0, 0);
    ASSERT_NE(parked, nullptr);
    EXPECT_EQ(parked->GetLevel(), 3);
    EXPECT_FALSE(parked->IsBusy());
    // A running car keeps its home cell: the item there is busy and the cell shows its back icon,
    // unlike the parked car above.
    for (auto [row, column, level] : {std::tuple{1, 1, 5}, {0, 2, 4}}) {
        NodeComponent* running = game.ItemAt(row, column);
        ASSERT_NE(running, nullptr);
        EXPECT_EQ(running->GetLevel(), level);
        EXPECT_TRUE(running->IsBusy());
        EXPECT_TRUE(game.CellAt(row, column)->IsIconBackShown());
    }
    EXPECT_EQ(game.Board()->_MaxBaseActive, 1);
    // Two cars against a limit of 1: restoring goes past the limit rather than dropping a car.
    EXPECT_EQ(game.Board()->_NumberBaseActive, 2);
    EXPECT_EQ(game.Track()->GetMovingCount(), 2);

    // Restored cars join the loop at random points, not where a car from the board does.
    const auto& points = game.SceneValues().layout.pathPoints;
    engine::Vector3 entry = points[static_cast<std::size_t>(game.SceneValues().layout._StartIndexPoint)];
    // Counts active cars more than 0.2 from the entry point. One is enough, because a random point
    // may happen to fall near the entry.
    int awayFromEntry = 0;
    for (engine::Transform* child : engine::GameObject::Find(std::string(carmerge::GameScene::kEarthName))
                                        ->transform()->children())
        if (child->gameObject()->GetComponent<BasePlaneMoving>() && child->gameObject()->activeSelf() &&
            engine::Vector3::Distance(child->localPosition(), entry) > 0.2f)
            ++awayFromEntry;
    EXPECT_GE(awayFromEntry, 1);
}

}  // namespace
