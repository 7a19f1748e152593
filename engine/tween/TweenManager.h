#pragma once
// Runs every tween of a world once per frame (after routines, before LateUpdate).
// Tweens live in a pool of reused slots; running them does not allocate. Tweens made
// during an Update (in a callback) first advance in the next Update.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "engine/tween/TweenHandle.h"
#include "engine/tween/TweenSlot.h"

namespace engine {

class Object;
class Transform;

class TweenManager {
public:
    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // Advances game-time tweens by deltaTime and real-time tweens by unscaledDeltaTime.
    void Update(double deltaTime, double unscaledDeltaTime);
    size_t ActiveCount() const;

    // Ends every tween running on `owner` without callbacks (jumping each to its end
    // values first when `complete`); returns how many ended.
    int Kill(const Object* owner, bool complete = false);
    // Finishes every tween running on `owner`: jumps it to its end values and, with
    // callbacks, runs its OnComplete; returns how many finished.
    int Complete(const Object* owner, bool withCallbacks);
    // Ends every tween silently.
    void KillAll();

private:
    friend class Tween;
    friend class TweenHandle;

    struct Created {
        TweenHandle handle;
        TweenSlot& slot;
    };
    // A new active tween of `kind` owned by `owner`, with default settings.
    Created Create(TweenKind kind, Object* owner, Transform* transform, float duration);
    TweenSlot* Resolve(uint32_t index, uint32_t generation);
    // The live manager with this serial, or null (it may have died with its world).
    static TweenManager* FromSerial(uint32_t serial);

    void Advance(TweenSlot& slot, double deltaSeconds);
    void Finish(TweenSlot& slot, bool withCallbacks);
    void End(TweenSlot& slot);
    void Goto(TweenSlot& slot, float seconds);
    void GotoWaypoint(TweenSlot& slot, int index);
    // Runs the step callback; false when the callback ended the tween.
    bool FireStep(TweenSlot& slot, uint32_t generation);
    // Recycles the slots of ended tweens.
    void Sweep();

    std::deque<TweenSlot> slots_;   // a deque: slots stay put while callbacks add tweens
    std::vector<uint32_t> active_;  // slot indices in creation order (ended ones until Sweep)
    std::vector<uint32_t> free_;
    size_t activeCount_ = 0;
    uint32_t serial_;
    bool updating_ = false;
};

}  // namespace engine
