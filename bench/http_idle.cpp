// What the online part costs a frame when nothing is in flight: the HTTP client's Poll,
// and the frame loop's poll of every service with the account's own ones (HTTP, remote
// settings, push messages) created and idle.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "engine/net/Http.h"
#include "engine/services/Services.h"

namespace {

void BM_HttpPollIdle(benchmark::State& state) {
    engine::CurlHttpClient http;
    for (auto _ : state) http.Poll();
}
BENCHMARK(BM_HttpPollIdle);

void BM_OnlineServicesPollIdle(benchmark::State& state) {
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "carmerge-bench-online";
    std::filesystem::create_directories(data);
    engine::Services::Reset();
    // A port nobody listens on: the first remote-settings fetch and push poll are
    // refused at once, then nothing is in flight until the next poll is due.
    engine::Services::Install(std::make_unique<engine::Settings>(std::map<std::string, std::string>{
        {"account_api_host", "http://127.0.0.1:9"}, {"data_dir", data.string()}, {"push_poll_seconds", "3600"}}));
    engine::Services::Http();
    engine::Services::RemoteSettings().FetchAndActivate(0, [](bool) {});
    engine::Services::Messaging();
    const auto settle = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < settle) {
        engine::Services::PollAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (engine::Services::Http().Pending() != 0) state.SkipWithError("a request is still in flight");
    for (auto _ : state) engine::Services::PollAll();
    engine::Services::Reset();
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_OnlineServicesPollIdle);

}  // namespace

BENCHMARK_MAIN();
