/*
 * Runs the static ad helper against a scripted network, with no game scene, and checks when it
 * starts loads, starts shows and answers callbacks. A request made through the helper stays
 * pending until the test calls Poll() on the network, so each test can look at the state between
 * request and answer. Tests script the network's answer first, make the request, poll, then
 * compare the helper's replies with the network's counters. Process state is reset before and
 * after each test, because the helper is used without an instance.
 */
#include "ads/MobileAdsHelper.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/services/Services.h"
#include "frame/ProcessState.h"

namespace {

using engine::AdFormat;
using engine::ScriptedAdNetwork;

class MobileAdsHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessState();
        network = engine::Services::Install(std::make_unique<ScriptedAdNetwork>());
    }
    void TearDown() override { ResetProcessState(); }

    // Initialises the rewarded format and lets its first load answer.
    void LoadRewardedVideo() {
        MobileAdsHelper::InitializeRewardedVideo("unit-rewarded", "unit-rewarded");
        network->Poll();
    }

    // Borrowed: SetUp hands ownership to Services and keeps the raw pointer, which changes
    // whenever SetUp runs again.
    ScriptedAdNetwork* network = nullptr;
};

TEST_F(MobileAdsHelperTest, AvailabilityDuringALoadAnswersNoWithoutASecondLoad) {
    MobileAdsHelper::InitializeRewardedVideo("unit-rewarded", "unit-rewarded");
    // No poll has happened yet, so the load is still pending; a check that started its own load
    // would raise the count to 2.
    EXPECT_FALSE(MobileAdsHelper::IsRewardedVideoAvailable());
    EXPECT_FALSE(MobileAdsHelper::IsRewardedVideoAvailable());
    EXPECT_EQ(network->LoadCount(AdFormat::RewardedVideo), 1);
    EXPECT_EQ(network->UnitIds(), std::vector<std::string>{"unit-rewarded"});

    network->Poll();
    EXPECT_TRUE(MobileAdsHelper::IsRewardedVideoAvailable());
    EXPECT_EQ(network->LoadCount(AdFormat::RewardedVideo), 1);
}

TEST_F(MobileAdsHelperTest, AFailedLoadIsRetriedOnlyByTheNextCheck) {
    network->SetLoadAnswer(AdFormat::RewardedVideo, ScriptedAdNetwork::LoadAnswer::NoFill);
    LoadRewardedVideo();
    // An extra poll after the failed answer: an automatic retry would show up as a second load.
    network->Poll();
    EXPECT_EQ(network->LoadCount(AdFormat::RewardedVideo), 1);

    network->SetLoadAnswer(AdFormat::RewardedVideo, ScriptedAdNetwork::LoadAnswer::Fill);
    // This check still answers false, but it starts load 2, which the next poll fills.
    EXPECT_FALSE(MobileAdsHelper::IsRewardedVideoAvailable());
    EXPECT_EQ(network->LoadCount(AdFormat::RewardedVideo), 2);
    network->Poll();
    EXPECT_TRUE(MobileAdsHelper::IsRewardedVideoAvailable());
}

// Each show answer and the outcomes the callback must see: once, and only that one.
TEST_F(MobileAdsHelperTest, ARewardedVideoAnswersItsCallbackOnce) {
    struct Case {
        ScriptedAdNetwork::ShowAnswer answer;
        std::vector<bool> outcomes;
        // Tells a failed show from an early close, since both give the callback false.
        bool showFailed;
    };
    const Case cases[] = {
        {ScriptedAdNetwork::ShowAnswer::Rewarded, {true}, false},
        {ScriptedAdNetwork::ShowAnswer::ClosedEarly, {false}, false},
        {ScriptedAdNetwork::ShowAnswer::FailToShow, {false}, true},
    };
    for (const Case& c : cases) {
        // A fresh network for each case restarts its counters, so the count of 2 below is the
        // first load plus one reload.
        SetUp();
        LoadRewardedVideo();
        network->SetShowAnswer(c.answer);
        std::vector<bool> outcomes;
        MobileAdsHelper::ShowRewardedVideo([&](bool rewarded) { outcomes.push_back(rewarded); });
        EXPECT_TRUE(outcomes.empty()) << "answered inside the show";
        // Polls past the first answer, so a repeated callback would be caught as a second entry in
        // outcomes.
        for (int i = 0; i < 3; ++i) network->Poll();
        EXPECT_EQ(outcomes, c.outcomes) << static_cast<int>(c.answer);
        EXPECT_EQ(MobileAdsHelper::_LastShowFailed, c.showFailed);
        // The spent video is loaded again for the next placement.
        EXPECT_EQ(network->LoadCount(AdFormat::RewardedVideo), 2);
    }
}

TEST_F(MobileAdsHelperTest, AShowThatIsNotReadyDropsTheCallbackAndLoads) {
    network->SetLoadAnswer(AdFormat::RewardedVideo, ScriptedAdNetwork::LoadAnswer::Fail);
    LoadRewardedVideo();
    bool called = false;
    // The callback gets no answer at all, not even false; the call only starts load 2.
    MobileAdsHelper::ShowRewardedVideo([&](bool) { called = true; });
    for (int i = 0; i < 3; ++i) network->Poll();
    EXPECT_FALSE(called);
    EXPECT_EQ(network->ShowCount(AdFormat::RewardedVideo), 0);
    EXPECT_EQ(network->LoadCount(AdFormat::RewardedVideo), 2);
}

TEST_F(MobileAdsHelperTest, ANativeAdIsHandedOutOnce) {
    MobileAdsHelper::InitializeNativeAd("unit-native", "unit-native");
    EXPECT_EQ(MobileAdsHelper::GetNativeAd(), nullptr);  // still loading
    network->Poll();
    std::shared_ptr<engine::NativeAd> ad = MobileAdsHelper::GetNativeAd();
    ASSERT_NE(ad, nullptr);
    EXPECT_EQ(ad->headline, network->nativeHeadline);
    EXPECT_EQ(network->LoadCount(AdFormat::Native), 1) << "taking an ad starts no load";

    // The ad was already taken, so this call returns null and starts load 2.
    EXPECT_EQ(MobileAdsHelper::GetNativeAd(), nullptr);
    EXPECT_EQ(network->LoadCount(AdFormat::Native), 2);
}

TEST_F(MobileAdsHelperTest, EveryCompletedBannerLoadHidesTheBanner) {
    MobileAdsHelper::InitializeBanner("unit-banner", "unit-banner");
    MobileAdsHelper::ShowBanner();  // still loading: only asks for a load
    EXPECT_EQ(network->ShowCount(AdFormat::Banner), 0);
    network->Poll();
    MobileAdsHelper::ShowBanner();
    EXPECT_TRUE(network->BannerVisible());

    // A preload that completes while the banner is up takes it down, so it has to be shown again
    // afterwards.
    MobileAdsHelper::PreloadBanner();
    network->Poll();
    EXPECT_FALSE(network->BannerVisible());
}

}  // namespace
