/*
 * Switches a component on and off and passes its routines to the world's scheduler. SetEnabled()
 * runs the hooks itself only while the object is active in the hierarchy; otherwise it just stores
 * the flag, and GameObject reads it at the next activation.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/HookBoundary.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroying_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!gameObject_ || !gameObject_->activeInHierarchy() || destroying_) return;
    // `enabledCalled_` pairs the hooks, so an OnDisable follows only an OnEnable. It changes
    // before the hook runs, so a hook that calls back in here sees the new state.
    if (enabled && !enabledCalled_) {
        if (!awoken_) {
            awoken_ = true;
            CallHook(this, "Awake", [this] { Awake(); });
        }
        enabledCalled_ = true;
        CallHook(this, "OnEnable", [this] { OnEnable(); });
        // Once started, a component is not queued again, however often it is switched.
        if (!started_) gameObject_->world().QueueStart(this);
    } else if (!enabled && enabledCalled_) {
        enabledCalled_ = false;
        CallHook(this, "OnDisable", [this] { OnDisable(); });
    }
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    if (!gameObject_ || !gameObject_->activeInHierarchy() || destroying_) {
        LogWarning("Coroutine couldn't be started because the game object '" + (gameObject_ ? gameObject_->name() : std::string()) +
                   "' is inactive!");
        return {};
    }
    return gameObject_->world().routines().Start(this, std::move(routine));
}

void Component::StopCoroutine(RoutineHandle handle) {
    if (gameObject_) gameObject_->world().routines().Stop(handle);
}

void Component::StopAllCoroutines() {
    if (gameObject_) gameObject_->world().routines().StopAll(this);
}

}  // namespace engine
