// The more-cash panel as the SDL backend draws it over the game scene (offscreen): its
// time bar filled to the share of the 30 minutes left, the watch button green while it
// works and greyed while it is locked, and the HUD's time label under its button.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engagement/MoreCashManager.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "state/Helper.h"
#include "state/PlayerData.h"
#include "tests/harness/GameHarness.h"
#include "tests/sdl/SdlFixture.h"
#include "ui/UIGameManager.h"

namespace {

using sdltest::Brightness;
using sdltest::Picture;
using sdltest::Rgb;

bool Greenish(Rgb c) { return c.g > c.r + 30 && c.g > c.b + 10; }

class MoreCashPanelSdlTest : public sdltest::OffscreenTest {};

TEST_F(MoreCashPanelSdlTest, TheBarShowsTheTimeLeftAndTheWatchButtonLocksOnceTheBoostIsFull) {
    carmerge::testing::HarnessOptions options;
    options.completeFirstTutorial = true;
    options.preparePlayer = [] {
        PlayerData::TotalTimeMoreCash = 600;
        PlayerData::SaveTotalTimeMoreCash();
        PlayerData::_LastTimeForMoreCash = Helper::GetUtcTimeString();
        PlayerData::SaveTimeForMoreCash();
    };
    carmerge::testing::GameHarness game(options);
    engine::SdlBackendOptions window;
    window.hidden = true;
    engine::SdlBackend backend(game.World(), window);
    const engine::SdlRenderer& drawer = backend.renderer();
    MoreCashManager& moreCash = *MoreCashManager::Instance();

    struct Shot {
        std::string name;
        float share = 0;  // of the 30 minutes left
    };
    auto take = [&](const std::string& name) {
        backend.RunFrame(1.0 / 60);
        const auto file = dir_ / ("more-cash-" + name + ".png");
        EXPECT_TRUE(backend.SaveScreenshot(file));
        return Shot{file.string(), static_cast<float>(moreCash.CurrentTime()) / 1800};
    };
    const engine::Image& bar = *moreCash.time_process_bar;
    const engine::Vector3 barCentre = bar.transform()->position();
    const float barLeft = barCentre.x - bar.size.x / 2;
    const engine::Vector3 face = moreCash.button_watch_ads->transform()->position() + engine::Vector3{1.45f, 0.3f, 0};
    const engine::Vector3 icon = moreCash.icon_watch_ads->transform()->position();

    // The HUD's label under its button, the panel closed.
    game.RunFrames(2);
    const Shot hud = take("hud");
    moreCash.EnableHud();
    game.RunFrames(2);
    const Shot ten = take("ten-minutes");
    moreCash.InteractWatchAds();
    ASSERT_TRUE(game.RunUntil([] { return PlayerData::TotalTimeMoreCash > 1700; }, 30));
    const Shot full = take("full");

    Picture hudPng(hud.name), tenPng(ten.name), fullPng(full.name);
    ASSERT_TRUE(hudPng.loaded() && tenPng.loaded() && fullPng.loaded());
    auto at = [&](const Picture& png, engine::Vector3 world) {
        const engine::Vector2 p = drawer.ToScreen(world);
        return png.At(static_cast<int>(p.x), static_cast<int>(p.y));
    };

    // The bar: filled from its left end to the share left, empty beyond.
    for (const auto* shot : {&ten, &full}) {
        const Picture& png = shot == &ten ? tenPng : fullPng;
        EXPECT_TRUE(Greenish(at(png, {barLeft + bar.size.x * shot->share * 0.5f, barCentre.y, 0}))) << shot->name;
        if (shot->share < 0.9f) {
            EXPECT_FALSE(Greenish(at(png, {barLeft + bar.size.x * (shot->share + 1) * 0.5f, barCentre.y, 0})))
                << shot->name << ": the empty part";
        }
    }

    // The watch button: bright green while it works, dimmed with a lock once full.
    const Rgb open = at(tenPng, face), locked = at(fullPng, face);
    EXPECT_TRUE(Greenish(open)) << open;
    EXPECT_LT(Brightness(locked), Brightness(open) * 0.7) << locked;
    const Rgb videoIcon = at(tenPng, icon), lockIcon = at(fullPng, icon);
    EXPECT_GT(std::abs(Brightness(videoIcon) - Brightness(lockIcon)) + std::abs(videoIcon.r - lockIcon.r), 60)
        << videoIcon << " " << lockIcon;

    // The HUD's label: a dark pill with a light time text.
    engine::GameObject* label = engine::GameObject::Find("MoreCashTimeText");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetComponent<engine::Text>()->text(), Helper::ConvertToTime(moreCash.CurrentTime()));
    const engine::Vector2 p = drawer.ToScreen(label->transform()->position());
    int light = 0;
    for (int x = static_cast<int>(p.x) - 25; x < static_cast<int>(p.x) + 25; ++x)
        for (int dy = -6; dy <= 6; ++dy) light += Brightness(hudPng.At(x, static_cast<int>(p.y) + dy)) > 600;
    EXPECT_GT(light, 20) << "no time written on the HUD's label";
}

}  // namespace
