/*
 * Looks up a mission's key by its enum value, with a range check.
 */
#include "engagement/MissionEnums.h"

namespace MissionEnums {

std::string_view GetKey(MissionId id) {
    // A negative value wraps to a large index, so -1 becomes 4294967295 and fails the range check
    // as well.
    const auto index = static_cast<std::size_t>(static_cast<std::uint32_t>(id));
    return index < MissionKey.size() ? MissionKey[index] : std::string_view();
}

}  // namespace MissionEnums
