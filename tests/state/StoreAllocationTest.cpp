// A save runs on every lap, so once its buffers have grown a save allocates nothing.
// (This file replaces the program's operator new to count allocations.)
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "bench/support/AllocationCounter.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/services/Services.h"
#include "engine/services/SimulationStorage.h"
#include "engine/services/StorageWriter.h"
#include "frame/ProcessState.h"
#include "state/DataHelper.h"

namespace {

using engine::Services;

// The storages a save may go through; the last two wrap the on-disk one, so their saves pass
// through an extra layer.
enum class Store { kInMemory, kOnDisk, kWriterThread, kSimulation };

class StoreAllocationTest : public ::testing::TestWithParam<Store> {
protected:
    void SetUp() override {
        ResetProcessState();
        char pattern[] = "/tmp/store-allocation-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        Services::Install(std::make_unique<engine::Settings>(
            std::map<std::string, std::string>{{"store_key", "h4nq8rvw2yjc6tpx"}, {"store_iv", "Wp3kRt9mQx2bLv7N"}},
            nullptr));
        Services::Install(std::make_unique<engine::TestDevice>());
        auto disk = std::make_unique<engine::DesktopStorage>(dir_ / "data");
        switch (GetParam()) {
            case Store::kInMemory: Services::Install(std::make_unique<engine::MemoryStorage>()); break;
            case Store::kOnDisk: Services::Install(std::move(disk)); break;
            case Store::kWriterThread:
                Services::Install(std::make_unique<engine::StorageWriter>(std::move(disk)));
                break;
            case Store::kSimulation:
                Services::Install(std::make_unique<engine::SimulationStorage>(std::move(disk)));
                break;
        }
        // The logger outlives the test, so its level is kept here and put back in TearDown().
        previousLevel_ = engine::Log().level();
        engine::Log().set_level(spdlog::level::warn);  // the store logs every save at info
    }
    void TearDown() override {
        engine::Log().set_level(previousLevel_);
        ResetProcessState();
        std::filesystem::remove_all(dir_);
    }

    std::filesystem::path dir_;
    engine::World world_;
    spdlog::level::level_enum previousLevel_ = spdlog::level::info;
};

TEST_P(StoreAllocationTest, AWarmSaveAllocatesNothing) {
    DataHelper::Document& document = DataHelper::GetData();
    // Fills the document directly, without 200 saves. The index ends each key and keeps them
    // distinct: 7 gives "ItemStatic-1-7".
    for (int i = 0; i < 200; ++i) document["ItemStatic-" + std::to_string(i % 6) + "-" + std::to_string(i)] = i;
    // Text outside ASCII and a fraction make the document's text more varied than plain short
    // integers would.
    document["PlayerLanguage"] = "中文";
    document["Speed"] = 0.1;
    // These two saves are the warm-up: they write the whole document once each and create the keys
    // that the loop then overwrites.
    DataHelper::SetInt("PlayerDiamonds", 1);
    DataHelper::SetString("PlayerCoins", "1000");
    // The writer thread's buffers grow as it takes the texts.
    engine::StorageWriter::WaitForAll();

    // Taken only after the wait, so that growth on the writer thread during the warm-up is not
    // charged to the loop.
    const long long before = bench_support::Allocations();
    for (int i = 0; i < 20; ++i) {
        DataHelper::SetInt("PlayerDiamonds", i);
        // The text differs from the previous one at every pass and is never longer than the "1000"
        // it first replaced. All three keys exist already, so the loop adds none to the document.
        DataHelper::SetString("PlayerCoins", i % 2 ? "1001" : "999");
        DataHelper::SetFloat("Speed", 0.5f);
    }
    EXPECT_EQ(bench_support::Allocations() - before, 0);
    // Proves that the saves counted above really changed the document: the last pass stores 19.
    EXPECT_EQ(DataHelper::GetInt("PlayerDiamonds", 0), 19);
}

// Gives each instance a readable suffix. Test names may hold only letters, digits and underscores,
// so a new storage kind needs a name of that form.
std::string StoreName(const ::testing::TestParamInfo<Store>& info) {
    switch (info.param) {
        case Store::kInMemory: return "InMemory";
        case Store::kOnDisk: return "OnDisk";
        case Store::kWriterThread: return "WriterThread";
        case Store::kSimulation: return "Simulation";
    }
    // Reached only for a value that is none of the enumerators; it gives every path a return
    // value.
    return "";
}

// Runs the same test once per storage. A kind added to the enum is tested only when it is listed
// here as well as handled in SetUp().
INSTANTIATE_TEST_SUITE_P(Storage, StoreAllocationTest,
                         ::testing::Values(Store::kInMemory, Store::kOnDisk, Store::kWriterThread, Store::kSimulation),
                         StoreName);

}  // namespace
