#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/tween/CatmullRomPath.h"

using namespace engine;

namespace {

// The path as first written: arc length integrated and solved by Newton steps on every
// look-up (three at most, or run until the parameter settles). The built tables must put
// a car where this did.
class IntegratingPath {
public:
    static constexpr int kFirstWritten = 3, kSettled = 30;
    IntegratingPath(const std::vector<Vector3>& waypoints, int samplesPerSegment, int newtonSteps)
        : points_(waypoints), samples_(std::max(1, samplesPerSegment)), newtonSteps_(newtonSteps) {
        cumulative_.push_back(0);
        double total = 0;
        for (int s = 0; s < Count(); ++s)
            for (int k = 1; k <= samples_; ++k) {
                total += ArcLength(s, static_cast<float>(k - 1) / static_cast<float>(samples_),
                                   static_cast<float>(k) / static_cast<float>(samples_));
                cumulative_.push_back(static_cast<float>(total));
            }
        length_ = static_cast<float>(total);
    }
    float Length() const { return length_; }
    float WaypointDistance(int index) const { return cumulative_[static_cast<size_t>(index * samples_)]; }
    void Sample(float distance, Vector3& point, Vector3& tangent) const {
        int segment = 0;
        float t = 0;
        Locate(distance, segment, t);
        point = Evaluate(segment, t);
        tangent = Derivative(segment, t);
    }

private:
    int Count() const { return static_cast<int>(points_.size()); }
    const Vector3& Point(int i) const { return points_[static_cast<size_t>(((i % Count()) + Count()) % Count())]; }
    static float Speed(const Vector3& d) { return std::sqrt(d.x * d.x + d.y * d.y); }
    Vector3 Evaluate(int s, float t) const {
        const Vector3 &p0 = Point(s - 1), &p1 = Point(s), &p2 = Point(s + 1), &p3 = Point(s + 2);
        const float t2 = t * t, t3 = t2 * t;
        return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
                (-p0 + p1 * 3.0f - p2 * 3.0f + p3) * t3) *
               0.5f;
    }
    Vector3 Derivative(int s, float t) const {
        const Vector3 &p0 = Point(s - 1), &p1 = Point(s), &p2 = Point(s + 1), &p3 = Point(s + 2);
        return ((p2 - p0) + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * (2.0f * t) +
                (-p0 + p1 * 3.0f - p2 * 3.0f + p3) * (3.0f * t * t)) *
               0.5f;
    }
    float ArcLength(int s, float t0, float t1) const {
        static constexpr float kNodes[5] = {0.0f, -0.5384693101f, 0.5384693101f, -0.9061798459f, 0.9061798459f};
        static constexpr float kWeights[5] = {0.5688888889f, 0.4786286705f, 0.4786286705f, 0.2369268851f,
                                              0.2369268851f};
        const float half = 0.5f * (t1 - t0), middle = 0.5f * (t0 + t1);
        float sum = 0;
        for (int i = 0; i < 5; ++i) sum += kWeights[i] * Speed(Derivative(s, middle + half * kNodes[i]));
        return sum * half;
    }
    void Locate(float distance, int& segment, float& t) const {
        if (length_ <= 0) return;
        distance = std::fmod(distance, length_);
        if (distance < 0) distance += length_;
        auto it = std::lower_bound(cumulative_.begin() + 1, cumulative_.end(), distance);
        if (it == cumulative_.end()) --it;
        const size_t sample = static_cast<size_t>(it - cumulative_.begin());
        const float spanStart = cumulative_[sample - 1], span = *it - spanStart, wanted = distance - spanStart;
        segment = static_cast<int>((sample - 1) / static_cast<size_t>(samples_));
        const int step = static_cast<int>((sample - 1) % static_cast<size_t>(samples_));
        const float dt = 1.0f / static_cast<float>(samples_);
        const float t0 = static_cast<float>(step) * dt, t1 = t0 + dt;
        t = t0 + (span > 0 ? wanted / span : 0.0f) * dt;
        for (int i = 0; i < newtonSteps_; ++i) {
            const float speed = Speed(Derivative(segment, t));
            if (speed < 1e-6f) break;
            const float error = ArcLength(segment, t0, t) - wanted;
            const float next = std::clamp(t - error / speed, t0, t1);
            const bool settled =
                newtonSteps_ == kFirstWritten ? std::abs(error) < 1e-6f * std::max(1.0f, span) : next == t;
            t = next;
            if (settled) break;
        }
    }

