// A native ad in one of the game's own panels: hidden until the network delivers an
// ad, then its picture, registered with the ad. Each ad fills one panel only.
#include "ads/NaviteAdBanner.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/services/AdNetwork.h"
#include "engine/ui/Widgets.h"
#include "tests/harness/GameHarness.h"

namespace {

using carmerge::testing::GameHarness;
using carmerge::testing::HarnessOptions;
using engine::AdFormat;
using engine::NativeAdView;
using engine::ScriptedAdNetwork;

// A panel with a picture and its frame, wired the way a scene builder does it: the
// fields are set while the panel is inactive, then it is shown.
NaviteAdBanner* AddPanel() {
    engine::GameObject* panel = engine::GameObject::Create("NativePanel", nullptr, false);
    engine::GameObject* frame = engine::GameObject::Create("Frame", panel->transform());
    engine::GameObject* picture = engine::GameObject::Create("Picture", panel->transform());
    auto* native = panel->AddComponent<NaviteAdBanner>();
    native->Img = picture->AddComponent<engine::SpriteRenderer>();
    native->borde = frame;
    panel->SetActive(true);
    return native;
}

bool Shows(const NaviteAdBanner* native) {
    return native->Img->gameObject()->activeSelf() && native->borde->activeSelf();
}

TEST(NaviteAdBannerTest, EachAdFillsOnePanelWithItsPictureAndTheNextPanelWaitsForTheNextAd) {
    GameHarness game;
    ScriptedAdNetwork& ads = game.Ads();
    const int loads = ads.LoadCount(AdFormat::Native);

    NaviteAdBanner* first = AddPanel();
    EXPECT_TRUE(first->_IsInitialize) << "the scene's first native ad is ready";
    EXPECT_TRUE(Shows(first));
    EXPECT_EQ(first->Img->sprite.name, "ad_main");
    EXPECT_EQ(ads.RegisteredViews(), std::vector<NativeAdView>{NativeAdView::Image});

    NaviteAdBanner* second = AddPanel();
    EXPECT_FALSE(second->_IsInitialize) << "one ad filled two panels";
    EXPECT_FALSE(Shows(second));
    EXPECT_EQ(ads.LoadCount(AdFormat::Native), loads + 1) << "the empty panel asked for the next ad";
    game.RunFrames(2);
    EXPECT_TRUE(second->_IsInitialize);
    EXPECT_TRUE(Shows(second));
    EXPECT_EQ(ads.RegisteredViews().size(), 2u);
}

TEST(NaviteAdBannerTest, WithoutAnAdThePanelStaysHiddenAndKeepsAsking) {
    HarnessOptions options;
    options.scriptAds = [](ScriptedAdNetwork& ads) {
        ads.SetLoadAnswer(AdFormat::Native, ScriptedAdNetwork::LoadAnswer::NoFill);
    };
    GameHarness game(options);
    NaviteAdBanner* native = AddPanel();
    const int loads = game.Ads().LoadCount(AdFormat::Native);
    game.RunFrames(4);
    EXPECT_FALSE(native->_IsInitialize);
    EXPECT_FALSE(Shows(native));
    EXPECT_GT(game.Ads().LoadCount(AdFormat::Native), loads);

    game.Ads().SetLoadAnswer(AdFormat::Native, ScriptedAdNetwork::LoadAnswer::Fill);
    game.RunFrames(3);
    EXPECT_TRUE(native->_IsInitialize);
    EXPECT_TRUE(Shows(native));
}

}  // namespace
