#pragma once
// A closed Catmull-Rom curve through waypoints, measured by arc length so a motion
// along it can keep a constant speed. Built once when a path tween is made; reading
// a point does not allocate. The sample table finds the span of a distance; within
// the span the curve parameter is solved for the exact arc length, so the speed stays
// even where the waypoints are unevenly spaced. Lengths are measured in x and y only
// (the path is seen from above).
#include <span>
#include <vector>

#include "engine/math/Vector3.h"

namespace engine {

class CatmullRomPath {
public:
    // Samples every segment (waypoint i to i + 1, the last one back to the first) at
    // `samplesPerSegment` points and measures the arc length up to each.
    void Build(std::span<const Vector3> waypoints, int samplesPerSegment);

    float Length() const { return length_; }
    int WaypointCount() const { return static_cast<int>(points_.size()); }
    // Arc length from waypoint 0 to waypoint `index`.
    float WaypointDistance(int index) const;
    // Point at arc length `distance` from waypoint 0 (wrapped around the loop).
    Vector3 PointAt(float distance) const;
    // Direction of travel (not normalised) at arc length `distance`.
    Vector3 TangentAt(float distance) const;
    // Both at once (one look-up).
    void Sample(float distance, Vector3& point, Vector3& tangent) const;

private:
    struct Location {
        int segment;
        float t;  // curve parameter within the segment, [0, 1]
    };
    Location Locate(float distance) const;
    Vector3 Evaluate(Location at) const;
    Vector3 Derivative(Location at) const;
    // Arc length along `segment` between curve parameters t0 and t1.
    float ArcLength(int segment, float t0, float t1) const;
    const Vector3& Point(int index) const;

    std::vector<Vector3> points_;
    std::vector<float> cumulative_;  // arc length at each sample; the last is the whole loop
    int samplesPerSegment_ = 20;
    float length_ = 0;
};

}  // namespace engine
