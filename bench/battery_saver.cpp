// What the battery saver saves: the real window frame loop (SDL's offscreen driver
// unless SDL_VIDEODRIVER names another) runs the game scene for a returning player
// with a full board and cars on the track, once at the full 60 frames per second and
// once with the saver's 30, for a fixed span of wall time each. Reports the process's
// CPU time per minute of play (every thread, and the frame loop's thread alone), the
// CPU share, and the frames drawn per second (and the share of what was drawn again
// that the renderer's own pixel loops drew; the `sdl` row leaves it all to SDL's
// blits). The `whole` rows draw every frame whole,
// as the renderer did before it drew frames only where they changed. The returning
// player's welcome-back panel is open over the board in those rows; the `board` rows
// collect it first, as a player does before leaving the game alone, and let the cars go
// round for kSettleSeconds (the renderer's turned copies of the cars fill in the first
// laps) before they measure the game left alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "bench/support/BenchSettings.h"
#include "bench/support/FullBoard.h"
#include "app/GameScene.h"
#include "app/SceneData.h"
#include "board/GameManager.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/data/DataLoader.h"
#include "engine/services/Services.h"
#include "engine/services/StorageWriter.h"
#include "frame/Contains.h"
#include "frame/ProcessState.h"
#include "income/GameMovingManager.h"
#include "income/OfflineManager.h"
#include "state/PlayerData.h"

namespace {

constexpr double kPlaySeconds = 10;    // measured, of wall time
constexpr double kWarmUpSeconds = 2;   // the scene starts, cars pull away, texts are drawn once
constexpr double kSettleSeconds = 20;  // of the board rows, before they measure
constexpr int kPlayerLevel = 20;       // every cell usable, ten places on the track

double CpuSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A returning player's game in a window: the store in a temporary folder holds the
// player level, the completed first-run tutorial, a car on every cell and as many of
// them running as the level allows, and the battery saver flag.
class WindowPlay {
public:
    explicit WindowPlay(bool batterySaver) {
        char pattern[] = "/tmp/carmerge-battery-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        root_ = pattern;
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        if (!driver || !*driver) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ResetProcessState();
        engine::Log().set_level(spdlog::level::off);
        engine::SetDataRoot(std::filesystem::path(CARMERGE_SOURCE_DIR) / "data");
        bench::InstallBenchSettings((root_ / "store").string());
        // The game's own store: the disk behind the writer thread.
        engine::Services::Install(
            std::make_unique<engine::StorageWriter>(std::make_unique<engine::DesktopStorage>(root_ / "store")));

        data_ = std::make_shared<carmerge::SceneData>(carmerge::SceneData::Load());
        world_ = std::make_unique<engine::World>();
        world_->random().Seed(11);
        PreparePlayer(batterySaver);

        engine::SdlBackendOptions window;
        window.width = data_->layout.screenWidth;
        window.height = data_->layout.screenHeight;
        window.hidden = true;
        backend_ = std::make_unique<engine::SdlBackend>(*world_, window);
        backend_->SetAfterFrame([] { engine::Services::PollAll(); });
        carmerge::GameScene::Register(data_);
        engine::SceneManager::LoadScene(std::string(carmerge::GameScene::kSceneName));
        backend_->Run(kWarmUpSeconds, false);
    }

    ~WindowPlay() {
        world_->SendApplicationQuit();
        backend_.reset();
        world_.reset();
        ResetProcessState();
        std::filesystem::remove_all(root_);
    }

    engine::SdlBackend& backend() { return *backend_; }
    engine::World& world() { return *world_; }
    double screenArea() const {
        return static_cast<double>(data_->layout.screenWidth) * data_->layout.screenHeight;
    }

private:
    void PreparePlayer(bool batterySaver) {
        PlayerData::Load();
        PlayerData::Level = kPlayerLevel;
        PlayerData::SaveLevel();
        PlayerData::SaveTutorial(GameManager::kTutorialHowToPlayGame, 1);
        bench::StoreFullBoard(data_->layout._MaxColumn, data_->layout._MaxRow,
                              data_->levels.GetMaxItemInPlayWithLevel(kPlayerLevel));
        Contains::SetIsBatteryOn(batterySaver);
    }

