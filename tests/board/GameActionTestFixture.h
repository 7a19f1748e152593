/*
 * Supplies the base class and small data builders for tests that move rewards through simulated
 * time. SetUp prepares the store, clock, world and backend and loads the player; the test then
 * calls BuildScene itself, so it can change static state or pool sizes first. BuildScene adds the
 * components and runs one frame, after which time passes only when the test runs frames or
 * advances the clock. The controller pointers are usable only between BuildScene and TearDown.
 */
#pragma once
// A small scene for the reward actions and earnings: the action bus, the pools of
// flying pieces, bursts and floating texts, the game data, and the three controllers
// (GameActionManager, GameIdleAction, EarningManager), over a real store in a
// temporary folder. Without a board, a HUD or an application manager.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board/FXCoin.h"
#include "board/FxLevelUp.h"
#include "board/GameActionManager.h"
#include "board/GameIdleAction.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/services/Services.h"
#include "engine/services/Settings.h"
#include "engine/services/Storage.h"
#include "frame/ActionEventDispatcher.h"
#include "frame/Contains.h"
#include "frame/GameData.h"
#include "frame/PoolComponent.h"
#include "frame/PoolEnums.h"
#include "frame/PoolManager.h"
#include "frame/PoolRegister.h"
#include "frame/ProcessState.h"
#include "income/EarningManager.h"
#include "state/DataHelper.h"
#include "state/PlayerData.h"
#include "tests/board/TestStore.h"

