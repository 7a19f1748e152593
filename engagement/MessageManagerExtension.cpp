#include "engagement/MessageManagerExtension.h"

#include "engine/core/Log.h"
#include "engine/services/Services.h"

namespace MessageManagerExtension {

void ShowMessage(const engine::Component*, const std::string& text) {
    if (text.empty()) return;
    engine::Services::Toasts().Show(text, 0);
}

bool ShowRate(const engine::Component*, bool is_force_open) {
    engine::Log().debug("MessageManagerExtension: no message layer, rate prompt (forced: {}) skipped",
                        is_force_open);
    return false;
}

}  // namespace MessageManagerExtension
