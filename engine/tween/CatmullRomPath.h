#pragma once
// A closed Catmull-Rom curve through waypoints, measured by arc length so a motion
// along it can keep a constant speed. Built once when a path tween is made; reading
// a point does not allocate.
#include <span>
#include <vector>

#include "engine/math/Vector3.h"

namespace engine {

class CatmullRomPath {
public:
    // Samples every segment (waypoint i to i + 1, the last one back to the first) at
    // `samplesPerSegment` points and measures the polyline through them.
    void Build(std::span<const Vector3> waypoints, int samplesPerSegment);

    float Length() const { return length_; }
    int WaypointCount() const { return static_cast<int>(points_.size()); }
    // Arc length from waypoint 0 to waypoint `index`.
    float WaypointDistance(int index) const;
    // Point at arc length `distance` from waypoint 0 (wrapped around the loop).
    Vector3 PointAt(float distance) const;
    // Direction of travel (not normalised) at arc length `distance`.
    Vector3 TangentAt(float distance) const;

private:
    struct Location {
        int segment;
        float t;  // curve parameter within the segment, [0, 1]
    };
    Location Locate(float distance) const;
    Vector3 Evaluate(Location at) const;
    Vector3 Derivative(Location at) const;
    const Vector3& Point(int index) const;

    std::vector<Vector3> points_;
    std::vector<float> cumulative_;  // arc length at each sample; the last is the whole loop
    int samplesPerSegment_ = 20;
    float length_ = 0;
};

}  // namespace engine
