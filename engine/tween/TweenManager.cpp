/*
 * Keeps tweens in a pool addressed by index and moves each slot from Active to Dead to Free.
 * Create takes a slot and lists it in active_; Update advances the listed slots in order, then
 * Sweep recycles the dead ones. End only marks a slot and raises its generation, so handles go
 * inert at once while the slot and its OnComplete survive until the sweep. That delay lets
 * callbacks kill, finish or start tweens in the middle of a loop.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/HookBoundary.h"

namespace engine {

namespace {

struct LiveManager {
    uint32_t serial;
    TweenManager* manager;
};

// Managers alive now, so a handle kept past its world finds nothing instead of
// freed memory. A world or two at a time: a short list.
std::vector<LiveManager>& LiveManagers() {
    static std::vector<LiveManager> live;
    return live;
}
uint32_t gNextSerial = 1;

// A tween callback inside the engine's boundary. The owner is read only after a throw:
// the callback may have destroyed it.
void RunCallback(const TweenSlot& s, const std::function<void()>& callback, std::string_view hook) {
    try {
        callback();
    } catch (...) {
        ReportHookFailure(s.owner.get(), hook);
    }
}

}  // namespace

TweenManager::TweenManager() : serial_(gNextSerial++) {
    LiveManagers().push_back({serial_, this});
    active_.reserve(256);
    free_.reserve(256);
}

TweenManager::~TweenManager() {
    auto& live = LiveManagers();
    live.erase(std::remove_if(live.begin(), live.end(), [&](const LiveManager& m) { return m.manager == this; }),
               live.end());
}

TweenManager* TweenManager::FromSerial(uint32_t serial) {
    if (serial == 0) return nullptr;
    for (const LiveManager& m : LiveManagers())
        if (m.serial == serial) return m.manager;
    return nullptr;
}

size_t TweenManager::ActiveCount() const { return activeCount_; }

TweenManager::Created TweenManager::Create(TweenKind kind, Object* owner, Transform* transform, float duration) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    TweenSlot& slot = slots_[index];
    // Prepare leaves the generation and the callbacks alone: the raised generation keeps old
    // handles out, and Clear already dropped the callbacks in Sweep.
    slot.Prepare(kind, owner, transform, duration);
    slot.state = SlotState::Active;
    active_.push_back(index);
    ++activeCount_;
    return {TweenHandle(serial_, index, slot.generation), slot};
}

TweenSlot* TweenManager::Resolve(uint32_t index, uint32_t generation) {
    if (index >= slots_.size()) return nullptr;
    TweenSlot& slot = slots_[index];
    if (slot.generation != generation || slot.state != SlotState::Active) return nullptr;
    if (!slot.owner) {
        End(slot);  // the owner is gone: the tween ends with it, silently
        return nullptr;
    }
    return &slot;
}

void TweenManager::Update(double deltaTime, double unscaledDeltaTime) {
    // A callback that calls Update again is turned away; a nested Sweep would recycle slots and
    // shift the indices the outer loop still uses.
    if (updating_) return;
    updating_ = true;
    // Tweens created by callbacks below are appended past `count` and wait a frame.
    const size_t count = active_.size();
    for (size_t i = 0; i < count; ++i) {
        TweenSlot& slot = slots_[active_[i]];
        try {
            Advance(slot, static_cast<float>(slot.realTime ? unscaledDeltaTime : deltaTime));
        } catch (...) {
            // A getter or setter that throws would throw every frame: the tween ends.
            ReportHookFailure(slot.owner.get(), "tween update");
            End(slot);
        }
    }
    updating_ = false;
    Sweep();
}

void TweenManager::Advance(TweenSlot& s, double deltaSeconds) {
    if (s.state != SlotState::Active || s.paused) return;
    if (!s.owner) {
        End(s);
        return;
    }
    double step = deltaSeconds * s.timeScale;
    if (s.delayLeft > 0) {
        s.delayLeft -= step;
        if (!ReachesLoopEnd(0, s.delayLeft)) return;  // over once what is left rounds to nothing
        // The overshoot of the delay is carried into the first loop: 0.1 s left and a step of 0.25
        // s start the loop at 0.15 s.
        step = std::max(0.0, -s.delayLeft);
        s.delayLeft = 0;
    }
    if (!s.started) CaptureStart(s);

    s.position += step;
    int steps = 0;
    bool finished = false;
    // A long step can close several loops: with endless 0.5 s loops, position 1.2 becomes 0.7,
    // then 0.2, and two step callbacks are owed. The last loop of a finite tween breaks out before
    // the subtraction.
    while (ReachesLoopEnd(s.position, s.duration)) {
        if (s.loops >= 0 && s.completedLoops + 1 >= s.loops) {
            finished = true;
            break;
        }
        ++s.completedLoops;
        ++steps;
        s.position = std::max(0.0, s.position - s.duration);
        // A loop too short to measure ends once per frame, or an endless one never returns.
        if (ReachesLoopEnd(0, s.duration)) break;
    }
    if (finished) {
        s.completedLoops = s.loops;
        s.position = s.duration;
        // The last loop's index decides the direction: two Yoyo loops end on index 1, a backward
        // one, so the tween rests at its start value.
        ApplyValue(s, s.loops - 1, 1.0f);
        ++steps;
    } else {
        ApplyValue(s, s.completedLoops, s.duration > 0 ? static_cast<float>(s.position / s.duration) : 1.0f);
    }

    // Callbacks run after the value is written. One that ends the tween makes FireStep return
    // false, which drops the remaining step callbacks and OnComplete.
    const uint32_t generation = s.generation;
    for (int i = 0; i < steps; ++i)
        if (!FireStep(s, generation)) return;
    if (finished) {
        // Ended first, so inside OnComplete the handle is already inert and a Kill or Complete on
        // the owner passes this tween by.
        End(s);
        if (s.onComplete) RunCallback(s, s.onComplete, "tween OnComplete");
    }
}

bool TweenManager::FireStep(TweenSlot& s, uint32_t generation) {
    if (!s.onStepComplete) return true;
    // Held outside the slot while it runs, so the callback may replace itself.
    std::function<void()> callback = std::move(s.onStepComplete);
    s.onStepComplete = nullptr;
    RunCallback(s, callback, "tween OnStepComplete");
    const bool alive = s.generation == generation && s.state == SlotState::Active;
    if (alive && !s.onStepComplete) s.onStepComplete = std::move(callback);
    return alive;
}

void TweenManager::Finish(TweenSlot& s, bool withCallbacks) {
    // Needed even during the delay: a punch or shake ends on its start scale, which would
    // otherwise still be zero.
    if (!s.started) CaptureStart(s);
    s.delayLeft = 0;
    // Jumps straight to the final loop, so four Yoyo loops give index 3 and land on the start
    // value; the loops passed over fire no OnStepComplete.
    const int lastLoop = s.loops < 0 ? s.completedLoops : s.loops - 1;
    ApplyValue(s, lastLoop, 1.0f);
    End(s);
    if (withCallbacks && s.onComplete) RunCallback(s, s.onComplete, "tween OnComplete");
}

void TweenManager::End(TweenSlot& s) {
    if (s.state != SlotState::Active) return;
    s.state = SlotState::Dead;
    ++s.generation;
    --activeCount_;
}

void TweenManager::Goto(TweenSlot& s, float seconds) {
    if (!s.started) CaptureStart(s);
    const double target = std::max(0.0, static_cast<double>(seconds));
    int loop = 0;
    double position = 0;
    if (!ReachesLoopEnd(0, s.duration)) {
        // With 0.5 s loops, 1.2 s gives loop 2 and position 0.2, a fraction of 0.4. The cap keeps
        // the loop count within int range.
        const double loops = std::min(std::floor(target / s.duration), 1e9);
        loop = static_cast<int>(loops);
        position = std::max(0.0, target - loops * s.duration);
    }
    if (s.loops >= 0 && loop >= s.loops) {
        // Parked on the very end: the next Update completes it.
        loop = s.loops - 1;
        position = s.duration;
    }
    s.completedLoops = loop;
    s.position = position;
    ApplyValue(s, loop, s.duration > 0 ? static_cast<float>(position / s.duration) : 1.0f);
}

void TweenManager::GotoWaypoint(TweenSlot& s, int index) {
    if (!s.IsPathKind() || index < 0 || index >= s.path.WaypointCount()) return;
    if (!s.started) CaptureStart(s);
    const float length = s.path.Length();
    const float progress = length > 0 ? s.path.WaypointDistance(index) / length : 0.0f;
    float t = TimeForProgress(s.ease, progress);
    // ApplyValue mirrors time on a backward loop, so mirroring here cancels out: 0.3 is stored as
    // 0.7 and eased as 0.3 again.
    if (s.IsBackward(s.completedLoops)) t = 1.0f - t;
    s.position = static_cast<double>(t) * s.duration;
    ApplyValue(s, s.completedLoops, t);
}

int TweenManager::Kill(const Object* owner, bool complete) {
    if (!owner) return 0;
    int ended = 0;
    // The size is read again on each pass, so tweens that a setter adds to this owner during a
    // jump are ended too.
    for (size_t i = 0; i < active_.size(); ++i) {
        TweenSlot& s = slots_[active_[i]];
        if (s.state != SlotState::Active || s.owner.get() != owner) continue;
        if (complete)
            Finish(s, false);
        else
            End(s);
        ++ended;
    }
    return ended;
}

int TweenManager::Complete(const Object* owner, bool withCallbacks) {
    if (!owner) return 0;
    int finished = 0;
    // Tweens that the completion callbacks start on the same owner keep running.
    const size_t count = active_.size();
    for (size_t i = 0; i < count; ++i) {
        TweenSlot& s = slots_[active_[i]];
        if (s.state != SlotState::Active || s.owner.get() != owner) continue;
        Finish(s, withCallbacks);
        ++finished;
    }
    return finished;
}

void TweenManager::KillAll() {
    for (uint32_t index : active_) End(slots_[index]);
}

void TweenManager::Sweep() {
    auto kept = std::remove_if(active_.begin(), active_.end(), [&](uint32_t index) {
        TweenSlot& s = slots_[index];
        if (s.state == SlotState::Active) return false;
        // Callbacks and references must go before the index is reused, since Create does not reset
        // them. Removal keeps the survivors in creation order.
        s.Clear();
        s.state = SlotState::Free;
        free_.push_back(index);
        return true;
    });
    active_.erase(kept, active_.end());
}

}  // namespace engine
