#include "engine/tween/CatmullRomPath.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// The path is seen from above: only x and y count towards its length.
float PlanarSpeed(const Vector3& derivative) {
    return std::sqrt(derivative.x * derivative.x + derivative.y * derivative.y);
}

}  // namespace

void CatmullRomPath::Build(std::span<const Vector3> waypoints, int samplesPerSegment) {
    points_.assign(waypoints.begin(), waypoints.end());
    samplesPerSegment_ = std::max(1, samplesPerSegment);
    cumulative_.clear();
    length_ = 0;
    if (points_.empty()) return;

    const int segments = WaypointCount();
    cumulative_.reserve(static_cast<size_t>(segments * samplesPerSegment_) + 1);
    cumulative_.push_back(0);
    double total = 0;
    for (int s = 0; s < segments; ++s) {
        for (int k = 1; k <= samplesPerSegment_; ++k) {
            const float t0 = static_cast<float>(k - 1) / static_cast<float>(samplesPerSegment_);
            const float t1 = static_cast<float>(k) / static_cast<float>(samplesPerSegment_);
            total += ArcLength(s, t0, t1);
            cumulative_.push_back(static_cast<float>(total));
        }
    }
    length_ = static_cast<float>(total);
}

float CatmullRomPath::WaypointDistance(int index) const {
    if (cumulative_.empty()) return 0;
    index = std::clamp(index, 0, WaypointCount() - 1);
    return cumulative_[static_cast<size_t>(index * samplesPerSegment_)];
}

Vector3 CatmullRomPath::PointAt(float distance) const {
    if (points_.empty()) return {};
    return Evaluate(Locate(distance));
}

Vector3 CatmullRomPath::TangentAt(float distance) const {
    if (points_.empty()) return {};
    return Derivative(Locate(distance));
}

void CatmullRomPath::Sample(float distance, Vector3& point, Vector3& tangent) const {
    if (points_.empty()) {
        point = tangent = {};
        return;
    }
    const Location at = Locate(distance);
    point = Evaluate(at);
    tangent = Derivative(at);
}

float CatmullRomPath::ArcLength(int segment, float t0, float t1) const {
    // Five-point Gauss-Legendre over the planar speed |C'(t)|: exact to well below a float
    // step on a span of a smooth cubic.
    static constexpr float kNodes[5] = {0.0f, -0.5384693101f, 0.5384693101f, -0.9061798459f, 0.9061798459f};
    static constexpr float kWeights[5] = {0.5688888889f, 0.4786286705f, 0.4786286705f, 0.2369268851f, 0.2369268851f};
    const float half = 0.5f * (t1 - t0), middle = 0.5f * (t0 + t1);
    float sum = 0;
    for (int i = 0; i < 5; ++i) sum += kWeights[i] * PlanarSpeed(Derivative({segment, middle + half * kNodes[i]}));
    return sum * half;
}

CatmullRomPath::Location CatmullRomPath::Locate(float distance) const {
    if (length_ <= 0) return {0, 0};
    distance = std::fmod(distance, length_);
    if (distance < 0) distance += length_;
    // First sample at or beyond the distance; the span before it holds the point.
    auto it = std::lower_bound(cumulative_.begin() + 1, cumulative_.end(), distance);
    if (it == cumulative_.end()) --it;
    const size_t sample = static_cast<size_t>(it - cumulative_.begin());
    const float spanStart = cumulative_[sample - 1];
    const float span = *it - spanStart;
    const float wanted = distance - spanStart;
    const int segment = static_cast<int>((sample - 1) / static_cast<size_t>(samplesPerSegment_));
    const int step = static_cast<int>((sample - 1) % static_cast<size_t>(samplesPerSegment_));
    const float spanParameter = 1.0f / static_cast<float>(samplesPerSegment_);
    const float t0 = static_cast<float>(step) * spanParameter, t1 = t0 + spanParameter;

    // Linear guess within the span, then Newton steps on the arc length; kept inside
    // the span, and stopped where the curve stands still (a cusp).
    float t = t0 + (span > 0 ? wanted / span : 0.0f) * spanParameter;
    for (int i = 0; i < 3; ++i) {
        const float speed = PlanarSpeed(Derivative({segment, t}));
        if (speed < 1e-6f) break;
        const float error = ArcLength(segment, t0, t) - wanted;
        t = std::clamp(t - error / speed, t0, t1);
        if (std::abs(error) < 1e-6f * std::max(1.0f, span)) break;
    }
    return {segment, t};
}

const Vector3& CatmullRomPath::Point(int index) const {
    const int n = WaypointCount();
    return points_[static_cast<size_t>(((index % n) + n) % n)];
}

// Uniform Catmull-Rom between Point(segment) and Point(segment + 1).
Vector3 CatmullRomPath::Evaluate(Location at) const {
    const Vector3& p0 = Point(at.segment - 1);
    const Vector3& p1 = Point(at.segment);
    const Vector3& p2 = Point(at.segment + 1);
    const Vector3& p3 = Point(at.segment + 2);
    const float t = at.t, t2 = t * t, t3 = t2 * t;
    return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
            (-p0 + p1 * 3.0f - p2 * 3.0f + p3) * t3) *
           0.5f;
}

Vector3 CatmullRomPath::Derivative(Location at) const {
    const Vector3& p0 = Point(at.segment - 1);
    const Vector3& p1 = Point(at.segment);
    const Vector3& p2 = Point(at.segment + 1);
    const Vector3& p3 = Point(at.segment + 2);
    const float t = at.t, t2 = t * t;
    return ((p2 - p0) + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * (2.0f * t) +
            (-p0 + p1 * 3.0f - p2 * 3.0f + p3) * (3.0f * t2)) *
           0.5f;
}

}  // namespace engine