namespace actiontest {

using PoolEnums::PoolId;

// Templates create their object inactive; taking it from the pool is what makes it visible.
inline engine::GameObject* MakePiece(engine::Transform* parent) {
    return engine::GameObject::Create("Piece", parent, false);
}

// Returns a factory, not an object: the pool calls it for each copy it needs. The id is captured
// by value because the call happens after this function has returned.
inline PoolTemplate MakeBurst(PoolId id) {
    return [id](engine::Transform* parent) {
        engine::GameObject* object = engine::GameObject::Create("Burst", parent, false);
        object->AddComponent<PoolComponent>(static_cast<std::int32_t>(id), 0.5f);
        return object;
    };
}

// The quantity is the number of objects made in advance; expand decides whether the pool may make
// more once those are in use.
inline PoolData Row(PoolId id, PoolTemplate prefab, int quantity, bool expand = true) {
    return PoolData{static_cast<std::int32_t>(id), std::move(prefab), quantity, expand};
}

// Only level, profit, unit and circle time vary. The name follows the level, so level 3 gives "Car
// 3", and the upgrade coefficient is fixed at 1.5.
inline ItemNodeData MakeCar(int level, float profitPerSec, float perCircleTime, int unit = 0) {
    ItemNodeData car;
    car.Name = "Car " + std::to_string(level);
    car.Level = level;
    car.ProfitPerSec = profitPerSec;
    car.ProfitPerSecUnit = unit;
    car.PerCircleTime = perCircleTime;
    car.ProfitPerUpgradeCoefficient = 1.5f;
    return car;
}

// The IncreaseEarnCoins row with coefficient 2 (bonus 2^L percent).
inline EquipmentData EarningEquipment() {
    EquipmentData data;
    data.Name = "Turbo";
    data.AbilityId = AbilityId::IncreaseEarnCoins;
    data.CurrencyId = 2;
    data.UpgradeCoefficient = 2;
    data.Price = 100;
    data.PriceCoefficient = 2;
    data.UpgradeFromLevel = 1;
    data.MaxLevel = 5;
    return data;
}

// One world per test. GoogleTest makes a new instance for each test, so members start fresh, while
// static state has to be reset by hand.
class ActionSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first, so that nothing static from an earlier test reaches the store or the player
        // loaded below.
        ResetProcessState();
        InstallTestStore("/tmp/action-test-XXXXXX", dir_);
        // A fatal assertion inside a helper returns only from that helper, so SetUp has to stop
        // here itself.
        if (HasFatalFailure()) return;
        // The clock stands still until a test advances it, which makes time stamps repeatable.
        clock_ = engine::Services::Install(std::make_unique<engine::TestClock>(kStartTime));
        world_ = std::make_unique<engine::World>();
        world_->MakeCurrent();
        backend_ = std::make_unique<engine::HeadlessBackend>(*world_);
        // A fixed seed makes random delays and offsets the same on every run.
        engine::Random::InitState(7);
        // Reads through the store installed above, so it cannot move ahead of it.
        PlayerData::Load();
    }

    void TearDown() override {
        // The backend was built on a reference to the world and so goes first. Process state is
        // reset only once the world's objects are gone.
        backend_.reset();
        world_.reset();
        ResetProcessState();
        // dir_ lies inside the temporary folder, so its parent is removed to take the whole tree.
        std::filesystem::remove_all(dir_.parent_path());
    }

    // Pool sizes of the flying pieces; 0 with expand off makes an empty pool.
    void BuildScene(int coinPieces = 6, int diamondPieces = 10, bool expand = true) {
        // The event bus and the pool manager exist before the components that register with them
        // or draw from them.
        engine::GameObject::Create("Actions")->AddComponent<ActionEventDispatcher>();
        engine::GameObject::Create("PoolManager")->AddComponent<PoolManager>();
        std::vector<PoolData> rows{
            Row(PoolId::FxItem_Coins, &MakePiece, coinPieces, expand),
            Row(PoolId::FxItem_Diamond, &MakePiece, diamondPieces, expand),
            Row(PoolId::FxExplode_Firework, MakeBurst(PoolId::FxExplode_Firework), 2),
            Row(PoolId::FxTapCoins, MakeBurst(PoolId::FxTapCoins), 1),
            Row(PoolId::FxUIRaiseGold,
                [](engine::Transform* parent) { return FXCoin::CreateTemplate(parent, PoolId::FxUIRaiseGold); }, 2),
            Row(PoolId::FxRaiseGold,
                [](engine::Transform* parent) { return FXCoin::CreateTemplate(parent, PoolId::FxRaiseGold); }, 2),
            Row(PoolId::FxLevelUp,
                [](engine::Transform* parent) { return FxLevelUp::CreateTemplate(parent, PoolId::FxLevelUp); }, 1),
        };
        engine::GameObject::Create("Pools")->AddComponent<PoolRegister>(std::move(rows));
        data_ = engine::GameObject::Create("GameData")->AddComponent<GameData>();
        // The data is filled in before the controllers are created and before the first frame
        // runs.
        data_->EquipmentData._EquipmentData.push_back(EarningEquipment());
        // A coefficient of 3 gives the multiplier of 4 that the reward tests expect.
        data_->MultiRewardData.UpgradeCoefficient = 3;
        actions_ = engine::GameObject::Create("GameActionManager")->AddComponent<GameActionManager>();
        actions_->_PositionHubCoins = {-3, 7, 0};
        actions_->_PositionHubDiamonds = {0, 7, 0};
        idle_ = engine::GameObject::Create("GameIdleAction")->AddComponent<GameIdleAction>();
        earning_ = engine::GameObject::Create("EarningManager")->AddComponent<EarningManager>();
        backend_->RunFrame();  // pools fill in Start
    }

    // What the store holds now (what a restart would read).
    static double StoredCoins() { return std::stod(PlayerData::LoadPref(PlayerData::KeyCoins, std::string("0"))); }
    // Diamonds are stored as an int, coins as text that is parsed; both read as 0 when nothing was
    // saved.
    static int StoredDiamonds() { return PlayerData::LoadPref(PlayerData::KeyDiamonds, 0); }

    void RunSeconds(double seconds) { backend_->RunSeconds(seconds); }

    std::filesystem::path dir_;
    static constexpr engine::IClock::TimePoint kStartTime{std::chrono::seconds(1710408413)};
    engine::TestClock* clock_ = nullptr;  // owned by the registry
    std::unique_ptr<engine::World> world_;
    std::unique_ptr<engine::HeadlessBackend> backend_;
    // Set by BuildScene and null before it. The components belong to objects in world_, so these
    // pointers do not own them.
    GameData* data_ = nullptr;
    GameActionManager* actions_ = nullptr;
    GameIdleAction* idle_ = nullptr;
    EarningManager* earning_ = nullptr;
};

}  // namespace actiontest
