// What each kind of tween reads at its start and writes on every step.
#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenSlot.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

// Swings of a punch or points of a shake: `vibrations` per second, at least two so
// the motion always goes out and comes back.
int SwingCount(const TweenSlot& s) {
    // Rounded up by a hair, so 10 per second over a float 0.7 s make 7.
    return std::max(2, static_cast<int>(static_cast<double>(s.vibrations) * s.duration + 1e-4));
}

// Punch factor in [-1, 1]: half-sine swings whose height falls linearly to 0 at the
// end; swings against the punch direction are scaled by the elasticity.
float PunchFactor(float t, int swings, float elasticity) {
    if (t <= 0.0f || t >= 1.0f) return 0.0f;
    const float phase = t * static_cast<float>(swings);
    const int swing = std::min(static_cast<int>(phase), swings - 1);
    const float height = 1.0f - static_cast<float>(swing) / static_cast<float>(swings);
    float wave = std::sin(kPi * phase);
    if (wave < 0) wave *= elasticity;
    return height * wave;
}

// Shake points: each points roughly away from the previous one (within `randomness`
// degrees), lengths fading towards the end when asked; the last point is the rest.
void DrawShakePoints(TweenSlot& s) {
    const int count = SwingCount(s);
    s.shakePoints.resize(static_cast<size_t>(count));
    float angle = s.random ? s.random->Range(0.0f, 360.0f) : 0.0f;
    for (int i = 0; i < count - 1; ++i) {
        if (i > 0) {
            const float spread = s.random ? s.random->Range(-s.randomness, s.randomness) : 0.0f;
            angle += 180.0f + spread;
        }
        const float length = s.fadeOut ? static_cast<float>(count - i) / static_cast<float>(count) : 1.0f;
        const float radians = angle * kPi / 180.0f;
        s.shakePoints[static_cast<size_t>(i)] = {std::cos(radians) * s.strength.x * length,
                                                 std::sin(radians) * s.strength.y * length, 0};
    }
    s.shakePoints[static_cast<size_t>(count - 1)] = Vector3::Zero();
}

Vector3 ShakeOffset(const TweenSlot& s, float t) {
    const int count = static_cast<int>(s.shakePoints.size());
    if (count == 0 || t <= 0.0f || t >= 1.0f) return Vector3::Zero();
    const float phase = t * static_cast<float>(count);
    const int leg = std::min(static_cast<int>(phase), count - 1);
    const Vector3 from = leg == 0 ? Vector3::Zero() : s.shakePoints[static_cast<size_t>(leg - 1)];
    return Vector3::Lerp(from, s.shakePoints[static_cast<size_t>(leg)], phase - static_cast<float>(leg));
}

void SetAxis(Transform& t, bool local, int axis, float value) {
    Vector3 p = local ? t.localPosition() : t.position();
    (axis == 0 ? p.x : p.y) = value;
    if (local)
        t.SetLocalPosition(p);
    else
        t.SetPosition(p);
}

void ApplyPath(TweenSlot& s, bool backward, float progress) {
    const float distance = progress * s.path.Length();
    Vector3 point, direction;
    s.path.Sample(distance, point, direction);
    const bool local = s.kind == TweenKind::LocalPath;
    // Seen from above: the object keeps its own depth.
    point.z = local ? s.transform->localPosition().z : s.transform->position().z;
    if (local)
        s.transform->SetLocalPosition(point);
    else
        s.transform->SetPosition(point);
    if (!s.orientToPath) return;
    if (backward) direction = -direction;
    // A standing tangent (a cusp or a two-point path's turn) keeps the last heading.
    if (std::abs(direction.x) < 1e-6f && std::abs(direction.y) < 1e-6f) return;
    Vector3 euler = local ? s.transform->localEulerAngles() : s.transform->eulerAngles();
    euler.z = std::atan2(direction.y, direction.x) * 180.0f / kPi + s.angleOffset;
    if (local)
        s.transform->SetLocalEulerAngles(euler);
    else
        s.transform->SetEulerAngles(euler);
}

}  // namespace

