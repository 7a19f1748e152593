// The pointer's per-frame edges as the world reads them at the start of each frame.
#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "d" down, "h" held, "u" up this frame, "-" none of them.
std::string Edges(const engine::PointerState& s) {
    std::string out;
    if (s.down) out += 'd';
    if (s.held) out += 'h';
    if (s.up) out += 'u';
    return out.empty() ? "-" : out;
}

TEST(InputDeviceTest, EveryClickGivesItsPressAndItsReleaseOnFramesOfTheirOwn) {
    struct Case {
        const char* name;
        // Per frame: the pointer changes the backend saw before it ('p' press, 'r' release).
        std::vector<std::string> changes;
        std::vector<std::string> edges;
    };
    const std::vector<Case> cases = {
        {"a slow tap", {"p", "", "r", ""}, {"dh", "h", "u", "-"}},
        {"a click between two frames", {"pr", "", ""}, {"dh", "u", "-"}},
        {"two quick clicks in a row", {"pr", "pr", "", ""}, {"dh", "u", "dh", "u"}},
        {"a click right after a release", {"p", "r", "pr", "", ""}, {"dh", "u", "dh", "u", "-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::InputDevice device;
        std::vector<std::string> seen;
        for (const std::string& changes : c.changes) {
            for (char change : changes) device.SetPointer({10, 20}, change == 'p');
            device.BeginFrame();
            seen.push_back(Edges(device.state()));
        }
        EXPECT_EQ(seen, c.edges);
    }
}

}  // namespace
