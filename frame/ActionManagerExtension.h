#pragma once
// One-line access to the action bus from any component. Each call goes to the
// dispatcher of the loaded scenes and returns it; without one it does nothing and
// returns null. The component argument only mirrors the call site and is not used.
#include "frame/ActionEnums.h"
#include "frame/ActionEventDispatcher.h"
#include "frame/ActionParam.h"

namespace engine {
class Component;
}

namespace ActionManagerExtension {

ActionEventDispatcher* RegisterActionEvent(const engine::Component* component, ActionEnums::ActionID id,
                                           ActionCallback callback);
ActionEventDispatcher* RemoveActionEvent(const engine::Component* component, ActionEnums::ActionID id,
                                         const ActionCallback& callback);
ActionEventDispatcher* PostActionEvent(const engine::Component* component, ActionEnums::ActionID id,
                                       const ActionParam& param = {});

}  // namespace ActionManagerExtension
