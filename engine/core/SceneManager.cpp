/*
 * Keeps scene builders by name and swaps scenes by destroying the old roots and running the new
 * builder. A load asked for inside a frame is queued and served by EndFrame, while outside a frame
 * it happens at once. Asynchronous loads wait in a queue of their own, where only the front one
 * advances.
 */
#include "engine/core/SceneManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

void SceneState::Register(const std::string& name, SceneBuilder builder) { builders_[name] = std::move(builder); }

bool SceneState::IsRegistered(const std::string& name) const { return builders_.count(name) > 0; }

void SceneState::Load(const std::string& name) {
    if (!IsRegistered(name)) {
        LogError("Scene '" + name + "' couldn't be loaded because it has not been registered");
        return;
    }
    // Replace frees objects immediately, which would pull them from under the hooks still running
    // in this frame.
    if (world_.inFrame())
        pendingLoads_.push_back(name);
    else
        Replace(name);
}

std::shared_ptr<AsyncOperation> SceneState::LoadAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    if (!IsRegistered(name)) {
        LogError("Scene '" + name + "' couldn't be loaded because it has not been registered");
        op->done_ = true;
        op->progress_ = 1;
        return op;
    }
    asyncLoads_.push_back({name, op, 0});
    return op;
}

void SceneState::EndFrame() {
    if (!asyncLoads_.empty()) {
        AsyncLoad& load = asyncLoads_.front();
        load.frames++;
        // With the default of 3 frames, progress reads 0.3, 0.6 and 0.9, and the swap comes on the
        // third call if activation is allowed. The max avoids a division by zero.
        float step = 0.9f / std::max(1, asyncLoadFrames);
        load.op->progress_ = std::min(0.9f, load.frames * step);
        if (load.frames >= asyncLoadFrames && load.op->allowSceneActivation) {
            // Copies what is still needed, because the erase invalidates the load reference.
            auto op = load.op;
            std::string name = load.name;
            asyncLoads_.erase(asyncLoads_.begin());
            Replace(name);
            op->progress_ = 1;
            op->done_ = true;
        }
    }
    while (!pendingLoads_.empty()) {
        std::string name = pendingLoads_.front();
        pendingLoads_.erase(pendingLoads_.begin());
        Replace(name);
    }
}

void SceneState::Replace(const std::string& name) {
    // Roots of the old scene go, persistent objects stay.
    std::vector<GameObject*> doomed;
    for (const auto& o : world_.objects())
        if (!o->transform()->parent() && !o->isPersistent()) doomed.push_back(o.get());
    // The roots were collected beforehand because destroying one erases entries from the list
    // walked above.
    for (GameObject* o : doomed) world_.DestroyImmediate(o);
    active_ = name;
    builders_.at(name)();
}

void SceneManager::RegisterScene(const std::string& name, SceneBuilder builder) {
    World::Current().scenes().Register(name, std::move(builder));
}
void SceneManager::LoadScene(const std::string& name) { World::Current().scenes().Load(name); }
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    return World::Current().scenes().LoadAsync(name);
}
const std::string& SceneManager::GetActiveSceneName() { return World::Current().scenes().activeScene(); }

}  // namespace engine
