#pragma once
// A closed Catmull-Rom curve through waypoints, measured by arc length so a motion
// along it can keep a constant speed. Built once when a path tween is made; reading
// a point does not allocate and does no integration. Building keeps each segment's
// cubic and a table from arc length to curve parameter: spans of the curve, each with
// a cubic for its parameter in terms of the distance into it, split where that cubic
// would miss the measured arc length by more than a hair. Lengths are measured in x
// and y only (the path is seen from above).
#include <cstdint>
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
    int WaypointCount() const { return static_cast<int>(segments_.size()); }
    // Arc length from waypoint 0 to waypoint `index`.
    float WaypointDistance(int index) const;
    // Point at arc length `distance` from waypoint 0 (wrapped around the loop).
    Vector3 PointAt(float distance) const;
    // Direction of travel (not normalised) at arc length `distance`.
    Vector3 TangentAt(float distance) const;
    // Both at once (one look-up).
    void Sample(float distance, Vector3& point, Vector3& tangent) const;

private:
    // point(t) = a + b t + c t^2 + d t^3 between waypoint i and i + 1.
    struct Cubic {
        Vector3 a, b, c, d;
    };
    // A stretch of one segment from arc length `start`: the parameter at a fraction u
    // of the stretch's length is t0 + u (k1 + u (k2 + u k3)).
    struct Span {
        float start;
        float inverseLength;  // 0 for a stretch of no planar length
        float t0, k1, k2, k3;
        int segment;
    };
    struct Location {
        int segment;
        float t;  // curve parameter within the segment, [0, 1]
    };

    Location Locate(float distance) const;
    Vector3 Evaluate(Location at) const;
    Vector3 Derivative(Location at) const;
    // Arc length along `segment` between curve parameters t0 and t1.
    float ArcLength(int segment, float t0, float t1) const;
    // One of the samples the arc length is measured at: it starts at parameter t0 of its
    // segment, arc length `start` from waypoint 0.
    struct Stretch {
        int segment;
        float t0;
        double start;
    };
    // Adds the part [ta, tb] of a sample (fa and fb into it), split in halves until its
    // cubic holds the arc length.
    void AddSpan(const Stretch& sample, float ta, float tb, float fa, float fb, int depth);

    std::vector<Cubic> segments_;
    std::vector<float> waypointDistance_;  // arc length at each waypoint
    std::vector<Span> spans_;
    std::vector<float> spanEnd_;             // arc length at the end of each span
    std::vector<uint32_t> bucketFirstSpan_;  // first span ending in each equal slice of the loop
    float bucketsPerLength_ = 0;
    float length_ = 0;
};

}  // namespace engine