    std::filesystem::path root_;
    std::shared_ptr<carmerge::SceneData> data_;
    std::unique_ptr<engine::World> world_;
    std::unique_ptr<engine::SdlBackend> backend_;
};

void BM_WindowPlay(benchmark::State& state, bool batterySaver, bool retained, bool panelCollected = false,
                   bool composed = true) {
    WindowPlay play(batterySaver);
    play.backend().renderer().retainFrames = retained;
    play.backend().renderer().composeFrames = composed;
    if (panelCollected) {
        if (OfflineManager* offline = OfflineManager::Instance()) offline->DisableOfflineManager();
        play.backend().Run(kSettleSeconds, false);  // the panel closes, the cars go round
    }
    double cpu = 0, mainThread = 0, wall = 0;
    unsigned long long frames = 0;
    // The share of the screen each frame drew again, on average.
    double drawnShare = 0;
    unsigned long long drawnFrames = 0;
    double drawnArea = 0, composedArea = 0;
    engine::SdlRenderer& renderer = play.backend().renderer();
    const double screenArea = play.screenArea();
    play.backend().SetAfterFrame([&] {
        engine::Services::PollAll();
        drawnShare += static_cast<double>(renderer.lastDrawnArea()) / screenArea;
        drawnArea += static_cast<double>(renderer.lastDrawnArea());
        composedArea += static_cast<double>(renderer.lastComposedArea());
        ++drawnFrames;
    });
    for (auto _ : state) {
        const unsigned long long framesBefore = play.world().time().frameCount;
        const double cpuBefore = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double threadBefore = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const auto wallBefore = std::chrono::steady_clock::now();
        play.backend().Run(kPlaySeconds, false);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
        const double used = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore;
        mainThread += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - threadBefore;
        state.SetIterationTime(seconds);
        cpu += used;
        wall += seconds;
        frames += play.world().time().frameCount - framesBefore;
    }
    state.counters["cpu_s_per_min"] = wall > 0 ? cpu / wall * 60 : 0;
    state.counters["cpu_pct"] = wall > 0 ? cpu / wall * 100 : 0;
    // The frame loop's own thread; the rest is the store's writer and the libraries' threads.
    state.counters["frame_thread_s_per_min"] = wall > 0 ? mainThread / wall * 60 : 0;
    state.counters["drawn_share"] = drawnFrames > 0 ? drawnShare / static_cast<double>(drawnFrames) : 0;
    state.counters["composed_share"] = drawnArea > 0 ? composedArea / drawnArea : 0;
    state.counters["fps"] = wall > 0 ? static_cast<double>(frames) / wall : 0;
    state.counters["target_fps"] = play.world().time().targetFrameRate;
    GameManager* board = GameManager::Instance();
    state.counters["cars_parked"] = board ? board->_MaxNodeActive - board->_NumberBaseActive : 0;
    state.counters["cars_running"] =
        GameMovingManager::Instance() ? GameMovingManager::Instance()->GetMovingCount() : 0;
}

BENCHMARK_CAPTURE(BM_WindowPlay, full_speed, false, true)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_WindowPlay, battery_saver, true, true)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_WindowPlay, full_speed_board, false, true, true)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_WindowPlay, battery_saver_board, true, true, true)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
// The same drawn by SDL's blits alone, without the renderer's own pixel loops.
BENCHMARK_CAPTURE(BM_WindowPlay, battery_saver_board_sdl, true, true, true, false)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_WindowPlay, full_speed_whole, false, false)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_WindowPlay, battery_saver_whole, true, false)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
