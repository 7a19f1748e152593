/*
 * Turns the exception being handled into one log line that names the hook, its owner and the error
 * text. The owner's name comes from its run-time type, demangled through the C++ ABI, with the raw
 * name as the fallback. Formatting may throw again, so the report has its own catch and can stay
 * noexcept.
 */
#include "engine/core/HookBoundary.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

std::string TypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

// Rethrows the current exception to sort it by type. Outside a catch block the bare throw would
// end the program.
std::string CurrentExceptionText() {
    try {
        throw;
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "an exception that is not a std::exception";
    }
}

}  // namespace

std::string DescribeObject(const Object* object) {
    if (!object) return "(none)";
    const std::string type = TypeName(typeid(*object));
    if (const auto* component = dynamic_cast<const Component*>(object)) {
        const std::string owner = component->gameObject() ? component->gameObject()->name() : std::string();
        return "'" + owner + "' (" + type + ")";
    }
    if (dynamic_cast<const GameObject*>(object)) return "'" + object->name() + "'";
    return "'" + object->name() + "' (" + type + ")";
}

void ReportHookFailure(const Object* owner, std::string_view hook) noexcept {
    try {
        Log().error("{} of {} threw: {}", hook, DescribeObject(owner), CurrentExceptionText());
    } catch (...) {
        // Out of memory while reporting: the frame still goes on.
    }
}

}  // namespace engine
