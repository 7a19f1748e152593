// Remote settings fetched over HTTP from a loopback peer: where the address comes from,
// activation and the completed event, what a failed fetch keeps, the cache age, the
// typed reads, and the scripted service's timing.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/RemoteSettings.h"
#include "engine/services/Services.h"
#include "frame/ProcessState.h"
#include "tests/helpers/LoopbackAnswers.h"

namespace {

using carmerge::testing::LoopbackAnswers;
using engine::DesktopRemoteSettings;
using engine::Services;
using namespace std::chrono_literals;

// Settings and the clock are installed as process-wide services, so each test starts and ends with
// a reset to keep one test's address or time out of the next.
class RemoteSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetProcessState(); }
    void TearDown() override { ResetProcessState(); }

    // The environment lookup here finds nothing, so variables on the machine running the tests
    // cannot change an address. Each call installs a new clock at the same start time and points
    // clock_ at it. Tests call this before they make the service under test.
    void UseSettings(std::map<std::string, std::string> values) {
        Services::Install(std::make_unique<engine::Settings>(
            std::move(values), [](const std::string&) { return std::optional<std::string>{}; }));
        clock_ = Services::Install(std::make_unique<engine::TestClock>(std::chrono::system_clock::time_point(1'700'000'000s)));
    }

    // Fetches and polls until the callback ran; the results of the event and the callback.
    struct Outcome {
        std::vector<bool> completed;  // OnCompleted, in order
        // Stays empty when the callback has not run within the time limit, so a comparison with
        // either true or false then fails.
        std::optional<bool> done;
    };
    // Drives one fetch to its end by polling both the service and the installed services, as a
    // game loop would. It also checks the order on the way: nothing before FetchAndActivate
    // returns, then the event, then the callback.
    Outcome Fetch(engine::IRemoteSettings& remote, double cacheAge) {
        Outcome outcome;
        // Only the address matters, as the subscriber's identity. Being static it is the same on
        // every call, so the Unsubscribe below can clear a subscription made under it earlier.
        static const char key = 0;
        remote.OnCompleted().Unsubscribe(&key);
        remote.OnCompleted().Subscribe(&key, [&outcome](bool ok) {
            EXPECT_FALSE(outcome.done.has_value()) << "the event came after the fetch's callback";
            outcome.completed.push_back(ok);
        });
        remote.FetchAndActivate(cacheAge, [&outcome](bool ok) { outcome.done = ok; });
        // This also holds for a fetch that needs no network, such as one met by a fresh document
        // or one with no address: its answer has to wait for a poll.
        EXPECT_FALSE(outcome.done.has_value()) << "the fetch answered before it returned";
        // The limit runs on the real steady clock, because the tests move the installed one by
        // hand with Advance and waiting on it would not end the loop.
        const auto limit = std::chrono::steady_clock::now() + 10s;
        while (!outcome.done && std::chrono::steady_clock::now() < limit) {
            remote.Poll();
            Services::PollAll();
            std::this_thread::sleep_for(1ms);
        }
        // The handler holds a reference to the local outcome, so it has to be gone before this
        // function returns.
        remote.OnCompleted().Unsubscribe(&key);
        return outcome;
    }

    engine::TestClock* clock_ = nullptr;
};

// With only a host given, the service appends /remote/settings, and a slash already at the end of
// the host must not be doubled. In the third case the host points elsewhere, so only the separate
// address can give 60.
TEST_F(RemoteSettingsTest, TheDocumentComesFromItsOwnAddressOrTheAccountHost) {
    LoopbackAnswers peer;
    peer.Answer("/remote/settings", R"({"notification_time":7200,"update_skip":true})");
    peer.Answer("/elsewhere.json", R"({"notification_time":60})");
    struct Case {
        const char* name;
        std::map<std::string, std::string> settings;
        const char* path;
        long long delay;
    };
    const std::vector<Case> cases = {
        {"from the account host", {{"account_api_host", peer.Host()}}, "/remote/settings", 7200},
        {"host with a trailing slash", {{"account_api_host", peer.Host() + "/"}}, "/remote/settings", 7200},
        {"own address wins", {{"account_api_host", "http://127.0.0.1:9"}, {"remote_settings_url", peer.Url("/elsewhere.json")}},
         "/elsewhere.json", 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The peer counts requests across all cases and the first two share a path, so the second
        // case starts at 1 and has to end at 2.
        const int before = peer.Requests(c.path);
        UseSettings(c.settings);
        DesktopRemoteSettings remote;
        const Outcome outcome = Fetch(remote, 0);
        EXPECT_EQ(outcome.done, true);
        EXPECT_EQ(outcome.completed, std::vector<bool>{true});
        EXPECT_EQ(peer.Requests(c.path), before + 1);
        // The fallback of 36000 differs from both 7200 and 60, so a match shows that the value
        // came from the document.
        EXPECT_EQ(remote.GetInt("notification_time", 36000), c.delay);
    }
}

TEST_F(RemoteSettingsTest, AFailedFetchCompletesNotOkAndKeepsWhatWasActive) {
    LoopbackAnswers peer;
    UseSettings({{"account_api_host", peer.Host()}});
    DesktopRemoteSettings remote;
    peer.Answer("/remote/settings", R"({"update_version":12})");
    // Activates version 12 first. The cases below run on this same service, so each one also shows
    // that the failures before it left 12 in place.
    ASSERT_EQ(Fetch(remote, 0).done, true);

    struct Case {
        const char* name;
        int status;
        const char* body;
    };
    // The 500 answer carries a valid document with 99, so the status alone must reject it. The
    // other two arrive with status 200 and must be rejected for their body: one does not parse,
    // the other parses to an array.
    for (const Case& c : std::vector<Case>{{"server error", 500, R"({"update_version":99})"},
                                           {"not JSON", 200, "<html>maintenance</html>"},
                                           {"not an object", 200, "[1,2]"}}) {
        SCOPED_TRACE(c.name);
        peer.Answer("/remote/settings", c.body, c.status);
        const Outcome outcome = Fetch(remote, 0);
        EXPECT_EQ(outcome.done, false);
        EXPECT_EQ(outcome.completed, std::vector<bool>{false});
        EXPECT_EQ(remote.GetInt("update_version", 0), 12);
    }
}

TEST_F(RemoteSettingsTest, WithTheServiceDownOrNoAddressTheCallersDefaultsHold) {
    // The first entry has an address with no answer expected from it; the second is empty, so
    // there is nothing to ask. Both must end like any other failed fetch, with one event and one
    // callback.
    for (const auto& settings : std::vector<std::map<std::string, std::string>>{
             {{"account_api_host", "http://127.0.0.1:9"}}, {}}) {
        UseSettings(settings);
        DesktopRemoteSettings remote;
        const Outcome outcome = Fetch(remote, 0);
        EXPECT_EQ(outcome.done, false);
        EXPECT_EQ(outcome.completed, std::vector<bool>{false});
        EXPECT_FALSE(remote.Has("notification_time"));
        EXPECT_EQ(remote.GetInt("notification_time", 36000), 36000);
        EXPECT_FALSE(remote.GetBool("update_skip", false));
    }
}

TEST_F(RemoteSettingsTest, ACacheAgeSparesTheNetworkWhileTheDocumentIsFresh) {
    LoopbackAnswers peer;
    peer.Answer("/remote/settings", R"({"update_version":3})");
    UseSettings({{"account_api_host", peer.Host()}});
    DesktopRemoteSettings remote;
    ASSERT_EQ(Fetch(remote, 3600).done, true);
    EXPECT_EQ(peer.Requests("/remote/settings"), 1);

    // The peer now offers 4 while the service holds 3, so the value read afterwards shows which
    // document was used.
    peer.Answer("/remote/settings", R"({"update_version":4})");
    clock_->Advance(1800s);
    // At 1800 of the 3600 seconds allowed, the fetch still raises the event and reports success,
    // though no request goes out.
    EXPECT_EQ(Fetch(remote, 3600).completed, std::vector<bool>{true});
    EXPECT_EQ(peer.Requests("/remote/settings"), 1) << "a fresh document was fetched again";
    EXPECT_EQ(remote.GetInt("update_version", 0), 3);

    // A cache age of zero always asks; so does a document older than the age.
    ASSERT_EQ(Fetch(remote, 0).done, true);
    EXPECT_EQ(peer.Requests("/remote/settings"), 2);
    EXPECT_EQ(remote.GetInt("update_version", 0), 4);
    // Counted from the second fetch the document is now 3601 seconds old, one more than the 3600
    // the caller accepts, so a third request is due.
    clock_->Advance(3601s);
    ASSERT_EQ(Fetch(remote, 3600).done, true);
    EXPECT_EQ(peer.Requests("/remote/settings"), 3);
}

TEST_F(RemoteSettingsTest, TypedReadsTakeTheirKindAndFallBackOnAnyOther) {
    engine::ScriptedRemoteSettings remote;
    // Two entries are chosen to expose a lossy read. 9007199254740993 is 2^53 + 1, which a double
    // cannot hold, so a detour through double would give ...992. 18446744073709551614 is 2^64 - 2,
    // which would wrap to -2 and so differ from the fallback of -1.
    remote.values = nlohmann::json::parse(R"({
        "int": 36000, "whole_float": 7200.0, "fraction": 1.5, "int_text": "20240314", "bad_text": "12a",
        "big": 9007199254740993, "true": true, "false": false, "one": 1, "zero": 0, "two": 2,
        "true_text": "true", "zero_text": "0", "yes_text": "yes", "null": null, "list": [1],
        "huge_float": 1e20, "huge_negative_float": -1e300, "huge_unsigned": 18446744073709551614,
        "largest": 9223372036854775807, "smallest_float": -9223372036854775808.0
    })");
    // The scripted values become readable only after a fetch and a poll. The empty callback shows
    // that a caller may fetch without wanting an answer.
    remote.FetchAndActivate(0, {});
    remote.Poll();
    struct IntCase {
        const char* key;
        long long expected;
    };
    // Whole numbers are accepted as integers, as floats without a fraction and as text that is a
    // number to its end. The smallest float is exactly -2^63, which still fits, so the range check
    // must include that end.
    for (const IntCase& c : std::vector<IntCase>{{"int", 36000}, {"whole_float", 7200}, {"fraction", -1},
                                                 {"int_text", 20240314}, {"bad_text", -1}, {"big", 9007199254740993},
                                                 {"true", -1}, {"null", -1}, {"list", -1}, {"missing", -1},
                                                 // beyond long long: the fallback, not a wrapped value
                                                 {"huge_float", -1}, {"huge_negative_float", -1}, {"huge_unsigned", -1},
                                                 {"largest", 9223372036854775807LL},
                                                 {"smallest_float", std::numeric_limits<long long>::min()}})
        EXPECT_EQ(remote.GetInt(c.key, -1), c.expected) << c.key;
    struct BoolCase {
        const char* key;
        bool fallback;
        bool expected;
    };
    // Where a value is accepted, the fallback is the opposite of the expected result, so falling
    // back cannot pass by luck. The number 2 is no flag and is tried with both fallbacks to show
    // that the caller's choice comes through.
    for (const BoolCase& c : std::vector<BoolCase>{{"true", false, true}, {"false", true, false}, {"one", false, true},
                                                   {"zero", true, false}, {"two", true, true}, {"two", false, false},
                                                   {"true_text", false, true}, {"zero_text", true, false},
                                                   {"yes_text", true, true}, {"null", true, true}, {"missing", false, false}})
        EXPECT_EQ(remote.GetBool(c.key, c.fallback), c.expected) << c.key << " fallback " << c.fallback;
    // A key holding null counts as present even though both typed reads above fall back on it, so
    // Has does not promise a usable value.
    EXPECT_TRUE(remote.Has("null"));
    EXPECT_FALSE(remote.Has("missing"));
}

TEST_F(RemoteSettingsTest, TheScriptedServiceAnswersOnTheNextPoll) {
    engine::ScriptedRemoteSettings remote;
    remote.values = {{"update_version", 5}};
    std::vector<bool> answers;
    remote.FetchAndActivate(0, [&](bool ok) { answers.push_back(ok); });
    // Both the callback and the new values are held back until Poll, so callers meet the same
    // delay as with a real fetch.
    EXPECT_TRUE(answers.empty());
    EXPECT_FALSE(remote.Has("update_version")) << "activated before the fetch completed";
    remote.Poll();
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_EQ(remote.GetInt("update_version", 0), 5);

    remote.fetchSucceeds = false;
    // The new values are in place but the fetch is set to fail, so 6 must not become active and 5
    // stays readable.
    remote.values = {{"update_version", 6}};
    remote.FetchAndActivate(0, [&](bool ok) { answers.push_back(ok); });
    remote.Poll();
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
    EXPECT_EQ(remote.GetInt("update_version", 0), 5);
    // Failed fetches are counted as well as successful ones.
    EXPECT_EQ(remote.fetches, 2);
}

}  // namespace
