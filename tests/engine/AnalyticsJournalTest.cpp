// The desktop analytics client on real files and a real collector on loopback: what a
// journal line holds, events surviving restarts until a collector took them, a torn
// last line, the size bound, refused settings, and uploads through a collector that is
// down, fails or hangs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/data/DataLoader.h"
#include "engine/services/Analytics.h"
#include "engine/services/Services.h"
#include "tests/helpers/LoopbackCollector.h"

namespace {

using carmerge::testing::LoopbackCollector;
using engine::AnalyticsParameters;
using engine::DesktopAnalytics;
using engine::Services;

// 14 March 2024, 09:26:53 UTC.
constexpr std::chrono::seconds kStart{1710408413};

// Each test gets its own temporary directory and a clock that moves only when told to. The helpers
// read the journal straight from disk instead of asking the client, so a test can set what the
// client reports, such as Undelivered(), against what the file holds. Making a second client on
// the same path stands in for a restart of the game.
class AnalyticsJournalTest : public ::testing::Test {
protected:
    void SetUp() override {
        Services::Reset();
        clock_ = Services::Install(std::make_unique<engine::TestClock>(std::chrono::system_clock::time_point(kStart)));
        // mkdtemp overwrites the X's in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/carmerge-analytics-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        Services::Reset();
        std::error_code ignored;
        // The error_code overload keeps a failed cleanup from throwing out of TearDown. If mkdtemp
        // failed, dir_ is still empty and nothing is removed.
        std::filesystem::remove_all(dir_, ignored);
    }

    std::filesystem::path JournalPath() const { return dir_ / "analytics.jsonl"; }

    // The limits are small so tests reach them quickly: five waiting events already need two
    // batches, and the retry delay meets its cap within a simulated minute. With no URL given, a
    // test exercises the journal alone.
    std::unique_ptr<DesktopAnalytics> Client(const std::string& url = {}, std::uint64_t maxBytes = 1024 * 1024) {
        DesktopAnalytics::Options options;
        options.journal = JournalPath();
        options.uploadUrl = url;
        options.maxJournalBytes = maxBytes;
        options.batchEvents = 4;
        options.retryBaseSeconds = 1;
        options.retryMaxSeconds = 8;
        options.requestTimeoutSeconds = 1;
        return std::make_unique<DesktopAnalytics>(std::move(options));
    }

    // The events of the journal's lines that are JSON, their members in file order.
    std::vector<nlohmann::ordered_json> JournalEvents() const {
        std::vector<nlohmann::ordered_json> events;
        std::ifstream in(JournalPath());
        for (std::string line; std::getline(in, line);) {
            // With exceptions turned off, parse returns a discarded value for a broken line, so a
            // torn line is passed over instead of ending the test.
            auto event = nlohmann::ordered_json::parse(line, nullptr, false);
            if (!event.is_discarded()) events.push_back(std::move(event));
        }
        return events;
    }

    std::vector<std::string> JournalIds() const {
        std::vector<std::string> ids;
        for (const auto& event : JournalEvents()) ids.push_back(event.at("id"));
        return ids;
    }

    // Polls with the clock moving `step` seconds a poll until the predicate holds; the
    // answer of a request in flight is waited for in real time (bounded).
    bool PollUntil(DesktopAnalytics& client, const std::function<bool()>& predicate, double step = 0.25,
                   int maxPolls = 2000) {
        // Two clocks are at work: retry delays run on the test clock, while this bound is real
        // time and stops a stuck request from hanging the run. The defaults cover at most 2000 *
        // 0.25 = 500 simulated seconds.
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (int i = 0; i < maxPolls && std::chrono::steady_clock::now() < bound; ++i) {
            if (predicate()) return true;
            clock_->Advance(std::chrono::duration<double>(step));
            client.Poll();
            // The test clock stands still while an answer is awaited, so a slow machine does not
            // stretch the simulated gaps between attempts. Checking the predicate here lets a
            // caller stop while a request is still in flight, which the hanging collector test
            // relies on.
            while (client.IsUploading() && !predicate() && std::chrono::steady_clock::now() < bound) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                client.Poll();
            }
        }
        // The last poll may have been the one that met the condition, so it is asked once more.
        // Predicates therefore run an unpredictable number of times and must tolerate that.
        return predicate();
    }

    void LogNumbered(DesktopAnalytics& client, int count, const std::string& name = "touch_button") {
        for (int i = 0; i < count; ++i) client.LogEvent(name, {{"name", "button_" + std::to_string(i)}});
    }

    // Borrowed: Services took the owning pointer in SetUp, so this must not be used after
    // Services::Reset().
    engine::TestClock* clock_ = nullptr;
    std::filesystem::path dir_;
};

}  // namespace

