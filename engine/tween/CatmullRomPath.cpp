#include "engine/tween/CatmullRomPath.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// The path is seen from above: only x and y count towards its length.
float PlanarSpeed(const Vector3& derivative) {
    return std::sqrt(derivative.x * derivative.x + derivative.y * derivative.y);
}

// How far a span's cubic may miss the measured arc length, per unit of segment length:
// well under what a float position shows on a track a few units across.
constexpr float kTolerance = 2e-7f;
// Halving a span this often leaves a stretch far shorter than the tolerance, even at a
// cusp where the parameter grows like the square root of the distance.
constexpr int kMaxSplits = 16;

}  // namespace

void CatmullRomPath::Build(std::span<const Vector3> waypoints, int samplesPerSegment) {
    // Cleared, not freed: a reused tween slot keeps its capacity.
    segments_.clear();
    waypointDistance_.clear();
    spans_.clear();
    spanEnd_.clear();
    bucketFirstSpan_.clear();
    bucketsPerLength_ = 0;
    length_ = 0;
    if (waypoints.empty()) return;
    samplesPerSegment = std::max(1, samplesPerSegment);

    // Uniform Catmull-Rom between waypoint i and i + 1 (the loop wraps).
    const int n = static_cast<int>(waypoints.size());
    auto point = [&](int i) -> const Vector3& { return waypoints[static_cast<size_t>(((i % n) + n) % n)]; };
    for (int s = 0; s < n; ++s) {
        const Vector3 &p0 = point(s - 1), &p1 = point(s), &p2 = point(s + 1), &p3 = point(s + 2);
        segments_.push_back({p1, (p2 - p0) * 0.5f, (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * 0.5f,
                             (-p0 + p1 * 3.0f - p2 * 3.0f + p3) * 0.5f});
    }

    double total = 0;
    for (int s = 0; s < n; ++s) {
        waypointDistance_.push_back(static_cast<float>(total));
        for (int k = 1; k <= samplesPerSegment; ++k) {
            const float t0 = static_cast<float>(k - 1) / static_cast<float>(samplesPerSegment);
            const float t1 = static_cast<float>(k) / static_cast<float>(samplesPerSegment);
            const float length = ArcLength(s, t0, t1);
            AddSpan({s, t0, total}, t0, t1, 0, length, 0);
            total += length;
        }
    }
    length_ = static_cast<float>(total);

    // As many equal slices of the loop as spans: a look-up starts from its slice's first
    // span and walks a step or two on average (more where short spans crowd together).
    const size_t buckets = spans_.size();
    bucketsPerLength_ = length_ > 0 ? static_cast<float>(buckets) / length_ : 0.0f;
    size_t first = 0;
    for (size_t b = 0; b < buckets; ++b) {
        const float from = length_ > 0 ? static_cast<float>(b) / bucketsPerLength_ : 0.0f;
        while (first + 1 < spanEnd_.size() && spanEnd_[first] < from) ++first;
        bucketFirstSpan_.push_back(static_cast<uint32_t>(first));
    }
}

void CatmullRomPath::AddSpan(const Stretch& sample, float ta, float tb, float fa, float fb, int depth) {
    // The parameter as a cubic Hermite in the fraction u of the span's length. Its slopes
    // at the ends are the inverse speeds, kept within three times the mean so the cubic
    // never turns back (and stays finite at a cusp, where the curve stands still).
    const float dt = tb - ta, length = fb - fa;
    auto slope = [&](float t) {
        const float speed = PlanarSpeed(Derivative({sample.segment, t}));
        return speed * 3.0f * dt > length ? length / speed : 3.0f * dt;
    };
    const float m0 = slope(ta), m1 = slope(tb);
    Span span{static_cast<float>(sample.start + fa), 0, ta, m0, 3.0f * dt - 2.0f * m0 - m1, m0 + m1 - 2.0f * dt,
              sample.segment};

    if (length > 0 && depth < kMaxSplits) {
        // The distance into a sample is measured from the sample's start, as the table
        // of samples measures it. Checked a quarter from each end: halfway alone is blind
        // to a span whose ends mirror each other (both cusps of a back-and-forth path).
        auto into = [&](float t) { return ArcLength(sample.segment, sample.t0, t); };
        auto at = [&](float u) { return ta + u * (span.k1 + u * (span.k2 + u * span.k3)); };
        const float tolerance = kTolerance * std::max(1.0f, length / dt);
        if (std::abs(into(at(0.25f)) - fa - 0.25f * length) > tolerance ||
            std::abs(into(at(0.75f)) - fa - 0.75f * length) > tolerance) {
            const float half = 0.5f * (ta + tb), fh = into(half);
            AddSpan(sample, ta, half, fa, fh, depth + 1);
            AddSpan(sample, half, tb, fh, fb, depth + 1);
            return;
        }
    }
    const float end = static_cast<float>(sample.start + fb);
    span.inverseLength = end > span.start ? 1.0f / (end - span.start) : 0.0f;
    if (span.inverseLength == 0) span.k1 = span.k2 = span.k3 = 0;  // no planar length: stay at its start
    spans_.push_back(span);
    spanEnd_.push_back(end);
}

float CatmullRomPath::WaypointDistance(int index) const {
    if (waypointDistance_.empty()) return 0;
    return waypointDistance_[static_cast<size_t>(std::clamp(index, 0, WaypointCount() - 1))];
}

Vector3 CatmullRomPath::PointAt(float distance) const {
    if (segments_.empty()) return {};
    return Evaluate(Locate(distance));
}

Vector3 CatmullRomPath::TangentAt(float distance) const {
    if (segments_.empty()) return {};
    return Derivative(Locate(distance));
}

void CatmullRomPath::Sample(float distance, Vector3& point, Vector3& tangent) const {
    if (segments_.empty()) {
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
    if (!(distance >= 0 && distance < length_)) {  // within the first lap fmod would change nothing
        distance = std::fmod(distance, length_);
        if (distance < 0) distance += length_;
    }
    // The first span ending at or beyond the distance holds the point. Walk to it from
    // the slice's first span (back as well, for a distance rounded into the next slice).
    const size_t last = spanEnd_.size() - 1;
    const float scaled = distance * bucketsPerLength_;  // written so a NaN lands in bucket 0
    const size_t bucket = scaled > 0 ? std::min(bucketFirstSpan_.size() - 1, static_cast<size_t>(scaled)) : 0;
    size_t i = bucketFirstSpan_[bucket];
    while (i < last && spanEnd_[i] < distance) ++i;
    while (i > 0 && spanEnd_[i - 1] >= distance) --i;

    const Span& span = spans_[i];
    const float u = std::clamp((distance - span.start) * span.inverseLength, 0.0f, 1.0f);
    return {span.segment, span.t0 + u * (span.k1 + u * (span.k2 + u * span.k3))};
}

Vector3 CatmullRomPath::Evaluate(Location at) const {
    const Cubic& c = segments_[static_cast<size_t>(at.segment)];
    const float t = at.t;
    return c.a + (c.b + (c.c + c.d * t) * t) * t;
}

Vector3 CatmullRomPath::Derivative(Location at) const {
    const Cubic& c = segments_[static_cast<size_t>(at.segment)];
    const float t = at.t;
    return c.b + (c.c * 2.0f + c.d * (3.0f * t)) * t;
}

}  // namespace engine