void TweenSlot::Prepare(TweenKind kind_, Object* owner_, Transform* transform_, float duration_) {
    kind = kind_;
    ease = kDefaultEase;
    loopType = LoopType::Restart;
    realTime = paused = started = orientToPath = false;
    fadeOut = true;
    owner = Ref<Object>(owner_);
    transform = transform_;
    random = nullptr;
    duration = std::max(0.0f, duration_);
    delayLeft = 0;
    timeScale = 1;
    position = 0;
    loops = 1;
    completedLoops = 0;
    startValue = endValue = strength = Vector3::Zero();
    vibrations = 10;
    elasticity = 1;
    randomness = 90;
    angleOffset = 0;
}

void TweenSlot::Clear() {
    owner.reset();
    transform = nullptr;
    random = nullptr;
    getter = nullptr;
    setter = nullptr;
    onComplete = nullptr;
    onStepComplete = nullptr;
}

void CaptureStart(TweenSlot& s) {
    s.started = true;
    Transform* t = s.transform;
    switch (s.kind) {
        case TweenKind::Move: s.startValue = t->position(); break;
        case TweenKind::LocalMove: s.startValue = t->localPosition(); break;
        case TweenKind::MoveX: s.startValue.x = t->position().x; break;
        case TweenKind::MoveY: s.startValue.x = t->position().y; break;
        case TweenKind::LocalMoveX: s.startValue.x = t->localPosition().x; break;
        case TweenKind::LocalMoveY: s.startValue.x = t->localPosition().y; break;
        case TweenKind::Scale:
        case TweenKind::PunchScale: s.startValue = t->localScale(); break;
        case TweenKind::ShakeScale:
            s.startValue = t->localScale();
            DrawShakePoints(s);
            break;
        case TweenKind::Rotate: s.startValue = t->eulerAngles(); break;
        case TweenKind::LocalRotate: s.startValue = t->localEulerAngles(); break;
        case TweenKind::Float: s.startValue.x = s.getter ? s.getter() : 0.0f; break;
        case TweenKind::Path:
        case TweenKind::LocalPath: break;  // the waypoints are the values
    }
}

void ApplyValue(TweenSlot& s, int loopIndex, float fraction) {
    const bool backward = s.IsBackward(loopIndex);
    const float t = backward ? 1.0f - fraction : fraction;
    const float e = ApplyEase(s.ease, t);
    const Vector3 value = Vector3::Lerp(s.startValue, s.endValue, e);
    Transform* tr = s.transform;
    switch (s.kind) {
        case TweenKind::Move: tr->SetPosition(value); break;
        case TweenKind::LocalMove: tr->SetLocalPosition(value); break;
        case TweenKind::MoveX: SetAxis(*tr, false, 0, value.x); break;
        case TweenKind::MoveY: SetAxis(*tr, false, 1, value.x); break;
        case TweenKind::LocalMoveX: SetAxis(*tr, true, 0, value.x); break;
        case TweenKind::LocalMoveY: SetAxis(*tr, true, 1, value.x); break;
        case TweenKind::Scale: tr->SetLocalScale(value); break;
        case TweenKind::PunchScale:
            tr->SetLocalScale(s.startValue + s.strength * PunchFactor(e, SwingCount(s), s.elasticity));
            break;
        case TweenKind::ShakeScale: tr->SetLocalScale(s.startValue + ShakeOffset(s, e)); break;
        case TweenKind::Rotate: tr->SetEulerAngles(value); break;
        case TweenKind::LocalRotate: tr->SetLocalEulerAngles(value); break;
        case TweenKind::Float:
            if (s.setter) s.setter(value.x);
            break;
        case TweenKind::Path:
        case TweenKind::LocalPath: ApplyPath(s, backward, e); break;
    }
}

bool ReachesLoopEnd(double position, double duration) {
    // A float duration is off by up to half a float step; a microsecond per second covers it.
    return position >= duration - 1e-6 * std::max(1.0, duration);
}

float TimeForProgress(Ease ease, float progress) {
    progress = std::clamp(progress, 0.0f, 1.0f);
    if (ease == Ease::Linear || progress <= 0.0f || progress >= 1.0f) return progress;
    // Bisection; exact for the rising curves, a matching point for the others.
    float lo = 0, hi = 1;
    for (int i = 0; i < 32; ++i) {
        const float mid = 0.5f * (lo + hi);
        if (ApplyEase(ease, mid) < progress)
            lo = mid;
        else
            hi = mid;
    }
    return 0.5f * (lo + hi);
}

}  // namespace engine
