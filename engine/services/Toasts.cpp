/*
 * Puts each toast in two bounded queues, one of recent toasts and one awaiting drawing, so taking
 * a toast to draw leaves the recent ones as they were.
 */
#include "engine/services/Toasts.h"

#include "engine/core/Log.h"

namespace engine {

void DesktopToasts::Show(const std::string& text, int length) {
    Log().info("[Toast] {}", text);
    recent_.push_back({text, length});
    if (recent_.size() > kKept) recent_.pop_front();
    pending_.push_back({text, length});
    if (pending_.size() > kKept) pending_.pop_front();
}

bool DesktopToasts::TakeNext(Toast& toast) {
    if (pending_.empty()) return false;
    toast = std::move(pending_.front());
    pending_.pop_front();
    return true;
}

}  // namespace engine
