/*
 * Forwards each request to the scene's MessageManager when one exists. Without one, an alert falls
 * back to the toast service, while the other requests are dropped and report false.
 */
#include "engagement/MessageManagerExtension.h"

#include <utility>

#include "engagement/MessageManager.h"
#include "engine/core/Log.h"
#include "engine/services/Services.h"

namespace MessageManagerExtension {

void ShowMessage(const engine::Component*, const std::string& text) {
    // MessageManager::ShowMessage does not test for empty text and would pop in a blank strip.
    if (text.empty()) return;
    if (MessageManager* manager = MessageManager::Instance()) {
        manager->ShowMessage(text);
        return;
    }
    engine::Services::Toasts().Show(text, 0);
}

// True means the request was handed on, not that a prompt will appear: ShowRate may still ignore
// it, for instance when one is already waiting.
bool ShowRate(const engine::Component*, bool is_force_open) {
    MessageManager* manager = MessageManager::Instance();
    if (!manager) {
        engine::Log().debug("MessageManagerExtension: no message layer, rate prompt (forced: {}) skipped",
                            is_force_open);
        return false;
    }
    manager->ShowRate(is_force_open);
    return true;
}

bool ShowNotice(const engine::Component*, const std::string& text, const engine::Sprite* icon) {
    MessageManager* manager = MessageManager::Instance();
    if (!manager) return false;
    manager->ShowNotice(text, icon);
    return true;
}

// The callbacks are moved on only when a manager takes them; otherwise they are destroyed on
// return.
bool ShowForceMessage(const engine::Component*, const std::string& text, bool can_close,
                      std::function<void()> onCompleted, std::function<void()> onClose) {
    MessageManager* manager = MessageManager::Instance();
    if (!manager) {
        engine::Log().warn("MessageManagerExtension: no message layer, forced message skipped: {}", text);
        return false;
    }
    manager->ShowForceMessage(text, can_close, std::move(onCompleted), std::move(onClose));
    return true;
}

}  // namespace MessageManagerExtension
