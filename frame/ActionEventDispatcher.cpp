#include "frame/ActionEventDispatcher.h"

#include <algorithm>
#include <string>

#include "engine/core/HookBoundary.h"

ActionEventDispatcher::CallbackList& ActionEventDispatcher::Writable(std::shared_ptr<CallbackList>& list) {
    if (!list)
        list = std::make_shared<CallbackList>();
    else if (list.use_count() > 1)
        list = std::make_shared<CallbackList>(*list);
    return *list;
}

ActionEventDispatcher& ActionEventDispatcher::RegisterEvent(ActionEnums::ActionID id, ActionCallback callback) {
    if (callback.empty()) return *this;
    const std::string_view key = ActionEnums::GetActionString(id);
    auto it = _PoolEvent.find(key);
    if (it == _PoolEvent.end()) it = _PoolEvent.emplace(std::string(key), nullptr).first;
    Writable(it->second).push_back(std::move(callback));
    return *this;
}

ActionEventDispatcher& ActionEventDispatcher::RemoveEvent(ActionEnums::ActionID id, const ActionCallback& callback) {
    auto it = _PoolEvent.find(ActionEnums::GetActionString(id));
    if (it == _PoolEvent.end() || !it->second) return *this;
    const CallbackList& current = *it->second;
    auto last = std::find(current.rbegin(), current.rend(), callback);
    if (last == current.rend()) return *this;
    const auto index = static_cast<std::ptrdiff_t>(std::distance(last, current.rend()) - 1);
    CallbackList& list = Writable(it->second);
    list.erase(list.begin() + index);
    return *this;
}

ActionEventDispatcher& ActionEventDispatcher::PostEvent(ActionEnums::ActionID id, const ActionParam& param) {
    auto it = _PoolEvent.find(ActionEnums::GetActionString(id));
    if (it == _PoolEvent.end()) return *this;
    if (!it->second || it->second->empty()) {
        _PoolEvent.erase(it);
        return *this;
    }
    // Listeners may register, remove, clear or post again; this reference keeps the
    // list of this post unchanged and alive until it has run.
    const std::shared_ptr<const CallbackList> snapshot = it->second;
    for (const ActionCallback& callback : *snapshot) {
        // A listener that throws is logged; the rest of the list still runs.
        try {
            callback(param);
        } catch (...) {
            engine::ReportHookFailure(callback.receiverObject(),
                                      "listener of '" + std::string(ActionEnums::GetActionString(id)) + "'");
        }
    }
    return *this;
}

ActionEventDispatcher& ActionEventDispatcher::Clear() {
    _PoolEvent.clear();
    return *this;
}

bool ActionEventDispatcher::HasEvent(ActionEnums::ActionID id) const {
    return _PoolEvent.find(ActionEnums::GetActionString(id)) != _PoolEvent.end();
}

std::size_t ActionEventDispatcher::ListenerCount(ActionEnums::ActionID id) const {
    auto it = _PoolEvent.find(ActionEnums::GetActionString(id));
    return it == _PoolEvent.end() || !it->second ? 0 : it->second->size();
}
