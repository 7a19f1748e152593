// The analytics manager and its shortcuts over a recording client: each family's event
// name and parameter, the order of the parameters, events before the client is ready,
// and failures of the client.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/AnalyticsManager.h"
#include "ads/AnalyticsManagerExtension.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/services/Services.h"
#include "frame/ProcessState.h"
#include "online/RemoteServicesManager.h"

namespace {

using AnalyticsEnums::AnalyticsID;
using AnalyticsEnums::AnalyticsParam;
using engine::AnalyticsParameters;
using engine::RecordingAnalytics;
using Event = RecordingAnalytics::Event;

// Gives each test a fresh world and a recording client, but no manager: a test that needs one
// calls AddManager, and leaving it out is itself a tested case.
class AnalyticsManagerTest : public ::testing::Test {
protected:
    // The reset comes first so that the client and the ready flag set below are not undone by it.
    void SetUp() override {
        ResetProcessState();
        client_ = engine::Services::Install(std::make_unique<RecordingAnalytics>());
        // The remote-services check passed (its own tests cover the gate when it did not).
        RemoteServicesManager::IsRemoteServicesReady = true;
        // The backend is built on a reference to the world, so the world must exist first.
        world_ = std::make_unique<engine::World>();
        backend_ = std::make_unique<engine::HeadlessBackend>(*world_);
    }
    void TearDown() override {
        // Reverse of SetUp: the backend goes while the world it refers to is still alive.
        backend_.reset();
        world_.reset();
        ResetProcessState();
    }

    // Runs one frame before checking that Instance() gives the new component, because the
    // shortcuts take no manager from the test.
    AnalyticsManager& AddManager() {
        auto* manager = engine::GameObject::Create("AnalyticsManager")->AddComponent<AnalyticsManager>();
        backend_->RunFrame();
        EXPECT_EQ(AnalyticsManager::Instance(), manager);
        return *manager;
    }

    // Not owned here: Install took the unique_ptr, and this pointer is kept to set the client's
    // state and read what it received.
    RecordingAnalytics* client_ = nullptr;
    std::unique_ptr<engine::World> world_;
    std::unique_ptr<engine::HeadlessBackend> backend_;
};

// One row of the table: a label for failure messages, the call to make, and the whole event it
// must produce.
struct Shortcut {
    const char* call;
    std::function<void()> record;
    Event expected;
};

// Levels are expected as text, "7" and not the integer 7, unlike the integers passed to LogEvent
// below. RecordCompletedMission joins its two arguments into one value: "MergeItems" and 12 give
// "MergeItems-Lv.12".
std::vector<Shortcut> Shortcuts() {
    namespace X = AnalyticsManagerExtension;
    return {
        {"RecordLevelUp", [] { X::RecordLevelUp(nullptr, 7); }, {"level_up", {{"level", "7"}}}},
        {"RecordCompletedTutorial", [] { X::RecordCompletedTutorial(nullptr, "HowToPlayGame"); },
         {"completed_tutorial", {{"name", "HowToPlayGame"}}}},
        {"RecordTouchButton", [] { X::RecordTouchButton(nullptr, "find_shop"); },
         {"touch_button", {{"name", "find_shop"}}}},
        {"RecordCompletedMission", [] { X::RecordCompletedMission(nullptr, "MergeItems", 12); },
         {"completed_mission", {{"name", "MergeItems-Lv.12"}}}},
        {"RecordBuyItems", [] { X::RecordBuyItems(nullptr, "car_3"); }, {"buy_items", {{"name", "car_3"}}}},
        {"RecordUpdateEquipments", [] { X::RecordUpdateEquipments(nullptr, "engine"); },
         {"upgrade_equipments", {{"name", "engine"}}}},
        {"RecordShareFb", [] { X::RecordShareFb(nullptr, 4); }, {"share_fb", {{"level", "4"}}}},
    };
}

}  // namespace

TEST_F(AnalyticsManagerTest, EachShortcutSendsItsFamilysEventWithItsOneParameter) {
    AnalyticsManager& manager = AddManager();
    for (const Shortcut& shortcut : Shortcuts()) {
        // Emptied on each pass so that the count of one below belongs to this shortcut alone.
        client_->events.clear();
        // Left over from an earlier event: the shortcut clears it.
        manager.AddParameters(AnalyticsParam::Level, 99);
        shortcut.record();
        // Must stop the test on failure, since the next line reads element 0.
        ASSERT_EQ(client_->events.size(), 1u) << shortcut.call;
        EXPECT_EQ(client_->events[0], shortcut.expected) << shortcut.call;
    }
}

