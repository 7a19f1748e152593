/*
 * Steps a headless world frame by frame and checks how a looping path tween moves a car: lap
 * times, even speed, facing, and jumps to a waypoint. The fixture's Run starts an endless linear
 * loop over the uneven waypoints, and each finished loop appends the current unscaled time to a
 * list that the timing tests read. Tests adjust the returned handle, advance the backend by frames
 * or seconds, then compare positions or lap times with values worked out from duration and time
 * scale. Because the loops never end by themselves, a test that starts another one first kills the
 * one before.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"

using namespace engine;

namespace {

// A loop whose waypoints are far from evenly spaced: long straights and a tight corner.
const std::vector<Vector3> kUneven = {{0, 0, 0}, {8, 0, 0}, {9, 1, 0}, {9, 5, 0}, {-1, 4, 0}};

// The order of the members matters: the backend takes the world by reference, and the objects are
// created only once both exist. The car is a child of earth, so its local and world positions can
// differ.
struct PathTweenTest : ::testing::Test {
    World world;
    HeadlessBackend backend{world, 0.01};
    GameObject* earth = GameObject::Create("earth");
    GameObject* car = GameObject::Create("car", earth->transform());
    std::vector<double> lapTimes;  // unscaled time of each completed loop

    // The callback holds a pointer to the fixture, so the tween must not run on after the fixture
    // is gone. Easing is linear so that equal times cover equal distances.
    TweenHandle Run(float duration) {
        return Tween::LocalPath(car->transform(), kUneven, duration)
            .SetEase(Ease::Linear)
            .SetLoops(-1, LoopType::Restart)
            .OnStepComplete([this] { lapTimes.push_back(Time::unscaledTime()); });
    }
};

TEST_F(PathTweenTest, LoopPeriodIsDurationOverTimeScaleAndEachLoopCallsBack) {
    for (float speed : {1.0f, 1.5f}) {
        SCOPED_TRACE(speed);
        lapTimes.clear();
        const double begin = Time::unscaledTime();
        Run(2.0f).SetTimeScale(speed);
        backend.RunSeconds(8.0);
        // Speed 1 gives 8 * 1 / 2 = 4 laps and speed 1.5 gives 8 * 1.5 / 2 = 6.
        const size_t expectedLaps = static_cast<size_t>(8.0 * speed / 2.0);
        ASSERT_EQ(lapTimes.size(), expectedLaps);
        const double period = 2.0 / speed;
        // A loop's end is noticed on a frame, so a lap may be off by one step of 0.01 s; the extra
        // 0.001 covers rounding. Measuring from begin matters because unscaled time runs on
        // between the two speeds.
        for (size_t i = 0; i < lapTimes.size(); ++i)
            EXPECT_NEAR(lapTimes[i] - begin, period * static_cast<double>(i + 1), 0.011);
        // Otherwise the endless tween of this speed would go on moving the car and adding laps
        // during the next one.
        Tween::Kill(car);
    }
}

TEST_F(PathTweenTest, PullingAwayWithAnEasedTimeScale) {
    // The track's start: time scale 0, raised to 1.5 over 0.25 s by a float tween.
    TweenHandle motion = Run(3.0f).SetTimeScale(0);
    // Both functions keep a copy of the handle, through which they read and set the time scale of
    // the tween already running.
    Tween::To(
        car, [motion] { return motion.timeScale(); }, [motion](float s) { motion.SetTimeScale(s); }, 1.5f, 0.25f)
        .SetEase(Ease::Linear);
    backend.RunFrame();
    EXPECT_NEAR(car->transform()->localPosition().x, 0.0f, 1e-4f) << "still at waypoint 0 on the first frame";
    backend.RunSeconds(0.25);
    EXPECT_FLOAT_EQ(motion.timeScale(), 1.5f);
    backend.RunSeconds(8.0);
    ASSERT_GE(lapTimes.size(), 3u);
    // Laps at full scale take 3.0 / 1.5 = 2.0 s. The first lap contains the slow start, so only
    // the gaps between later callbacks are compared.
    for (size_t i = 1; i < lapTimes.size(); ++i) EXPECT_NEAR(lapTimes[i] - lapTimes[i - 1], 2.0, 0.011);
}

TEST_F(PathTweenTest, ConstantSpeedAlongAnUnevenPath) {
    Run(4.0f);
    Vector3 previous = car->transform()->localPosition();
    std::vector<float> stepLengths;
    // 400 frames of 0.01 s make 4 s, exactly one loop, so the mean covers the whole path.
    for (int i = 0; i < 400; ++i) {
        backend.RunFrame();
        Vector3 now = car->transform()->localPosition();
        stepLengths.push_back(Vector3::Distance(previous, now));
        previous = now;
    }
    float sum = 0;
    for (float d : stepLengths) sum += d;
    const float mean = sum / static_cast<float>(stepLengths.size());
    for (size_t i = 0; i < stepLengths.size(); ++i) {
        SCOPED_TRACE(i);
        // Steps are chords: at the tight corner they fall about 1% short of the arc.
        EXPECT_NEAR(stepLengths[i], mean, mean * 0.02f);
    }
    EXPECT_NEAR(previous.x, 0.0f, 1e-3f) << "back at waypoint 0 after one loop";
    EXPECT_NEAR(previous.y, 0.0f, 1e-3f);
}

TEST_F(PathTweenTest, FacesItsDirectionOfTravelWithAnAngleOffset) {
    // Millisecond frames: the tight corner turns the car by about 3 degrees a frame.
    backend.SetStep(0.001);
    for (float offset : {0.0f, -90.0f}) {
        SCOPED_TRACE(offset);
        TweenHandle h = Run(4.0f).SetOrientToPath(true, offset);
        std::vector<Vector3> positions;
        std::vector<float> angles;
        // 4000 frames of 0.001 s again make one full loop.
        for (int i = 0; i < 4000; ++i) {
            backend.RunFrame();
            positions.push_back(car->transform()->localPosition());
            angles.push_back(car->transform()->localEulerAngles().z);
        }
        // The chord from the frame before to the frame after points along the tangent.
        for (size_t i = 1; i + 1 < positions.size(); ++i) {
            const Vector3 travel = positions[i + 1] - positions[i - 1];
            // The arc tangent is turned into degrees and shifted by the requested offset. The
            // remainder below folds full turns away: an angle of 270 against a heading of -90
            // differs by 360, which counts as 0.
            const float heading = std::atan2(travel.y, travel.x) * 180.0f / 3.14159265f + offset;
            EXPECT_NEAR(std::remainder(angles[i] - heading, 360.0f), 0.0f, 1.0f) << "frame " << i;
        }
        h.Kill();
    }
}

TEST_F(PathTweenTest, GotoWaypointThenTheFirstLoopEndsAtWaypointZero) {
    earth->transform()->SetPosition({100, 50, 0});
    TweenHandle h = Run(4.0f).SetDelay(0.5f);
    h.GotoWaypoint(3);
    EXPECT_NEAR(Vector3::Distance(car->transform()->localPosition(), kUneven[3]), 0.0f, 1e-4f);
    // The parent's (100, 50) plus waypoint 3 at (9, 5) gives (109, 55).
    EXPECT_NEAR(Vector3::Distance(car->transform()->position(), Vector3(109, 55, 0)), 0.0f, 1e-3f)
        << "a local path moves with its parent";
    backend.RunSeconds(0.5);
    EXPECT_NEAR(Vector3::Distance(car->transform()->localPosition(), kUneven[3]), 0.0f, 1e-4f)
        << "the delay holds it on the waypoint";

    // The distance left from waypoint 3 to waypoint 0 decides when the first loop ends.
    backend.RunSeconds(4.0);
    // After the shortened first loop a full one needs 4 s, more than is left, so exactly one
    // callback is expected.
    ASSERT_EQ(lapTimes.size(), 1u);
    // The delay is taken off. In straight lines, about 14.2 of the path's 27.6 units remain from
    // waypoint 3, or roughly 2.1 of the 4 s, which lies inside the bounds below.
    const double firstLap = lapTimes[0] - 0.5;
    EXPECT_GT(firstLap, 0.5);
    EXPECT_LT(firstLap, 2.5);
    h.GotoWaypoint(99);  // out of range: ignored
    EXPECT_TRUE(h.IsActive());
}

// A refused path gives back an inactive handle and leaves nothing in the tween manager, so callers
// can go on using the handle to ask whether it runs.
TEST_F(PathTweenTest, RefusesFewerThanTwoWaypoints) {
    LogCapture log;
    const std::vector<Vector3> one = {{1, 1, 0}};
    EXPECT_FALSE(Tween::LocalPath(car->transform(), one, 1.0f).IsActive());
    EXPECT_TRUE(log.Contains("at least two waypoints"));
    EXPECT_EQ(world.tweens().ActiveCount(), 0u);
}

}  // namespace
