// Cost of saving the player document. Every SetInt serialises the whole document and
// encrypts it; the three copies are then replaced on disk (temp file, fsync, rename,
// directory fsync each) on the calling thread (the store on disk as it was), handed to
// the writer thread (the game's store on disk), or kept in memory (the simulation store).
// The frame benchmarks run the full game scene with a save in every frame and report the
// worst frame of 10,000; the first-frame benchmark starts the game with a full store.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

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
#include "engine/services/SimulationStorage.h"
#include "engine/services/StorageWriter.h"
#include "frame/GameData.h"
#include "frame/ProcessState.h"
#include "state/DataHelper.h"
#include "state/PlayerData.h"

namespace {

using engine::Services;

enum class Store {
    kDiskOnTheFrame,  // DesktopStorage called by the frame itself
    kDiskWriter,      // DesktopStorage behind the writer thread
    kMemory,          // SimulationStorage
};

const char* StoreLabel(Store store) {
    switch (store) {
        case Store::kDiskOnTheFrame: return "disk, replaced on the frame";
        case Store::kDiskWriter: return "disk, writer thread";
        case Store::kMemory: return "memory";
    }
    return "";
}

std::filesystem::path TemporaryFolder(const char* name) {
    const char* base = std::getenv("BENCH_STORE_DIR");
    std::string pattern = std::string(base ? base : "/tmp") + "/" + name + "-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
}

void InstallServices(const std::filesystem::path& dir, Store store) {
    bench::InstallBenchSettings(dir.string());
    auto disk = std::make_unique<engine::DesktopStorage>(dir);
    switch (store) {
        case Store::kDiskOnTheFrame: Services::Install(std::move(disk)); break;
        case Store::kDiskWriter: Services::Install(std::make_unique<engine::StorageWriter>(std::move(disk))); break;
        case Store::kMemory: Services::Install(std::make_unique<engine::SimulationStorage>(std::move(disk))); break;
    }
    engine::Log().set_level(spdlog::level::off);  // the store logs every read and write
}

// A store holding a document of `keys` entries, the size of a played game's document.
class DocumentFixture {
public:
    DocumentFixture(int keys, Store store) : dir_(TemporaryFolder("bench-store")) {
        ResetProcessState();
        InstallServices(dir_, store);
        Services::Install(std::make_unique<engine::TestDevice>());
        DataHelper::Document& document = DataHelper::GetData();
        for (int i = 0; i < keys; ++i) document["ItemStatic-" + std::to_string(i % 6) + "-" + std::to_string(i)] = i;
        DataHelper::SetData();
    }
    ~DocumentFixture() {
        ResetProcessState();
        std::filesystem::remove_all(dir_);
    }

private:
    engine::World world_;
    std::filesystem::path dir_;
};

void RunSetInt(benchmark::State& state, Store store) {
    DocumentFixture fixture(static_cast<int>(state.range(0)), store);
    int diamonds = 0;
    const long long before = bench_support::Allocations();
    for (auto _ : state) DataHelper::SetInt("PlayerDiamonds", ++diamonds);
    const long long made = bench_support::Allocations() - before;
    state.counters["allocs_per_set"] = static_cast<double>(made) / static_cast<double>(state.iterations());
    state.SetLabel(std::to_string(state.range(0)) + " keys, " + StoreLabel(store));
}

// 60 keys: a first session; 200: a full board, missions, levels and shop counters.
void BM_SetInt(benchmark::State& state) { RunSetInt(state, Store::kDiskOnTheFrame); }
BENCHMARK(BM_SetInt)->Arg(60)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_SetIntWriterThread(benchmark::State& state) { RunSetInt(state, Store::kDiskWriter); }
BENCHMARK(BM_SetIntWriterThread)->Arg(60)->Arg(200)->Unit(benchmark::kMicrosecond);

// The same save into memory: the serialise and encrypt share of the cost.
void BM_SetIntWithoutDisk(benchmark::State& state) { RunSetInt(state, Store::kMemory); }
BENCHMARK(BM_SetIntWithoutDisk)->Arg(60)->Arg(200)->Unit(benchmark::kMicrosecond);

// The game scene with a player at the top level, a full board and a full track.
class FullScene {
public:
    FullScene(const std::filesystem::path& dir, Store store) {
        ResetProcessState();
        engine::SetDataRoot(std::filesystem::path(CARMERGE_SOURCE_DIR) / "data");
        InstallServices(dir, store);
        clock_ = Services::Install(std::make_unique<engine::TestClock>(
            std::chrono::system_clock::time_point(std::chrono::seconds(1710408413))));
        data_ = std::make_shared<carmerge::SceneData>(carmerge::SceneData::Load());
        world_ = std::make_unique<engine::World>();
        world_->random().Seed(7);
        backend_ = std::make_unique<engine::HeadlessBackend>(*world_);
        backend_->SetAfterFrame([this] { clock_->Advance(std::chrono::duration<double>(backend_->step())); });
    }
    ~FullScene() {
        backend_.reset();
        world_.reset();
        ResetProcessState();
    }

