// The headless script's ad commands on the game scene: "free-car" presses the HUD's
// quick-buy button and the offer's watch button, "watch-ad" waits out the ad on screen
// and taps its close button. The ad here is a scripted one that stays open, with a
// close button that pays only once the video's seconds have passed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/ScriptCommands.h"
#include "board/BoxBehaviour.h"
#include "board/FreeCarManager.h"
#include "board/GameManager.h"
#include "engine/core/GameObject.h"
#include "engine/services/AdNetwork.h"
#include "engine/services/Services.h"
#include "engine/ui/Widgets.h"
#include "state/PlayerData.h"
#include "tests/harness/GameHarness.h"

namespace {

using carmerge::testing::GameHarness;
using carmerge::testing::HarnessOptions;
using engine::ScriptedAdNetwork;

constexpr double kVideoSeconds = 5;

HarnessOptions PlayerWithoutCoins(ScriptedAdNetwork::LoadAnswer load = ScriptedAdNetwork::LoadAnswer::Fill) {
    HarnessOptions options;
    options.completeFirstTutorial = true;
    options.preparePlayer = [] { PlayerData::Coins = 0; };
    options.scriptAds = [load](ScriptedAdNetwork& ads) {
        ads.SetLoadAnswer(engine::AdFormat::RewardedVideo, load);
        ads.SetShowAnswer(ScriptedAdNetwork::ShowAnswer::Opened);
    };
    return options;
}

// Plays one script line; false with the command's error.
bool Play(GameHarness& game, const std::string& line, std::string& error) {
    std::vector<carmerge::ScriptCommand> commands;
    if (!carmerge::ParseScript(line, commands, error)) return false;
    for (const carmerge::ScriptCommand& command : commands)
        if (!carmerge::RunScriptCommand(command, game.World(), game.Backend(), stdout, error)) return false;
    return true;
}

// The close button of the ad on screen: a tap ends the ad, with its reward once the
// video ran for its seconds.
engine::GameObject* AddCloseButton(GameHarness& game) {
    const auto shownAt = game.Clock().UtcNow();
    engine::GameObject* close = engine::GameObject::Create("AdClose");
    close->transform()->SetPosition({3.8f, 7.3f, 0});
    auto* button = close->AddComponent<engine::Button>();
    button->size = {0.8f, 0.8f};
    button->sortingOrder = 10000;
    ScriptedAdNetwork* ads = &game.Ads();
    engine::TestClock* clock = &game.Clock();
    button->onClick = [ads, clock, shownAt] {
        const std::chrono::duration<double> shown = clock->UtcNow() - shownAt;
        ads->Finish(shown.count() >= kVideoSeconds);
    };
    return close;
}

std::vector<BoxBehaviour*> Boxes(GameHarness& game) {
    std::vector<BoxBehaviour*> boxes;
    GameManager* board = game.Board();
    for (int row = 0; row < board->_Row; ++row)
        for (int column = 0; column < board->_Column; ++column)
            if (auto* box = dynamic_cast<BoxBehaviour*>(game.ItemAt(row, column))) boxes.push_back(box);
    return boxes;
}

TEST(AdScriptCommandsTest, AFreeCarVideoWatchedToItsEndPutsTheOfferedCarOnTheBoard) {
    GameHarness game(PlayerWithoutCoins());
    engine::Services::Settings().Set("ad_rewarded_seconds", std::to_string(kVideoSeconds));
    std::string error;
    ASSERT_TRUE(Play(game, "free-car", error)) << error;
    FreeCarManager* offer = FreeCarManager::Instance();
    ASSERT_TRUE(game.Ads().IsShowingFullScreen());
    const int offered = offer->OfferedLevel();
    AddCloseButton(game);

    ASSERT_TRUE(Play(game, "watch-ad; wait 3", error)) << error;
    EXPECT_FALSE(game.Ads().IsShowingFullScreen());
    EXPECT_FALSE(offer->IsOpen());
    const std::vector<BoxBehaviour*> boxes = Boxes(game);
    ASSERT_EQ(boxes.size(), 1u) << "the close was tapped before the video ended";
    EXPECT_EQ(boxes.front()->GetLevel(), offered);
}

TEST(AdScriptCommandsTest, TheCommandsRefuseWhatAPlayerCouldNotDo) {
    struct Case {
        const char* name;
        HarnessOptions options;
        const char* script;
        const char* named;  // part of the error
    };
    HarnessOptions rich = PlayerWithoutCoins();
    rich.preparePlayer = [] { PlayerData::Coins = 900; };
    const Case cases[] = {
        {"no ad on screen", PlayerWithoutCoins(), "watch-ad", "no full-screen ad"},
        {"the coins cover the car", rich, "free-car", "coins cover"},
        {"no video to show", PlayerWithoutCoins(ScriptedAdNetwork::LoadAnswer::NoFill), "free-car", "no video"},
        {"an ad without a close button", PlayerWithoutCoins(), "free-car; watch-ad", "AdClose"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness game(c.options);
        engine::Services::Settings().Set("ad_rewarded_seconds", "1");
        std::string error;
        EXPECT_FALSE(Play(game, c.script, error));
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
        EXPECT_TRUE(Boxes(game).empty());
    }
}

}  // namespace
