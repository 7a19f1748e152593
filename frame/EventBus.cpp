/*
 * Keeps each key's listeners in a shared list and copies it only when a change meets a post that
 * is still running. Post holds a second reference, which Writable detects by the use count before
 * Register or Remove edits the list. Nothing here locks, so a bus belongs to one thread.
 */
#include "frame/EventBus.h"

#include <algorithm>

#include "engine/core/HookBoundary.h"

EventBus::CallbackList& EventBus::Writable(std::shared_ptr<CallbackList>& list) {
    if (!list)
        list = std::make_shared<CallbackList>();
    else if (list.use_count() > 1)
        list = std::make_shared<CallbackList>(*list);
    return *list;
}

void EventBus::Register(std::string_view key, ActionCallback callback) {
    if (callback.empty()) return;
    auto it = _PoolEvent.find(key);
    if (it == _PoolEvent.end()) it = _PoolEvent.emplace(std::string(key), nullptr).first;
    Writable(it->second).push_back(std::move(callback));
}

void EventBus::Remove(std::string_view key, const ActionCallback& callback) {
    auto it = _PoolEvent.find(key);
    if (it == _PoolEvent.end() || !it->second) return;
    const CallbackList& current = *it->second;
    auto last = std::find(current.rbegin(), current.rend(), callback);
    if (last == current.rend()) return;
    // Turns the reverse iterator into a forward index: removing A from A, B, A gives a distance of
    // 3 and index 2. An index is used because Writable may swap in a copy, where iterators into
    // the old list do not apply.
    const auto index = static_cast<std::ptrdiff_t>(std::distance(last, current.rend()) - 1);
    CallbackList& list = Writable(it->second);
    list.erase(list.begin() + index);
}

void EventBus::Post(std::string_view key, const ActionParam& param) {
    auto it = _PoolEvent.find(key);
    if (it == _PoolEvent.end()) return;
    // Remove leaves an emptied list in place, so Has stays true for that key until a post drops it
    // here.
    if (!it->second || it->second->empty()) {
        _PoolEvent.erase(it);
        return;
    }
    // Listeners may register, remove, clear or post again; this reference keeps the
    // list of this post unchanged and alive until it has run.
    const std::shared_ptr<const CallbackList> snapshot = it->second;
    for (const ActionCallback& callback : *snapshot) {
        // A listener that throws is logged; the rest of the list still runs.
        try {
            callback(param);
        } catch (...) {
            engine::ReportHookFailure(callback.receiverObject(), "listener of '" + std::string(key) + "'");
        }
    }
}

std::size_t EventBus::ListenerCount(std::string_view key) const {
    auto it = _PoolEvent.find(key);
    return it == _PoolEvent.end() || !it->second ? 0 : it->second->size();
}
