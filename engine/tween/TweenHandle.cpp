/*
 * Turns each call on a handle into a fresh lookup: the serial finds a live manager, which checks
 * index and generation, and only then is the slot touched. Setters write slot fields directly, and
 * the manager reads them when it next advances or jumps the tween. Jumps and endings go through
 * the manager and take effect at once. No slot pointer is kept between calls, so an ended tween or
 * a dead world yields null.
 */
#include "engine/tween/TweenHandle.h"

#include <algorithm>

#include "engine/tween/TweenManager.h"

namespace engine {

TweenManager* TweenHandle::Manager() const { return TweenManager::FromSerial(manager_); }

TweenSlot* TweenHandle::Slot() const {
    TweenManager* manager = Manager();
    return manager ? manager->Resolve(index_, generation_) : nullptr;
}

TweenHandle TweenHandle::SetEase(Ease ease) const {
    if (TweenSlot* s = Slot()) s->ease = ease;
    return *this;
}

TweenHandle TweenHandle::SetDelay(float seconds) const {
    if (TweenSlot* s = Slot()) s->delayLeft = std::max(0.0f, seconds);
    return *this;
}

TweenHandle TweenHandle::SetLoops(int count, LoopType type) const {
    if (TweenSlot* s = Slot()) {
        // Negative counts all become -1 and 0 becomes 1: -5 gives -1, 0 gives 1, 3 stays 3.
        s->loops = count < 0 ? -1 : std::max(1, count);
        s->loopType = type;
    }
    return *this;
}

TweenHandle TweenHandle::SetUpdate(bool realTime) const {
    if (TweenSlot* s = Slot()) s->realTime = realTime;
    return *this;
}

TweenHandle TweenHandle::SetTimeScale(float scale) const {
    if (TweenSlot* s = Slot()) s->timeScale = std::max(0.0f, scale);
    return *this;
}

TweenHandle TweenHandle::OnComplete(std::function<void()> callback) const {
    if (TweenSlot* s = Slot()) s->onComplete = std::move(callback);
    return *this;
}

TweenHandle TweenHandle::OnStepComplete(std::function<void()> callback) const {
    if (TweenSlot* s = Slot()) s->onStepComplete = std::move(callback);
    return *this;
}

TweenHandle TweenHandle::SetOrientToPath(bool orient, float angleOffsetDegrees) const {
    if (TweenSlot* s = Slot(); s && s->IsPathKind()) {
        s->orientToPath = orient;
        s->angleOffset = angleOffsetDegrees;
    }
    return *this;
}

void TweenHandle::Complete(bool withCallbacks) const {
    // A non-null slot means the manager was found too, so this second lookup needs no check.
    if (TweenSlot* s = Slot()) Manager()->Finish(*s, withCallbacks);
}

void TweenHandle::Kill(bool complete) const {
    TweenSlot* s = Slot();
    if (!s) return;
    if (complete)
        Manager()->Finish(*s, false);
    else
        Manager()->End(*s);
}

void TweenHandle::Goto(float seconds) const {
    if (TweenSlot* s = Slot()) Manager()->Goto(*s, seconds);
}

void TweenHandle::GotoWaypoint(int index) const {
    if (TweenSlot* s = Slot()) Manager()->GotoWaypoint(*s, index);
}

void TweenHandle::Pause() const {
    // Only Advance looks at this flag, so Complete, Kill and Goto still act on a paused tween.
    if (TweenSlot* s = Slot()) s->paused = true;
}

void TweenHandle::Play() const {
    if (TweenSlot* s = Slot()) s->paused = false;
}

// The query can itself end the tween, because Resolve retires one whose owner is gone.
bool TweenHandle::IsActive() const { return Slot() != nullptr; }

bool TweenHandle::IsPlaying() const {
    const TweenSlot* s = Slot();
    return s && !s->paused;
}

float TweenHandle::timeScale() const {
    const TweenSlot* s = Slot();
    return s ? s->timeScale : 0.0f;
}

int TweenHandle::CompletedLoops() const {
    const TweenSlot* s = Slot();
    return s ? s->completedLoops : 0;
}

}  // namespace engine