TEST_F(AnalyticsJournalTest, EachEventIsOneLineWithTimeSessionIdAndItsParametersInOrder) {
    auto client = Client();
    ASSERT_TRUE(client->IsReady());
    client->LogEvent("touch_button", {{"name", "find_shop"}});
    // Starting from second 53.000, 1250 ms gives 54.250 in the second event, which shows that
    // milliseconds survive in the written time.
    clock_->Advance(std::chrono::milliseconds(1250));
    client->LogEvent("mixed", {{"ratio", 1.5}, {"name", "b"}, {"level", std::int64_t{7}}, {"zero", 2.0}});
    client->LogEvent("ClickCash", {});

    const auto events = JournalEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]["name"], "touch_button");
    EXPECT_EQ(events[0]["params"], nlohmann::ordered_json({{"name", "find_shop"}}));
    EXPECT_EQ(events[0]["time"], "2024-03-14T09:26:53.000Z");
    EXPECT_EQ(events[1]["time"], "2024-03-14T09:26:54.250Z");

    // Order and kind of each parameter as given: a whole-valued double stays a double.
    const nlohmann::ordered_json& params = events[1]["params"];
    // This check depends on ordered_json. The plain json type sorts its keys and would give level,
    // name, ratio, zero whatever the file held.
    std::vector<std::string> names;
    for (const auto& [name, value] : params.items()) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"ratio", "name", "level", "zero"}));
    EXPECT_TRUE(params["ratio"].is_number_float());
    EXPECT_TRUE(params["name"].is_string());
    EXPECT_TRUE(params["level"].is_number_integer());
    EXPECT_TRUE(params["zero"].is_number_float());
    // An event without parameters still carries an empty object; null would not compare equal.
    EXPECT_EQ(events[2]["params"], nlohmann::ordered_json::object());

    std::set<std::string> ids;
    for (const auto& event : events) {
        EXPECT_EQ(event["session"], client->SessionId());
        ids.insert(event["id"].get<std::string>());
    }
    EXPECT_EQ(ids.size(), events.size());
}

// The clock is not moved between the two clients, so the session and the ids have to differ even
// when both runs start at the same instant.
TEST_F(AnalyticsJournalTest, EventsWaitAcrossRestartsAndIdsNeverRepeat) {
    std::string firstSession;
    {
        auto client = Client();
        firstSession = client->SessionId();
        LogNumbered(*client, 3);
    }
    auto again = Client();
    EXPECT_NE(again->SessionId(), firstSession);
    EXPECT_EQ(again->Undelivered(), 3u) << "journaled events are kept for delivery";
    LogNumbered(*again, 3);
    const auto ids = JournalIds();
    ASSERT_EQ(ids.size(), 6u);
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 6u);
    EXPECT_EQ(again->Undelivered(), 6u);
}

TEST_F(AnalyticsJournalTest, ATornLastLineIsSkippedWithALogLineAndTheRestIsDelivered) {
    std::vector<std::string> written;
    {
        auto client = Client();
        LogNumbered(*client, 2);
        written = JournalIds();
    }
    {
        // The fragment is appended once the client is gone, and without a newline, so the next
        // client finds an unfinished last line.
        std::ofstream torn(JournalPath(), std::ios::app);
        torn << R"({"id":"torn-1","session":"torn","name":"touch_bu)";
    }

    engine::LogCapture log;
    auto client = Client();
    EXPECT_EQ(log.Count("not a JSON event", spdlog::level::warn), 1u);
    EXPECT_EQ(client->Undelivered(), 2u);
    client->LogEvent("after_crash", {});
    // JournalIds() skips lines that do not parse. Had the new event been glued to the fragment,
    // back() would return the id of the second button event, and the comparison with the collector
    // would fail.
    written.push_back(JournalIds().back());

    // The new event has a line of its own: a later start still finds all three.
    client.reset();
    log.Clear();
    LoopbackCollector collector;
    client = Client(collector.Url());
    EXPECT_EQ(client->Undelivered(), 3u);
    ASSERT_TRUE(PollUntil(*client, [&] { return client->Undelivered() == 0; }));
    // Equality covers order and count as well, so the fragment's id must not have been sent.
    EXPECT_EQ(collector.AcceptedIds(), written);
}