TEST_F(AnalyticsManagerTest, WithoutAManagerTheShortcutsSendNothing) {
    for (const Shortcut& shortcut : Shortcuts()) shortcut.record();
    // Counts attempts and not events, because a failed send would leave events empty too.
    EXPECT_EQ(client_->attempts, 0);
}

// The argument's type picks the group, not the parameter's name. Added as 3, "b", 0.5, "c", 4,
// 1.25, the values go out as 0.5, 1.25, "b", "c", 3, 4, and repeated names are all kept.
TEST_F(AnalyticsManagerTest, FloatsGoFirstThenTextsThenIntsEachInTheOrderAdded) {
    AnalyticsManager& manager = AddManager();
    manager.Clear()
        .AddParameters(AnalyticsParam::Level, 3)
        .AddParameters(AnalyticsParam::Name, "b")
        .AddParameters(AnalyticsParam::Level, 0.5f)
        .AddParameters(AnalyticsParam::Name, std::string("c"))
        .AddParameters(AnalyticsParam::Level, 4)
        .AddParameters(AnalyticsParam::Name, 1.25f)
        .RecordAnalytics(AnalyticsID::Upgrade);
    ASSERT_EQ(client_->events.size(), 1u);
    // 0.5 and 1.25 are exact in binary, so the floats still compare equal after widening to
    // double.
    const AnalyticsParameters expected = {
        {"level", 0.5}, {"name", 1.25}, {"name", "b"}, {"name", "c"}, {"level", std::int64_t{3}}, {"level", std::int64_t{4}},
    };
    EXPECT_EQ(client_->events[0], (Event{"upgrade_equipments", expected}));

    // Recording again without Clear sends the same list; Clear empties it.
    manager.RecordAnalytics(AnalyticsID::Upgrade);
    // An event with no parameters is still sent, with an empty list.
    manager.Clear().RecordAnalytics(AnalyticsID::ShareFb);
    ASSERT_EQ(client_->events.size(), 3u);
    EXPECT_EQ(client_->events[1].parameters, expected);
    EXPECT_EQ(client_->events[2], (Event{"share_fb", {}}));
}

// The readiness check sits in the shortcuts; LogEvent goes to the client regardless, and this
// recording client accepts events even while ready is false.
TEST_F(AnalyticsManagerTest, BeforeTheClientIsReadyShortcutsAreDroppedAndDirectEventsStillTried) {
    AddManager();
    client_->ready = false;
    for (const Shortcut& shortcut : Shortcuts()) shortcut.record();
    EXPECT_EQ(client_->attempts, 0) << "a shortcut reached the client before it was ready";

    AnalyticsManagerExtension::LogEvent("ClickCash");
    AnalyticsManagerExtension::LogEvent("RoleLevel", {{"level", std::int64_t{5}}});
    EXPECT_EQ(client_->events, (std::vector<Event>{{"ClickCash", {}}, {"RoleLevel", {{"level", std::int64_t{5}}}}}));

    // Nothing was kept back: a ready client gets only what is recorded from then on.
    client_->ready = true;
    // Removes the two direct events, so the comparison below would show any shortcut that had been
    // queued and sent late.
    client_->events.clear();
    AnalyticsManagerExtension::RecordTouchButton(nullptr, "find_settings");
    EXPECT_EQ(client_->events, (std::vector<Event>{{"touch_button", {{"name", "find_settings"}}}}));
}

// Covers both routes, the direct LogEvent and a shortcut, since each must keep the client's
// failure from its caller.
TEST_F(AnalyticsManagerTest, AFailingClientNeitherStopsTheCallerNorKeepsTheEvent) {
    AddManager();
    client_->failure = "the client is gone";
    EXPECT_NO_THROW(AnalyticsManagerExtension::LogEvent("DoubleNewCar"));
    EXPECT_NO_THROW(AnalyticsManagerExtension::RecordTouchButton(nullptr, "find_shop"));
    // Both calls did reach the client, so the lack of an exception does not come from skipping the
    // send.
    EXPECT_EQ(client_->attempts, 2);

    client_->failure.reset();
    AnalyticsManagerExtension::LogEvent("DoubleLevelup");
    // The list was not cleared in this test, so a single entry shows that the two failed events
    // were neither recorded nor sent again after the client recovered.
    EXPECT_EQ(client_->events, (std::vector<Event>{{"DoubleLevelup", {}}}));
}
