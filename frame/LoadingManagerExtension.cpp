/*
 * Funnels the overloads into one function that picks between two ways of loading. With a
 * LoadingManager awake, the callbacks are stored in it and the call returns while its sequence is
 * still running. Without one, everything happens inside the call.
 */
#include "frame/LoadingManagerExtension.h"

#include <utility>

#include "engine/core/SceneManager.h"
#include "frame/LoadingManager.h"

namespace LoadingManagerExtension {

void ExecuteLoading(const engine::Component* /*component*/, SceneEnums::SceneID id) {
    ExecuteLoading(std::string(SceneEnums::GetSceneString(id)), nullptr, nullptr, {});
}

void ExecuteLoading(const engine::Component* /*component*/, SceneEnums::SceneID id, Callback onEnd) {
    ExecuteLoading(std::string(SceneEnums::GetSceneString(id)), nullptr, std::move(onEnd), {});
}

void ExecuteLoading(const engine::Component* /*component*/, const std::string& scene) {
    ExecuteLoading(scene, nullptr, nullptr, {});
}

void ExecuteLoading(const engine::Component* /*component*/, const std::string& scene,
                    const std::string& message) {
    ExecuteLoading(scene, nullptr, nullptr, message);
}

void ExecuteLoading(const engine::Component* /*component*/, const std::string& scene, Callback onStart) {
    ExecuteLoading(scene, std::move(onStart), nullptr, {});
}

void ExecuteLoading(const engine::Component* /*component*/, const std::string& scene, Callback onStart,
                    Callback onEnd) {
    ExecuteLoading(scene, std::move(onStart), std::move(onEnd), {});
}

void ExecuteLoading(const std::string& scene, Callback onStart, Callback onEnd,
                    const std::string& message) {
    if (LoadingManager* loader = LoadingManager::InstanceAwake()) {
        // Registered first, because the sequence started by Execute takes its callbacks from the
        // manager. Null callbacks matter too: they clear whatever an earlier load left there.
        loader->RegisterEvent(std::move(onStart), std::move(onEnd));
        loader->Execute(scene, true, true, message);
        return;
    }
    if (onStart) onStart();
    engine::SceneManager::LoadScene(scene);
    // Here onEnd runs as soon as LoadScene returns, with no fade or minimum time in between.
    if (onEnd) onEnd();
}

}  // namespace LoadingManagerExtension
