// The shop's car panel and upgrade panel drawn by the SDL backend on the offscreen
// driver. The pictures are read back where the views put their elements: the car, the
// buy button, the speed bar filled to the level's fraction, the rows, and the shade
// that darkens the game around the panel. With CARMERGE_UPDATE_DOCS set, a good
// car-panel picture replaces docs/screenshot-shop.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/backend/sdl/SdlBackend.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "income/UIEquipmentView.h"
#include "progression/ShopViews.h"
#include "progression/UIItemView.h"
#include "state/PlayerData.h"
#include "tests/progression/ShopSceneSetup.h"
#include "tests/sdl/SdlFixture.h"
#include "ui/UIGameManager.h"

namespace {

using engine::Vector3;
using sdltest::Near;
using sdltest::At;
using sdltest::Brightness;
using sdltest::Count;
using sdltest::Green;
using sdltest::Picture;
using sdltest::Rgb;

bool Paint(Rgb c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 70; }

class ShopPanelSdlTest : public sdltest::OffscreenTest {
protected:

    // A player who met seven car levels and can pay any coin price; the scene builder
    // makes the shop's panels.
    static carmerge::testing::HarnessOptions Options() {
        return shoptest::Options([] {
            PlayerData::LastLevelUnlocked = 7;
            PlayerData::Level = 7;
            PlayerData::Coins = 500;
            PlayerData::CoinUnit = 2;
        });
    }

    std::filesystem::path Shoot(engine::SdlBackend& backend, const char* name) {
        const auto file = dir_ / name;
        EXPECT_TRUE(backend.SaveScreenshot(file));
        return file;
    }

};

TEST_F(ShopPanelSdlTest, TheCarPanelDrawsTheCarTheButtonsAndTheBarsOverADarkenedGame) {
    shoptest::ShopScene scene(Options());
    carmerge::testing::GameHarness& game = scene.game;
    engine::SdlBackendOptions window;
    window.hidden = true;
    engine::SdlBackend backend(game.World(), window);
    const engine::SdlRenderer& drawer = backend.renderer();
    const auto before = Shoot(backend, "shop-closed.png");

    game.Tap(UIGameManager::Instance()->transform_shop_button.get()->transform()->position());
    UIItemView* panel = scene.Panel();
    ASSERT_TRUE(scene.Shop()->IsOpen());
    while (panel->level < 3) game.Tap(panel->interact_next.get()->transform()->position());
    game.RunSeconds(0.5);  // the tap effects settle
    const auto open = Shoot(backend, "shop-car-panel.png");

    Picture closed(before), shot(open);
    ASSERT_TRUE(closed.loaded() && shot.loaded());
    EXPECT_EQ(shot.width(), 540);
    EXPECT_EQ(shot.height(), 960);

    // The car, in colour.
    const Vector3 car = panel->sprite_renderer.get()->transform()->position();
    EXPECT_GT(Count(shot, drawer, car, 1.2f, 0.8f, Paint), 600);
    // Both buttons are green (coins cover both prices) and carry white text.
    for (const engine::Button* button : {panel->interact_buy_items.get(), panel->interact_upgrade_items.get()}) {
        const Vector3 at = button->transform()->position();
        EXPECT_GT(Count(shot, drawer, at, 1.5f, 0.55f, Green), 2000);
        EXPECT_GT(Count(shot, drawer, at, 1.5f, 0.55f, [](Rgb c) { return Near(c, {255, 255, 255}, 30); }), 40);
    }
    // The speed bar is filled from its left end to the level's fraction.
    const engine::Image* speed = panel->speed_process.get();
    const Vector3 bar = speed->transform()->position();
    const float left = bar.x - speed->size.x / 2;
    const float fill = speed->fillAmount;
    ASSERT_GT(fill, 0.1f);
    ASSERT_LT(fill, 0.9f);
    EXPECT_GT(Count(shot, drawer, {left + 0.5f * fill * speed->size.x, bar.y, 0}, 0.1f, 0.1f, Green), 100);
    EXPECT_EQ(Count(shot, drawer, {left + (fill + 1) / 2 * speed->size.x, bar.y, 0}, 0.1f, 0.1f, Green), 0);
    // The title is drawn in the panel's ink on its cream board.
    const Vector3 title = panel->label_shop.get()->transform()->position();
    EXPECT_GT(Count(shot, drawer, title, 0.8f, 0.3f, [](Rgb c) { return Brightness(c) < 200; }), 50);

    // Around the panel the game is still there, darkened by the shade.
    for (const Vector3 outside : {Vector3{0, 7.4f, 0}, Vector3{-4.4f, -7.5f, 0}, Vector3{4.4f, 0, 0}}) {
        const Rgb was = At(closed, drawer, outside), now = At(shot, drawer, outside);
        EXPECT_LT(Brightness(now), Brightness(was) / 2 + 10) << was << " -> " << now;
    }

    sdltest::UpdateDocsPicture(open, "screenshot-shop.png");
}

TEST_F(ShopPanelSdlTest, TheUpgradePanelDrawsOneRowPerEquipmentWithItsIconAndButton) {
    shoptest::ShopScene scene(Options());
    carmerge::testing::GameHarness& game = scene.game;
    engine::SdlBackendOptions window;
    window.hidden = true;
    engine::SdlBackend backend(game.World(), window);
    const engine::SdlRenderer& drawer = backend.renderer();

    game.Tap(UIGameManager::Instance()->transform_equipments_button.get()->transform()->position());
    ASSERT_TRUE(scene.Shop()->IsOpen());
    game.RunFrames(2);
    Picture shot(Shoot(backend, "shop-upgrades.png"));
    ASSERT_TRUE(shot.loaded());

    ASSERT_FALSE(scene.Shop()->equipment_view_list.empty());
    int brightestDisabled = -1, darkestEnabled = -1;
    for (const engine::Ref<UIEquipmentView>& ref : scene.Shop()->equipment_view_list) {
        const UIEquipmentView* row = ref.get();
        SCOPED_TRACE(row->_EquipmentData->Name);
        const auto* icons = row->GetComponent<UIEquipmentRowView>();
        const Vector3 icon = icons->icon_equipment.get()->transform()->position();
        EXPECT_GT(Count(shot, drawer, icon, 0.5f, 0.5f, Paint), 150) << "ability icon";
        // Every button is drawn; one that cannot be pressed is drawn darker.
        const engine::Button* button = row->_ButtonUpgrade.get();
        const Vector3 at = button->transform()->position();
        EXPECT_GT(Count(shot, drawer, at, 1.0f, 0.45f, Green), 400);
        const int light = Count(shot, drawer, at, 1.0f, 0.45f, [](Rgb c) { return Brightness(c) > 140; });
        if (button->interactable)
            darkestEnabled = darkestEnabled < 0 ? light : std::min(darkestEnabled, light);
        else
            brightestDisabled = std::max(brightestDisabled, light);
    }
    ASSERT_GE(darkestEnabled, 0) << "no row can be upgraded";
    ASSERT_GE(brightestDisabled, 0) << "every row can be upgraded";
    EXPECT_GT(darkestEnabled, 2 * brightestDisabled + 100);
}

}  // namespace
