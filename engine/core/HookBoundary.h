#pragma once
// The engine's failure boundary. Every hook, bus listener, tween callback, routine and
// button click the engine calls goes through CallHook: one that throws is logged at
// error level with the object's name and the hook's name, and the frame goes on with
// the other objects. The try block costs nothing while nothing throws, and the name is
// only looked up on failure.
//
//   CallHook(component, "Update", [component] { component->Update(); });
#include <string>
#include <string_view>
#include <utility>

namespace engine {

class Object;

// "'Board' (GameManager)" for a component, "'Board'" for a game object, "(none)" for null.
std::string DescribeObject(const Object* object);

// Logs the exception being handled as a failure of `hook` of `owner`. Call it only
// from inside a catch block.
void ReportHookFailure(const Object* owner, std::string_view hook) noexcept;

// Runs `call`, logging and swallowing what it throws; false when it threw.
template <class Call>
bool CallHook(const Object* owner, std::string_view hook, Call&& call) noexcept {
    try {
        std::forward<Call>(call)();
        return true;
    } catch (...) {
        ReportHookFailure(owner, hook);
        return false;
    }
}

}  // namespace engine
