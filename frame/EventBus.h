#pragma once
// The engine of the game's two buses (actions and missions): synchronous
// publish/subscribe keyed by a string. Each bus names its keys from its own enum.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frame/ActionParam.h"

class EventBus {
public:
    using CallbackList = std::vector<ActionCallback>;

    // Appends `callback` to the key's list (creating the key); twice registered runs twice.
    void Register(std::string_view key, ActionCallback callback);
    // Removes the most recently appended equal callback; an absent key stays absent.
    void Remove(std::string_view key, const ActionCallback& callback);
    // Runs the key's list as it stood when the post began, in registration order,
    // before returning. An empty list drops the key; an absent key does nothing. A
    // listener that throws is logged with its receiver's name, and the others still run.
    void Post(std::string_view key, const ActionParam& param);
    // Removes every key.
    void Clear() { _PoolEvent.clear(); }

    bool Has(std::string_view key) const { return _PoolEvent.find(key) != _PoolEvent.end(); }
    std::size_t ListenerCount(std::string_view key) const;
    std::size_t KeyCount() const { return _PoolEvent.size(); }

private:
    // A post holds its own reference to the list it runs; a change while another
    // reference exists copies the list first, so the running post never sees it.
    static CallbackList& Writable(std::shared_ptr<CallbackList>& list);

    std::map<std::string, std::shared_ptr<CallbackList>, std::less<>> _PoolEvent;  // key string -> listeners
};
