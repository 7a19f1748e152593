#pragma once
// A fresh process as far as the store can tell: real files in a temporary data
// directory, the store's settings, a world for the plugin singletons and no loaded
// document. Shared by the store's test files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/services/Services.h"
#include "frame/ProcessState.h"
#include "state/AES.h"
#include "state/DataHelper.h"

namespace storetest {

inline const std::string kKey = "h4nq8rvw2yjc6tpx";

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessState();
        char pattern[] = "/tmp/store-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = std::filesystem::path(pattern) / "data";
        engine::Services::Install(std::make_unique<engine::Settings>(
            std::map<std::string, std::string>{{"store_key", kKey},
                                               {"store_iv", "Wp3kRt9mQx2bLv7N"},
                                               {"data_dir", dir_.string()}},
            nullptr));
        auto device = std::make_unique<engine::TestDevice>();
        device->applicationId = "com.tolv.racer";
        engine::Services::Install(std::move(device));
        UseStorage(std::make_shared<engine::FileOps>());
        previousLevel_ = engine::Log().level();
        engine::Log().set_level(spdlog::level::info);
    }

    void TearDown() override {
        engine::Log().set_level(previousLevel_);
        ResetProcessState();
        std::filesystem::remove_all(dir_.parent_path());
    }

    void UseStorage(std::shared_ptr<engine::FileOps> ops) {
        engine::Services::Install(std::make_unique<engine::DesktopStorage>(dir_, std::move(ops)));
    }

    std::filesystem::path CopyPath(int index) const { return dir_ / DataHelper::CopyNames()[index]; }
    std::string Copy(int index) const { return ReadFile(CopyPath(index)); }
    static std::string Encrypted(const std::string& plain) { return AES::EncryptByAES(plain, kKey); }

    // Simulates a restart: the next read loads from the files again.
    static void Restart() { DataHelper::ResetForTests(); }

    // The names in the data directory, sorted; none when it does not exist.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(dir_, error)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path dir_;
    engine::World world_;
    spdlog::level::level_enum previousLevel_ = spdlog::level::info;
};

}  // namespace storetest
