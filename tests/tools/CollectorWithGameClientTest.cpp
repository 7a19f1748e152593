// The game's own analytics client delivering to the service's collector.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/services/Analytics.h"
#include "engine/services/Clock.h"
#include "engine/services/Services.h"
#include "tests/tools/ServiceFixture.h"

namespace account_test {
namespace {

using engine::Services;

// Runs the game's analytics client against the live collector, so both sides have to agree on the
// batch format. Each test gets a fresh journal folder and a test clock in the global Services,
// which is reset before and after so that nothing leaks between tests.
class CollectorWithGameClientTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        Services::Reset();
        clock_ = Services::Install(std::make_unique<engine::TestClock>(
            std::chrono::system_clock::time_point(std::chrono::seconds(1710408413))));
        journalFolder_ = FreshFolder();
    }
    void TearDown() override {
        // This ends the installed clock's use, so clock_ must not be touched afterwards. The
        // analytics object is local to the test body and is already gone by now.
        Services::Reset();
        std::error_code ignored;
        std::filesystem::remove_all(journalFolder_, ignored);
        ServiceTest::TearDown();
    }
    engine::TestClock* clock_ = nullptr;
    std::filesystem::path journalFolder_;
};

TEST_F(CollectorWithGameClientTest, EveryEventOfTheGamesBatchesIsStoredOnce) {
    engine::DesktopAnalytics::Options options;
    options.journal = journalFolder_ / "analytics.jsonl";
    options.uploadUrl = "http://127.0.0.1:" + std::to_string(port) + "/analytics/events";
    // Nine events do not divide into batches of four, so a last partial batch has to be delivered
    // too.
    options.batchEvents = 4;
    options.retryBaseSeconds = 1;
    options.requestTimeoutSeconds = 5;
    engine::DesktopAnalytics analytics(std::move(options));
    analytics.LogEvent("touch_button", {{"name", std::string("find_shop")}});
    analytics.LogEvent("RoleLevel", {{"level", std::int64_t{7}}});
    analytics.LogEvent("Gem5wRedeem", {{"email", std::string("a\"b@mail.example")}, {"phone", std::string(" ")}});
    for (int i = 0; i < 6; ++i) analytics.LogEvent("level_up", {{"level", std::to_string(i)}, {"share", 0.5}});

    // The limit uses real time, because the test clock moves only when the loop advances it.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (analytics.Undelivered() > 0 && std::chrono::steady_clock::now() < bound) {
        // The client's timers follow the test clock, which gains 250 ms per pass, while the short
        // real sleep leaves time for the HTTP exchange.
        clock_->Advance(std::chrono::milliseconds(250));
        analytics.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(analytics.Undelivered(), 0u);
    EXPECT_EQ(service->Records().Count(account::Table::AnalyticsEvents), 9);
}

}  // namespace
}  // namespace account_test
