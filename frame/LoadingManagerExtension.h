#pragma once
// One-line scene loading from any component. With a LoadingManager in the loaded
// scenes the callbacks are stored in it and it runs the full loading screen (fade and
// screen both on); without one, onStart runs, the scene is loaded directly (replacing
// the current one) and onEnd runs. The component argument only mirrors the call site
// and is not used.
#include <functional>
#include <string>

#include "frame/SceneEnums.h"

namespace engine {
class Component;
}

namespace LoadingManagerExtension {

using Callback = std::function<void()>;

void ExecuteLoading(const engine::Component* component, SceneEnums::SceneID id);
void ExecuteLoading(const engine::Component* component, SceneEnums::SceneID id, Callback onEnd);
void ExecuteLoading(const engine::Component* component, const std::string& scene);
void ExecuteLoading(const engine::Component* component, const std::string& scene,
                    const std::string& message);
void ExecuteLoading(const engine::Component* component, const std::string& scene, Callback onStart);
void ExecuteLoading(const engine::Component* component, const std::string& scene, Callback onStart,
                    Callback onEnd);
// The common form the others forward to.
void ExecuteLoading(const std::string& scene, Callback onStart, Callback onEnd,
                    const std::string& message);

}  // namespace LoadingManagerExtension