    std::vector<Vector3> points_;
    int samples_;
    int newtonSteps_;
    std::vector<float> cumulative_;
    float length_ = 0;
};

std::vector<Vector3> GameTrack() {
    std::ifstream in(std::filesystem::path(CARMERGE_SOURCE_DIR) / "data/scene.json");
    const nlohmann::json scene = nlohmann::json::parse(in);
    std::vector<Vector3> out;
    for (const auto& p : scene.at("Track").at("PathPoints")) out.push_back({p.at(0).get<float>(), p.at(1).get<float>(), 0});
    return out;
}

struct PathCase {
    std::string name;
    std::vector<Vector3> waypoints;
    int samplesPerSegment;
    // Three Newton steps settled on every look-up here. Where they did not (a single
    // sample a segment, the cusps of a back-and-forth path) the first-written path was
    // off by up to a fiftieth of a unit; the tables hold the settled answer instead.
    bool settledInThreeSteps;
};

std::vector<PathCase> Cases() {
    const std::vector<Vector3> uneven = {{0, 0, 0}, {8, 0, 0}, {9, 1, 0}, {9, 5, 0}, {-1, 4, 0}};
    const std::vector<Vector3> twoPoints = {{-2, 1, 0}, {3, -1, 0}};
    return {
        {"game track", GameTrack(), 20, true},
        {"uneven loop", uneven, 20, true},
        {"uneven loop, three samples a segment", uneven, 3, true},
        {"uneven loop, one sample a segment", uneven, 1, false},
        // Back and forth between two points: the curve stops dead at each (a cusp).
        {"two points", twoPoints, 20, false},
        {"two points, one sample a segment", twoPoints, 1, false},
        // A hairpin whose waypoints almost meet, far from the origin.
        {"hairpin", {{100, 50, 0}, {112, 50, 0}, {112.3f, 50.4f, 0}, {100, 50.8f, 0}, {96, 50.4f, 0}}, 20, true},
        // A repeated waypoint leaves a segment with no length; height plays no part.
        {"repeated waypoint with height", {{0, 0, 0}, {4, 0, 2}, {4, 0, 5}, {4, 3, 1}, {0, 3, 0}}, 20, true},
    };
}

// The largest gaps between the table's points and tangents and a reference's, over
// distances round the loop and a lap either side of it.
struct Gaps {
    float point = 0, tangent = 0;  // units of length; tangent relative to its longest
    float pointAt = 0, tangentAt = 0;
};

Gaps Compare(const CatmullRomPath& path, const IntegratingPath& reference) {
    constexpr int kSteps = 3000;
    Gaps gaps;
    std::vector<Vector3> tangents, expectedTangents;
    std::vector<float> distances;
    float longestTangent = 0;
    for (int k = 0; k <= kSteps; ++k) {
        // An odd step, so the distances fall at all sorts of places within the spans.
        const float distance = reference.Length() * (-1.0f + 3.0f * static_cast<float>(k) / kSteps) + 0.000713f;
        Vector3 p, d, ep, ed;
        path.Sample(distance, p, d);
        reference.Sample(distance, ep, ed);
        EXPECT_EQ(path.PointAt(distance), p);
        EXPECT_EQ(path.TangentAt(distance), d);
        if (const float gap = Vector3::Distance(p, ep); gap > gaps.point) gaps.point = gap, gaps.pointAt = distance;
        distances.push_back(distance), tangents.push_back(d), expectedTangents.push_back(ed);
        longestTangent = std::max(longestTangent, ed.Magnitude());
    }
    for (size_t k = 0; k < tangents.size(); ++k)
        if (const float gap = Vector3::Distance(tangents[k], expectedTangents[k]) / longestTangent; gap > gaps.tangent)
            gaps.tangent = gap, gaps.tangentAt = distances[k];
    return gaps;
}

