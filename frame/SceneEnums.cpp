/*
 * Maps a scene id to its name with a bounds check.
 */
#include "frame/SceneEnums.h"

namespace SceneEnums {

std::string_view GetSceneString(SceneID id) {
    // A negative id wraps high, -1 to 4294967295, and so fails the bound check.
    const auto index = static_cast<std::size_t>(static_cast<std::uint32_t>(id));
    return index < SceneString.size() ? SceneString[index] : std::string_view();
}

}  // namespace SceneEnums
