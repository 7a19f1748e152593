// The window's frame pacer on a made-up clock: frames come on the beat, a late frame
// does not move the beat, a stall starts it again, and between frames the pacer sleeps
// instead of asking the clock over and over.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "engine/backend/sdl/SdlBackend.h"

namespace {

using namespace std::chrono_literals;
using Ticks = engine::FramePacer::Ticks;

// Moves on a microsecond at every reading, as a real clock does for a program that
// keeps reading it; a sleep ends a little after its deadline.
struct MadeUpTime {
    Ticks now{1s};
    int reads = 0;
    engine::FramePacer::TimeSource Source() {
        return {[this] {
                    ++reads;
                    now += 1us;
                    return now;
                },
                [this](Ticks until) { now = std::max(now, until) + 50us; }};
    }
};

struct PacerCase {
    const char* name;
    int fps;
    std::vector<double> workMs;        // each frame's own work
    std::vector<double> expectedBeat;  // when each frame starts, in frames after the first
};

void PrintTo(const PacerCase& c, std::ostream* out) { *out << c.name; }

class FramePacerTest : public ::testing::TestWithParam<PacerCase> {};

TEST_P(FramePacerTest, FramesStartOnTheBeatAndThePacerSleepsBetweenThem) {
    const PacerCase& c = GetParam();
    MadeUpTime time;
    engine::FramePacer pacer(time.Source());
    const Ticks frame = std::chrono::duration_cast<Ticks>(std::chrono::duration<double>(1.0 / c.fps));
    pacer.Start();
    const Ticks first = time.now;
    for (std::size_t i = 0; i < c.workMs.size(); ++i) {
        const Ticks start = time.now - first;
        const Ticks due = std::chrono::duration_cast<Ticks>(c.expectedBeat[i] * frame);
        EXPECT_GE(start, due) << "frame " << i;
        EXPECT_LE(start, due + 200us) << "frame " << i;
        time.now += std::chrono::duration_cast<Ticks>(std::chrono::duration<double, std::milli>(c.workMs[i]));
        const int readsBefore = time.reads;
        pacer.WaitForNextFrame(frame);
        // A pacer that spins to the deadline reads the clock hundreds of times a frame.
        EXPECT_LE(time.reads - readsBefore, 2) << "frame " << i;
    }
}

// A stall of 50 ms at 60 frames a second is more than a frame behind: the next frame
// runs at once and the beat starts again from it.
INSTANTIATE_TEST_SUITE_P(
    Beats, FramePacerTest,
    ::testing::Values(PacerCase{"SixtyAFrameOfWork", 60, {5, 5, 5, 5, 5, 5}, {0, 1, 2, 3, 4, 5}},
                      PacerCase{"ThirtyLittleWork", 30, {1, 1, 1, 1}, {0, 1, 2, 3}},
                      PacerCase{"LateFrameKeepsTheBeat", 60, {5, 20, 5, 5}, {0, 1, 1 + 20 / (1000 / 60.0), 3}},
                      PacerCase{"StallStartsTheBeatAgain", 60, {5, 50, 5, 5},
                                {0, 1, 1 + 50 / (1000 / 60.0), 2 + 50 / (1000 / 60.0)}}),
    [](const ::testing::TestParamInfo<PacerCase>& info) { return std::string(info.param.name); });

}  // namespace
