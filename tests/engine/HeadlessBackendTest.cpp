#include "engine/backend/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/core/World.h"

namespace {

// A stop asked for from inside a frame (as a quit signal is) ends every running loop
// at the frame boundary, and the loops called afterwards return at once.
TEST(HeadlessBackendTest, AStopRequestEndsEveryLoopAtTheNextFrame) {
    engine::World world;
    engine::HeadlessBackend backend(world);
    int frames = 0;
    backend.SetAfterFrame([&] {
        if (++frames == 3) backend.RequestStop();
    });
    backend.RunSeconds(60);
    EXPECT_EQ(frames, 3);
    EXPECT_TRUE(backend.stopRequested());

    backend.RunFrames(10);
    backend.RunSeconds(1);
    EXPECT_FALSE(backend.RunUntil([] { return false; }, 10));
    EXPECT_EQ(frames, 3);
    // A single frame still runs: a caller winding down may need one.
    backend.RunFrame();
    EXPECT_EQ(frames, 4);
}

TEST(HeadlessBackendTest, RunSecondsRunsWholeFramesAndNothingForNoTime) {
    engine::World world;
    engine::HeadlessBackend backend(world, 0.5);
    int frames = 0;
    backend.SetAfterFrame([&] { ++frames; });
    const double nothing[] = {0, -1, std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity()};
    for (double seconds : nothing) backend.RunSeconds(seconds);
    EXPECT_EQ(frames, 0);
    backend.RunSeconds(1.2);
    EXPECT_EQ(frames, 3);
}

}  // namespace
