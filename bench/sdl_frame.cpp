// Frames of the real game scene through the SDL backend on SDL's offscreen driver with
// the software renderer at the layout's screen size: a returning player at the top
// level with a car on every cell of the largest board and as many cars running on the
// track as the level allows, the store in memory. Reports frames per second, heap
// allocations per frame and the widgets drawn. `kept` 0 draws the pictures as the
// renderer did before it kept them at their drawn size (scaled every frame); `retained`
// 0 draws every frame whole instead of only where it changed (and the share of the
// screen drawn again is reported); `composed` 0 leaves the changed rectangles to SDL's
// blits instead of the renderer's own pixel loops; so one run compares them; set
// CARMERGE_BENCH_SCREENSHOT to a PNG path to see the scene.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "bench/support/BenchSettings.h"
#include "bench/support/FullBoard.h"
#include "app/GameScene.h"
#include "app/SceneData.h"
#include "bench/support/AllocationCounter.h"
#include "board/GameManager.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/data/DataLoader.h"
#include "engine/services/Services.h"
#include "frame/ProcessState.h"
#include "income/GameMovingManager.h"
#include "state/PlayerData.h"

namespace {

class WindowScene {
public:
    WindowScene() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ResetProcessState();
        engine::Log().set_level(spdlog::level::off);
        engine::SetDataRoot(std::filesystem::path(CARMERGE_SOURCE_DIR) / "data");
        bench::InstallBenchSettings("/nonexistent/carmerge-bench");
        engine::Services::Install(std::make_unique<engine::MemoryStorage>());
        clock_ = engine::Services::Install(
            std::make_unique<engine::TestClock>(std::chrono::system_clock::time_point(std::chrono::seconds(1710408413))));

        data_ = std::make_shared<carmerge::SceneData>(carmerge::SceneData::Load());
        world_ = std::make_unique<engine::World>();
        world_->random().Seed(7);
        PreparePlayer();

        engine::SdlBackendOptions window;
        window.width = data_->layout.screenWidth;
        window.height = data_->layout.screenHeight;
        window.hidden = true;
        window.softwareRenderer = true;
        backend_ = std::make_unique<engine::SdlBackend>(*world_, window);
        backend_->SetAfterFrame([this] {
            clock_->Advance(std::chrono::duration<double>(1.0 / 60));
            engine::Services::PollAll();
        });
        carmerge::GameScene::Register(data_);
        engine::SceneManager::LoadScene(std::string(carmerge::GameScene::kSceneName));
        // The cars pull away onto the track, pictures and texts are loaded.
        for (int i = 0; i < 5 * 60; ++i) backend_->RunFrame(1.0 / 60);
    }

    ~WindowScene() {
        world_->SendApplicationQuit();
        backend_.reset();
        world_.reset();
        ResetProcessState();
    }

    engine::SdlBackend& backend() { return *backend_; }

private:
    void PreparePlayer() {
        PlayerData::Load();
        const int top = data_->levels.GetMaxLevel();
        PlayerData::Level = top;
        PlayerData::SaveLevel();
        PlayerData::SaveTutorial(GameManager::kTutorialHowToPlayGame, 1);
        bench::StoreFullBoard(data_->layout._MaxColumn, data_->layout._MaxRow, data_->levels.GetMaxItemInPlayWithLevel(top));
    }

    engine::TestClock* clock_ = nullptr;  // owned by the registry
    std::shared_ptr<carmerge::SceneData> data_;
    std::unique_ptr<engine::World> world_;
    std::unique_ptr<engine::SdlBackend> backend_;
};

void BM_SdlFrame(benchmark::State& state) {
    WindowScene scene;
    engine::SdlBackend& backend = scene.backend();
    backend.renderer().keepPicturesAtDrawnSize = state.range(0) != 0;
    backend.renderer().retainFrames = state.range(1) != 0;
    backend.renderer().composeFrames = state.range(2) != 0;
    for (int i = 0; i < 30; ++i) backend.RunFrame(1.0 / 60);  // pictures at their drawn sizes
    if (const char* shot = std::getenv("CARMERGE_BENCH_SCREENSHOT"); shot && *shot) backend.SaveScreenshot(shot);
    const long long before = bench_support::Allocations();
    const int turnedBefore = backend.renderer().turnedMade();
    double drawnArea = 0;
    for (auto _ : state) {
        backend.RunFrame(1.0 / 60);
        drawnArea += static_cast<double>(backend.renderer().lastDrawnArea());
    }
    const double frames = static_cast<double>(state.iterations());
    int width = 0, height = 0;
    SDL_RenderGetLogicalSize(backend.sdlRenderer(), &width, &height);
    state.counters["redrawn_pct"] = width * height > 0 ? 100 * drawnArea / frames / (width * height) : 0;
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["allocs_per_frame"] = static_cast<double>(bench_support::Allocations() - before) / frames;
    state.counters["drawn"] = backend.renderer().drawnCount();
    state.counters["turned_made_per_frame"] = (backend.renderer().turnedMade() - turnedBefore) / frames;
    GameManager* board = GameManager::Instance();
    state.counters["cars_parked"] = board ? board->_MaxNodeActive - board->_NumberBaseActive : 0;
    state.counters["cars_running"] =
        GameMovingManager::Instance() ? GameMovingManager::Instance()->GetMovingCount() : 0;
    state.SetLabel(backend.rendererName() +
                   (state.range(0) ? ", pictures kept at their drawn size" : ", pictures scaled every frame") +
                   (state.range(1) ? ", drawn where changed" : ", drawn whole") +
                   (state.range(1) && !state.range(2) ? " by SDL alone" : ""));
}
BENCHMARK(BM_SdlFrame)
    ->ArgNames({"kept", "retained", "composed"})
    ->Args({1, 1, 1})
    ->Args({1, 1, 0})
    ->Args({1, 0, 1})
    ->Args({0, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
