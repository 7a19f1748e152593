/*
 * Runs coroutines of a component in a headless world and checks when they resume, stop or are
 * refused. The component's routines leave marks and step counts as they pass their waits; the
 * tests move time on through the backend and then read those traces. Starting a routine runs it at
 * once up to its first wait, and what follows happens in the frames the backend runs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

class Host : public Component {
public:
    // Not only times: Until stores a frame count, and the nested routines store fixed numbers that
    // show the order of their steps.
    std::vector<double> marks;  // unscaled time at each resume
    int steps = 0;
    bool flag = false;

    Routine WaitGame(double s) {
        co_await WaitForSeconds(s);
        marks.push_back(Time::unscaledTime());
    }
    Routine WaitReal(double s) {
        co_await WaitForSecondsRealtime(s);
        marks.push_back(Time::unscaledTime());
    }
    // Counts before it waits, so starting it already adds one. It has no end of its own and runs
    // until it is stopped.
    Routine EveryFrame() {
        while (true) {
            ++steps;
            co_await NextFrame();
        }
    }
    Routine Inner() {
        co_await WaitForSeconds(0.5);
        marks.push_back(1);
    }
    Routine Outer() {
        marks.push_back(0);
        co_await Inner();
        marks.push_back(2);
    }
    Routine Instant() { marks.push_back(10); co_return; }
    Routine OuterOfInstant() {
        co_await Instant();
        marks.push_back(11);
    }
    Routine Until() {
        co_await WaitUntil([this] { return flag; });
        marks.push_back(Time::frameCount());
    }
    Routine EndOfFrameLoop() {
        while (true) {
            co_await WaitForEndOfFrame();
            ++steps;
        }
    }
};

struct RoutineTest : ::testing::Test {
    // The order of these members matters: the backend takes the world, and the host object is
    // created last, once both exist.
    World world;
    HeadlessBackend backend{world, 0.1};
    Host* host = GameObject::Create("host")->AddComponent<Host>();
};

TEST_F(RoutineTest, GameSecondsStandStillAtTimeScaleZeroRealSecondsDoNot) {
    host->StartCoroutine(host->WaitGame(1.0));
    host->StartCoroutine(host->WaitReal(1.0));
    Time::SetTimeScale(0);
    backend.RunSeconds(2.0);
    ASSERT_EQ(host->marks.size(), 1u);
    EXPECT_NEAR(host->marks[0], 1.0, 1e-6);

    Time::SetTimeScale(1);
    backend.RunSeconds(1.0);
    ASSERT_EQ(host->marks.size(), 2u);
    // The game wait made no progress during the 2 seconds at scale zero, so its full second is
    // still to run and ends at 2 + 1 = 3.
    EXPECT_NEAR(host->marks[1], 3.0, 1e-6);
}

TEST_F(RoutineTest, ScaledWaitFinishesSoonerAtHigherTimeScale) {
    Time::SetTimeScale(2);
    host->StartCoroutine(host->WaitGame(1.0));
    backend.RunSeconds(1.0);
    ASSERT_EQ(host->marks.size(), 1u);
    // One game second at scale 2 passes in half an unscaled second.
    EXPECT_NEAR(host->marks[0], 0.5, 1e-6);
}

TEST_F(RoutineTest, NestedRoutineResumesOuterWhenDone) {
    host->StartCoroutine(host->Outer());
    EXPECT_EQ(host->marks, (std::vector<double>{0}));
    backend.RunSeconds(0.4);
    EXPECT_EQ(host->marks, (std::vector<double>{0}));
    // The inner wait is 0.5 seconds: still pending at 0.4, over by 0.6. The inner mark 1 and the
    // outer mark 2 are then both there.
    backend.RunSeconds(0.2);
    EXPECT_EQ(host->marks, (std::vector<double>{0, 1, 2}));

    host->marks.clear();
    host->StartCoroutine(host->OuterOfInstant());
    EXPECT_EQ(host->marks, (std::vector<double>{10, 11})) << "a nested routine that never waits continues at once";
}

TEST_F(RoutineTest, StopOneStopAllAndDeathWithTheComponent) {
    RoutineHandle a = host->StartCoroutine(host->EveryFrame());
    EXPECT_EQ(host->steps, 1) << "runs up to its first wait when started";
    backend.RunFrames(3);
    EXPECT_EQ(host->steps, 4);
    host->StopCoroutine(a);
    backend.RunFrames(3);
    EXPECT_EQ(host->steps, 4);

    host->StartCoroutine(host->EveryFrame());
    host->StartCoroutine(host->Outer());
    host->StopAllCoroutines();
    EXPECT_EQ(world.routines().Count(), 0u);

    host->StartCoroutine(host->EveryFrame());
    GameObject::Destroy(host->gameObject());
    // The count is read after a frame has run, which gives the destruction its chance to take
    // effect.
    backend.RunFrame();
    EXPECT_EQ(world.routines().Count(), 0u);
}

TEST_F(RoutineTest, DeactivationStopsRoutinesAndInactiveObjectsRefuseNewOnes) {
    host->StartCoroutine(host->EveryFrame());
    host->gameObject()->SetActive(false);
    // No frame runs in between: deactivation must remove the routine at once.
    EXPECT_EQ(world.routines().Count(), 0u);
    EXPECT_FALSE(host->StartCoroutine(host->EveryFrame()));
}

TEST_F(RoutineTest, WaitUntilAndEndOfFrame) {
    host->StartCoroutine(host->Until());
    backend.RunFrames(5);
    EXPECT_TRUE(host->marks.empty());
    host->flag = true;
    backend.RunFrame();
    // The flag is set after five frames, so the sixth is the first whose check can succeed.
    EXPECT_EQ(host->marks, (std::vector<double>{6}));

    host->StartCoroutine(host->EndOfFrameLoop());
    backend.RunFrames(4);
    EXPECT_EQ(host->steps, 4) << "one end-of-frame resume per frame";
}

}  // namespace
