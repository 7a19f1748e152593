/*
 * Finds the bus key of an event id by a bounds-checked table lookup.
 */
#include "frame/ActionEnums.h"

namespace ActionEnums {

std::string_view GetActionString(ActionID id) {
    // Through uint32, -1 becomes 4294967295, so the single upper-bound test also rejects negative
    // ids.
    const auto index = static_cast<std::size_t>(static_cast<std::uint32_t>(id));
    return index < ActionString.size() ? ActionString[index] : std::string_view();
}

}  // namespace ActionEnums
