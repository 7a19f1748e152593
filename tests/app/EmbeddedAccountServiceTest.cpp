// The account service the game starts beside itself when no address is set, with the
// real service executable of this build: the address it sets, a signed request it
// answers with the secret it got through the file, the secret's file gone and never on
// the command line, the stop (the pid gone), a configured address starting nothing,
// and the ways a start can fail without stopping the game.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/EmbeddedAccountService.h"
#include "engine/core/Log.h"
#include "engine/net/Http.h"
#include "engine/services/Settings.h"
#include "tests/app/GameProcess.h"
#include "tools/account_service/Protocol.h"

namespace {

using carmerge::EmbeddedAccountService;
using namespace std::chrono_literals;

// MakeSettings hands this key and secret to the service and TimeCode signs requests with them, so
// both ends must use the same constants for a request to pass.
constexpr const char* kKey = "20240314092653";
constexpr const char* kSecret = "Kq7Zr2Xb9TmW";

// Signal 0 delivers nothing and only checks that the process exists. ESRCH is required because
// EPERM would mean it still runs. A child that has ended but was not waited for still counts as
// existing, so true also shows that it was reaped.
bool PidGone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

// A file that cannot be opened reads as an empty string. The binary mode and the iterators keep
// NUL bytes, which the command line read from /proc needs.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The files of the folder whose names start with `prefix`.
int FilesStartingWith(const std::filesystem::path& folder, const std::string& prefix) {
    int count = 0;
    // Each match adds 1, since the bool converts to int. The iterator throws when the folder does
    // not exist, so a caller that is unsure must check first.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        count += entry.path().filename().string().starts_with(prefix);
    return count;
}

class EmbeddedAccountServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/carmerge-embedded-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        data_ = root_ / "data";
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    // emplace leaves a key that is already present alone, so the values a test passes win over
    // these defaults. For example, an empty account_app_secret from the caller stays empty and is
    // not replaced by kSecret.
    engine::Settings MakeSettings(std::map<std::string, std::string> values) const {
        values.emplace("data_dir", data_.string());
        values.emplace("account_app_key", kKey);
        values.emplace("account_app_secret", kSecret);
        values.emplace("account_service_path", ACCOUNT_SERVICE_EXECUTABLE);
        values.emplace("account_api_host", "");
        values.emplace("analytics_url", "");
        return engine::Settings(std::move(values), nullptr);
    }

    // A signed time request, answered as the envelope's code (nothing when no answer).
    static std::optional<int> TimeCode(const std::string& host, const std::string& secret) {
        account::Pairs pairs{{"timestamp", std::to_string(std::time(nullptr))}, {"appKey", kKey}, {"version", "0.1.0"}};
        // The signature is computed over the three pairs above and only then appended, so it never
        // covers itself.
        pairs.push_back({"sign", account::Sign(pairs, secret)});
        engine::CurlHttpClient http;
        engine::HttpRequest request;
        request.url = host + "/api/extApi/time?" + account::QueryString(pairs);
        std::optional<engine::HttpResponse> answer;
        // The callback fills `answer` while the loop below drives the client with Poll. The loop
        // ends at the first response, or after ten seconds without one.
        http.Send(request, [&](const engine::HttpResponse& response) { answer = response; });
        const auto limit = std::chrono::steady_clock::now() + 10s;
        while (!answer && std::chrono::steady_clock::now() < limit) {
            http.Poll();
            std::this_thread::sleep_for(1ms);
        }
        // A transport error counts as no answer, so a stopped service gives nullopt while a
        // refused request still gives its code.
        if (!answer || !answer->error.empty()) return std::nullopt;
        // With exceptions turned off, a malformed body parses to a discarded value, which is no
        // object and falls out at the next check.
        const nlohmann::json body = nlohmann::json::parse(answer->body, nullptr, false);
        if (!body.is_object() || !body.contains("code") || !body["code"].is_number_integer()) return std::nullopt;
        return body["code"].get<int>();
    }

    // An executable shell script in the test folder.
    std::filesystem::path Script(const std::string& name, const std::string& body) const {
        const std::filesystem::path path = root_ / name;
        // The temporary stream closes at the end of this statement. The script is therefore
        // complete, and no longer open for writing, before anything tries to execute it.
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }

    std::filesystem::path root_;
    // Only a path until a test or a start creates the folder. Scripts and their pid file go in
    // root_ beside it, so they never mix with what the service writes.
    std::filesystem::path data_;
};

}  // namespace

