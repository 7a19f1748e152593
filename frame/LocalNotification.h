#pragma once
// The retention notifications: two reminders scheduled when the game goes to the
// background, cancelled when it comes back. They go through the platform's local
// notification service (engine::Services::Notifications()).
#include <string>

class LocalNotification {
public:
    LocalNotification() = delete;

    // Seconds between the first reminder and the second.
    static constexpr double SecondReminderAfter = 172800;  // two days

    // Logs the start line; when notifications are on and the language tables give a
    // title and a description, schedules the reminders at the next local 23:59:59
    // plus Contains::time_to_push seconds, and two days after that.
    static void EnableRetentionNotification();
    // Cancels every pending notification of the game.
    static void DisableRetentionNotification();

    // Seconds from now until 23:59:59 of the current local day (negative during the
    // last second of the day).
    static double SecondsUntilEndOfLocalDay();
};
