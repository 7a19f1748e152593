#pragma once
// One tween's state in the manager's pool. Internal to engine/tween: game code holds
// TweenHandles. Slots are reused, so their vectors keep their capacity.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Vector3.h"
#include "engine/tween/CatmullRomPath.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenHandle.h"

namespace engine {

class RandomSource;
class Transform;

enum class TweenKind : uint8_t {
    Move, LocalMove, MoveX, MoveY, LocalMoveX, LocalMoveY,
    Scale, PunchScale, ShakeScale,
    Rotate, LocalRotate,
    Float,
    Path, LocalPath,
};

// Free: in the free list. Active: running. Dead: ended, its handle inert; its slot is
// recycled after the current Update, so a callback that is running is never freed.
enum class SlotState : uint8_t { Free, Active, Dead };

struct TweenSlot {
    // Fresh settings for a new tween (the generation is kept).
    void Prepare(TweenKind kind, Object* owner, Transform* transform, float duration);
    // Drops callbacks and references of an ended tween.
    void Clear();
    bool IsPathKind() const { return kind == TweenKind::Path || kind == TweenKind::LocalPath; }
    // Whether loop `loopIndex` runs from the end value back to the start value.
    bool IsBackward(int loopIndex) const { return loopType == LoopType::Yoyo && loopIndex % 2 == 1; }

    uint32_t generation = 1;
    SlotState state = SlotState::Free;
    TweenKind kind = TweenKind::Move;
    Ease ease = kDefaultEase;
    LoopType loopType = LoopType::Restart;
    bool realTime = false;
    bool paused = false;
    bool started = false;  // start values captured
    bool orientToPath = false;
    bool fadeOut = true;

    Ref<Object> owner;               // the tween ends with it
    Transform* transform = nullptr;  // the owner's transform for transform tweens
    RandomSource* random = nullptr;  // shake directions

    // The clock runs in double so that frame steps summing to the duration end the
    // loop on that frame, as the routine waits do.
    double duration = 0;   // seconds per loop
    double delayLeft = 0;  // seconds
    float timeScale = 1;
    double position = 0;   // seconds into the current loop
    int loops = 1;        // -1 = forever
    int completedLoops = 0;

    Vector3 startValue, endValue;  // float tweens use x
    Vector3 strength;              // punch vector or shake strength
    int vibrations = 10;           // per second
    float elasticity = 1;          // punch back-swing, 0..1
    float randomness = 90;         // shake, degrees
    float angleOffset = 0;         // path orientation, degrees
    std::vector<Vector3> shakePoints;
    CatmullRomPath path;

    std::function<float()> getter;
    std::function<void(float)> setter;
    std::function<void()> onComplete, onStepComplete;
};

// Reads the start value from the target (and draws the shake), when the tween starts.
void CaptureStart(TweenSlot& slot);
// Writes the value of loop `loopIndex` at time fraction `fraction` to the target.
void ApplyValue(TweenSlot& slot, int loopIndex, float fraction);
// Whether `position` seconds reach the end of a loop of `duration` seconds, allowing
// for the rounding of a float duration and of summed frame steps.
bool ReachesLoopEnd(double position, double duration);
// Time fraction at which an eased tween reaches `progress` (for jumps to a waypoint).
float TimeForProgress(Ease ease, float progress);

}  // namespace engine
