// The game scene for a returning player with a full board and cars running on the
// track, drawn into the window's kept picture only where it changed, shows the same
// pixels frame by frame as the scene drawn whole.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "board/GameManager.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "income/GameMovingManager.h"
#include "state/PlayerData.h"
#include "tests/harness/GameHarness.h"

namespace {

std::vector<std::uint32_t> WindowPixels(SDL_Renderer* renderer) {
    std::vector<std::uint32_t> pixels(540 * 960);
    EXPECT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), 540 * 4), 0);
    return pixels;
}

TEST(RetainedGameSceneTest, TheFullBoardAndTrackDrawnWhereChangedMatchWholeFrames) {
    // CARMERGE_TEST_VIDEODRIVER=x11 runs it in a real X window (under Xvfb).
    const char* driver = std::getenv("CARMERGE_TEST_VIDEODRIVER");
    setenv("SDL_VIDEODRIVER", driver && *driver ? driver : "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    carmerge::testing::HarnessOptions options;
    options.preparePlayer = [] {
        PlayerData::Level = 20;
        PlayerData::SaveLevel();
        // Neighbouring cars of different levels on every cell, ten of them running.
        int level = 1, running = 0;
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 4; ++column) {
                PlayerData::SaveItemStatic(level, column, row);
                if (running++ < 10) PlayerData::SaveItemMoving(level, column, row);
                level = level % 12 + 1;
            }
        PlayerData::LastLevelUnlocked = 12;
        PlayerData::SaveUnlockItemLevel();
    };
    carmerge::testing::GameHarness game(options);
    game.RunSeconds(2);
    ASSERT_GT(game.Track()->GetMovingCount(), 5);

    engine::SdlBackendOptions window;
    window.hidden = true;
    engine::SdlBackend backend(game.World(), window);
    engine::SdlRenderer& kept = backend.renderer();
    {
        engine::SdlRenderer whole(backend.sdlRenderer(), 540, 960);
        whole.retainFrames = false;
        int partial = 0, frames = 0;
        long long drawn = 0, composed = 0;
        // Long enough for the slowly turning pictures to move on by several steps.
        for (int frame = 0; frame < 240; ++frame) {
            game.RunFrames(1);
            kept.Draw(game.World());
            partial += !kept.lastDrawWhole();
            drawn += kept.lastDrawnArea();
            composed += kept.lastComposedArea();
            const std::vector<std::uint32_t> a = WindowPixels(backend.sdlRenderer());
            whole.Draw(game.World());
            const std::vector<std::uint32_t> b = WindowPixels(backend.sdlRenderer());
            int different = 0;
            for (std::size_t i = 0; i < a.size(); ++i) different += a[i] != b[i];
            ++frames;
            ASSERT_EQ(different, 0) << "at frame " << frame;
        }
        EXPECT_GT(partial, frames * 3 / 4);
        // The renderer's own loops drew much of it (the rest: pictures still scaled or
        // turned as drawn in the first frames), to SDL's pixels.
        EXPECT_GT(composed, drawn / 3);
    }
}

}  // namespace
