// The remote-services controller in the real game scene: the update prompt against the
// build's version code (once per run, closed until the version rises, not closable
// without update_skip, accept opening the store page), the notification delay, the
// analytics gate of a failed dependency check and its retry on resume, the messaging
// handlers subscribed once across a restart, the defaults with the service down, and
// push messages polled from the reference service.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ads/AnalyticsManagerExtension.h"
#include "engagement/MessageManager.h"
#include "engagement/UIMessageManager.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/services/Services.h"
#include "frame/ApplicationManager.h"
#include "frame/Contains.h"
#include "online/RemoteServicesManager.h"
#include "state/PlayerData.h"
#include "tests/harness/GameHarness.h"
#include "tests/tools/ServiceFixture.h"
#include "ui/ApplicationLanguage.h"

namespace {

using carmerge::testing::GameHarness;
using carmerge::testing::HarnessOptions;
using namespace std::chrono_literals;

// Holds back the start of the scene so that a test can install its own services and settings
// first. `prepare` runs after the unlock level is set, so it may also override that level.
HarnessOptions Unstarted(std::function<void()> prepare = {}) {
    HarnessOptions options;
    options.startScene = false;
    // `prepare` is captured by copy because the returned options keep this lambda after the
    // parameter is gone.
    options.preparePlayer = [prepare] {
        PlayerData::LastLevelUnlocked = 30;  // no unlock panel in the way
        if (prepare) prepare();
    };
    return options;
}

// The game scene on scripted remote settings and messaging, with a numeric version code.
class RemoteScene {
public:
    // `before` scripts the services; `prepare` changes the player's store once it is loaded.
    explicit RemoteScene(const std::string& version = "100", std::function<void(RemoteScene&)> before = {},
                         std::function<void()> prepare = {})
        : game(Unstarted(std::move(prepare))) {
        // All the services go in before `game.Start()`, so the controller meets the scripted ones
        // from its first call. The device's version is the build side of the version comparison.
        auto device = std::make_unique<engine::TestDevice>();
        device->version = version;
        device->language = "en-US";
        engine::Services::Install(std::move(device));
        // Ownership moves to the services; the scene keeps plain pointers for scripting and
        // inspection and must not delete them.
        remote = engine::Services::Install(std::make_unique<engine::ScriptedRemoteSettings>());
        messaging = engine::Services::Install(std::make_unique<engine::ScriptedMessaging>());
        links = engine::Services::Install(std::make_unique<engine::RecordingLinks>());
        analytics = engine::Services::Install(std::make_unique<engine::RecordingAnalytics>());
        // Runs after all four pointers are set and before the start, so a script may use any of
        // them and its values are there for the first download and the first dependency check.
        if (before) before(*this);
        game.Start();
        // The start-up work is spread over frames; five of them let the check, the download and
        // the prompt settle before the test looks.
        game.RunFrames(5);
    }

    MessageManager& Messages() const { return *MessageManager::Instance(); }
    UIMessageManager& View() const { return *Messages()._UiMessageManager; }
    // Both conditions are needed: the forced message is a shared panel, and one open with another
    // text is not the update prompt.
    bool PromptShown() const {
        return Messages().IsForceShown() &&
               View()._ForceText->text() == ApplicationLanguage::Text_description_update_android;
    }
    // Presses at the element's position rather than calling its handler. A missing element is
    // reported as a failure and the tap is skipped, so the test runs on without touching a null
    // transform.
    void Tap(const char* element) {
        engine::GameObject* group = View()._TransformForceGroup.get();
        engine::Transform* found = group ? Find(group->transform(), element) : nullptr;
        if (!found) {
            ADD_FAILURE() << "no " << element << " in the forced message";
            return;
        }
        game.Tap(found->position());
    }
    // A new download of the remote settings, completed.
    void Publish(nlohmann::json values) {
        // The whole set is replaced, not merged: a key left out here is absent from the new
        // download even if an earlier one had it.
        remote->values = std::move(values);
        remote->FetchAndActivate(0, {});
        game.RunFrames(5);
    }
    // The services stay installed over the restart, so the pointers below keep working and what
    // was published before is offered to the next run.
    void Restart() {
        game.Restart();
        game.RunFrames(5);
    }

