// The reference account service under load: signed balance changes from 64 clients at
// once over loopback, each on its own kept-alive connection. Reports the changes per
// second the service sustains and the 99th-percentile latency a client sees.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <spdlog/spdlog.h>

#include "tools/account_service/Protocol.h"
#include "tools/account_service/Service.h"

namespace {

// Signed() signs with this pair and the service is configured from it, so both ends change
// together.
constexpr const char* kKey = "20240314092653";
constexpr const char* kSecret = "k3Ys3cr3tQ7x";

std::int64_t Now() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// Builds the full parameter list of one request: the common fields, the user when there is one,
// the caller's own pairs, then the signature. Sign runs on the list before "sign" is appended, so
// the signature covers every other pair but not itself; a pair added after it would go unsigned.
// Registration passes an empty userId, which leaves that field out.
account::Pairs Signed(account::Pairs own, const std::string& userId) {
    account::Pairs pairs{{"timestamp", std::to_string(Now())}, {"appKey", kKey}, {"version", "0.1.0"}};
    if (!userId.empty()) pairs.push_back({"userId", userId});
    pairs.insert(pairs.end(), own.begin(), own.end());
    pairs.push_back({"sign", account::Sign(pairs, kSecret)});
    return pairs;
}

void BM_SignedBalanceChanges(benchmark::State& state) {
    const int clients = static_cast<int>(state.range(0));
    const int perClient = static_cast<int>(state.range(1));
    spdlog::set_level(spdlog::level::warn);
    // mkdtemp replaces the trailing XXXXXX in place, so this must be a mutable string; after the
    // call it holds the path of the new folder.
    std::string pattern = (std::filesystem::temp_directory_path() / "account-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("no temp folder");
        return;
    }
    std::filesystem::path folder = pattern;

    account::ServiceOptions options;
    options.appKey = kKey;
    options.appSecret = kSecret;
    options.dbPath = (folder / "accounts.db").string();
    options.threads = clients + 8;  // every kept-alive client holds a server thread
    account::AccountService service(options);
    int port = service.Start();

    std::vector<std::string> users;
    {
        httplib::Client client("127.0.0.1", port);
        // One account per client, in index order: thread c later changes only users[c], so the
        // load is spread over 64 separate balances.
        for (int i = 0; i < clients; ++i) {
            auto res = client.Post("/api/extApi/sign/register", account::JsonBody(Signed({}, "")), "application/json");
            users.push_back(nlohmann::json::parse(res->body)["data"]["userId"]);
        }
    }

    std::vector<double> latencies;
    std::atomic<int> failures{0};
    double seconds = 0;
    for (auto _ : state) {
        // Each thread appends only to its own slot and the outer vector is never resized while
        // they run, so no lock is needed. The slots are read only after the joins.
        std::vector<std::vector<double>> perThread(clients);
        // The extra place is for this thread: with 64 clients the barrier opens at the 65th
        // arrival, so no client sends a change before all have finished their connection attempts.
        std::barrier start(clients + 1);
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c) {
            threads.emplace_back([&, c] {
                httplib::Client client("127.0.0.1", port);
                client.set_keep_alive(true);
                client.set_tcp_nodelay(true);
                perThread[c].reserve(perClient);
                // The connection is opened before the clock starts; the listen backlog
                // is small, so a burst of 64 connects may need a second try.
                for (int attempt = 0; attempt < 5 && !client.Get("/remote/settings"); ++attempt) {
                }
                start.arrive_and_wait();
                for (int i = 0; i < perClient; ++i) {
                    // The body is built and signed before the clock is read, which keeps the
                    // client's hashing and JSON work out of the latency. Signing per request also
                    // gives each one a current timestamp.
                    std::string body = account::JsonBody(Signed(
                        {{"dataKey", "racerDiamond"}, {"value", "50", true}, {"source", "CarDiaTask"}, {"type", "increase"}},
                        users[c]));
                    auto begin = std::chrono::steady_clock::now();
                    auto res = client.Post("/api/extApi/sign/user/data/change", body, "application/json");
                    auto end = std::chrono::steady_clock::now();
                    if (!res || res->status != 200) {
                        // The atomic post-increment returns 0 to exactly one thread, so a run with
                        // many failures logs only the first; the rest show up in the failures
                        // counter.
                        if (failures++ == 0)
                            spdlog::warn("change failed: {}", res ? res->body : httplib::to_string(res.error()));
                    }
                    perThread[c].push_back(std::chrono::duration<double, std::milli>(end - begin).count());
                }
            });
        }
        auto begin = std::chrono::steady_clock::now();
        start.arrive_and_wait();
        for (auto& t : threads) t.join();
        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.SetIterationTime(elapsed);
        // Summed over the iterations, because the latencies also pile up across them and the rate
        // divides one total by the other.
        seconds += elapsed;
        for (auto& v : perThread) latencies.insert(latencies.end(), v.begin(), v.end());
    }
    service.Stop();
    std::sort(latencies.begin(), latencies.end());
    // Needs the sorted vector. With 3 iterations of 64 clients and 200 changes there are 38400
    // samples, so p99 reads index 38016; the min keeps p = 1 inside the range.
    auto percentile = [&](double p) {
        return latencies.empty() ? 0.0 : latencies[std::min(latencies.size() - 1, static_cast<std::size_t>(p * latencies.size()))];
    };
    state.counters["changes_per_s"] = static_cast<double>(latencies.size()) / seconds;
    state.counters["p50_ms"] = percentile(0.50);
    state.counters["p99_ms"] = percentile(0.99);
    state.counters["failures"] = failures.load();
    state.SetItemsProcessed(static_cast<std::int64_t>(latencies.size()));
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// Args become range(0), the clients, and range(1), the changes per client. Manual time makes the
// library use the value given to SetIterationTime.
BENCHMARK(BM_SignedBalanceChanges)->Args({64, 200})->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