// Each case sets a single key. The accepted ones show that an empty URL is allowed and that the
// scheme may be in capitals; the size has to be a plain positive number, without a unit.
TEST_F(AnalyticsJournalTest, RefusedSettingsNameTheirKey) {
    struct Case {
        std::string key, value;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"analytics_url", "", true},
        {"analytics_url", "https://collector.test/events", true},
        {"analytics_url", "HTTP://127.0.0.1:8080/in", true},
        {"analytics_url", "ftp://collector.test/events", false},
        {"analytics_url", "collector.test/events", false},
        {"analytics_url", "http://", false},
        {"analytics_journal_bytes", "4096", true},
        {"analytics_journal_bytes", "0", false},
        {"analytics_journal_bytes", "-5", false},
        {"analytics_journal_bytes", "1MB", false},
        {"analytics_journal_bytes", "", false},
    };
    for (const Case& c : cases) {
        // The lookup passed as second argument answers nothing for every name, so the case's own
        // pair is the only value supplied.
        engine::Settings settings({{c.key, c.value}}, [](const std::string&) { return std::optional<std::string>{}; });
        if (c.accepted) {
            EXPECT_NO_THROW(engine::CheckAnalyticsSettings(settings)) << c.key << "=" << c.value;
            continue;
        }
        try {
            // Refusal must come as a DataError; another exception type would escape the catch and
            // fail the test. ADD_FAILURE does not return, so the remaining cases still run.
            DesktopAnalytics::OptionsFromSettings(settings, dir_);
            ADD_FAILURE() << c.key << "=" << c.value << " was accepted";
        } catch (const engine::DataError& error) {
            EXPECT_EQ(error.Field(), c.key) << c.value;
            EXPECT_NE(std::string(error.what()).find(c.key), std::string::npos) << error.what();
        }
    }
}

// The size limit has to leave room for the six delivered events yet be overrun more than once by
// the forty waiting ones: the first rewrite may shed only delivered events, and a later one has to
// drop waiting ones. Changing the limit or the length of a line can upset that balance.
TEST_F(AnalyticsJournalTest, AFullJournalDropsDeliveredEventsFirstThenTheOldestUndelivered) {
    constexpr std::uint64_t kMaxBytes = 2400;
    LoopbackCollector collector;
    auto client = Client(collector.Url(), kMaxBytes);
    LogNumbered(*client, 6, "delivered_event");
    ASSERT_TRUE(PollUntil(*client, [&] { return client->Undelivered() == 0; }));
    ASSERT_EQ(collector.AcceptedIds().size(), 6u);

    collector.Down();
    engine::LogCapture log;
    std::vector<std::string> undelivered;
    bool shrankWithoutLoss = false;
    for (int i = 0; i < 40; ++i) {
        // Logging normally makes the file grow, so a smaller size afterwards reveals that the
        // journal was rewritten during this call.
        const auto before = std::filesystem::file_size(JournalPath());
        client->LogEvent("waiting_event", {{"index", std::int64_t{i}}});
        // The event just logged must be the last line even when logging it caused a rewrite.
        undelivered.push_back(JournalIds().back());
        const auto after = std::filesystem::file_size(JournalPath());
        ASSERT_LE(after, kMaxBytes) << "after event " << i;
        // The first rewrite only lets the delivered events go.
        if (after < before && !shrankWithoutLoss) {
            EXPECT_EQ(client->Undelivered(), undelivered.size());
            EXPECT_EQ(log.Count("dropped"), 0u);
            for (const auto& event : JournalEvents()) EXPECT_EQ(event["name"], "waiting_event");
            shrankWithoutLoss = true;
        }
    }
    EXPECT_TRUE(shrankWithoutLoss);
    EXPECT_GE(log.Count("dropped", spdlog::level::warn), 1u);
    const std::size_t kept = client->Undelivered();
    // Without a real loss, the comparison of the newest events below would prove nothing about
    // which ones are dropped.
    ASSERT_LT(kept, undelivered.size());

    // What is left is the newest events, delivered in order.
    ASSERT_TRUE(collector.Up());
    ASSERT_TRUE(PollUntil(*client, [&] { return client->Undelivered() == 0; }));
    const auto accepted = collector.AcceptedIds();
    ASSERT_EQ(accepted.size(), 6 + kept);
    // The first six ids belong to the delivered events. If 12 events were kept, the rest must
    // equal the ids of waiting events 28 to 39.
    EXPECT_EQ(std::vector<std::string>(accepted.begin() + 6, accepted.end()),
              std::vector<std::string>(undelivered.end() - static_cast<std::ptrdiff_t>(kept), undelivered.end()));
}

