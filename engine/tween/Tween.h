#pragma once
// The tweens the game starts, made on the world of their owner:
//
//   Tween::Move(transform, target, 0.3f).SetEase(Ease::OutBack).SetDelay(0.1f).OnComplete([] { ... });
//
// Every tween has an owner object (a transform's game object, or the object passed
// to To / Fade / Fill) and ends silently, without callbacks, when the owner is
// destroyed. Start values are read when the tween starts, after its delay. Unless
// set, the ease is kDefaultEase (punches and shakes run linearly), a tween plays
// once, on game time (stopped by a time scale of 0), at its own time scale 1.
// A completion callback that throws is logged with the owner's name and the tween goes
// on as if it had returned; a getter or setter that throws ends its tween.
#include <concepts>
#include <cstdint>
#include <functional>
#include <span>

#include "engine/core/Object.h"
#include "engine/math/Vector3.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenHandle.h"

namespace engine {

class Transform;
class TweenManager;
enum class TweenKind : uint8_t;

namespace tween_detail {
template <class W>
concept HasAlphaField = requires(W& w) { requires std::same_as<decltype(w.alpha), float>; };
template <class W>
concept HasColorAlpha = requires(W& w) { requires std::same_as<decltype(w.color.a), float>; };

template <class W>
float& AlphaOf(W& widget) {
    if constexpr (HasAlphaField<W>)
        return widget.alpha;
    else
        return widget.color.a;
}
}  // namespace tween_detail

// A widget that fades: a float `alpha` (a canvas group) or a `color` with an alpha
// (a sprite renderer, an image).
template <class W>
concept AlphaTarget = std::derived_from<W, Object> && (tween_detail::HasAlphaField<W> || tween_detail::HasColorAlpha<W>);

// A widget with a float `fillAmount` (an image filled like a bar).
template <class W>
concept FillTarget = std::derived_from<W, Object> && requires(W& w) {
    requires std::same_as<decltype(w.fillAmount), float>;
};

class Tween {
public:
    using FloatGetter = std::function<float()>;
    using FloatSetter = std::function<void(float)>;

    // Every factory returns an inert handle when the target or owner is null.
    // Durations are seconds per loop.

    // World position / local position to `end`.
    static TweenHandle Move(Transform* target, Vector3 end, float duration);
    static TweenHandle LocalMove(Transform* target, Vector3 end, float duration);
    // One axis of the world / local position; the other axes stay free for other tweens.
    static TweenHandle MoveX(Transform* target, float x, float duration);
    static TweenHandle MoveY(Transform* target, float y, float duration);
    static TweenHandle LocalMoveX(Transform* target, float x, float duration);
    static TweenHandle LocalMoveY(Transform* target, float y, float duration);
    // Local scale to `end` (a float means the same on every axis).
    static TweenHandle Scale(Transform* target, Vector3 end, float duration);
    static TweenHandle Scale(Transform* target, float end, float duration);
    // Swings the local scale by up to `punch` and back to where it started, in
    // `vibrations` swings per second (at least two), each lower than the last; swings
    // against `punch` are scaled by `elasticity` (0: none, 1: as far as the others).
    static TweenHandle PunchScale(Transform* target, Vector3 punch, float duration, int vibrations = 10,
                                  float elasticity = 1);
    // Jitters the local scale (x and y) between random points at most `strength` away,
    // `vibrations` points per second (at least two), each turned from the opposite of
    // the previous one by up to `randomness` degrees; shrinks to nothing when
    // `fadeOut`; ends at the starting scale. Directions come from the world's random source.
    static TweenHandle ShakeScale(Transform* target, float duration, float strength, int vibrations = 10,
                                  float randomness = 90, bool fadeOut = true);
    static TweenHandle ShakeScale(Transform* target, float duration, Vector3 strength, int vibrations = 10,
                                  float randomness = 90, bool fadeOut = true);
    // World / local Euler angles (degrees) to `end`, each angle straight from start to end.
    static TweenHandle Rotate(Transform* target, Vector3 end, float duration);
    static TweenHandle LocalRotate(Transform* target, Vector3 end, float duration);
    // Any float through a getter (read at the start) and a setter, alive while `owner` is.
    static TweenHandle To(Object* owner, FloatGetter getter, FloatSetter setter, float end, float duration);
    // A widget's alpha / fill amount; the widget is the owner.
    template <AlphaTarget W>
    static TweenHandle Fade(W* widget, float endAlpha, float duration);
    template <FillTarget W>
    static TweenHandle Fill(W* widget, float endFill, float duration);
    // Closed Catmull-Rom motion through `waypoints` (world / local positions; at least
    // two), `samplesPerSegment` samples per segment, moving x and y only as seen from
    // above (the object keeps its z): one loop from waypoint 0 around and back to it
    // takes `duration`. With Ease::Linear the speed along the curve is constant (the
    // default ease applies otherwise). See SetOrientToPath and GotoWaypoint.
    static TweenHandle Path(Transform* target, std::span<const Vector3> waypoints, float duration,
                            int samplesPerSegment = 20);
    static TweenHandle LocalPath(Transform* target, std::span<const Vector3> waypoints, float duration,
                                 int samplesPerSegment = 20);

    // Ends every tween on `owner` (a transform stands for its game object) without
    // callbacks; with complete they first jump to their end values. Returns how many.
    static int Kill(const Object* owner, bool complete = false);
    static int Kill(const Transform* target, bool complete = false);
    // Finishes every tween on `owner`: end values, and OnComplete when withCallbacks.
    static int Complete(const Object* owner, bool withCallbacks);
    static int Complete(const Transform* target, bool withCallbacks);

private:
    static TweenHandle Vector(TweenKind kind, Transform* target, Vector3 end, float duration);
    static TweenHandle MakePath(TweenKind kind, Transform* target, std::span<const Vector3> waypoints, float duration,
                                int samplesPerSegment);
    // The manager of the world `owner` lives in (the current world for a plain object).
    static TweenManager* ManagerFor(const Object* owner);
};

template <AlphaTarget W>
TweenHandle Tween::Fade(W* widget, float endAlpha, float duration) {
    if (!widget) return {};
    return To(
        widget, [widget] { return tween_detail::AlphaOf(*widget); },
        [widget](float a) { tween_detail::AlphaOf(*widget) = a; }, endAlpha, duration);
}

template <FillTarget W>
TweenHandle Tween::Fill(W* widget, float endFill, float duration) {
    if (!widget) return {};
    return To(
        widget, [widget] { return widget->fillAmount; }, [widget](float f) { widget->fillAmount = f; }, endFill,
        duration);
}

}  // namespace engine
