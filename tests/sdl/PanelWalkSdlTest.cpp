// The panel walk drawn by the SDL backend on the offscreen driver: every panel the scene
// opens is photographed (kept as <build>/screenshots/panel-*.png for a look), and the
// picture must show the panel's board over the dimmed game and its close control.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/backend/sdl/SdlBackend.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "tests/harness/PanelWalk.h"
#include "tests/sdl/SdlFixture.h"

namespace {

using namespace carmerge::testing;
using sdltest::Picture;
using sdltest::Rgb;

bool Colourful(Rgb c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 60; }
// The cream of the panels' boards; the game under a shade is far darker.
bool Cream(Rgb c) { return c.r > 235 && c.g > 210 && c.b > 170; }

class PanelWalkSdlTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::filesystem::create_directories(dir_);
        // Pictures of an earlier run would pass for panels this one never reached.
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            if (entry.path().filename().string().rfind("panel-", 0) == 0) std::filesystem::remove(entry.path());
    }

    // Pixels inside a world rectangle that pass the test, and the pixels it has.
    template <class Test>
    static std::pair<int, int> Count(const Picture& png, const engine::SdlRenderer& r, engine::Vector3 at,
                                     engine::Vector2 half, Test test) {
        const engine::Vector2 c = r.ToScreen(at);
        const int w = static_cast<int>(half.x * r.pixelsPerUnit()), h = static_cast<int>(half.y * r.pixelsPerUnit());
        int n = 0, all = 0;
        for (int y = std::max(0, static_cast<int>(c.y) - h); y < std::min(png.height(), static_cast<int>(c.y) + h); ++y)
            for (int x = std::max(0, static_cast<int>(c.x) - w); x < std::min(png.width(), static_cast<int>(c.x) + w);
                 ++x) {
                n += test(png.At(x, y));
                ++all;
            }
        return {n, all};
    }

    std::filesystem::path dir_ = sdltest::ScreenshotFolder();
};

TEST_F(PanelWalkSdlTest, EveryOpenedPanelIsDrawnWithItsBoardAndItsCloseControl) {
    std::vector<PanelOpener> openers;
    {
        HarnessOptions probe;
        probe.startScene = false;
        GameHarness game(probe);
        openers = PanelOpeners(game.SceneValues());
    }
    int shots = 0;
    for (const PanelOpener& opener : openers) {
        SCOPED_TRACE(opener.name);
        GameHarness game(opener.options);
        engine::SdlBackendOptions window;
        window.hidden = true;
        engine::SdlBackend backend(game.World(), window);
        opener.open(game);
        engine::Component* panel = OpenPanel(game);
        if (!panel) continue;

        const auto file = dir_ / ("panel-" + std::to_string(++shots) + "-" + panel->gameObject()->name() + ".png");
        ASSERT_TRUE(backend.SaveScreenshot(file));
        Picture shot(file);
        ASSERT_TRUE(shot.loaded());
        const engine::SdlRenderer& drawer = backend.renderer();

        // The board of the panel covers a good part of the window in its cream.
        const auto [cream, pixels] = Count(shot, drawer, {0, 0, 0}, {4.5f, 8}, Cream);
        EXPECT_GT(cream, pixels / 6) << file;
        // Its close control is drawn where its button is, in colour.
        const std::vector<engine::Button*> closes = CloseControls(game, *panel);
        ASSERT_FALSE(closes.empty()) << file;
        const engine::Button* close = closes.front();
        const auto [painted, area] =
            Count(shot, drawer, close->transform()->position(), HalfSize(*close, close->size), Colourful);
        EXPECT_GT(painted, area / 3) << file;
    }
    EXPECT_GE(shots, 4);
}

}  // namespace
