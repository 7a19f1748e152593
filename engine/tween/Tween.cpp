/*
 * Starts tweens and stops them by owner, leaving the running of them to a world's TweenManager.
 * Each starter checks its target, has the manager create a slot of a given kind, fills in the
 * fields that kind needs and returns the handle; when it cannot start, it returns an empty handle.
 * Transform tweens are owned by the transform's game object, and the Transform forms of Kill and
 * Complete translate to that same owner.
 */
#include "engine/tween/Tween.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"

namespace engine {

// Tries the owner's own world first: directly for a game object, through its game object for an
// attached component. Any other owner, a detached component included, falls back to the current
// world, and the result is null when there is none. Starting and killing by owner both resolve
// here, so they meet in the same manager only while the owner's attachment, or the current world
// it falls back on, stays the same.
TweenManager* Tween::ManagerFor(const Object* owner) {
    if (auto* object = dynamic_cast<const GameObject*>(owner)) return &object->world().tweens();
    if (auto* component = dynamic_cast<const Component*>(owner); component && component->gameObject())
        return &component->gameObject()->world().tweens();
    World* world = World::CurrentOrNull();
    return world ? &world->tweens() : nullptr;
}

// Shared by the tweens that need nothing but an end value. A transform without a game object has
// no world to run in, so it gets an empty handle.
TweenHandle Tween::Vector(TweenKind kind, Transform* target, Vector3 end, float duration) {
    if (!target || !target->gameObject()) return {};
    GameObject* owner = target->gameObject();
    auto created = owner->world().tweens().Create(kind, owner, target, duration);
    created.slot.endValue = end;
    return created.handle;
}

TweenHandle Tween::Move(Transform* target, Vector3 end, float duration) {
    return Vector(TweenKind::Move, target, end, duration);
}
TweenHandle Tween::LocalMove(Transform* target, Vector3 end, float duration) {
    return Vector(TweenKind::LocalMove, target, end, duration);
}
TweenHandle Tween::MoveX(Transform* target, float x, float duration) {
    return Vector(TweenKind::MoveX, target, {x, 0, 0}, duration);
}
// A single-axis end value travels in the x component even for y; the kind alone tells the axis.
// MoveY to 7 stores (7, 0, 0).
TweenHandle Tween::MoveY(Transform* target, float y, float duration) {
    return Vector(TweenKind::MoveY, target, {y, 0, 0}, duration);
}
TweenHandle Tween::LocalMoveX(Transform* target, float x, float duration) {
    return Vector(TweenKind::LocalMoveX, target, {x, 0, 0}, duration);
}
TweenHandle Tween::LocalMoveY(Transform* target, float y, float duration) {
    return Vector(TweenKind::LocalMoveY, target, {y, 0, 0}, duration);
}
TweenHandle Tween::Scale(Transform* target, Vector3 end, float duration) {
    return Vector(TweenKind::Scale, target, end, duration);
}
TweenHandle Tween::Scale(Transform* target, float end, float duration) {
    return Vector(TweenKind::Scale, target, {end, end, end}, duration);
}
TweenHandle Tween::Rotate(Transform* target, Vector3 end, float duration) {
    return Vector(TweenKind::Rotate, target, end, duration);
}
TweenHandle Tween::LocalRotate(Transform* target, Vector3 end, float duration) {
    return Vector(TweenKind::LocalRotate, target, end, duration);
}

TweenHandle Tween::PunchScale(Transform* target, Vector3 punch, float duration, int vibrations, float elasticity) {
    if (!target || !target->gameObject()) return {};
    GameObject* owner = target->gameObject();
    auto created = owner->world().tweens().Create(TweenKind::PunchScale, owner, target, duration);
    // Set here so that kDefaultEase does not bend the timing of the punch.
    created.slot.ease = Ease::Linear;
    created.slot.strength = punch;
    created.slot.vibrations = vibrations;
    // An elasticity of 1.4 is stored as 1 and one of -0.2 as 0; the vibrations are stored as
    // given.
    created.slot.elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    return created.handle;
}

TweenHandle Tween::ShakeScale(Transform* target, float duration, float strength, int vibrations, float randomness,
                              bool fadeOut) {
    return ShakeScale(target, duration, Vector3{strength, strength, strength}, vibrations, randomness, fadeOut);
}

TweenHandle Tween::ShakeScale(Transform* target, float duration, Vector3 strength, int vibrations, float randomness,
                              bool fadeOut) {
    if (!target || !target->gameObject()) return {};
    GameObject* owner = target->gameObject();
    auto created = owner->world().tweens().Create(TweenKind::ShakeScale, owner, target, duration);
    created.slot.ease = Ease::Linear;
    created.slot.strength = strength;
    created.slot.vibrations = vibrations;
    created.slot.randomness = randomness;
    created.slot.fadeOut = fadeOut;
    // Borrowed from the world, not owned: shakes of one world draw from the same generator.
    created.slot.random = &owner->world().random();
    return created.handle;
}

// The owner only selects the manager and groups the tween for Kill and Complete; there is no
// transform, so the value is reached through the two functions. Whatever they capture has to stay
// valid for as long as the tween can call them.
TweenHandle Tween::To(Object* owner, FloatGetter getter, FloatSetter setter, float end, float duration) {
    TweenManager* manager = owner ? ManagerFor(owner) : nullptr;
    if (!manager) return {};
    auto created = manager->Create(TweenKind::Float, owner, nullptr, duration);
    created.slot.getter = std::move(getter);
    created.slot.setter = std::move(setter);
    created.slot.endValue = {end, 0, 0};
    return created.handle;
}

TweenHandle Tween::MakePath(TweenKind kind, Transform* target, std::span<const Vector3> waypoints, float duration,
                            int samplesPerSegment) {
    if (!target || !target->gameObject()) return {};
    // Checked before Create, so a refused path takes no slot. Two waypoints are enough because the
    // path is closed: it runs from the first to the second and back.
    if (waypoints.size() < 2) {
        LogWarning("A path tween needs at least two waypoints; none started");
        return {};
    }
    GameObject* owner = target->gameObject();
    auto created = owner->world().tweens().Create(kind, owner, target, duration);
    // Build keeps its own curve data, so the caller's waypoints need not outlive this call.
    created.slot.path.Build(waypoints, samplesPerSegment);
    return created.handle;
}

TweenHandle Tween::Path(Transform* target, std::span<const Vector3> waypoints, float duration, int samplesPerSegment) {
    return MakePath(TweenKind::Path, target, waypoints, duration, samplesPerSegment);
}

TweenHandle Tween::LocalPath(Transform* target, std::span<const Vector3> waypoints, float duration,
                             int samplesPerSegment) {
    return MakePath(TweenKind::LocalPath, target, waypoints, duration, samplesPerSegment);
}

int Tween::Kill(const Object* owner, bool complete) {
    // The null test has to come first: ManagerFor would answer a null owner with the current
    // world's manager.
    TweenManager* manager = owner ? ManagerFor(owner) : nullptr;
    return manager ? manager->Kill(owner, complete) : 0;
}

int Tween::Kill(const Transform* target, bool complete) {
    // A transform without a game object passes null on and so counts 0.
    return target ? Kill(target->gameObject(), complete) : 0;
}

int Tween::Complete(const Object* owner, bool withCallbacks) {
    TweenManager* manager = owner ? ManagerFor(owner) : nullptr;
    return manager ? manager->Complete(owner, withCallbacks) : 0;
}

int Tween::Complete(const Transform* target, bool withCallbacks) {
    return target ? Complete(target->gameObject(), withCallbacks) : 0;
}

}  // namespace engine
