// The lucky wheel drawn by the SDL backend (offscreen) while it turns: every slice's
// colour sits where the wheel's current angle has carried it, and the pointer stays on
// top. With CARMERGE_UPDATE_DOCS set, a good picture replaces docs/wheel_mid_spin.png.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>

#include "engagement/WheelLuckyManager.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/GameObject.h"
#include "state/PlayerData.h"
#include "tests/harness/GameHarness.h"
#include "tests/sdl/SdlFixture.h"
#include "ui/UIGameManager.h"

namespace {

using engine::Vector3;
using sdltest::Picture;
using sdltest::Rgb;

// The face's slice colours in wheel order (data/art/make_art.py).
constexpr Rgb kSliceColours[] = {{0xff, 0xe2, 0x7a}, {0xa9, 0xdd, 0xff}, {0xb7, 0xeb, 0x9a}, {0xff, 0xc2, 0xd6}};

class WheelPanelSdlTest : public sdltest::OffscreenTest {};

TEST_F(WheelPanelSdlTest, TheTurningWheelCarriesEverySliceToItsAngle) {

    carmerge::testing::HarnessOptions options;
    options.completeFirstTutorial = true;
    options.preparePlayer = [] {
        PlayerData::Level = 3;
        PlayerData::Diamonds = 8;
        PlayerData::SaveLevel();
        PlayerData::SaveDiamonds();
    };
    carmerge::testing::GameHarness game(options);
    game.PlaceCar(2, 0, 0);
    game.PlaceCar(1, 0, 1);
    engine::SdlBackendOptions window;
    window.hidden = true;
    engine::SdlBackend backend(game.World(), window);
    const engine::SdlRenderer& drawer = backend.renderer();

    game.Tap(UIGameManager::Instance()->transform_icon_lucky_wheel->transform()->position());
    WheelLuckyManager* wheel = WheelLuckyManager::Instance();
    ASSERT_TRUE(wheel && wheel->IsOpen());
    game.Tap(wheel->GetPositionSpinGemButton());
    ASSERT_TRUE(wheel->IsSpinning());
    game.RunFrames(50);  // well into the turn
    const UIWheelLucky& panel = *wheel->_UiWheelLucky;
    ASSERT_TRUE(panel.IsTurning());
    const auto file = dir_ / "wheel-mid-spin.png";
    ASSERT_TRUE(backend.SaveScreenshot(file));

    Picture shot(file);
    ASSERT_TRUE(shot.loaded());
    EXPECT_EQ(shot.width(), 540);
    EXPECT_EQ(shot.height(), 960);

    // Slice i spans local angles 90 - (i + 1) * part .. 90 - i * part; away from its
    // picture and amount, near the rim, its colour shows at that angle plus the turn.
    const Vector3 centre = panel._TransformLuckyWheel->transform()->position();
    const float turned = panel._TransformLuckyWheel->transform()->localEulerAngles().z;
    EXPECT_GT(std::fmod(turned, 90.0f), 1.0f) << "caught at a slice edge: " << turned;
    const float part = 360.0f / static_cast<float>(wheel->_MaxPartItem);
    for (int i = 0; i < wheel->_MaxPartItem; ++i) {
        for (const float offset : {-0.35f, 0.35f}) {
            const float local = 90.0f - (static_cast<float>(i) + 0.5f + offset) * part;
            const float radians = (local + turned) * std::numbers::pi_v<float> / 180.0f;
            const Vector3 at{centre.x + 2.45f * std::cos(radians), centre.y + 2.45f * std::sin(radians), 0};
            EXPECT_TRUE(sdltest::Near(sdltest::At(shot, drawer, at), kSliceColours[i], 30))
                << "slice " << i << " at " << local << " + " << turned << ": " << sdltest::At(shot, drawer, at);
        }
    }
    // The red pointer stays at the top, over the wheel.
    const Vector3 pointer = centre + Vector3{0, 3.05f, 0};
    EXPECT_GT(sdltest::Count(shot, drawer, pointer, 0.2f, 0.2f, [](Rgb c) { return c.r > 200 && c.g < 130 && c.b < 130; }),
              50);

    sdltest::UpdateDocsPicture(file, "wheel_mid_spin.png");
}

}  // namespace
