/*
 * Builds rotations from an axis and an angle, composes them by multiplication and applies them to
 * vectors.
 */
#pragma once
// Rotations for transforms; Euler angles in degrees applied Z, then X, then Y.
#include <cmath>

#include "engine/math/Vector3.h"

namespace engine {

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    static Quaternion Identity() { return {}; }
    static Quaternion AxisAngle(Vector3 axis, float degrees) {
        float half = degrees * 0.5f * kDegToRad;
        float s = std::sin(half);
        // A zero axis stays zero, and the result then rotates nothing.
        Vector3 a = axis.Normalized();
        return {a.x * s, a.y * s, a.z * s, std::cos(half)};
    }
    static Quaternion Euler(Vector3 degrees) {
        // The rightmost factor acts on a vector first, hence Z, X, Y.
        return AxisAngle({0, 1, 0}, degrees.y) * AxisAngle({1, 0, 0}, degrees.x) *
               AxisAngle({0, 0, 1}, degrees.z);
    }
    Quaternion operator*(const Quaternion& b) const {
        return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y - x * b.z + y * b.w + z * b.x,
                w * b.z + x * b.y - y * b.x + z * b.w, w * b.w - x * b.x - y * b.y - z * b.z};
    }
    Vector3 Rotate(Vector3 v) const {
        Vector3 q{x, y, z};
        // For a unit quaternion this equals q * v * conjugate(q), with two cross products in place
        // of two full multiplications.
        Vector3 t = Cross(q, v) * 2.0f;
        return v + t * w + Cross(q, t);
    }
    // An exact test of the vector part; w = -1 is the same rotation and passes too.
    bool IsIdentity() const { return x == 0 && y == 0 && z == 0; }

    static constexpr float kDegToRad = 3.14159265358979f / 180.0f;

private:
    static Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
};

}  // namespace engine
