#include "engine/services/Toasts.h"

#include "engine/core/Log.h"

namespace engine {

void DesktopToasts::Show(const std::string& text, int length) {
    Log().info("[Toast] {}", text);
    recent_.push_back({text, length});
    if (recent_.size() > kKept) recent_.pop_front();
}

}  // namespace engine