    // Loads the player and shows the game scene: the first frame of a start.
    void Start() {
        PlayerData::Load();
        carmerge::GameScene::Register(data_);
        engine::SceneManager::LoadScene(std::string(carmerge::GameScene::kSceneName));
        backend_->RunFrame();
    }

    // A player at the top level with every cell holding a car and the track full.
    void Fill() {
        PlayerData::Load();
        PlayerData::Level = data_->levels.GetMaxLevel();
        PlayerData::SaveLevel();
        PlayerData::SaveTutorial(GameManager::kTutorialHowToPlayGame, 1);
        carmerge::GameScene::Register(data_);
        engine::SceneManager::LoadScene(std::string(carmerge::GameScene::kSceneName));
        backend_->RunFrame();
        bench::FillBoardAndTrack(*world_, *backend_);
    }

    void Quit() { world_->SendApplicationQuit(); }

    engine::HeadlessBackend& backend() { return *backend_; }

private:
    engine::TestClock* clock_ = nullptr;  // owned by the registry
    std::shared_ptr<carmerge::SceneData> data_;
    std::unique_ptr<engine::World> world_;
    std::unique_ptr<engine::HeadlessBackend> backend_;
};

double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(share * static_cast<double>(values.size())))];
}

// A frame of the full scene that also carries a save, as a lap or a purchase does.
void RunFramesThatSave(benchmark::State& state, Store store) {
    const std::filesystem::path dir = TemporaryFolder("bench-store-frames");
    {
        FullScene scene(dir, store);
        scene.Fill();
        std::vector<double> frames;
        frames.reserve(static_cast<std::size_t>(state.max_iterations));
        int diamonds = 0;
        for (auto _ : state) {
            const auto began = std::chrono::steady_clock::now();
            scene.backend().RunFrame();
            DataHelper::SetInt("PlayerDiamonds", ++diamonds);
            frames.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - began).count());
        }
        state.counters["median_us"] = Percentile(frames, 0.5);
        state.counters["p99_us"] = Percentile(frames, 0.99);
        state.counters["worst_us"] = frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end());
        state.counters["over_2ms_pct"] =
            100.0 * static_cast<double>(std::count_if(frames.begin(), frames.end(), [](double f) { return f > 2000; })) /
            static_cast<double>(std::max<std::size_t>(frames.size(), 1));
        state.SetLabel(StoreLabel(store));
    }
    std::filesystem::remove_all(dir);
}

void BM_FrameThatSaves(benchmark::State& state) { RunFramesThatSave(state, static_cast<Store>(state.range(0))); }
BENCHMARK(BM_FrameThatSaves)
    ->Arg(static_cast<int>(Store::kDiskOnTheFrame))
    ->Arg(static_cast<int>(Store::kDiskWriter))
    ->Arg(static_cast<int>(Store::kMemory))
    ->Iterations(10000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The first frame of a start with a full store (top level, full board and track): the
// loads and the saves the start makes before the game shows.
void BM_FirstFrameWithAFullStore(benchmark::State& state) {
    const Store store = static_cast<Store>(state.range(0));
    const std::filesystem::path dir = TemporaryFolder("bench-store-start");
    {
        FullScene filled(dir, Store::kDiskOnTheFrame);
        filled.Fill();
        filled.Quit();
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<FullScene>(dir, store);
        state.ResumeTiming();
        scene->Start();
        state.PauseTiming();
        scene->Quit();  // the start's saves reach the disk before the next start reads it
        scene.reset();
        state.ResumeTiming();
    }
    state.SetLabel(StoreLabel(store));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FirstFrameWithAFullStore)
    ->Arg(static_cast<int>(Store::kDiskOnTheFrame))
    ->Arg(static_cast<int>(Store::kDiskWriter))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
