/*
 * Maintains the parent and child links and converts between local and world values. Nothing in
 * world space is cached: the getters recurse up to the root, so moving a parent shows at once in
 * its descendants. The world setters go the other way and store a local value worked out from the
 * parent's present state.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace engine {

namespace {
// The conjugate, which equals the inverse only for a unit quaternion.
Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
// An axis with zero scale yields 0 instead of infinity: (4, 6, 1) by (2, 0, 1) gives (2, 0, 1).
Vector3 SafeDivide(Vector3 v, Vector3 s) {
    auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    return {div(v.x, s.x), div(v.y, s.y), div(v.z, s.z)};
}
}  // namespace

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this) return;
    // World values depend on the parent chain, so they must be read before the links change.
    Vector3 worldPos = position();
    Vector3 worldEuler = eulerAngles();
    Vector3 worldScale = lossyScale();
    DetachFromParent();
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    owner_->RefreshActiveInHierarchy();
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetEulerAngles(worldEuler);
        // A world scale of 2 under a parent of scale 4 becomes a local 0.5.
        localScale_ = parent_ ? SafeDivide(worldScale, parent_->lossyScale()) : worldScale;
    }
}

void Transform::DetachFromParent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    const auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetAsLastSibling() {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    s.push_back(this);
}

void Transform::SetAsFirstSibling() {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    s.insert(s.begin(), this);
}

void Transform::SetLocalEulerAngles(Vector3 degrees) {
    localEuler_ = degrees;
    localRotation_ = Quaternion::Euler(degrees);
}

Quaternion Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

Vector3 Transform::eulerAngles() const {
    return parent_ ? parent_->eulerAngles() + localEuler_ : localEuler_;
}

void Transform::SetEulerAngles(Vector3 degrees) {
    // Undoes the sum in eulerAngles: 90 degrees in the world under a parent at 30 is stored as 60.
    SetLocalEulerAngles(parent_ ? degrees - parent_->eulerAngles() : degrees);
}

Vector3 Transform::lossyScale() const {
    return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    // Scale, then rotation, then position. Without rotation, scale 2 and position (5, 0, 0) take
    // (1, 0, 0) to (7, 0, 0). InverseTransformPoint undoes these steps in reverse order.
    Vector3 p = rotation().Rotate(Vector3::Scale(lossyScale(), local));
    return position() + p;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Vector3 d = Inverse(rotation()).Rotate(world - position());
    return SafeDivide(d, lossyScale());
}

Vector3 Transform::position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 world) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
}

}  // namespace engine
