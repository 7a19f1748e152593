#pragma once
// The game's chain of scenes, registered together: "Permission" (the storage gate)
// -> "Scene-Init" (the opening screen) -> "Scene-Loading" (the boot object) ->
// "Scene-Dev" (the game), and the empty "Scene-Empty". The executable starts at
// "Permission"; tests and tools may start directly in a later one.
#include <memory>
#include <string>
#include <string_view>

#include "app/SceneData.h"

namespace carmerge {

// Registers the builders of all five scenes with the current world; each keeps
// `data` for every later load of its scene.
void RegisterScenes(std::shared_ptr<const SceneData> data);

// True for a scene name of the chain (SceneEnums::SceneString).
bool IsSceneName(std::string_view name);
// The names, in the chain's order, separated by ", " (for messages).
std::string SceneNames();

// The camera every scene draws through: the screen size and the visible height of
// data/scene.json.
void BuildSceneCamera(const SceneLayout& layout);

}  // namespace carmerge