TEST_F(EmbeddedAccountServiceTest, AnEmptyAddressStartsTheServiceWhichAnswersUntilItIsStopped) {
    // A secret's file left by a game that died while starting the service goes too.
    std::filesystem::create_directories(data_);
    std::filesystem::permissions(data_, std::filesystem::perms::owner_all);
    // The count of files with this prefix further down covers both this leftover and the file the
    // new start makes.
    std::ofstream(data_ / "account_service.secret-AbC123") << kSecret;
    engine::Settings settings = MakeSettings({});
    auto service = EmbeddedAccountService::StartIfNeeded(settings);
    ASSERT_NE(service, nullptr) << ReadFile(data_ / "account_service.log");
    // The pid and the port are copied now because the checks after reset() need them when the
    // object is gone.
    const pid_t pid = service->Pid();
    const std::string host = "http://127.0.0.1:" + std::to_string(service->Port());
    EXPECT_EQ(settings.GetString("account_api_host"), host);
    EXPECT_EQ(settings.GetString("analytics_url"), host + "/analytics/events");

    // It took the secret from its file: a request signed with it passes, one with another fails.
    EXPECT_EQ(TimeCode(host, kSecret), 0);
    EXPECT_EQ(TimeCode(host, "not-the-secret"), static_cast<int>(account::Code::BadSignature));
    EXPECT_TRUE(std::filesystem::exists(data_ / "accounts.db"));
    EXPECT_EQ(FilesStartingWith(data_, "account_service.secret"), 0) << "the secret's file outlived the start";
    const std::string commandLine = ReadFile("/proc/" + std::to_string(pid) + "/cmdline");
    // Finding this flag also proves that the command line was really read, without which the
    // missing secret on the next line would show nothing.
    EXPECT_NE(commandLine.find("--exit-with-parent"), std::string::npos);
    EXPECT_EQ(commandLine.find(kSecret), std::string::npos) << "the secret is on the command line";

    // Destroying the object has to stop the process and wait for it, because the pid is checked
    // right after with no delay.
    service.reset();
    EXPECT_TRUE(PidGone(pid)) << "the service outlived the game";
    EXPECT_EQ(TimeCode(host, kSecret), std::nullopt);
    EXPECT_EQ(ReadFile(data_ / "account_service.log").find(kSecret), std::string::npos) << "the secret was logged";
}

TEST_F(EmbeddedAccountServiceTest, AConfiguredAddressOrAnalyticsAddressIsKept) {
    engine::Settings configured = MakeSettings({{"account_api_host", "https://accounts.example.test"}});
    EXPECT_EQ(EmbeddedAccountService::StartIfNeeded(configured), nullptr);
    EXPECT_EQ(configured.GetString("account_api_host"), "https://accounts.example.test");
    EXPECT_FALSE(std::filesystem::exists(data_ / "accounts.db")) << "a service started for a configured address";

    // Only the account address decides whether a service starts. An analytics address set alone
    // does not prevent it, and is left as configured.
    engine::Settings ownCollector = MakeSettings({{"analytics_url", "https://collector.example.test/c"}});
    auto service = EmbeddedAccountService::StartIfNeeded(ownCollector);
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(ownCollector.GetString("analytics_url"), "https://collector.example.test/c");
}

