// Push messaging on the desktop: the dependency check and its answer on a later Poll,
// the registration token, and messages polled from a loopback peer at the set interval,
// each delivered once (also across a restart).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/Analytics.h"
#include "engine/services/Messaging.h"
#include "engine/services/Services.h"
#include "frame/ProcessState.h"
#include "tests/helpers/LoopbackAnswers.h"

namespace {

using carmerge::testing::LoopbackAnswers;
using engine::DependencyStatus;
using engine::DesktopMessaging;
using engine::PushMessage;
using engine::Services;
using namespace std::chrono_literals;

// Only the address serves as the subscriber's key; the value is never read.
const char kKey = 0;

// The services are reached through process-wide accessors, so the state is reset on both sides of
// each test. The clock is a fake that moves only on Advance, while network traffic to the loopback
// peer takes real time; the tests drive the two separately.
class MessagingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessState();
        // mkdtemp writes the generated name into this buffer, so it must be a writable array and
        // not a string literal.
        char pattern[] = "/tmp/carmerge-push-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        analytics_ = Services::Install(std::make_unique<engine::RecordingAnalytics>());
        clock_ = Services::Install(std::make_unique<engine::TestClock>(std::chrono::system_clock::time_point(1'700'000'000s)));
    }
    void TearDown() override {
        ResetProcessState();
        std::filesystem::remove_all(folder_);
    }

    // Clients built from these options within one test share the file of the last id, which is how
    // a second client can play the part of a restart.
    DesktopMessaging::Options Options(const std::string& url) const {
        DesktopMessaging::Options options;
        options.url = url;
        options.pollSeconds = 60;
        options.lastIdFile = folder_ / "push_last_id";
        return options;
    }

    // Runs the check to its answer.
    static std::optional<DependencyStatus> Check(engine::IMessaging& messaging) {
        // The callback writes into this local, so the answer has to arrive during the single Poll
        // below. It stays empty if that Poll brings none, and the comparison in the calling test
        // then fails.
        std::optional<DependencyStatus> answer;
        messaging.CheckAndFixDependencies([&](DependencyStatus status) { answer = status; });
        EXPECT_FALSE(answer.has_value()) << "the check answered before it returned";
        messaging.Poll();
        return answer;
    }

    // Polls the service and the HTTP client until `done` holds or 10 s of real time pass.
    static bool PollUntil(engine::IMessaging& messaging, const std::function<bool()>& done) {
        // The limit uses the steady clock because the test clock stands still unless advanced.
        // Each round polls both the messaging client and the HTTP client, since neither is driven
        // by anything else here.
        const auto limit = std::chrono::steady_clock::now() + 10s;
        while (!done() && std::chrono::steady_clock::now() < limit) {
            messaging.Poll();
            Services::Http().Poll();
            std::this_thread::sleep_for(1ms);
        }
        // Asked once more after the loop, so a condition met by the last round still counts even
        // if the limit has passed.
        return done();
    }

    // Takes the JSON objects separated by commas, without the list's brackets; an empty string
    // gives an empty list.
    static std::string Messages(const std::string& items) {
        return R"({"code":0,"msg":"ok","data":{"messages":[)" + items + "]}}";
    }

    std::filesystem::path folder_;
    // Both pointers are borrowed: the service registry owns the objects, so they must not be used
    // after the reset in TearDown.
    engine::RecordingAnalytics* analytics_ = nullptr;
    engine::TestClock* clock_ = nullptr;
};

TEST_F(MessagingTest, TheCheckPassesWhenAnalyticsIsReadyAndTheAddressIsUsable) {
    struct Case {
        const char* name;
        bool analyticsReady;
        std::string url;
        DependencyStatus expected;
    };
    // No peer is started for these cases, yet the http address is expected to pass: the answer
    // depends on the form of the address, not on reaching it. An empty address is accepted too,
    // whereas one with the ftp scheme is invalid.
    const std::vector<Case> cases = {
        {"no address", true, "", DependencyStatus::Available},
        {"http address", true, "http://127.0.0.1:9/push/messages", DependencyStatus::Available},
        {"analytics not ready", false, "", DependencyStatus::UnavailableMissing},
        {"address of another scheme", true, "ftp://127.0.0.1/push", DependencyStatus::UnavailableInvalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        analytics_->ready = c.analyticsReady;
        DesktopMessaging messaging(Options(c.url));
        EXPECT_EQ(Check(messaging), c.expected);
    }
}

TEST_F(MessagingTest, RegistrationReportsOneTokenOnceTheCheckPassed) {
    DesktopMessaging messaging(Options(""));
    std::vector<std::string> tokens;
    messaging.OnTokenReceived().Subscribe(&kKey, [&](const std::string& token) { tokens.push_back(token); });
    // Registration is switched on before the check has run. The request must be remembered and
    // answered only after the check passes, which the empty list after the first Poll and the
    // single token later confirm.
    messaging.SetTokenRegistrationOnInitEnabled(true);
    messaging.Poll();
    EXPECT_TRUE(tokens.empty()) << "a token before the client started";

    ASSERT_EQ(Check(messaging), DependencyStatus::Available);
    // Several polls show that the token is reported once and not on each Poll.
    for (int i = 0; i < 3; ++i) messaging.Poll();
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].size(), 32u);
    EXPECT_EQ(tokens[0].find_first_not_of("0123456789abcdef"), std::string::npos) << tokens[0];
}

TEST_F(MessagingTest, MessagesArePolledAtTheIntervalAndDeliveredOnceWithTheirSender) {
    LoopbackAnswers peer;
    peer.Answer("/push/messages", Messages(R"({"id":4,"from":"ops","title":"Hi","body":"New cars"},)"
                                           R"({"id":5,"from":"events","title":"Race","body":"Tonight"})"));
    auto messaging = std::make_unique<DesktopMessaging>(Options(peer.Url("/push/messages")));
    std::vector<PushMessage> received;
    // Used for both clients of this test. They append to the same list, so a message delivered
    // again after the restart would add to it.
    auto subscribe = [&](engine::IMessaging& m) {
        m.OnMessageReceived().Subscribe(&kKey, [&](const PushMessage& message) { received.push_back(message); });
    };
    subscribe(*messaging);
    messaging->Poll();
    EXPECT_EQ(peer.Requests("/push/messages"), 0) << "polled before the check passed";

    ASSERT_EQ(Check(*messaging), DependencyStatus::Available);
    ASSERT_TRUE(PollUntil(*messaging, [&] { return received.size() == 2; }));
    // With no last id stored yet, the first request asks after 0.
    EXPECT_EQ(peer.LastQuery("/push/messages"), "after=0");
    EXPECT_EQ(received[0].from, "ops");
    EXPECT_EQ(received[0].body, "New cars");
    EXPECT_EQ(received[1].from, "events");
    EXPECT_EQ(received[1].id, 5);

    // New messages arrived: the next poll comes at once and asks after the last id; the
    // peer answering old ones again delivers nothing twice.
    ASSERT_TRUE(PollUntil(*messaging, [&] { return peer.Requests("/push/messages") == 2; }));
    EXPECT_EQ(peer.LastQuery("/push/messages"), "after=5");
    // Gives an unwanted third request about 50 ms of real time to show itself. The test clock does
    // not move, so the 60 s interval cannot have passed.
    for (int i = 0; i < 50; ++i) {
        messaging->Poll();
        Services::Http().Poll();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(received.size(), 2u);
    EXPECT_EQ(peer.Requests("/push/messages"), 2) << "polled again before the interval";

    // Id 5 was already delivered and must be dropped, while id 6 is new, so the list grows from 2
    // to 3.
    peer.Answer("/push/messages", Messages(R"({"id":5,"from":"events"},{"id":6,"from":"support"})"));
    // One second more than the 60 s interval, so the next poll is due.
    clock_->Advance(61s);
    ASSERT_TRUE(PollUntil(*messaging, [&] { return received.size() == 3; }));
    EXPECT_EQ(received[2].from, "support");

    // A restart on the same data folder asks after the last id it delivered.
    messaging = std::make_unique<DesktopMessaging>(Options(peer.Url("/push/messages")));
    // Subscriptions were made on the earlier client's event, so the new client needs its own.
    subscribe(*messaging);
    ASSERT_EQ(Check(*messaging), DependencyStatus::Available);
    // The peer's count includes the requests of the first client, so the wait compares against
    // this starting value and not against a fixed number.
    const int before = peer.Requests("/push/messages");
    ASSERT_TRUE(PollUntil(*messaging, [&] { return peer.Requests("/push/messages") > before; }));
    EXPECT_EQ(peer.LastQuery("/push/messages"), "after=6");
}

TEST_F(MessagingTest, AnAnswerWithoutAMessageListDeliversNothingAndPollingGoesOn) {
    LoopbackAnswers peer;
    peer.Answer("/push/messages", R"({"code":0,"msg":"ok","data":{}})");
    DesktopMessaging messaging(Options(peer.Url("/push/messages")));
    int received = 0;
    messaging.OnMessageReceived().Subscribe(&kKey, [&](const PushMessage&) { ++received; });
    ASSERT_EQ(Check(messaging), DependencyStatus::Available);
    // Waits until the peer has been asked once before its answer is changed, so the client really
    // meets the answer without a list.
    ASSERT_TRUE(PollUntil(messaging, [&] { return peer.Requests("/push/messages") == 1; }));
    peer.Answer("/push/messages", Messages(R"({"id":1,"from":"ops"})"));
    // An answer that brought nothing new does not lead to an immediate poll, so the interval has
    // to pass first.
    clock_->Advance(61s);
    ASSERT_TRUE(PollUntil(messaging, [&] { return received == 1; }));
}

TEST(ServiceEventTest, AKeySubscribedTwiceIsCalledTwiceUntilItIsRemoved) {
    engine::ServiceEvent<int> event;
    // Both hold the same value but have different addresses, which is what makes them different
    // keys.
    const char first = 0, second = 0;
    std::vector<int> calls;
    event.Subscribe(&first, [&](int v) { calls.push_back(v); });
    event.Subscribe(&first, [&](int v) { calls.push_back(v * 10); });
    // Removes another key's handlers while Emit is still running. It is subscribed last, so both
    // handlers of the first key have run by then: Emit(1) records 1 and 10, and Emit(2) reaches
    // only this handler, whose second removal finds nothing.
    event.Subscribe(&second, [&](int) { event.Unsubscribe(&first); });
    event.Emit(1);
    EXPECT_EQ(calls, (std::vector<int>{1, 10}));
    event.Emit(2);
    EXPECT_EQ(calls, (std::vector<int>{1, 10})) << "a removed key was still called";
    EXPECT_EQ(event.Count(&first), 0u);
    EXPECT_EQ(event.Count(&second), 1u);
}

}  // namespace
