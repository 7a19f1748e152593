// The speed-up dialog drawn by the SDL backend on the offscreen driver over the game
// scene, with time left on the count-down: its green buttons with their white texts,
// the bar filled to the time left from its left end, and the game darkened around it.
// With CARMERGE_UPDATE_DOCS set, a good picture replaces docs/screenshot-speed-up.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/backend/sdl/SdlBackend.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/ui/Widgets.h"
#include "income/SpeedUpManager.h"
#include "state/PlayerData.h"
#include "tests/harness/GameHarness.h"
#include "tests/sdl/SdlFixture.h"
#include "ui/UIGameManager.h"

namespace {

using engine::Vector3;
using sdltest::At;
using sdltest::Brightness;
using sdltest::Count;
using sdltest::Green;
using sdltest::Picture;
using sdltest::Rgb;

bool White(Rgb c) { return sdltest::Near(c, {255, 255, 255}, 30); }


class SpeedUpPanelSdlTest : public sdltest::OffscreenTest {};

TEST_F(SpeedUpPanelSdlTest, TheDialogDrawsItsButtonsAndTheBarOfTheTimeLeftOverADarkenedGame) {

    carmerge::testing::HarnessOptions options;
    options.completeFirstTutorial = true;
    options.preparePlayer = [] {
        PlayerData::Level = 4;
        PlayerData::Diamonds = 12;
        PlayerData::SaveLevel();
        PlayerData::SaveDiamonds();
    };
    carmerge::testing::GameHarness game(options);
    game.PlaceCar(3, 0, 0);
    game.PlaceCar(2, 0, 1);
    game.PlaceCar(1, 1, 0);
    engine::SdlBackendOptions window;
    window.hidden = true;
    engine::SdlBackend backend(game.World(), window);
    const engine::SdlRenderer& drawer = backend.renderer();
    const auto closedFile = dir_ / "speed-up-closed.png";
    ASSERT_TRUE(backend.SaveScreenshot(closedFile));

    game.Tap(UIGameManager::Instance()->transform_speed_up_button->transform()->position());
    SpeedUpManager* speedUp = SpeedUpManager::Instance();
    ASSERT_TRUE(speedUp->IsOpen());
    game.Tap(speedUp->_ButtonDiamonds->transform()->position());
    game.Tap(speedUp->_ButtonDiamonds->transform()->position());
    game.RunSeconds(0.5);  // the tap effects settle
    const auto openFile = dir_ / "speed-up-panel.png";
    ASSERT_TRUE(backend.SaveScreenshot(openFile));

    Picture closed(closedFile), shot(openFile);
    ASSERT_TRUE(closed.loaded() && shot.loaded());
    EXPECT_EQ(shot.width(), 540);
    EXPECT_EQ(shot.height(), 960);

    for (const engine::Button* button : {speedUp->_ButtonFree.get(), speedUp->_ButtonDiamonds.get()}) {
        const Vector3 at = button->transform()->position();
        EXPECT_GT(Count(shot, drawer, at, 1.4f, 0.5f, Green), 1500);
        EXPECT_GT(Count(shot, drawer, at, 1.4f, 0.5f, White), 30);
    }
    // About 300 s of the 480: the bar is green from its left end and empty near its right.
    const engine::Image* bar = speedUp->_UiSpeedUpManager->_ImageProcessTime.get();
    const float fill = bar->fillAmount;
    ASSERT_GT(fill, 0.55f);
    ASSERT_LT(fill, 0.7f);
    const Vector3 centre = bar->transform()->position();
    const float left = centre.x - bar->size.x / 2;
    EXPECT_GT(Count(shot, drawer, {left + 0.5f * fill * bar->size.x, centre.y, 0}, 0.1f, 0.1f, Green), 100);
    EXPECT_EQ(Count(shot, drawer, {left + (fill + 1) / 2 * bar->size.x, centre.y, 0}, 0.1f, 0.1f, Green), 0);
    // The time left is written in the panel's ink.
    const Vector3 time = speedUp->_UiSpeedUpManager->_TextProcessTime->transform()->position();
    EXPECT_GT(Count(shot, drawer, time, 0.8f, 0.25f, [](Rgb c) { return Brightness(c) < 200; }), 40);

    // Around the dialog the game is still there, darkened by the shade.
    for (const Vector3 outside : {Vector3{0, 7.4f, 0}, Vector3{-4.4f, -7.5f, 0}, Vector3{4.4f, -5.5f, 0}}) {
        const Rgb was = At(closed, drawer, outside), now = At(shot, drawer, outside);
        EXPECT_LT(Brightness(now), Brightness(was) / 2 + 10) << was << " -> " << now;
    }

    sdltest::UpdateDocsPicture(openFile, "screenshot-speed-up.png");
}

}  // namespace
