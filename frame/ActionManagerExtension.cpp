/*
 * Forwards register, remove and post calls to the current ActionEventDispatcher. The three
 * functions share one pattern: fetch the instance, use it if there is one, and return the pointer,
 * which callers must check for null before chaining on it.
 */
#include "frame/ActionManagerExtension.h"

#include <utility>

namespace ActionManagerExtension {

ActionEventDispatcher* RegisterActionEvent(const engine::Component* /*component*/, ActionEnums::ActionID id,
                                           ActionCallback callback) {
    // Looked up on every call rather than cached, so no pointer to an earlier dispatcher is kept
    // here.
    ActionEventDispatcher* dispatcher = ActionEventDispatcher::InstanceAwake();
    // With no dispatcher the callback is dropped, not queued; the caller has to register again
    // later.
    if (dispatcher) dispatcher->RegisterEvent(id, std::move(callback));
    return dispatcher;
}

ActionEventDispatcher* RemoveActionEvent(const engine::Component* /*component*/, ActionEnums::ActionID id,
                                         const ActionCallback& callback) {
    ActionEventDispatcher* dispatcher = ActionEventDispatcher::InstanceAwake();
    if (dispatcher) dispatcher->RemoveEvent(id, callback);
    return dispatcher;
}

ActionEventDispatcher* PostActionEvent(const engine::Component* /*component*/, ActionEnums::ActionID id,
                                       const ActionParam& param) {
    ActionEventDispatcher* dispatcher = ActionEventDispatcher::InstanceAwake();
    if (dispatcher) dispatcher->PostEvent(id, param);
    return dispatcher;
}

}  // namespace ActionManagerExtension
