// The bonus offer as the SDL backend draws it on the offscreen driver: the ship in the
// sky over the track with the offer's picture, then, after a tap on it, the offer panel
// over a darkened game with the diamond it offers, the amount in the panel's ink and the
// green watch button. With CARMERGE_UPDATE_DOCS set, a good picture replaces
// docs/bonus_offer.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engagement/BonusManager.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/ui/Widgets.h"
#include "state/PlayerData.h"
#include "tests/harness/GameHarness.h"
#include "tests/sdl/SdlFixture.h"

namespace {

using engine::Vector3;
using sdltest::At;
using sdltest::Brightness;
using sdltest::Count;
using sdltest::Green;
using sdltest::Picture;
using sdltest::Rgb;

bool Violet(Rgb c) { return c.b > c.g + 40 && c.r > c.g + 10; }
bool DiamondBlue(Rgb c) { return c.b > c.r + 60 && c.g > c.r + 30; }

class BonusPanelSdlTest : public sdltest::OffscreenTest {};

TEST_F(BonusPanelSdlTest, TheShipFliesInTheSkyAndItsOfferOpensOverADarkenedGame) {

    carmerge::testing::HarnessOptions options;
    options.completeFirstTutorial = true;
    options.editData = [](carmerge::SceneData& data) {
        data.bonus->_BonusProperties = {{BonusId::FreeDiamonds, 3, {"fx/diamond"}, 1}};
    };
    options.preparePlayer = [] {
        PlayerData::Level = 4;
        PlayerData::SaveLevel();
    };
    carmerge::testing::GameHarness game(options);
    game.PlaceCar(3, 0, 0);
    game.PlaceCar(2, 0, 1);
    game.PlaceCar(1, 1, 0);
    BonusManager& bonus = *BonusManager::Instance();
    ASSERT_TRUE(game.RunUntil([&] { return bonus.IsTappable(); }, 1));
    game.RunSeconds(0.5);  // the ship has grown to its size

    engine::SdlBackendOptions window;
    window.hidden = true;
    engine::SdlBackend backend(game.World(), window);
    const engine::SdlRenderer& drawer = backend.renderer();
    backend.RunFrame(1.0 / 60);
    const Vector3 ship = bonus.GetPositionBonusCoins();
    const auto closedFile = dir_ / "bonus-ship.png";
    ASSERT_TRUE(backend.SaveScreenshot(closedFile));

    game.Tap(bonus.GetPositionBonusCoins());
    ASSERT_TRUE(bonus.IsOpen());
    game.RunSeconds(0.5);
    backend.RunFrame(1.0 / 60);
    const auto openFile = dir_ / "bonus-offer.png";
    ASSERT_TRUE(backend.SaveScreenshot(openFile));

    Picture closed(closedFile), shot(openFile);
    ASSERT_TRUE(closed.loaded() && shot.loaded());
    EXPECT_EQ(shot.width(), 540);
    EXPECT_EQ(shot.height(), 960);

    // The ship: its violet saucer under the dome, the diamond on offer in the dome.
    EXPECT_GT(Count(closed, drawer, ship + Vector3{0, -0.15f, 0}, 0.6f, 0.15f, Violet), 150);
    EXPECT_GT(Count(closed, drawer, bonus.icon_reward->transform()->position(), 0.15f, 0.15f, DiamondBlue), 40);

    // The panel: the diamond offered, the amount in ink, the green watch button with its label.
    EXPECT_GT(Count(shot, drawer, bonus.icon_currency_ui->transform()->position(), 0.5f, 0.5f, DiamondBlue), 500);
    EXPECT_GT(Count(shot, drawer, bonus.label_value_get->transform()->position(), 0.5f, 0.25f,
                    [](Rgb c) { return Brightness(c) < 200; }),
              40);
    const Vector3 watch = bonus.button_watch_ads->transform()->position();
    EXPECT_GT(Count(shot, drawer, watch, 1.4f, 0.45f, Green), 1500);
    EXPECT_GT(Count(shot, drawer, watch + Vector3{0.35f, 0, 0}, 1, 0.25f,
                    [](Rgb c) { return sdltest::Near(c, {255, 255, 255}, 30); }),
              30);

    // Around the panel the game is still there, darkened by the shade.
    for (const Vector3 outside : {Vector3{0, 7.4f, 0}, Vector3{-4.4f, -7.5f, 0}, Vector3{4.4f, -5.5f, 0}}) {
        const Rgb was = At(closed, drawer, outside), now = At(shot, drawer, outside);
        EXPECT_LT(Brightness(now), Brightness(was) / 2 + 10) << was << " -> " << now;
    }

    sdltest::UpdateDocsPicture(openFile, "bonus_offer.png");
}

}  // namespace