    GameHarness game;
    engine::ScriptedRemoteSettings* remote = nullptr;
    engine::ScriptedMessaging* messaging = nullptr;
    engine::RecordingLinks* links = nullptr;
    engine::RecordingAnalytics* analytics = nullptr;

private:
    // Searches depth first and returns the first match. A child is compared before its own subtree
    // is entered, `under` itself is not compared, and null means that no descendant has the name.
    static engine::Transform* Find(engine::Transform* under, const std::string& name) {
        for (engine::Transform* child : under->children()) {
            if (child->gameObject()->name() == name) return child;
            if (engine::Transform* inner = Find(child, name)) return inner;
        }
        return nullptr;
    }
};

// Keeps its own copy of the values, so the result can be stored and called after the argument has
// gone.
std::function<void(RemoteScene&)> Publishing(nlohmann::json values) {
    return [values](RemoteScene& scene) { scene.remote->values = values; };
}

}  // namespace

// The prompt needs a target above the build and above the dismissed version. With build 100 and
// 101 dismissed, a target of 102 shows it and 101 does not.
TEST(RemoteServicesManagerTest, TheUpdatePromptComparesTheTargetWithTheBuildAndTheDismissedVersion) {
    struct Case {
        const char* name;
        std::string version;
        // A negative target means that the key is left out of the download, not that a negative
        // number is published.
        long long target;
        const char* dismissed;  // null: never stored
        bool shown;
    };
    // The two unparsable rows go opposite ways: a dismissal of "v1.0" counts as none, so the
    // prompt shows, while a build version of "0.1.0" leaves nothing to compare with, so it stays
    // away.
    const std::vector<Case> cases = {
        {"target equal to the build", "100", 100, nullptr, false},
        {"target below the build", "100", 99, nullptr, false},
        {"target above, not dismissed", "100", 101, nullptr, true},
        {"target above, dismissed", "100", 101, "101", false},
        {"target above a lower dismissal", "100", 102, "101", true},
        {"dismissed text not a number", "100", 101, "v1.0", true},
        {"no target published", "100", -1, nullptr, false},
        {"build version not a code", "0.1.0", 101, nullptr, false},
    };
    // A new scene for each row, because the check runs once per run and a second target in the
    // same run would be ignored.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nlohmann::json values = nlohmann::json::object();
        if (c.target >= 0) values["update_version"] = c.target;
        RemoteScene scene(c.version, Publishing(values), [&] {
            // Stored during preparation, since the dismissal has to be in place before the check
            // reads it. Null leaves the store untouched.
            if (c.dismissed) Contains::SetLastVersionUpdate(c.dismissed);
        });
        EXPECT_EQ(scene.PromptShown(), c.shown);
    }
}

TEST(RemoteServicesManagerTest, ThePromptShowsOncePerRunAndAfterItIsClosedOnlyForAHigherVersion) {
    RemoteScene scene("100", Publishing({{"update_version", 101}, {"update_skip", true}}));
    ASSERT_TRUE(scene.PromptShown());
    EXPECT_TRUE(scene.View().transform_close_update->activeSelf());
    scene.Tap("ButtonClose");
    EXPECT_FALSE(scene.Messages().IsForceShown());
    // Closing stores the target that was offered, 101, and not the build's own 100.
    EXPECT_EQ(Contains::LastVersionUpdate(), "101");
    EXPECT_TRUE(scene.links->opened.empty());

    // A higher version published in the same run: the check ran once already.
    scene.Publish({{"update_version", 102}, {"update_skip", true}});
    EXPECT_FALSE(scene.Messages().IsForceShown()) << "the update check ran twice in one run";

    // Next run: 102 is above the dismissed 101.
    scene.Restart();
    ASSERT_TRUE(scene.PromptShown());
    scene.Tap("ButtonClose");
    EXPECT_EQ(Contains::LastVersionUpdate(), "102");
    // 102 is still published but is now also the dismissed version, and an equal target is not
    // above it.
    scene.Restart();
    EXPECT_FALSE(scene.Messages().IsForceShown()) << "a closed version was offered again";
}

