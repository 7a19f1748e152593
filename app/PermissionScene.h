#pragma once
// The builder of "Permission", the first scene: the storage gate (Permission), which
// loads the player data and then "Scene-Init" once storage may be used, over the
// loading artwork, with a toast drawer so the gate's explanations reach the screen.
#include <string_view>

namespace carmerge {

struct SceneData;

class PermissionScene {
public:
    static constexpr std::string_view kSceneName = "Permission";
    static constexpr std::string_view kGateName = "Permission";

    // Creates every object of the scene in the current world.
    static void Build(const SceneData& data);
};

}  // namespace carmerge
