#pragma once
// The action bus: synchronous publish/subscribe keyed by ActionID. Controllers post
// screen refreshes and interaction locks here; listeners register when they start and
// remove themselves when destroyed. Components reach it through ActionManagerExtension.
#include <cstddef>

#include "frame/ActionEnums.h"
#include "frame/ActionParam.h"
#include "frame/EventBus.h"
#include "frame/Singleton.h"

class ActionEventDispatcher : public Singleton<ActionEventDispatcher> {
public:
    ActionEventDispatcher() = default;
    ActionEventDispatcher(const ActionEventDispatcher&) = delete;
    ActionEventDispatcher& operator=(const ActionEventDispatcher&) = delete;

    // Appends `callback` to the event's list (creating the key); twice registered runs twice.
    ActionEventDispatcher& RegisterEvent(ActionEnums::ActionID id, ActionCallback callback);
    // Removes the most recently appended equal callback; an absent key stays absent.
    ActionEventDispatcher& RemoveEvent(ActionEnums::ActionID id, const ActionCallback& callback);
    // Runs the event's list as it stood when the post began, in registration order,
    // before returning. An empty list drops the key; an absent key does nothing. A
    // listener that throws is logged with its receiver's name, and the others still run.
    ActionEventDispatcher& PostEvent(ActionEnums::ActionID id, const ActionParam& param = {});
    // Removes every key.
    ActionEventDispatcher& Clear();

    bool HasEvent(ActionEnums::ActionID id) const;
    std::size_t ListenerCount(ActionEnums::ActionID id) const;
    std::size_t EventCount() const { return bus_.KeyCount(); }

private:
    EventBus bus_;
};
