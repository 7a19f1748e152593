/*
 * Checks when and how the two retention reminders are scheduled, and when they are not.
 * EnableRetentionNotification takes the time from the installed clock, the texts from
 * ApplicationLanguage and the switch and delay from Contains, then passes its results to the
 * notification service. Most tests read a recorder; the last one installs the desktop service and
 * reads its journal file. These inputs are process-wide, so they are reset around each test.
 */
#include "frame/LocalNotification.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/services/Services.h"
#include "frame/Contains.h"
#include "frame/ProcessState.h"
#include "ui/ApplicationLanguage.h"

namespace {

using engine::Services;
using std::chrono::hours;
using std::chrono::seconds;

// Logged on every call to enable, even when the switch is off and nothing gets scheduled.
constexpr const char* kStartLine = "[Local-Notification] Start Register the local retention notification!";

engine::IClock::TimePoint Utc(long long epochSeconds) {
    return engine::IClock::TimePoint(seconds(epochSeconds));
}

// A memory store for the notification flag, recorded notifications, one title and one
// description in the language tables.
class LocalNotificationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessState();
        Services::Install(std::make_unique<engine::Settings>(
            std::map<std::string, std::string>{{"store_key", "h4nq8rvw2yjc6tpx"}, {"store_iv", "Wp3kRt9mQx2bLv7N"}},
            nullptr));
        Services::Install(std::make_unique<engine::MemoryStorage>());
        auto notifications = std::make_unique<engine::RecordingNotifications>();
        notifications_ = notifications.get();
        Services::Install(std::move(notifications));
        // 14 March 2024, 09:26:53 UTC.
        clock_ = Services::Install(std::make_unique<engine::TestClock>(Utc(1710408413)));
        // With a single entry in each list there is only one possible text, so the tests can
        // compare it exactly.
        ApplicationLanguage::Text_title_notification = {"Come back!"};
        ApplicationLanguage::Text_description_notification = {"Your cars earned coins."};
    }

    void TearDown() override { ResetProcessState(); }

    engine::TestClock* clock_ = nullptr;  // owned by the registry
    engine::RecordingNotifications* notifications_ = nullptr;
    engine::World world_;  // holds the storage plugin
};

TEST_F(LocalNotificationTest, TwoRemindersTwoDaysApartWithTheirLookAndSound) {
    // Created before the call because it has to be in place when the line is logged.
    engine::LogCapture log;
    LocalNotification::EnableRetentionNotification();

    EXPECT_TRUE(log.Contains(kStartLine));
    // Stops the test unless both entries exist, since they are indexed below.
    ASSERT_EQ(notifications_->scheduled.size(), 2u);
    // 09:26:53 to 23:59:59 is 52386 s, then ten hours more.
    EXPECT_DOUBLE_EQ(notifications_->scheduled[0].delaySeconds, 52386 + 36000);
    // The second reminder comes 172,800 seconds, or two days, after the first. Both fall at
    // 09:59:59 local time, ten hours after a day's last second.
    EXPECT_DOUBLE_EQ(notifications_->scheduled[1].delaySeconds, 52386 + 36000 + 172800);
    for (const engine::LocalNotification& n : notifications_->scheduled) {
        EXPECT_EQ(n.title, "Come back!");
        EXPECT_EQ(n.description, "Your cars earned coins.");
        EXPECT_EQ(n.largeIcon, "notify_icon_big");
        EXPECT_EQ(n.sound, "notification_sound");
        EXPECT_EQ(n.channel, "default");
        EXPECT_EQ(n.r, 255);
        EXPECT_EQ(n.g, 68);
        EXPECT_EQ(n.b, 68);
        EXPECT_EQ(n.a, 255);
        // Compares the whole value, so all three flags must be set and no other.
        EXPECT_EQ(n.flags, engine::LocalNotification::kSound | engine::LocalNotification::kVibration |
                               engine::LocalNotification::kLights);
    }
}

struct DayCase {
    const char* what;
    long long utc;              // epoch seconds
    long long offsetSeconds;    // local time east of UTC
    double untilEndOfDay;       // seconds to 23:59:59 local
};