TEST(RemoteServicesManagerTest, WithoutUpdateSkipThePromptCannotBeClosedAndAcceptOpensTheStorePage) {
    RemoteScene scene("100", Publishing({{"update_version", 101}}));
    ASSERT_TRUE(scene.PromptShown());
    EXPECT_FALSE(scene.View().transform_close_update->activeSelf());
    scene.Tap("ButtonAccept");
    scene.game.RunFrames(2);
    EXPECT_FALSE(scene.Messages().IsForceShown());
    // Comparing the whole list also rules out a page opened twice by one tap.
    EXPECT_EQ(scene.links->opened,
              std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.carmerge.test"});
    // Accepting dismisses nothing: the next run asks again.
    EXPECT_EQ(Contains::LastVersionUpdate(), "100");
    // The stored version still reads 100, so the published 101 is above it and above the build.
    scene.Restart();
    EXPECT_TRUE(scene.PromptShown());
}

// Works through two valid values, then a text and a number too large. Each publish replaces the
// one before, so a value that survived from an earlier download would be seen.
TEST(RemoteServicesManagerTest, EveryCompletedDownloadSetsTheNotificationDelay) {
    RemoteScene scene("100", Publishing({{"notification_time", 7200}}));
    EXPECT_EQ(Contains::time_to_push, 7200);
    scene.Publish({{"notification_time", 600}});
    EXPECT_EQ(Contains::time_to_push, 600);
    // A download without the key (or with one of another kind) brings the default back.
    scene.Publish({{"notification_time", "soon"}});
    // The default replaces the 600 of the previous download; a bad value does not leave the old
    // delay standing.
    EXPECT_EQ(Contains::time_to_push, 36000);
    scene.Publish({{"notification_time", 5000000000LL}});
    // 5,000,000,000 is above 2,147,483,647, the largest 32-bit signed integer. The default is
    // expected here, not a truncated number.
    EXPECT_EQ(Contains::time_to_push, 36000);
}

// Follows one controller from a failed check through a pause and a resume to readiness. The target
// of 101 is published from the start, so the prompt's absence at first is due to the failed check
// alone.
TEST(RemoteServicesManagerTest, AFailedCheckDropsAnalyticsEventsUntilAResumeRetriesIt) {
    RemoteScene scene("100", [](RemoteScene& s) {
        s.messaging->status = engine::DependencyStatus::UnavailableOther;
        s.remote->values = {{"update_version", 101}};
    });
    RemoteServicesManager* manager = RemoteServicesManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(RemoteServicesManager::IsRemoteServicesReady);
    // The flag is up only while a check is under way. It has to be down after the failure, and it
    // rises again with the resume below.
    EXPECT_FALSE(manager->IsInit);
    EXPECT_EQ(scene.messaging->checks, 1);
    // Start-up events are cleared so that the list shows just what the touches add.
    scene.analytics->events.clear();
    AnalyticsManagerExtension::RecordTouchButton(nullptr, "find_shop");
    EXPECT_TRUE(scene.analytics->events.empty()) << "an event passed a failed check";
    EXPECT_FALSE(scene.Messages().IsForceShown()) << "the update check did not wait for the client";
    EXPECT_FALSE(scene.messaging->registration);

    // A pause alone does not check; the resume does, and this time it passes.
    scene.messaging->status = engine::DependencyStatus::Available;
    scene.game.World().SendApplicationPause(true);
    EXPECT_EQ(scene.messaging->checks, 1);
    scene.game.World().SendApplicationPause(false);
    // The resume begins the check at once, but its result is taken in the frames that follow, so
    // the flag is read here before any frame runs.
    EXPECT_TRUE(manager->IsInit);
    scene.game.RunFrames(3);
    EXPECT_TRUE(RemoteServicesManager::IsRemoteServicesReady);
    EXPECT_FALSE(manager->IsInit);
    EXPECT_TRUE(scene.messaging->registration);
    AnalyticsManagerExtension::RecordTouchButton(nullptr, "find_shop");
    // Both touches carry the same name and one event is listed: the touch dropped earlier is not
    // kept and sent later.
    EXPECT_EQ(scene.analytics->events,
              (std::vector<engine::RecordingAnalytics::Event>{{"touch_button", {{"name", std::string("find_shop")}}}}));
    EXPECT_TRUE(scene.PromptShown()) << "the waiting update check went on once the client was ready";

    // Ready: a further resume checks nothing.
    scene.game.World().SendApplicationPause(true);
    scene.game.World().SendApplicationPause(false);
    // Two checks in all: the failed one at start-up and the retry on the first resume.
    EXPECT_EQ(scene.messaging->checks, 2);
}

// Handlers left over from the first run would log a message twice after the restart, so the same
// delivery is made in both runs and its lines are counted.
TEST(RemoteServicesManagerTest, TheMessagingHandlersAreSubscribedOnceAlsoAfterARestart) {
    engine::LogCapture log;
    RemoteScene scene;
    ASSERT_TRUE(RemoteServicesManager::IsRemoteServicesReady);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first run" : "after a restart on the same services");
        // The log collects over both runs, so sender and token carry the run's number; a repeated
        // name would add the first run's line to the second run's count.
        const std::string sender = "sender-" + std::to_string(run);
        const std::string token = "token-" + std::to_string(run);
        scene.messaging->IssueToken(token);
        scene.messaging->Deliver({run + 1, sender, "Hi", "New cars"});
        scene.game.RunFrames(2);
        EXPECT_EQ(log.Count("Received a new message from: " + sender), 1u);
        EXPECT_EQ(log.Count("Received Registration Token: " + token), 1u);
        // Counts the subscriptions themselves, which catches a leftover handler even if it logs
        // nothing.
        EXPECT_EQ(scene.messaging->OnMessageReceived().Count(), 1u);
        scene.Restart();
        ASSERT_TRUE(RemoteServicesManager::IsRemoteServicesReady);
    }
}

