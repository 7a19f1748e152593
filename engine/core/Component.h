#pragma once
// Behaviour attached to a game object. The world calls the hooks in this order:
//   Awake      once, when the object is first active in the hierarchy (at creation
//              when it is created active, else at its first activation);
//   OnEnable   right after Awake, and on every later activation / enabling;
//   Start      once, before the component's first Update (at the start of the next
//              frame's update phase);
//   Update     every frame while active and enabled;
//   (routines, then tweens run after every Update)
//   LateUpdate every frame after all routines and tweens;
//   OnDisable  on every deactivation / disabling, and before OnDestroy;
//   OnDestroy  once, at the end of the frame in which Destroy was asked for.
//   OnApplicationPause(bool) and OnApplicationQuit when the application sends them.
// A component that does not override Update or LateUpdate is not ticked for it.
// Deactivating the object stops the component's routines, as engines do.
// A hook that throws is logged at error level with the object's and the hook's name
// (engine/core/HookBoundary.h); the component goes on as if the hook had returned, and
// the other components still run.
#include <cstdint>

#include "engine/core/Object.h"
#include "engine/routine/Routine.h"

namespace engine {

class GameObject;
class Transform;
class World;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    // What a renderer draws of this component, set by the drawable widgets
    // (engine/ui/Widgets.h), so a frame's drawing need not test every component's type.
    enum class Drawn : std::uint8_t { Nothing, Sprite, Image, Text, Group, Particles, Field };
    Drawn drawn() const { return drawn_; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() { flags_ |= kNoUpdate; }
    virtual void LateUpdate() { flags_ |= kNoLateUpdate; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    // Starts a routine owned by this component; refused (empty handle) while inactive.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();

protected:
    explicit Component(Drawn drawn) : drawn_(drawn) {}

private:
    friend class GameObject;
    friend class World;
    static constexpr uint8_t kNoUpdate = 1, kNoLateUpdate = 2;

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool destroying_ = false;
    uint8_t flags_ = 0;
    Drawn drawn_ = Drawn::Nothing;
    int updateSlot_ = -1;      // index in the world's update list
    int lateUpdateSlot_ = -1;  // index in the world's late-update list
};

}  // namespace engine