TEST_F(LocalNotificationTest, DelayCountsFromTheEndOfTheLocalDay) {
    // Two hours east, the local time is already 11:26:53, so 7,200 fewer seconds remain. At 20:00
    // local time 3:59:59 is left, which is 14,399 seconds. In the last second of the day the
    // result is 0, not a count to the end of the next day.
    const DayCase cases[] = {
        {"morning UTC", 1710408413, 0, 52386},
        {"two hours east", 1710408413, 2 * 3600, 52386 - 7200},
        // 01:00 UTC is 20:00 of the day before, five hours west.
        {"previous local day", 1710378000, -5 * 3600, 14399},
        {"local midnight", 1710374400, 0, 86399},
        {"last second", 1710460799, 0, 0},
    };
    for (const DayCase& c : cases) {
        clock_->Set(Utc(c.utc));
        clock_->SetLocalOffset(seconds(c.offsetSeconds));
        // The recorder keeps entries from earlier cases, so without this the size check would fail
        // from the second case on.
        notifications_->scheduled.clear();

        EXPECT_DOUBLE_EQ(LocalNotification::SecondsUntilEndOfLocalDay(), c.untilEndOfDay) << c.what;
        LocalNotification::EnableRetentionNotification();
        ASSERT_EQ(notifications_->scheduled.size(), 2u) << c.what;
        EXPECT_DOUBLE_EQ(notifications_->scheduled[0].delaySeconds, c.untilEndOfDay + 36000) << c.what;
    }
}

TEST_F(LocalNotificationTest, RemoteDelayReplacesTheDefault) {
    // Given in seconds, it takes the place of the ten hours, while the wait until the end of the
    // day stays: 52,386 + 600 puts the first reminder at 00:09:59.
    Contains::time_to_push = 600;
    LocalNotification::EnableRetentionNotification();
    ASSERT_EQ(notifications_->scheduled.size(), 2u);
    EXPECT_DOUBLE_EQ(notifications_->scheduled[0].delaySeconds, 52386 + 600);
}

TEST_F(LocalNotificationTest, NothingIsScheduledWhenSwitchedOffOrWithoutTexts) {
    Contains::SetIsNotificationOn(false);
    {
        engine::LogCapture log;
        LocalNotification::EnableRetentionNotification();
        EXPECT_TRUE(log.Contains(kStartLine));
    }
    EXPECT_TRUE(notifications_->scheduled.empty());

    // Switched on again so that the empty description list is the only reason left for scheduling
    // nothing.
    Contains::SetIsNotificationOn(true);
    ApplicationLanguage::Text_description_notification.clear();
    LocalNotification::EnableRetentionNotification();
    EXPECT_TRUE(notifications_->scheduled.empty());

    // Restored so that the missing title alone has to stop the scheduling.
    ApplicationLanguage::Text_description_notification = {"Your cars earned coins."};
    ApplicationLanguage::Text_title_notification.clear();
    LocalNotification::EnableRetentionNotification();
    EXPECT_TRUE(notifications_->scheduled.empty());
}

TEST_F(LocalNotificationTest, DisableCancelsEveryPendingReminder) {
    LocalNotification::EnableRetentionNotification();
    LocalNotification::DisableRetentionNotification();
    // Two reminders are pending, but a single cancel call covers both.
    EXPECT_EQ(notifications_->cancelAllCount, 1);
}

TEST_F(LocalNotificationTest, DesktopJournalRecordsTheScheduleAndTheCancel) {
    char pattern[] = "/tmp/local-notification-test-XXXXXX";
    // mkdtemp overwrites the X characters in place, so pattern must be a writable array and holds
    // the real directory name afterwards.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path journal = std::filesystem::path(pattern) / "notifications.jsonl";
    auto desktop = std::make_unique<engine::DesktopNotifications>(journal);
    engine::DesktopNotifications* kept = desktop.get();
    // Takes the recorder's place in the registry, so this test reads kept and leaves
    // notifications_ alone.
    Services::Install(std::move(desktop));

    LocalNotification::EnableRetentionNotification();
    EXPECT_EQ(kept->Pending().size(), 2u);
    LocalNotification::DisableRetentionNotification();
    EXPECT_TRUE(kept->Pending().empty());

    std::ifstream in(journal);
    std::string line;
    std::vector<nlohmann::json> events;
    while (std::getline(in, line)) events.push_back(nlohmann::json::parse(line));
    // Two schedule events and one cancel. Cancelling empties the pending list but adds a line to
    // the journal, so the earlier entries remain readable.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]["event"], "schedule");
    EXPECT_DOUBLE_EQ(events[0]["notification"]["delay_seconds"].get<double>(), 52386 + 36000);
    EXPECT_DOUBLE_EQ(events[1]["notification"]["delay_seconds"].get<double>(), 52386 + 36000 + 172800);
    EXPECT_EQ(events[2]["event"], "cancel_all");
    std::filesystem::remove_all(pattern);
}

}  // namespace