// One set of events is taken through each kind of trouble in turn, and Undelivered() must stay at
// five until the collector accepts. The comparison at the end then catches a lost, repeated or
// reordered event from any stage.
TEST_F(AnalyticsJournalTest, EveryEventArrivesOnceThroughACollectorThatWasDownFailedAndHung) {
    LoopbackCollector collector;
    collector.Down();
    auto client = Client(collector.Url());
    LogNumbered(*client, 5);
    // The predicate never holds, so this simply runs 40 polls of half a second. Those 20 simulated
    // seconds outlast the 8 second retry cap, so attempts are made while the collector is down.
    PollUntil(*client, [] { return false; }, 0.5, 40);
    EXPECT_EQ(client->Undelivered(), 5u);

    // A restart while nothing was delivered keeps every event.
    client = Client(collector.Url());
    EXPECT_EQ(client->Undelivered(), 5u);

    ASSERT_TRUE(collector.Up());
    collector.SetMode(LoopbackCollector::Mode::Fail);
    // Waiting for a second request shows that a failed upload is tried again.
    ASSERT_TRUE(PollUntil(*client, [&] { return collector.Requests() >= 2; }));
    EXPECT_TRUE(collector.AcceptedIds().empty());
    EXPECT_EQ(client->Undelivered(), 5u);

    collector.SetMode(LoopbackCollector::Mode::Hang);
    const int before = collector.Requests();
    ASSERT_TRUE(PollUntil(*client, [&] { return collector.Requests() > before; }));
    // The request times out on the client's side while the collector still holds it.
    ASSERT_TRUE(PollUntil(*client, [&] { return !client->IsUploading(); }));
    EXPECT_EQ(collector.Hanging(), 1);
    EXPECT_EQ(client->Undelivered(), 5u);
    // The client has given up on the held request and will send its events again, so releasing it
    // must not add their ids a second time.
    collector.SetMode(LoopbackCollector::Mode::Accept);
    collector.ReleaseHang();

    ASSERT_TRUE(PollUntil(*client, [&] { return client->Undelivered() == 0; }));
    EXPECT_FALSE(collector.HangTimedOut());
    LogNumbered(*client, 2);
    ASSERT_TRUE(PollUntil(*client, [&] { return client->Undelivered() == 0; }));

    // Delivered events stay delivered across a restart; a new one goes once.
    client = Client(collector.Url());
    EXPECT_EQ(client->Undelivered(), 0u);
    // Ten simulated seconds with nothing waiting give a wrongly repeated upload the chance to show
    // up in the final list.
    PollUntil(*client, [] { return false; }, 0.5, 20);
    client->LogEvent("after_restart", {});
    ASSERT_TRUE(PollUntil(*client, [&] { return client->Undelivered() == 0; }));

    EXPECT_EQ(collector.AcceptedIds(), JournalIds()) << "each journaled event once, in order";
}

// Attempts are timed on the test clock by watching the collector's request count, so the checks
// see when requests really arrive and not what the client says about its delay.
TEST_F(AnalyticsJournalTest, RetriesBackOffUpToTheCap) {
    LoopbackCollector collector;
    collector.SetMode(LoopbackCollector::Mode::Fail);
    auto client = Client(collector.Url());
    client->LogEvent("touch_button", {});

    const auto start = clock_->UtcNow();
    std::vector<double> attempts;  // seconds after start on the game's clock
    int seen = 0;
    // The predicate serves as a probe and never ends the loop. It also runs while a request is in
    // flight, when the clock is still, so an attempt is stamped with the time of the poll that
    // sent it, to a quarter of a second.
    PollUntil(
        *client,
        [&] {
            if (collector.Requests() > seen) {
                seen = collector.Requests();
                attempts.push_back(std::chrono::duration<double>(clock_->UtcNow() - start).count());
            }
            return false;
        },
        0.25, 240);  // one simulated minute

    // Delays of 1, 2, 4 and then 8 seconds would give about ten attempts in the minute, well
    // within both bounds, whereas retrying every second would give about sixty.
    ASSERT_GE(attempts.size(), 5u);
    EXPECT_LT(attempts.size(), 20u) << "retries without a pause";
    std::vector<double> gaps;
    for (std::size_t i = 1; i < attempts.size(); ++i) gaps.push_back(attempts[i] - attempts[i - 1]);
    EXPECT_GE(gaps.front(), 1.0 - 1e-6);
    // Attempts happen only on polls, so a gap can come out up to one step long. A delay of 8 may
    // be seen as 8.25 and then as 8, which must not count as shrinking.
    for (std::size_t i = 1; i < gaps.size(); ++i) EXPECT_GE(gaps[i], gaps[i - 1] - 0.25 - 1e-6) << "gap " << i;
    for (double gap : gaps) EXPECT_LE(gap, 8.0 + 0.25 + 1e-6);
    EXPECT_NEAR(gaps.back(), 8.0, 0.25 + 1e-6) << "the delay stops growing at the cap";
}
