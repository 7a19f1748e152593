#pragma once
// What the fuzz targets share: one quiet process with the store's settings, a test
// device, a world for the plugin singletons and the player document kept in memory.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/DataLoader.h"
#include "engine/services/Services.h"
#include "state/DataHelper.h"

namespace fuzz {

inline const std::string kStoreKey = "h4nq8rvw2yjc6tpx";
inline const std::string kStoreIv = "Wp3kRt9mQx2bLv7N";

inline std::string Text(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Stops the run the way libFuzzer counts as a crash, with the broken rule named.
[[noreturn]] inline void Fail(const char* rule) {
    std::fprintf(stderr, "fuzz check failed: %s\n", rule);
    std::abort();
}

// Set up once per process; returns the world the singletons live in.
inline engine::World& Process() {
    static engine::World* world = [] {
        engine::Log().set_level(spdlog::level::off);
        engine::SetDataRoot(CARMERGE_FUZZ_DATA_ROOT);
        // No environment layer: a variable of the machine must not change the run.
        engine::Services::Install(std::make_unique<engine::Settings>(
            std::map<std::string, std::string>{{"store_key", kStoreKey},
                                               {"store_iv", kStoreIv},
                                               {"account_api_host", "http://127.0.0.1:9"},
                                               {"geoip_url", "http://127.0.0.1:9/geoip"}},
            [](const std::string&) { return std::optional<std::string>(); }));
        // A fixed moment (14 March 2024, 09:26:53 UTC), so a crash repeats on any day.
        engine::Services::Install(std::make_unique<engine::TestClock>(
            engine::IClock::TimePoint(std::chrono::seconds(1710408413))));
        auto device = std::make_unique<engine::TestDevice>();
        device->applicationId = "com.carmerge.fuzz";
        engine::Services::Install(std::move(device));
        return new engine::World();
    }();
    return *world;
}

// Answers every request on its next Poll with one body (the fuzzer's); an empty
// client never answers.
class AnsweringHttp final : public engine::HttpClient {
public:
    explicit AnsweringHttp(std::optional<std::string> body = std::nullopt) : body_(std::move(body)) {}

    RequestId Send(engine::HttpRequest, engine::HttpCallback callback) override {
        queued_.emplace_back(++last_, std::move(callback));
        return last_;
    }
    void Cancel(RequestId id) override {
        std::erase_if(queued_, [id](const auto& entry) { return entry.first == id; });
    }
    void Poll() override {
        if (!body_) return;
        auto answering = std::move(queued_);
        queued_.clear();
        for (auto& [id, callback] : answering) {
            engine::HttpResponse response;
            response.status = 200;
            response.body = *body_;
            callback(response);
        }
    }
    std::size_t Pending() const override { return queued_.size(); }

private:
    std::optional<std::string> body_;
    std::vector<std::pair<RequestId, engine::HttpCallback>> queued_;
    RequestId last_ = 0;
};

// An empty store in memory and no loaded document, as a new process on a new device.
inline engine::MemoryStorage& FreshStore() {
    engine::MemoryStorage* storage = engine::Services::Install(std::make_unique<engine::MemoryStorage>());
    DataHelper::ResetForTests();
    return *storage;
}

// A private folder for the targets that read files, removed at exit.
inline const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "carmerge-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) Fail("cannot make a scratch folder");
        std::atexit([] { std::filesystem::remove_all(ScratchFolder()); });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

inline std::filesystem::path WriteScratch(const std::string& name, const std::string& text) {
    const std::filesystem::path path = ScratchFolder() / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return path;
}

}  // namespace fuzz
