#pragma once
// The scenes of the game, in the order the game moves through them, and their names.
#include <array>
#include <cstdint>
#include <string_view>

namespace SceneEnums {

enum class SceneID : std::int32_t {
    ScenePermission = 0,  // first scene: the storage permission gate
    SceneInit = 1,        // opening advertisement screen
    SceneLoading = 2,     // holds the boot object that loads the game scene
    SceneDev = 3,         // the game scene: board and HUD
    SceneEmpty = 4,       // default of a boot object whose target is not set
};

inline constexpr std::size_t kSceneCount = 5;

// Scene name of each id, indexed by its SceneID value.
inline constexpr std::array<std::string_view, kSceneCount> SceneString = {
    "Permission", "Scene-Init", "Scene-Loading", "Scene-Dev", "Scene-Empty",
};

// The scene name of `id`; an empty name for a value outside the table.
std::string_view GetSceneString(SceneID id);

}  // namespace SceneEnums
