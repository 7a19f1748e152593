#pragma once
// Everything one running game owns: its objects and scenes, time, random numbers,
// the pointer, routines and tweens. One world is current at a time (the game's, or a
// test's); the static helpers (Time, Input, GameObject::Create ...) act on it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/routine/RoutineScheduler.h"

namespace engine {

class Camera;
class ButtonSystem;
class TweenManager;
class SceneState;

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The current world; the most recently constructed one unless MakeCurrent was called.
    static World& Current();
    static World* CurrentOrNull();
    void MakeCurrent();

    // One frame: input, button taps, Start, Update, routines, tweens, LateUpdate, end-of-frame
    // routines, deferred destruction, scene switches. `realDeltaSeconds` is the
    // real time since the previous frame.
    void RunFrame(double realDeltaSeconds);
    bool inFrame() const { return inFrame_; }

    GameObject* CreateObject(std::string name, Transform* parent, bool active);
    void RequestDestroy(GameObject* object);
    void RequestDestroy(Component* component);
    // Destroys at once (scene unloads use it); hooks run as for Destroy.
    void DestroyImmediate(GameObject* object);

    // Live objects in creation order (including inactive ones and those being destroyed).
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    size_t objectCount() const { return objects_.size(); }
    GameObject* FindByName(const std::string& name, bool includeInactive) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& o : objects_) {
            if (o->isDestroying() || (!includeInactive && !o->activeInHierarchy())) continue;
            if (T* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }

    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }
    RandomSource& random() { return random_; }
    InputDevice& input() { return input_; }
    RoutineScheduler& routines() { return routines_; }
    TweenManager& tweens() { return *tweens_; }
    SceneState& scenes() { return *scenes_; }
    ButtonSystem& buttons() { return *buttons_; }

    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    void SetScreenSize(int width, int height) { screenWidth_ = width; screenHeight_ = height; }
    Camera* mainCamera() const;
    void SetMainCamera(Camera* camera);

    // Sends the application's pause / resume and quit notifications to every component.
    void SendApplicationPause(bool paused);
    void SendApplicationQuit();
    bool isQuitting() const { return quitting_; }

    // Called by GameObject / Component.
    void QueueStart(Component* component);
    void OnComponentDestroyed(Component* component);

private:
    void BeginFrame(double realDeltaSeconds);
    void RunStarts();
    void RunUpdates();
    void RunLateUpdates();
    void FlushDestroyed();
    void CompactTickLists();
    void FreeSubtree(GameObject* object);
    void RunDestroyHooks(GameObject* object);
    void Track(Component* component);

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Ref<Component>> pendingStart_, startScratch_;
    std::vector<Component*> updateList_, lateUpdateList_;
    bool tickListsHaveHoles_ = false;
    std::vector<Ref<GameObject>> pendingDestroyObjects_;
    std::vector<Ref<Component>> pendingDestroyComponents_;
    std::vector<GameObject*> destroyScratch_;

    TimeState time_;
    RandomSource random_;
    InputDevice input_;
    RoutineScheduler routines_;
    std::unique_ptr<TweenManager> tweens_;
    std::unique_ptr<SceneState> scenes_;
    std::unique_ptr<ButtonSystem> buttons_;
    Ref<Component> mainCamera_;
    int screenWidth_ = 540, screenHeight_ = 960;
    bool inFrame_ = false;
    bool quitting_ = false;
    World* previous_ = nullptr;
};

}  // namespace engine
