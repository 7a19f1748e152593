// Cost of one save of the player document: every SetInt serialises the whole
// document, encrypts it and replaces the three copies on disk (temp file, fsync,
// rename, directory fsync each).
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/support/AllocationCounter.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/services/Services.h"
#include "frame/ProcessState.h"
#include "state/DataHelper.h"

namespace {

using engine::Services;

// A store in a temporary directory (on the disk of /tmp, or BENCH_STORE_DIR) or in
// memory, holding a document of `keys` entries, the size of a played game's document.
class StoreFixture {
public:
    StoreFixture(int keys, bool onDisk) {
        const char* base = std::getenv("BENCH_STORE_DIR");
        std::string pattern = std::string(base ? base : "/tmp") + "/bench-store-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        dir_ = pattern;
        ResetProcessState();
        Services::Install(std::make_unique<engine::Settings>(
            std::map<std::string, std::string>{{"store_key", "h4nq8rvw2yjc6tpx"},
                                               {"store_iv", "Wp3kRt9mQx2bLv7N"},
                                               {"data_dir", dir_.string()}},
            nullptr));
        Services::Install(std::make_unique<engine::TestDevice>());
        if (onDisk) {
            Services::Install(std::make_unique<engine::DesktopStorage>(dir_));
        } else {
            Services::Install(std::make_unique<engine::MemoryStorage>());
        }
        engine::Log().set_level(spdlog::level::warn);  // the store logs every read and write
        DataHelper::Document& document = DataHelper::GetData();
        for (int i = 0; i < keys; ++i) document["ItemStatic-" + std::to_string(i % 6) + "-" + std::to_string(i)] = i;
        DataHelper::SetData();
    }
    ~StoreFixture() {
        ResetProcessState();
        std::filesystem::remove_all(dir_);
    }

private:
    engine::World world_;
    std::filesystem::path dir_;
};

void BM_SetInt(benchmark::State& state) {
    StoreFixture store(static_cast<int>(state.range(0)), true);
    int diamonds = 0;
    const long long before = bench_support::Allocations();
    for (auto _ : state) DataHelper::SetInt("PlayerDiamonds", ++diamonds);
    const long long made = bench_support::Allocations() - before;
    state.counters["allocs_per_set"] = static_cast<double>(made) / static_cast<double>(state.iterations());
    state.SetLabel(std::to_string(state.range(0)) + " keys");
}
// 60 keys: a first session; 200: a full board, missions, levels and shop counters.
BENCHMARK(BM_SetInt)->Arg(60)->Arg(200)->Unit(benchmark::kMicrosecond);

// The same save into memory: the serialise and encrypt share of the cost.
void BM_SetIntWithoutDisk(benchmark::State& state) {
    StoreFixture store(static_cast<int>(state.range(0)), false);
    int diamonds = 0;
    const long long before = bench_support::Allocations();
    for (auto _ : state) DataHelper::SetInt("PlayerDiamonds", ++diamonds);
    const long long made = bench_support::Allocations() - before;
    state.counters["allocs_per_set"] = static_cast<double>(made) / static_cast<double>(state.iterations());
    state.SetLabel(std::to_string(state.range(0)) + " keys");
}
BENCHMARK(BM_SetIntWithoutDisk)->Arg(60)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
