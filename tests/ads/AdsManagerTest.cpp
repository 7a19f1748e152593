// The ad placements of the game scene: the formats AdsManager starts, the rewarded-ad
// pattern's two actions, the interstitial between dialogs and the banner while one is
// open, played with the real HUD buttons and panel close controls.
#include "ads/AdsManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/AdManagerExtension.h"
#include "ads/MobileAdsHelper.h"
#include "app/GameScene.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/services/AdNetwork.h"
#include "engine/ui/Widgets.h"
#include "frame/ApplicationManager.h"
#include "tests/harness/GameHarness.h"
#include "tests/harness/PanelWalk.h"
#include "ui/UIGameManager.h"

namespace {

using carmerge::testing::GameHarness;
using carmerge::testing::HarnessOptions;
using engine::AdFormat;
using engine::ScriptedAdNetwork;

HarnessOptions TutorialDone() {
    HarnessOptions options;
    options.completeFirstTutorial = true;
    return options;
}

engine::Vector3 At(const engine::GameObject* object) { return object->transform()->position(); }

// Opens the car shop with its HUD button; true when it holds the dialog slot.
bool OpenShop(GameHarness& game) {
    game.Tap(At(UIGameManager::Instance()->transform_shop_button.get()));
    game.RunFrames(1);
    return carmerge::testing::OpenPanel(game) != nullptr;
}

// Taps the close control of the open panel; true when the slot is empty after it.
bool CloseThePanel(GameHarness& game) {
    engine::Component* panel = carmerge::testing::OpenPanel(game);
    if (!panel) return false;
    const std::vector<engine::Button*> closes = carmerge::testing::CloseControls(game, *panel);
    if (closes.empty()) return false;
    game.Tap(closes.front()->transform()->position());
    game.RunFrames(1);
    return carmerge::testing::OpenPanel(game) == nullptr;
}

TEST(AdsManagerTest, TheSceneStartsTheFourFormatsInOrderWithTheUnitsOfTheSettings) {
    GameHarness game;
    ASSERT_NE(AdsManager::Instance(), nullptr);
    const std::vector<std::string> expected = {carmerge::testing::kTestBannerUnit,
                                               carmerge::testing::kTestInterstitialUnit,
                                               carmerge::testing::kTestRewardedUnit, carmerge::testing::kTestNativeUnit};
    ASSERT_GE(game.Ads().UnitIds().size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(game.Ads().UnitIds().begin(), game.Ads().UnitIds().begin() + 4), expected);
    EXPECT_EQ(MobileAdsHelper::_RewardedVideoIDAndroid, carmerge::testing::kTestRewardedUnit);
    EXPECT_EQ(MobileAdsHelper::_RewardedVideoIDIOS, carmerge::testing::kTestRewardedUnit);
    EXPECT_TRUE(AdManagerExtension::IsRewardVideoAvailable(nullptr)) << "the first load filled";
}

TEST(AdsManagerTest, ItOutlivesASceneChangeAndTheNextScenesCopyStartsNothing) {
    GameHarness game;
    AdsManager* ads = AdsManager::Instance();
    ASSERT_NE(ads, nullptr);
    ads->InterstitialCount = 2;
    const std::size_t loads = game.Ads().UnitIds().size();

    engine::SceneManager::LoadScene(std::string(carmerge::GameScene::kSceneName));
    game.RunFrames(2);
    EXPECT_EQ(AdsManager::Instance(), ads);
    EXPECT_EQ(ads->InterstitialCount, 2) << "the pacing goes on across scenes";
    EXPECT_EQ(game.Ads().UnitIds().size(), loads) << "the formats started again";
}

TEST(AdsManagerTest, OnlyTheActionThatRanIsCleared) {
    struct Case {
        ScriptedAdNetwork::ShowAnswer show;
        bool completed;
    };
    for (const Case& c : {Case{ScriptedAdNetwork::ShowAnswer::Rewarded, true},
                          Case{ScriptedAdNetwork::ShowAnswer::ClosedEarly, false},
                          Case{ScriptedAdNetwork::ShowAnswer::FailToShow, false}}) {
        SCOPED_TRACE(c.completed ? "watched" : "not watched");
        GameHarness game;
        game.Ads().SetShowAnswer(c.show);
        int completed = 0, failed = 0;
        AdManagerExtension::ExecuteRewardAds(nullptr, [&] { ++completed; }, [&] { ++failed; });
        game.RunFrames(2);
        EXPECT_EQ(completed, c.completed ? 1 : 0);
        EXPECT_EQ(failed, c.completed ? 0 : 1);
        AdsManager* ads = AdsManager::Instance();
        EXPECT_EQ(static_cast<bool>(ads->OnCompletedRewardVideo), !c.completed);
        EXPECT_EQ(static_cast<bool>(ads->OnFailedRewardVideo), c.completed);
    }
}

TEST(AdsManagerTest, WithoutTheManagerTheShortcutsFailOrDoNothing) {
    GameHarness game;
    engine::GameObject::Destroy(AdsManager::Instance()->gameObject());
    game.RunFrames(1);
    ASSERT_EQ(AdsManager::Instance(), nullptr);
    const int shows = game.Ads().ShowCount(AdFormat::RewardedVideo);

    int completed = 0, failed = 0;
    EXPECT_FALSE(AdManagerExtension::IsRewardVideoAvailable(nullptr));
    AdManagerExtension::ExecuteRewardAds(nullptr, [&] { ++completed; }, [&] { ++failed; });
    AdManagerExtension::ExecuteRewardAds(nullptr, [&] { ++completed; });
    AdManagerExtension::ExecuteBanner(nullptr);
    game.RunFrames(2);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(game.Ads().ShowCount(AdFormat::RewardedVideo), shows);
    EXPECT_EQ(game.Ads().ShowCount(AdFormat::Banner), 0);
}

// Dialog closes in a row, and after each the interstitials the network was asked to
// show and the interstitial loads it was asked for.
TEST(AdsManagerTest, EveryFourthDialogCloseAsksForAnInterstitialOnceTheTutorialIsDone) {
    struct Case {
        const char* name;
        bool tutorialDone;
        ScriptedAdNetwork::LoadAnswer load;
        std::vector<int> shows;  // after close 1, 2, ...
        std::vector<int> loads;
    };
    using Load = ScriptedAdNetwork::LoadAnswer;
    const Case cases[] = {
        {"filled", true, Load::Fill, {0, 0, 0, 1, 1, 1, 1, 2}, {1, 1, 1, 2, 2, 2, 2, 3}},
        // The fourth close finds nothing ready: it only asks for a load, and the
        // counter starts again all the same.
        {"no fill", true, Load::NoFill, {0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 2, 2, 2, 2, 3}},
        {"tutorial running", false, Load::Fill, {0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HarnessOptions options;
        options.completeFirstTutorial = c.tutorialDone;
        // Not completed, and not on screen either: its messages would lock the HUD's buttons.
        if (!c.tutorialDone) options.editData = [](carmerge::SceneData& data) { data.tutorialLayout.reset(); };
        options.scriptAds = [&](ScriptedAdNetwork& ads) { ads.SetLoadAnswer(AdFormat::Interstitial, c.load); };
        GameHarness game(options);
        for (std::size_t i = 0; i < c.shows.size(); ++i) {
            SCOPED_TRACE("close " + std::to_string(i + 1));
            ASSERT_TRUE(OpenShop(game));
            ASSERT_TRUE(CloseThePanel(game));
            game.RunFrames(1);
            EXPECT_EQ(game.Ads().ShowCount(AdFormat::Interstitial), c.shows[i]);
            EXPECT_EQ(game.Ads().LoadCount(AdFormat::Interstitial), c.loads[i]);
        }
    }
}

TEST(AdsManagerTest, TheBannerShowsWhileADialogIsOpenAndAnyCompletedLoadHidesIt) {
    GameHarness game(TutorialDone());
    ScriptedAdNetwork& ads = game.Ads();
    EXPECT_FALSE(ads.BannerVisible());

    ASSERT_TRUE(OpenShop(game));
    EXPECT_TRUE(ads.BannerVisible());
    ASSERT_TRUE(CloseThePanel(game));
    EXPECT_FALSE(ads.BannerVisible());

    // The view reloads while the dialog stays open: the completed load hides it.
    ASSERT_TRUE(OpenShop(game));
    ASSERT_TRUE(ads.BannerVisible());
    MobileAdsHelper::PreloadBanner();
    game.RunFrames(1);
    EXPECT_NE(carmerge::testing::OpenPanel(game), nullptr);
    EXPECT_FALSE(ads.BannerVisible());
    ASSERT_TRUE(CloseThePanel(game));
    EXPECT_FALSE(ads.BannerVisible());
}

}  // namespace
