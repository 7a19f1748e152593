// What the analytics client costs the frame: one event journaled (written and synced),
// and one poll while an upload waits on a peer that never answers.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/services/Analytics.h"
#include "engine/services/Services.h"

namespace {

// A loopback port that takes connections into its backlog and never answers them.
class SilentPeer {
public:
    // Port 0, left by the zeroed address, lets the kernel pick a free one, and getsockname reads
    // it back for Url(). accept is never called: the kernel completes the connection from the
    // backlog, so a client connects, sends and then waits.
    SilentPeer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 16);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~SilentPeer() { ::close(fd_); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/collect"; }

private:
    int fd_ = -1;
    int port_ = 0;
};

class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/carmerge-bench-analytics-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The services are reset and given a test clock before the client is constructed. The hour-long
// request timeout keeps a hanging upload from ending by itself during the measurement.
std::unique_ptr<engine::DesktopAnalytics> Client(const std::filesystem::path& folder, const std::string& url) {
    engine::Services::Reset();
    engine::Services::Install(std::make_unique<engine::TestClock>(std::chrono::system_clock::now()));
    engine::DesktopAnalytics::Options options;
    options.journal = folder / "analytics.jsonl";
    options.uploadUrl = url;
    options.requestTimeoutSeconds = 3600;
    return std::make_unique<engine::DesktopAnalytics>(std::move(options));
}

void BM_LogEvent(benchmark::State& state) {
    TempFolder folder;
    auto client = Client(folder.path(), {});
    for (auto _ : state) client->LogEvent("touch_button", {{"name", "find_shop"}});
    // The client goes before the services are reset, and the folder, declared first, is removed
    // last, after the client that journals into it is gone.
    client.reset();
    engine::Services::Reset();
}
BENCHMARK(BM_LogEvent);

void BM_PollWhileAnUploadHangs(benchmark::State& state) {
    TempFolder folder;
    SilentPeer peer;
    auto client = Client(folder.path(), peer.Url());
    // The queued events give the upload something to send, and the first Poll runs outside the
    // timed loop so that its cost is not counted.
    for (int i = 0; i < 200; ++i) client->LogEvent("touch_button", {{"name", "find_shop"}});
    client->Poll();
    for (auto _ : state) client->Poll();
    // Checks the setup: 1 means an upload was still in progress after the last timed poll.
    state.counters["uploading"] = client->IsUploading() ? 1 : 0;
    client.reset();
    engine::Services::Reset();
}
BENCHMARK(BM_PollWhileAnUploadHangs);

}  // namespace

BENCHMARK_MAIN();
