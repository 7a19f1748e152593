#pragma once
// The payload and the callback of the action bus.
//
// A payload is null, a bool, an int or a string. A callback names a receiving object
// and an operation; two callbacks naming the same pair are equal, so a listener can
// remove its registration with a freshly made callback:
//
//   ActionManagerExtension::RegisterActionEvent(this, ActionID::RefreshUICoins,
//       ActionCallback::Bind(this, &UIGameManager::OnRefreshCoins));
//   ...
//   ActionManagerExtension::RemoveActionEvent(this, ActionID::RefreshUICoins,
//       ActionCallback::Bind(this, &UIGameManager::OnRefreshCoins));
//
// A callback whose receiver is an engine object is skipped once that object is freed.
#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>

#include "engine/core/Object.h"

using ActionParam = std::variant<std::monostate, bool, int, std::string>;

// Unboxing: the payload's value, or `fallback` when it holds another type.
inline bool UnboxBool(const ActionParam& param, bool fallback = false) {
    const bool* value = std::get_if<bool>(&param);
    return value ? *value : fallback;
}
inline int UnboxInt(const ActionParam& param, int fallback = 0) {
    const int* value = std::get_if<int>(&param);
    return value ? *value : fallback;
}
// The string payload, or an empty string.
inline const std::string& UnboxString(const ActionParam& param) {
    static const std::string empty;
    const std::string* value = std::get_if<std::string>(&param);
    return value ? *value : empty;
}
inline bool IsNullParam(const ActionParam& param) { return std::holds_alternative<std::monostate>(param); }

class ActionCallback {
public:
    using Function = std::function<void(const ActionParam&)>;

    // An empty callback: calling it does nothing.
    ActionCallback() = default;

    // A member operation of `receiver`; identity is the receiver and the operation.
    // A null receiver gives a callback that does nothing.
    template <class R>
    static ActionCallback Bind(R* receiver, void (R::*operation)(const ActionParam&)) {
        static_assert(sizeof(operation) <= sizeof(Operation), "member pointer larger than its slot");
        ActionCallback callback;
        callback.receiver_ = receiver;
        callback.operationType_ = &typeid(operation);
        std::memcpy(callback.operation_.data(), &operation, sizeof(operation));
        if (receiver) callback.invoke_ = &InvokeMember<R>;
        if constexpr (std::is_base_of_v<engine::Object, R>) {
            if (receiver) callback.receiverAnchor_ = static_cast<const engine::Object*>(receiver)->anchor();
        }
        return callback;
    }

    // Any callable, identified by `receiver` and a caller-chosen `tag` (for listeners
    // that are not member operations). It never equals a Bind callback.
    static ActionCallback Tagged(const void* receiver, int tag, Function function) {
        ActionCallback callback;
        callback.receiver_ = receiver;
        callback.tag_ = tag;
        callback.function_ = std::move(function);
        return callback;
    }

    void operator()(const ActionParam& param) const {
        if (receiverAnchor_ && !receiverAnchor_->target) return;
        if (invoke_)
            invoke_(*this, param);
        else if (function_)
            function_(param);
    }

    bool empty() const { return !invoke_ && !function_; }
    const void* receiver() const { return receiver_; }
    // The receiver while it is a live engine object, else null (names it in log lines).
    const engine::Object* receiverObject() const { return receiverAnchor_ ? receiverAnchor_->target : nullptr; }

    bool operator==(const ActionCallback& other) const {
        if (receiver_ != other.receiver_) return false;
        if (!operationType_ || !other.operationType_)
            return !operationType_ && !other.operationType_ && tag_ == other.tag_;
        return *operationType_ == *other.operationType_ && operation_ == other.operation_;
    }

private:
    // Room for a member-function pointer (two words on the Itanium ABI).
    using Operation = std::array<std::byte, 2 * sizeof(void*)>;

    template <class R>
    static void InvokeMember(const ActionCallback& self, const ActionParam& param) {
        void (R::*operation)(const ActionParam&);
        std::memcpy(&operation, self.operation_.data(), sizeof(operation));
        // The receiver came in as a non-const R*; it is kept const only for identity.
        (static_cast<R*>(const_cast<void*>(self.receiver_))->*operation)(param);
    }

    const void* receiver_ = nullptr;
    const std::type_info* operationType_ = nullptr;  // null for tagged callbacks
    Operation operation_{};
    void (*invoke_)(const ActionCallback&, const ActionParam&) = nullptr;
    std::shared_ptr<engine::ObjectAnchor> receiverAnchor_;  // set when the receiver is an engine object
    int tag_ = 0;
    Function function_;
};
