// One headless frame of the full game scene: the largest board with every cell
// holding a car and as many cars running on the track as the top player level
// allows. Reports allocations per frame in the steady state (idle payouts, laps and
// their effects included), with the player's store in memory and on disk.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "bench/support/BenchSettings.h"
#include "bench/support/FullBoard.h"
#include "app/GameScene.h"
#include "app/SceneData.h"
#include "app/ScenePointer.h"
#include "bench/support/AllocationCounter.h"
#include "board/GameManager.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/data/DataLoader.h"
#include "engine/services/Services.h"
#include "engine/tween/TweenManager.h"
#include "frame/GameData.h"
#include "frame/ProcessState.h"
#include "income/GameMovingManager.h"
#include "state/PlayerData.h"

namespace {

// The game scene with a player at the top level, a full board and a full track.
class FullScene {
public:
    explicit FullScene(bool filesOnDisk) {
        char pattern[] = "/tmp/carmerge-bench-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        root_ = pattern;
        ResetProcessState();
        engine::SetDataRoot(std::filesystem::path(CARMERGE_SOURCE_DIR) / "data");
        bench::InstallBenchSettings((root_ / "store").string());
        if (filesOnDisk) {
            engine::Services::Install(std::make_unique<engine::DesktopStorage>(root_ / "store"));
        } else {
            engine::Services::Install(std::make_unique<engine::MemoryStorage>());
        }
        clock_ = engine::Services::Install(
            std::make_unique<engine::TestClock>(std::chrono::system_clock::time_point(std::chrono::seconds(1710408413))));
        engine::Log().set_level(spdlog::level::off);

        data_ = std::make_shared<carmerge::SceneData>(carmerge::SceneData::Load());
        world_ = std::make_unique<engine::World>();
        world_->random().Seed(7);
        PlayerData::Load();
        PlayerData::Level = data_->levels.GetMaxLevel();
        PlayerData::SaveLevel();
        PlayerData::SaveTutorial(GameManager::kTutorialHowToPlayGame, 1);

        backend_ = std::make_unique<engine::HeadlessBackend>(*world_);
        backend_->SetAfterFrame([this] { clock_->Advance(std::chrono::duration<double>(backend_->step())); });
        carmerge::GameScene::Register(data_);
        engine::SceneManager::LoadScene(std::string(carmerge::GameScene::kSceneName));
        backend_->RunFrame();

        bench::FillBoardAndTrack(*world_, *backend_);
    }

    ~FullScene() {
        backend_.reset();
        world_.reset();
        ResetProcessState();
        std::filesystem::remove_all(root_);
    }

    engine::HeadlessBackend& backend() { return *backend_; }
    engine::World& world() { return *world_; }

private:
    std::filesystem::path root_;
    engine::TestClock* clock_ = nullptr;  // owned by the registry
    std::shared_ptr<carmerge::SceneData> data_;
    std::unique_ptr<engine::World> world_;
    std::unique_ptr<engine::HeadlessBackend> backend_;
};

// Frames per benchmark run with the store on real files (each lap's coin save writes
// three copies and flushes them) or in memory (the game's own work alone).
void RunGameFrames(benchmark::State& state, bool filesOnDisk) {
    FullScene scene(filesOnDisk);
    long long total = 0;
    long long framesWithAllocations = 0;
    long long mostInOneFrame = 0;
    for (auto _ : state) {
        long long before = bench_support::Allocations();
        scene.backend().RunFrame();
        long long made = bench_support::Allocations() - before;
        total += made;
        if (made > 0) ++framesWithAllocations;
        mostInOneFrame = std::max(mostInOneFrame, made);
    }
    double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(total) / frames;
    // Payout frames allocate (texts, the store document); the others should not.
    state.counters["frames_allocating_pct"] = 100.0 * static_cast<double>(framesWithAllocations) / frames;
    state.counters["max_allocs_in_a_frame"] = static_cast<double>(mostInOneFrame);
    GameManager* board = GameManager::Instance();
    state.counters["cars_parked"] = board ? board->_MaxNodeActive - board->_NumberBaseActive : 0;
    state.counters["cars_running"] = GameMovingManager::Instance() ? GameMovingManager::Instance()->GetMovingCount() : 0;
    state.counters["tweens"] = static_cast<double>(scene.world().tweens().ActiveCount());
    state.counters["routines"] = static_cast<double>(scene.world().routines().Count());
}

void BM_GameFrame(benchmark::State& state) { RunGameFrames(state, false); }
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMicrosecond);

void BM_GameFrameStoreOnDisk(benchmark::State& state) { RunGameFrames(state, true); }
BENCHMARK(BM_GameFrameStoreOnDisk)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
