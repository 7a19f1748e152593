/*
 * Schedules and cancels the pair of reminders. Enabling works out one delay from the local clock,
 * draws one title and description, and uses them for both reminders. It cancels nothing itself;
 * clearing pending ones is left to DisableRetentionNotification.
 */
#include "frame/LocalNotification.h"

#include <chrono>

#include "engine/core/Log.h"
#include "engine/services/Services.h"
#include "frame/Contains.h"
#include "ui/ApplicationLanguage.h"

namespace {

// 86399, one second short of a full day.
constexpr double kEndOfDaySeconds = 23 * 3600 + 59 * 60 + 59;

engine::LocalNotification RetentionNotification(const std::string& title, const std::string& description,
                                                double delaySeconds) {
    engine::LocalNotification n;
    n.title = title;
    n.description = description;
    n.delaySeconds = delaySeconds;
    n.largeIcon = "notify_icon_big";
    n.sound = "notification_sound";
    n.channel = "default";
    n.r = 255;
    n.g = 68;
    n.b = 68;
    n.a = 255;
    n.flags = engine::LocalNotification::kSound | engine::LocalNotification::kVibration |
              engine::LocalNotification::kLights;
    return n;
}

}  // namespace

// Subtracts the time since local midnight from 23:59:59. At 22:00:00 that is 86399 - 79200 = 7199
// seconds; at 23:59:59.5 it is -0.5.
double LocalNotification::SecondsUntilEndOfLocalDay() {
    using namespace std::chrono;
    const engine::IClock::TimePoint local = engine::Services::Clock().LocalNow();
    const duration<double> sinceMidnight = local - floor<days>(local);
    return kEndOfDaySeconds - sinceMidnight.count();
}

void LocalNotification::EnableRetentionNotification() {
    engine::Log().info("[Local-Notification] Start Register the local retention notification!");
    if (!Contains::IsNotificationOn()) return;

    const double delay = SecondsUntilEndOfLocalDay() + Contains::time_to_push;
    const std::string title = ApplicationLanguage::GetRandomTitleNotification();
    const std::string description = ApplicationLanguage::GetRandomDescriptionNotification();
    // One missing text drops both reminders, so none is shown half empty.
    if (title.empty() || description.empty()) return;

    engine::INotifications& notifications = engine::Services::Notifications();
    notifications.Schedule(RetentionNotification(title, description, delay));
    notifications.Schedule(RetentionNotification(title, description, delay + SecondReminderAfter));
}

// Cancels everything pending at the service, not just these two reminders.
void LocalNotification::DisableRetentionNotification() { engine::Services::Notifications().CancelAll(); }