TEST(CatmullRomPathTest, PointsAndTangentsMatchTheIntegratedPath) {
    // Points: a few float steps of a coordinate a hundred units from the origin (the
    // game's track keeps within a millionth of a unit). Tangents: relative to the longest.
    constexpr float kPointTolerance = 2e-5f;
    constexpr float kTangentTolerance = 1e-4f;
    for (const PathCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const IntegratingPath settled(c.waypoints, c.samplesPerSegment, IntegratingPath::kSettled);
        CatmullRomPath path;
        path.Build(c.waypoints, c.samplesPerSegment);
        ASSERT_GT(settled.Length(), 0);
        EXPECT_NEAR(path.Length(), settled.Length(), settled.Length() * 1e-6f);
        for (int i = 0; i < path.WaypointCount(); ++i)
            EXPECT_NEAR(path.WaypointDistance(i), settled.WaypointDistance(i), settled.Length() * 1e-6f)
                << "waypoint " << i;

        const Gaps toSettled = Compare(path, settled);
        EXPECT_LE(toSettled.point, kPointTolerance) << "at " << toSettled.pointAt;
        EXPECT_LE(toSettled.tangent, kTangentTolerance) << "at " << toSettled.tangentAt;
        if (c.settledInThreeSteps) {
            const Gaps toFirstWritten =
                Compare(path, IntegratingPath(c.waypoints, c.samplesPerSegment, IntegratingPath::kFirstWritten));
            EXPECT_LE(toFirstWritten.point, kPointTolerance) << "at " << toFirstWritten.pointAt;
            EXPECT_LE(toFirstWritten.tangent, kTangentTolerance) << "at " << toFirstWritten.tangentAt;
        }
    }
}

TEST(CatmullRomPathTest, WaypointDistancesLandOnTheWaypoints) {
    for (const PathCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        CatmullRomPath path;
        path.Build(c.waypoints, c.samplesPerSegment);
        for (int i = 0; i < path.WaypointCount(); ++i)
            EXPECT_LE(Vector3::Distance(path.PointAt(path.WaypointDistance(i)), c.waypoints[static_cast<size_t>(i)]),
                      1e-5f * std::max(1.0f, c.waypoints[static_cast<size_t>(i)].Magnitude()))
                << "waypoint " << i;
    }
}

TEST(CatmullRomPathTest, RebuildingForgetsTheOldPathAndEmptyReadsZero) {
    CatmullRomPath path;
    path.Build(GameTrack(), 20);
    const std::vector<Vector3> shorter = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    path.Build(shorter, 4);
    const IntegratingPath reference(shorter, 4, IntegratingPath::kSettled);
    EXPECT_EQ(path.WaypointCount(), 3);
    EXPECT_NEAR(path.Length(), reference.Length(), 1e-6f);
    Vector3 p, d, ep, ed;
    path.Sample(0.7f * reference.Length(), p, d);
    reference.Sample(0.7f * reference.Length(), ep, ed);
    EXPECT_LE(Vector3::Distance(p, ep), 2e-5f);

    path.Build({}, 20);
    EXPECT_EQ(path.WaypointCount(), 0);
    EXPECT_EQ(path.Length(), 0.0f);
    EXPECT_EQ(path.PointAt(1.0f), Vector3());
    EXPECT_EQ(path.WaypointDistance(0), 0.0f);
}

}  // namespace
