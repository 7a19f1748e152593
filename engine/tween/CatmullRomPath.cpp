#include "engine/tween/CatmullRomPath.h"

#include <algorithm>
#include <cmath>

namespace engine {

void CatmullRomPath::Build(std::span<const Vector3> waypoints, int samplesPerSegment) {
    points_.assign(waypoints.begin(), waypoints.end());
    samplesPerSegment_ = std::max(1, samplesPerSegment);
    cumulative_.clear();
    length_ = 0;
    if (points_.empty()) return;

    const int segments = WaypointCount();
    cumulative_.reserve(static_cast<size_t>(segments * samplesPerSegment_) + 1);
    cumulative_.push_back(0);
    Vector3 previous = points_[0];
    for (int s = 0; s < segments; ++s) {
        for (int k = 1; k <= samplesPerSegment_; ++k) {
            Vector3 p = Evaluate({s, static_cast<float>(k) / samplesPerSegment_});
            length_ += Vector3::Distance(previous, p);
            cumulative_.push_back(length_);
            previous = p;
        }
    }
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
    const float within = span > 0 ? (distance - spanStart) / span : 0;
    const int segment = static_cast<int>((sample - 1) / static_cast<size_t>(samplesPerSegment_));
    const int step = static_cast<int>((sample - 1) % static_cast<size_t>(samplesPerSegment_));
    return {segment, (static_cast<float>(step) + within) / samplesPerSegment_};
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
