#pragma once
// A small board scene without the rest of the game: a camera, the pools of board
// cars, a board controller on a 4 x 5 grid, a trash and a track area, and a real
// store in a temporary folder. Cars are plain test items that count their taps.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "board/GameManager.h"
#include "board/ItemNodeGroupData.h"
#include "board/LevelData.h"
#include "board/NodeComponent.h"
#include "board/NodeGridComponent.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Camera.h"
#include "engine/services/Services.h"
#include "engine/services/Settings.h"
#include "engine/services/Storage.h"
#include "engine/ui/Widgets.h"
#include "frame/ActionEventDispatcher.h"
#include "frame/GameConfig.h"
#include "frame/PoolEnums.h"
#include "frame/PoolManager.h"
#include "frame/PoolRegister.h"
#include "frame/ProcessState.h"
#include "state/DataHelper.h"
#include "state/PlayerData.h"
#include "tests/board/TestStore.h"

namespace boardtest {

// A parked car as the board sees it: idle unless told otherwise; taps are counted.
class TestCar : public NodeComponent {
public:
    NodeComponent* SetBusy(bool busy) override {
        busy_ = busy;
        return this;
    }
    bool IsBusy() const override { return busy_; }
    NodeComponent* TouchHit() override {
        ++taps;
        return this;
    }
    NodeComponent* TouchBusy() override {
        ++busyTaps;
        return this;
    }
    int taps = 0;
    int busyTaps = 0;

private:
    bool busy_ = false;
};

inline engine::GameObject* MakeTestCar(engine::Transform* parent) {
    engine::GameObject* object = engine::GameObject::Create("Car", parent);
    object->AddComponent<engine::SpriteRenderer>();
    object->AddComponent<TestCar>()->_PoolId = static_cast<std::int32_t>(PoolEnums::PoolId::BaseItemGrid);
    return object;
}

inline ItemNodeGroupData MakeCatalogue(int levels) {
    ItemNodeGroupData catalogue;
    for (int level = 1; level <= levels; ++level) {
        ItemNodeData data;
        data.Name = "Car " + std::to_string(level);
        data.Level = level;
        data.PerCircleTime = 4;
        data.ProfitPerSec = static_cast<float>(level);
        data.Exp = level * 10;
        catalogue._ItemNodeDatas.push_back(data);
    }
    return catalogue;
}

// Player level -> usable cells and cars allowed on the track.
inline LevelData MakeLevels() {
    LevelData levels;
    levels._LevelProperties = {{1, 100, 8, 2}, {2, 200, 12, 3}, {3, 300, 20, 4}};
    return levels;
}

// Positions that went through screen pixels and back differ in the last bits.
inline ::testing::AssertionResult Near(engine::Vector3 actual, engine::Vector3 expected, float tolerance = 1e-4f) {
    if (engine::Vector3::Distance(actual, expected) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not near ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

class BoardTest : public ::testing::Test {
protected:
    static constexpr int kCar = static_cast<int>(PoolEnums::PoolId::BaseItemGrid);

    void SetUp() override {
        ResetProcessState();
        InstallTestStore("/tmp/board-test-XXXXXX", dir_);
        if (HasFatalFailure()) return;
        clock_ = engine::Services::Install(std::make_unique<engine::TestClock>(kStartTime));
        NewWorld();
        PlayerData::Load();
        PlayerData::Level = 1;
        GameConfig::_MaxLevelItem = catalogue_.GetMaxLevel();
    }

    void TearDown() override {
        backend_.reset();
        world_.reset();
        ResetProcessState();
        std::filesystem::remove_all(dir_.parent_path());
    }

    // A fresh world (the store's plugin holder lives in it).
    void NewWorld() {
        backend_.reset();
        world_.reset();
        world_ = std::make_unique<engine::World>();
        world_->MakeCurrent();
        backend_ = std::make_unique<engine::HeadlessBackend>(*world_);
    }

    // Builds the scene in the current world and runs the first frame (the board's start-up).
    void BuildScene() {

        auto* camera = engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
        camera->orthographicSize = 8;
        engine::GameObject::Create("Actions")->AddComponent<ActionEventDispatcher>();
        engine::GameObject::Create("PoolManager")->AddComponent<PoolManager>();
        engine::GameObject::Create("Pools")->AddComponent<PoolRegister>(
            std::vector<PoolData>{{kCar, &MakeTestCar, 4, true}});

        engine::GameObject* centre = engine::GameObject::Create("GridCentre");
        centre->transform()->SetPosition(kGridCentre);
        engine::GameObject* trash = engine::GameObject::Create("Trash");
        trash->transform()->SetPosition(kTrash);
        auto* trashSprite = trash->AddComponent<engine::SpriteRenderer>();
        trashSprite->size = {1, 1};
        trash->transform()->SetLocalScale({1.2f, 1.2f, 1});
        engine::GameObject* earth = engine::GameObject::Create("Earth");
        earth->transform()->SetPosition(kTrack);
        auto* counter = engine::GameObject::Create("Counter")->AddComponent<engine::Text>();

        board_ = engine::GameObject::Create("Board")->AddComponent<GameManager>();
        board_->_TransformStartPosition = centre;
        board_->_MaxColumn = maxColumn_;
        board_->_MaxRow = 5;
        board_->_WidthOffset = 1;
        board_->_HeightOffset = 1;
        board_->_DistanceOffset = 0.25f;
        board_->_ItemNodeGroupData = &catalogue_;
        board_->_LevelData = &levels_;
        board_->transform_delete_house = trashSprite;
        board_->transform_earth = earth;
        board_->Width_Earth = 6;
        board_->Height_Earth = 4;
        board_->_TextBaseActive = counter;
        backend_->RunFrame();
    }

    // Parks a car of `level` in the cell as the store would have it.
    TestCar* Put(int level, int x, int y) {
        NodeComponent* car = board_->SetBaseItemGrid(catalogue_.GetDataItemWithLevel(level), x, y);
        board_->SetUnFreeIndexGrid(x, y);
        return dynamic_cast<TestCar*>(car);
    }
    TestCar* CarAt(int x, int y) const { return dynamic_cast<TestCar*>(board_->GetNodeInGrid(x, y)); }
    NodeGridComponent* CellAt(int x, int y) const { return dynamic_cast<NodeGridComponent*>(board_->GetGridNode(x, y)); }
    // Cell centres from the layout alone: asking the board would overwrite its scratch
    // position, which the drag reads.
    engine::Vector3 Centre(int x, int y) const {
        const float step = 1.25f;  // cell size 1 plus gap 0.25
        return {kGridCentre.x + step * (static_cast<float>(x) - static_cast<float>(board_->_Column - 1) * 0.5f),
                kGridCentre.y - step * (static_cast<float>(y) - static_cast<float>(board_->_Row - 1) * 0.5f), 0};
    }

    engine::Vector2 ToScreen(engine::Vector3 world) const {
        const engine::Vector3 screen = engine::Camera::main()->WorldToScreenPoint(world);
        return {screen.x, screen.y};
    }
    void PressAt(engine::Vector3 world) {
        pointer_ = ToScreen(world);
        world_->input().SetPointer(pointer_, true);
        backend_->RunFrame();
    }
    void MoveTo(engine::Vector3 world) {
        pointer_ = ToScreen(world);
        world_->input().MovePointer(pointer_);
        backend_->RunFrame();
    }
    void Release() {
        world_->input().SetPointer(pointer_, false);
        backend_->RunFrame();
    }
    // Press, move in two steps (so the item follows), release.
    void Drag(engine::Vector3 from, engine::Vector3 to) {
        PressAt(from);
        MoveTo(engine::Vector3::Lerp(from, to, 0.5f));
        MoveTo(to);
        Release();
    }
    void Tap(engine::Vector3 at) {
        PressAt(at);
        Release();
    }
    void RunSeconds(double seconds) { backend_->RunSeconds(seconds); }

    // A new process on the same store: statics back to start, the document read again.
    void Restart() {
        NewWorld();
        DataHelper::ResetForTests();
        PlayerData::ResetForTests();
        PlayerData::Load();
        BuildScene();
    }

    static constexpr engine::Vector3 kGridCentre{0, -2, 0};
    static constexpr engine::Vector3 kTrash{3.5f, -7, 0};
    static constexpr engine::Vector3 kTrack{0, 5, 0};

    std::filesystem::path dir_;
    static constexpr engine::IClock::TimePoint kStartTime{std::chrono::seconds(1710408413)};
    engine::TestClock* clock_ = nullptr;  // owned by the registry
    int maxColumn_ = 4;
    ItemNodeGroupData catalogue_ = MakeCatalogue(6);
    LevelData levels_ = MakeLevels();
    std::unique_ptr<engine::World> world_;
    std::unique_ptr<engine::HeadlessBackend> backend_;
    GameManager* board_ = nullptr;
    engine::Vector2 pointer_;
};

}  // namespace boardtest