TEST(RemoteServicesManagerTest, WithTheServiceDownTheDefaultsHold) {
    GameHarness game(Unstarted());
    // A loopback address on which no service is expected to answer; set before the start so that
    // the first download already goes there.
    engine::Services::Settings().Set("account_api_host", "http://127.0.0.1:9");
    auto device = std::make_unique<engine::TestDevice>();
    device->version = "100";
    engine::Services::Install(std::move(device));
    std::vector<bool> completed;
    // Just the address of this byte identifies the subscription; its value is not read. It is
    // static, so the address stays unique while the subscription lasts.
    static const char key = 0;
    // Subscribed before the start so that the first completion cannot be missed.
    engine::Services::RemoteSettings().OnCompleted().Subscribe(&key, [&](bool ok) { completed.push_back(ok); });
    // A value unlike the default: finding 36000 later proves that the failed download wrote it.
    Contains::time_to_push = 5;
    game.Start();
    // The limit is in real time because the connection attempt does not keep pace with game
    // frames. Without it a completion that never came would hang the test.
    const auto limit = std::chrono::steady_clock::now() + 10s;
    while (completed.empty() && std::chrono::steady_clock::now() < limit) {
        game.RunFrames(1);
        std::this_thread::sleep_for(1ms);
    }
    // The handler refers to the local `completed`, so it has to go before that vector does. It is
    // removed ahead of the assertion below, which may leave the test early.
    engine::Services::RemoteSettings().OnCompleted().Unsubscribe(&key);
    ASSERT_EQ(completed, std::vector<bool>{false});
    EXPECT_EQ(Contains::time_to_push, 36000);
    game.RunFrames(5);
    EXPECT_FALSE(MessageManager::Instance()->IsForceShown());
    EXPECT_TRUE(RemoteServicesManager::IsRemoteServicesReady) << "messaging needs no service to start";
}

// Push messages published on the reference service reach the game's log with their sender.
using RemoteServicesAgainstTheServiceTest = account_test::ServiceTest;

TEST_F(RemoteServicesAgainstTheServiceTest, PushMessagesReachTheLogLineWithTheirSender) {
    // Published before the game starts, so the message is already waiting at the first poll.
    const account_test::json added = Envelope(Post("/push/messages", Request({{"from", "ops"}, {"title", "Hi"}, {"body", "New cars"}})));
    ASSERT_EQ(added["code"], 0) << added.dump();

    engine::LogCapture log;
    GameHarness game(Unstarted());
    engine::Services::Settings().Set("account_api_host", "http://127.0.0.1:" + std::to_string(port));
    game.Start();
    const auto limit = std::chrono::steady_clock::now() + 10s;
    // Ends on the log line or at the limit; the counts below tell which of the two it was.
    while (!log.Contains("Received a new message from: ops") && std::chrono::steady_clock::now() < limit) {
        game.RunFrames(1);
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(log.Count("Received a new message from: ops"), 1u);
    EXPECT_EQ(log.Count("Received Registration Token: "), 1u);

    // The next poll, a minute later, asks after it and delivers it no second time.
    const account_test::json second = Envelope(Post("/push/messages", Request({{"from", "support"}, {"title", "T"}, {"body", "B"}})));
    ASSERT_EQ(second["code"], 0) << second.dump();
    // Game time, not real time: 61 seconds take the game just past the one-minute poll interval.
    // The reply still needs real time, hence the second wait loop.
    game.RunSeconds(61);
    const auto later = std::chrono::steady_clock::now() + 10s;
    while (!log.Contains("Received a new message from: support") && std::chrono::steady_clock::now() < later) {
        game.RunFrames(1);
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(log.Count("Received a new message from: support"), 1u);
    // Still one after the second poll, which shows that the first message was not delivered again
    // with the new one.
    EXPECT_EQ(log.Count("Received a new message from: ops"), 1u);
}
