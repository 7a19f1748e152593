#include "frame/ProcessState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/data/DataLoader.h"
#include "engine/services/Services.h"
#include "frame/ApplicationManager.h"
#include "frame/Contains.h"
#include "frame/GameConfig.h"
#include "progression/ShopManager.h"
#include "state/NativeHelper.h"
#include "state/PermissionsHelper.h"
#include "state/PlayerData.h"
#include "state/SDCardHelper.h"
#include "tests/harness/GameHarness.h"
#include "ui/ApplicationLanguage.h"

namespace {

using carmerge::testing::GameHarness;
using carmerge::testing::HarnessOptions;

template <class T>
std::string Text(const T& value) {
    std::ostringstream out;
    out << std::setprecision(17) << value;
    return out.str();
}

template <class T>
std::string Text(const std::vector<T>& values) {
    std::string text = "[";
    for (const T& value : values) text += Text(value) + ";";
    return text + "]";
}

// The game's static state by name, as text.
std::map<std::string, std::string> Snapshot() {
    std::map<std::string, std::string> state;
#define KEEP(field) state[#field] = Text(field)
    KEEP(PlayerData::Coins);
    KEEP(PlayerData::CoinUnit);
    KEEP(PlayerData::Coca);
    KEEP(PlayerData::CocaUnit);
    KEEP(PlayerData::Diamonds);
    KEEP(PlayerData::Level);
    KEEP(PlayerData::Exp);
    KEEP(PlayerData::LastLevelUnlocked);
    KEEP(PlayerData::TotalTimeSpeedUp);
    KEEP(PlayerData::_LastTimeForSpeedUp);
    KEEP(PlayerData::TotalTimeMoreCash);
    KEEP(PlayerData::_LastTimeForMoreCash);
    KEEP(PlayerData::TotalTimeMultiRewardCoins);
    KEEP(PlayerData::_LastTimeMultiRewardCoins);
    KEEP(PlayerData::_LastTimeOnline);
    KEEP(PlayerData::_LastTimeSpinLucky);
    KEEP(PlayerData::_LastNumberTurnSpin);
    KEEP(PlayerData::IsWatchAdsForSpin);
    KEEP(PlayerData::_LastTimeWatchAdsForFreeDiamonds);
    KEEP(PlayerData::_LastTimeAppearBonusCurrency);
    KEEP(PlayerData::_LastTimeDailyQuest);
    KEEP(PlayerData::DefaultLanguage);
    KEEP(PlayerData::ShopItemProfitPercent);
    KEEP(PlayerData::ShopItemUpgradeProfitPercent);
    KEEP(PlayerData::TutorialId);
    KEEP(PlayerData::MissionId);
    KEEP(PlayerData::MissionLevel);
    KEEP(PlayerData::EquipmentUpgrade);
    KEEP(PlayerData::_LastCoinSaved);
    KEEP(PlayerData::_LastCoinUnitSaved);
    KEEP(PlayerData::_LastCocaSaved);
    KEEP(PlayerData::_LastCocaUnitSaved);
    KEEP(Contains::StartIndexPoint);
    KEEP(Contains::ExpNeedReach);
    KEEP(Contains::NumberTimeOpenShop);
    KEEP(Contains::LastTimeShowFSAShop);
    KEEP(Contains::time_to_push);
    KEEP(Contains::MultiRewardFromCoins);
    KEEP(Contains::MultiRewardFromSpeed);
    KEEP(GameConfig::_DiamondBuySpeedUp);
    KEEP(GameConfig::_MaxLevel);
    KEEP(GameConfig::_MaxLevelItem);
    KEEP(ApplicationManager::IsGameReady);
    KEEP(ShopManager::IsEnabledItemShop);
    KEEP(ShopManager::IsEnableEquipmentShop);
    KEEP(ApplicationLanguage::Text_label_shop);
    KEEP(ApplicationLanguage::Text_description_update_android);
    KEEP(ApplicationLanguage::Text_title_notification);
    KEEP(ApplicationLanguage::Text_description_notification);
#undef KEEP
    state["ApplicationLanguage::GetItemName(1)"] = ApplicationLanguage::GetItemName(1);
    state["ApplicationLanguage::GetItemName(30)"] = ApplicationLanguage::GetItemName(30);
    state["engine::DataRoot()"] = engine::DataRoot().string();
    return state;
}

// Taken while the program loads, before any test runs: what a new process has.
const std::map<std::string, std::string> kAtStart = Snapshot();

// A game that played, opened its shops and quit, as a test leaves it; then the next
// test's reset. Every name must read as it did when the program started.
TEST(ProcessStateTest, AfterAGameRanAndQuitEverythingReadsAsAtProcessStart) {
    std::map<std::string, std::string> left;
    {
        HarnessOptions options;
        options.completeFirstTutorial = true;
        GameHarness game(options);
        ASSERT_NE(game.PlaceCar(2, 0, 0), nullptr);
        ASSERT_NE(game.PlaceCar(2, 0, 1), nullptr);
        game.DragTo(game.CellPoint(0, 0), game.CellPoint(0, 1));
        game.RunSeconds(2);
        // What a short run does not reach: the panels' flags, the shop interstitial's
        // count, a remote push time, the boosts.
        ShopManager::IsEnabledItemShop = true;
        ShopManager::IsEnableEquipmentShop = true;
        Contains::NumberTimeOpenShop = 3;
        Contains::LastTimeShowFSAShop = 12.5;
        Contains::time_to_push = 600;
        Contains::MultiRewardFromSpeed = 2;
        PlayerData::TotalTimeSpeedUp = 30;
        PlayerData::IsWatchAdsForSpin = true;
        game.World().SendApplicationQuit();
        engine::SetDataRoot(game.DataDirectory() / "no-data-here");
        left = Snapshot();
    }
    ResetProcessState();

    // The fields the hand-written resets of the tests used to miss, so the test has
    // something to find.
    for (const char* name : {"GameConfig::_MaxLevel", "GameConfig::_MaxLevelItem", "GameConfig::_DiamondBuySpeedUp",
                             "Contains::time_to_push", "ApplicationLanguage::Text_label_shop",
                             "ApplicationLanguage::GetItemName(1)", "engine::DataRoot()", "PlayerData::Level",
                             "ApplicationManager::IsGameReady"}) {
        ASSERT_NE(left.at(name), kAtStart.at(name)) << name << " was not changed by the run";
    }
    const std::map<std::string, std::string> now = Snapshot();
    for (const auto& [name, atStart] : kAtStart) EXPECT_EQ(now.at(name), atStart) << name;

    // The quit marked the plugin wrappers as quitting; a new process makes them again.
    {
        engine::World world;
        EXPECT_NE(TolvHelper::SDCardHelper::Instance(), nullptr);
        EXPECT_NE(TolvHelper::NativeHelper::Instance(), nullptr);
        EXPECT_NE(TolvHelper::PermissionsHelper::Instance(), nullptr);
    }
    // The run's test clock and recorded sound are gone with the other services.
    EXPECT_NE(dynamic_cast<const engine::SystemClock*>(&engine::Services::Clock()), nullptr);
    auto* audio = dynamic_cast<engine::NullAudio*>(&engine::Services::Audio());
    ASSERT_NE(audio, nullptr);
    EXPECT_TRUE(audio->calls.empty());
    ResetProcessState();
}

}  // namespace
