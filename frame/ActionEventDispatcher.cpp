/*
 * Translates each ActionID into its string key and passes the call on to bus_, which holds the
 * listeners. Registering, removing, posting and clearing return the dispatcher, so calls can be
 * chained.
 */
#include "frame/ActionEventDispatcher.h"

#include <utility>

ActionEventDispatcher& ActionEventDispatcher::RegisterEvent(ActionEnums::ActionID id, ActionCallback callback) {
    // The callback arrives by value and is moved on, sparing a second copy of its function and
    // anchor.
    bus_.Register(ActionEnums::GetActionString(id), std::move(callback));
    return *this;
}

ActionEventDispatcher& ActionEventDispatcher::RemoveEvent(ActionEnums::ActionID id, const ActionCallback& callback) {
    bus_.Remove(ActionEnums::GetActionString(id), callback);
    return *this;
}

ActionEventDispatcher& ActionEventDispatcher::PostEvent(ActionEnums::ActionID id, const ActionParam& param) {
    bus_.Post(ActionEnums::GetActionString(id), param);
    return *this;
}

ActionEventDispatcher& ActionEventDispatcher::Clear() {
    bus_.Clear();
    return *this;
}

bool ActionEventDispatcher::HasEvent(ActionEnums::ActionID id) const {
    return bus_.Has(ActionEnums::GetActionString(id));
}

std::size_t ActionEventDispatcher::ListenerCount(ActionEnums::ActionID id) const {
    return bus_.ListenerCount(ActionEnums::GetActionString(id));
}
