/*
 * Switches the speed-up dialog on and off and passes state and time-left changes to subscribers.
 * Each list pairs an owner pointer with a handler; the pointer is only compared, never
 * dereferenced, so an owner has to unregister itself before it goes away.
 */
#include "income/UISpeedUpManager.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace {

// A replaced handler keeps its place in the list, so the calling order stays that of first
// registration.
template <class Handler>
void Put(std::vector<std::pair<const void*, Handler>>& list, const void* owner, Handler handler) {
    for (auto& entry : list)
        if (entry.first == owner) {
            entry.second = std::move(handler);
            return;
        }
    list.emplace_back(owner, std::move(handler));
}

template <class Handler>
void Remove(std::vector<std::pair<const void*, Handler>>& list, const void* owner) {
    // An owner that is not in the list is no error; nothing is removed.
    std::erase_if(list, [owner](const auto& entry) { return entry.first == owner; });
}

}  // namespace

void UISpeedUpManager::Show() {
    if (engine::GameObject* root = _TransformSpeedUpHud.get()) root->SetActive(true);
    IsEnable = true;
}

void UISpeedUpManager::Hide() {
    if (engine::GameObject* root = _TransformSpeedUpHud.get()) root->SetActive(false);
    IsEnable = false;
}

void UISpeedUpManager::RegisterState(const void* owner, StateHandler handler) {
    Put(HandleStateSpeedUpHub, owner, std::move(handler));
}

void UISpeedUpManager::UnRegisterState(const void* owner) { Remove(HandleStateSpeedUpHub, owner); }

void UISpeedUpManager::RegisterTime(const void* owner, TimeHandler handler) {
    Put(HandleStateSpeedUpTime, owner, std::move(handler));
}

void UISpeedUpManager::UnRegisterTime(const void* owner) { Remove(HandleStateSpeedUpTime, owner); }

// Copies: a handler may unsubscribe while the list is walked.
void UISpeedUpManager::NotifyState(bool running) const {
    // A handler removed during the walk is still called in this round, and one added waits for the
    // next.
    const auto handlers = HandleStateSpeedUpHub;
    // Calling an empty std::function would throw, so empty handlers are passed over.
    for (const auto& [owner, handler] : handlers)
        if (handler) handler(running);
}

void UISpeedUpManager::NotifyTime(const std::string& timeLeft) const {
    const auto handlers = HandleStateSpeedUpTime;
    for (const auto& [owner, handler] : handlers)
        if (handler) handler(timeLeft);
}
