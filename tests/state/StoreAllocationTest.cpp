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
#include "frame/ProcessState.h"
#include "state/DataHelper.h"

namespace {

using engine::Services;

class StoreAllocationTest : public ::testing::TestWithParam<bool> {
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
        if (GetParam()) {
            Services::Install(std::make_unique<engine::DesktopStorage>(dir_ / "data"));
        } else {
            Services::Install(std::make_unique<engine::MemoryStorage>());
        }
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
    for (int i = 0; i < 200; ++i) document["ItemStatic-" + std::to_string(i % 6) + "-" + std::to_string(i)] = i;
    document["PlayerLanguage"] = "中文";
    document["Speed"] = 0.1;
    DataHelper::SetInt("PlayerDiamonds", 1);
    DataHelper::SetString("PlayerCoins", "1000");

    const long long before = bench_support::Allocations();
    for (int i = 0; i < 20; ++i) {
        DataHelper::SetInt("PlayerDiamonds", i);
        DataHelper::SetString("PlayerCoins", i % 2 ? "1001" : "999");
        DataHelper::SetFloat("Speed", 0.5f);
    }
    EXPECT_EQ(bench_support::Allocations() - before, 0);
    EXPECT_EQ(DataHelper::GetInt("PlayerDiamonds", 0), 19);
}

INSTANTIATE_TEST_SUITE_P(Storage, StoreAllocationTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "OnDisk" : "InMemory");
                         });

}  // namespace
