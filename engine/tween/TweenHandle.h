#pragma once
// A light, copyable name for one tween: its manager, its pool slot and the slot's
// generation. Once the tween has ended (completed, killed, or its owner destroyed) the
// handle is inert: setters do nothing and queries answer "not active". A handle that
// outlives its world is inert too.
#include <cstdint>
#include <functional>

#include "engine/tween/Ease.h"

namespace engine {

class TweenManager;
struct TweenSlot;

// Restart: every loop runs from the start value to the end value.
// Yoyo: odd loops run back from the end value to the start value.
enum class LoopType : uint8_t { Restart, Yoyo };

class TweenHandle {
public:
    TweenHandle() = default;

    // Setters return the handle so they chain; each is ignored on an inert handle.
    TweenHandle SetEase(Ease ease) const;
    // Seconds (of the tween's own clock) before the first loop starts; applies once.
    TweenHandle SetDelay(float seconds) const;
    // count: loops to play, -1 = forever (counts below 1 mean once).
    TweenHandle SetLoops(int count, LoopType type = LoopType::Restart) const;
    // true: advance with real time, ignoring the world's time scale.
    TweenHandle SetUpdate(bool realTime) const;
    // The tween's own speed factor (0 holds it; negative values count as 0).
    TweenHandle SetTimeScale(float scale) const;
    // Called once when the last loop ends (not when killed).
    TweenHandle OnComplete(std::function<void()> callback) const;
    // Called each time a loop ends, the last one included.
    TweenHandle OnStepComplete(std::function<void()> callback) const;
    // Path tweens: turn the object about z to face its direction of travel, plus
    // `angleOffsetDegrees` (0 means the object's +x axis points along the path).
    TweenHandle SetOrientToPath(bool orient, float angleOffsetDegrees = 0) const;

    // Jumps to the end values and ends the tween; with callbacks OnComplete runs.
    // A tween that loops forever ends at the end of its current loop.
    void Complete(bool withCallbacks) const;
    // Ends the tween without any callback; with complete it first jumps to the end values.
    void Kill(bool complete = false) const;
    // Moves to `seconds` into the tween (loops included, delay excluded) and applies the
    // value at once, without callbacks. A remaining delay still holds it there.
    void Goto(float seconds) const;
    // Path tweens: moves to waypoint `index` within the current loop (ignored when out of range).
    void GotoWaypoint(int index) const;
    void Pause() const;
    void Play() const;

    bool IsActive() const;
    // Active and not paused (a tween waiting out its delay is playing).
    bool IsPlaying() const;
    float timeScale() const;
    int CompletedLoops() const;

    explicit operator bool() const { return IsActive(); }

private:
    friend class TweenManager;
    TweenHandle(uint32_t manager, uint32_t index, uint32_t generation)
        : manager_(manager), index_(index), generation_(generation) {}
    // The live slot this handle names, or null.
    TweenSlot* Slot() const;
    TweenManager* Manager() const;

    uint32_t manager_ = 0;  // serial of the manager; 0 = none
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace engine