TEST_F(EmbeddedAccountServiceTest, AServiceThatCannotStartLogsOneWarningAndTheGameGoesOnOffline) {
    struct Case {
        const char* name;
        std::string program;
        std::map<std::string, std::string> more;
    };
    // The cases fail at different points: nothing to run, an exit before any port, a first line
    // that is not a port, and the real program without a secret. In "chatty", exec lets sleep take
    // over the shell's pid, so stopping that one process leaves no child behind.
    const std::vector<Case> cases = {
        {"missing executable", (root_ / "no-such-service").string(), {}},
        {"it exits at once", Script("exits", "echo 'cannot open the database' >&2; exit 1").string(), {}},
        {"its first line is no port", Script("chatty", "echo hello; exec sleep 30").string(), {}},
        {"no secret to give it", ACCOUNT_SERVICE_EXECUTABLE, {{"account_app_secret", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto values = c.more;
        values["account_service_path"] = c.program;
        engine::Settings settings = MakeSettings(values);
        // A new capture for each case keeps the count at one warning per failed start.
        engine::LogCapture log;
        EXPECT_EQ(EmbeddedAccountService::StartIfNeeded(settings), nullptr);
        EXPECT_EQ(log.Count("Account service: not started", spdlog::level::warn), 1u);
        EXPECT_EQ(settings.GetString("account_api_host"), "");
        // A start may fail before the data folder is made, and listing a missing folder would
        // throw.
        if (std::filesystem::exists(data_)) {
            EXPECT_EQ(FilesStartingWith(data_, "account_service.secret"), 0);
        }
    }
}

TEST_F(EmbeddedAccountServiceTest, AServiceThatNeverTellsItsPortIsStoppedAtTheTimeLimit) {
    EmbeddedAccountService::Options options;
    // The shell writes its own pid beside the script, then exec keeps that pid for sleep, so the
    // file names the very process Start has to stop. Nothing goes to standard output.
    options.executable = Script("silent", "echo $$ > \"$(dirname \"$0\")/silent.pid\"; exec sleep 30");
    options.dataDir = data_;
    options.appKey = kKey;
    options.appSecret = kSecret;
    options.portLimit = 300ms;
    options.stopGrace = 1s;
    std::string error;
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(EmbeddedAccountService::Start(options, error), nullptr);
    // The port limit and the stop grace add up to 1.3 seconds, so five leaves room for a slow
    // machine yet stays far below the script's 30 second sleep.
    EXPECT_LT(std::chrono::steady_clock::now() - began, 5s);
    EXPECT_NE(error.find("no port"), std::string::npos) << error;
    const std::string pid = ReadFile(root_ / "silent.pid");
    ASSERT_FALSE(pid.empty());
    EXPECT_TRUE(PidGone(std::stoi(pid)));
    EXPECT_EQ(FilesStartingWith(data_, "account_service.secret"), 0);
}

// The real executable: a run starts the service before its first request and stops it
// when the run ends: a headless run at its end or on a quit signal, a window run when
// its window closes.
TEST_F(EmbeddedAccountServiceTest, TheGameRunsItForARunAndStopsItWhenTheRunEnds) {
    struct Case {
        const char* name;
        std::vector<std::string> mode;
        bool signalled;
    };
    // The signalled run is given a million seconds so that it cannot end by itself before the
    // signal arrives.
    const std::vector<Case> cases = {
        {"headless run to its end", {"--headless", "--every", "1", "--seconds", "2"}, false},
        {"headless run quit by SIGTERM", {"--headless", "--every", "1", "--seconds", "1000000"}, true},
        {"window closed", {"--offscreen", "--mute", "--seconds", "2"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without the previous log and database, so the pid and the files found
        // belong to this run.
        std::filesystem::remove_all(data_);
        std::vector<std::string> arguments{"--data-root", carmerge::testing::ShippedDataRoot(), "--data-dir", data_.string()};
        arguments.insert(arguments.end(), c.mode.begin(), c.mode.end());
        carmerge::testing::GameProcess game(arguments);
        std::optional<pid_t> runningPid;
        // The pid is parsed out of the game's own log. From "(pid 4242)" the text after the five
        // characters "(pid " is "4242)", and stoi stops at the bracket. A missing log reads as
        // empty and gives nullopt.
        auto servicePid = [&]() -> std::optional<pid_t> {
            const std::string log = ReadFile(data_ / "logs" / "carmerge.log");
            const std::size_t started = log.find("Account service: started on http://127.0.0.1:");
            if (started == std::string::npos) return std::nullopt;
            const std::size_t at = log.find("(pid ", started);
            if (at == std::string::npos) return std::nullopt;
            return static_cast<pid_t>(std::stoi(log.substr(at + 5)));
        };
        if (c.signalled) {
            // The first progress line shows that the run is under way, so the service must have
            // been started and logged by then.
            ASSERT_TRUE(game.WaitForOutput("[     1.0 s]", 60s)) << game.out();
            runningPid = servicePid();
            ASSERT_TRUE(runningPid.has_value());
            EXPECT_FALSE(PidGone(*runningPid)) << "the service was not running during the run";
            game.Signal(SIGTERM);
        }
        const carmerge::testing::ProcessEnd end = game.Wait(60s);
        EXPECT_TRUE(end.exited) << end.err;
        // A handled signal ends in a normal exit with 128 plus its number, 143 for SIGTERM (15),
        // rather than in death by the signal.
        EXPECT_EQ(end.code, c.signalled ? 128 + SIGTERM : 0) << end.err;
        const std::optional<pid_t> pid = servicePid();
        ASSERT_TRUE(pid.has_value()) << ReadFile(data_ / "logs" / "carmerge.log");
        EXPECT_TRUE(PidGone(*pid)) << "the service outlived the game";
        EXPECT_EQ(ReadFile(data_ / "logs" / "carmerge.log").find("did not stop on SIGTERM"), std::string::npos)
            << "the service had to be killed: a kept-alive connection held its stop";
        EXPECT_TRUE(std::filesystem::exists(data_ / "accounts.db"));
        EXPECT_EQ(FilesStartingWith(data_, "account_service.secret"), 0);
    }
}
