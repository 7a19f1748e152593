// A fresh start in the real game scene, drawn by the SDL backend on the offscreen
// driver: within its first seconds the tutorial's first message is on screen, the
// speech bubble and the character over the darkened game. With CARMERGE_UPDATE_DOCS
// set, a good picture replaces docs/tutorial_first_message.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engagement/TutorialManager.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/GameObject.h"
#include "tests/harness/GameHarness.h"
#include "tests/sdl/SdlFixture.h"

namespace {

using carmerge::testing::GameHarness;
using engine::Vector3;
using sdltest::Brightness;
using sdltest::Count;
using sdltest::Picture;
using sdltest::Rgb;

// The bubble's cream face.
bool Cream(Rgb c) { return Brightness(c) > 680 && c.r >= c.b; }
// The character's red body.
bool Red(Rgb c) { return c.r > 170 && c.g < 130 && c.b < 130; }

Vector3 At(const engine::GameObject& object) { return object.transform()->position(); }

class TutorialSdlTest : public sdltest::OffscreenTest {};

TEST_F(TutorialSdlTest, AFreshStartShowsTheFirstMessageOverTheDarkenedGame) {

    carmerge::testing::HarnessOptions options;
    options.completeFirstTutorial = false;
    GameHarness game(options);
    engine::SdlBackendOptions window;
    window.hidden = true;
    engine::SdlBackend backend(game.World(), window);
    const engine::SdlRenderer& drawer = backend.renderer();
    TutorialManager* tutorial = TutorialManager::Instance();
    ASSERT_NE(tutorial, nullptr);

    const auto first = dir_ / "tutorial-first-frame.png";
    ASSERT_TRUE(backend.SaveScreenshot(first));
    ASSERT_TRUE(game.RunUntil([&] { return tutorial->IsWaitingForPlayer(); }, 4));
    const auto message = dir_ / "tutorial-first-message.png";
    ASSERT_TRUE(backend.SaveScreenshot(message));

    Picture before(first), shot(message);
    ASSERT_TRUE(before.loaded() && shot.loaded());
    const Vector3 bubble = At(*tutorial->_TransformMessagePanel);
    const Vector3 character = At(*tutorial->_TransformCars);
    // Half the bubble's face around its text is cream (the text takes the rest); none of
    // it was there at the first frame.
    const float hx = 3.0f, hy = 1.0f;
    const int area = static_cast<int>(4 * hx * hy * drawer.pixelsPerUnit() * drawer.pixelsPerUnit());
    const Vector3 face = bubble + Vector3{0, 0.36f, 0};
    EXPECT_GT(Count(shot, drawer, face, hx, hy, Cream), area / 2);
    EXPECT_LT(Count(before, drawer, face, hx, hy, Cream), area / 10);
    EXPECT_GT(Count(shot, drawer, character, 1.0f, 0.8f, Red), 400);
    // Away from both, the game is still there under the mask, darkened.
    for (const Vector3 outside : {Vector3{0, 6.8f, 0}, Vector3{3.2f, -5.6f, 0}, Vector3{-3.8f, 6.5f, 0}}) {
        const Rgb was = sdltest::At(before, drawer, outside), now = sdltest::At(shot, drawer, outside);
        EXPECT_LT(Brightness(now), Brightness(was) / 2 + 10) << was << " -> " << now;
    }

    sdltest::UpdateDocsPicture(message, "tutorial_first_message.png");
}

}  // namespace
