/*
 * Keeps scheduled notifications in a list and writes a journal line for each schedule or cancel.
 * Both paths change the list first and then go through Append, so a failed write is logged while
 * the list stays changed.
 */
#include "engine/services/Notifications.h"

#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/services/Services.h"

namespace engine {

namespace {

long long UtcSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               Services::Clock().UtcNow().time_since_epoch())
        .count();
}

nlohmann::json ToJson(const LocalNotification& n) {
    return {
        {"title", n.title},
        {"description", n.description},
        {"delay_seconds", n.delaySeconds},
        {"small_icon", n.smallIcon},
        {"large_icon", n.largeIcon},
        {"sound", n.sound},
        {"channel", n.channel},
        {"colour", {n.r, n.g, n.b, n.a}},
        {"flags", n.flags},
    };
}

}  // namespace

DesktopNotifications::DesktopNotifications(std::filesystem::path journal)
    : journal_(std::move(journal)) {}

void DesktopNotifications::Schedule(const LocalNotification& notification) {
    pending_.push_back(notification);
    nlohmann::json line = {{"event", "schedule"}, {"utc", UtcSeconds()}};
    line["notification"] = ToJson(notification);
    // Indent -1 keeps the object on one line, and the replace handler swaps invalid UTF-8 in a
    // title for U+FFFD where the default handler would throw.
    Append(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void DesktopNotifications::CancelAll() {
    pending_.clear();
    const nlohmann::json line = {{"event", "cancel_all"}, {"utc", UtcSeconds()}};
    Append(line.dump());
}

void DesktopNotifications::Append(const std::string& line) {
    std::error_code error;
    std::filesystem::create_directories(journal_.parent_path(), error);
    std::ofstream out(journal_, std::ios::app);
    out << line << '\n';
    // Buffered text is pushed out before the test, so a failed write shows there, as does a failed
    // open.
    out.flush();
    if (!out) Log().error("Notifications: cannot append to {}", journal_.string());
}

}  // namespace engine
