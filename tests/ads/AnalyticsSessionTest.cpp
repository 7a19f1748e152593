// A short session in the game scene, played through the real buttons, and the journal
// the desktop analytics client wrote for it: every event with its name and parameters,
// in order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/LevelData.h"
#include "frame/ActionManagerExtension.h"
#include "frame/ApplicationManager.h"
#include "engine/core/GameObject.h"
#include "engine/services/AdNetwork.h"
#include "engine/ui/Widgets.h"
#include "progression/LevelPlayerManager.h"
#include "progression/UIUnlockManager.h"
#include "progression/UnlockManager.h"
#include "state/PlayerData.h"
#include "frame/ApplicationManager.h"
#include "tests/harness/GameHarness.h"
#include "ui/Layout.h"
#include "ui/UIGameManager.h"

namespace {

using carmerge::testing::GameHarness;
using carmerge::testing::HarnessOptions;
using nlohmann::ordered_json;

engine::GameObject* FindUnder(engine::Transform* node, const std::string& name) {
    if (node->gameObject()->name() == name) return node->gameObject();
    for (engine::Transform* child : node->children())
        if (engine::GameObject* found = FindUnder(child, name)) return found;
    return nullptr;
}

struct JournalEvent {
    std::string name;
    ordered_json params;
};

std::vector<ordered_json> ReadJournal(const std::filesystem::path& file) {
    std::vector<ordered_json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(ordered_json::parse(line));
    return lines;
}

// The touch-button name each HUD operation records; none for the quick-buy button and
// the account buttons.
const std::map<std::string, std::optional<std::string>>& HudButtonNames() {
    static const std::map<std::string, std::optional<std::string>> names = {
        {"OpenShop", "find_shop"},
        {"OpenKittyShop", "find_kitty_shop"},
        {"OpenUpgradeShop", "find_upgrade_shop"},
        {"OpenSpeedUp", "find_speed_up"},
        {"OpenTradeCoca", "find_exchange"},
        {"OpenDiamondsShop", "find_diamonds"},
        {"OpenWheelLucky", "find_wheel_lucky"},
        {"OpenMission", "find_mission"},
        {"InteractBoostShop", "find_boost_shop"},
        {"InteractMoreCash", "find_more_cash"},
        {"OpenSettings", "find_settings"},
        {"InteractFoodShop", "find_food_shop"},
        {"InteractBuyItems", std::nullopt},
        {"OpenInvition", std::nullopt},
        {"OpenRedeem", std::nullopt},
        {"OpenGoogle", std::nullopt},
    };
    return names;
}

engine::Vector3 At(const engine::Ref<engine::GameObject>& object) { return object->transform()->position(); }

}  // namespace

TEST(AnalyticsSessionTest, TheJournalHoldsEveryEventOfTheSessionWithItsNameAndParameters) {
    const LevelData levels = LevelData::Load();
    HarnessOptions options;
    options.completeFirstTutorial = true;
    options.preparePlayer = [&] {
        PlayerData::Level = 1;
        PlayerData::Exp = levels.GetExpWithLevel(1) - 1;  // the first merge levels up
    };
    GameHarness game(options);
    UIGameManager* hud = UIGameManager::Instance();
    ASSERT_NE(hud, nullptr);

    // HUD buttons, each pressed where it is drawn; level 1 is below the wheel's,
    // missions' and boosts' gates, which refuse after recording the touch.
    for (const char* button : {"SpeedUp", "DiamondsBox", "CocaBox", "Wheel", "MoreCash", "Settings", "Mission", "Boost"}) {
        engine::GameObject* object = FindUnder(hud->transform(), button);
        ASSERT_NE(object, nullptr) << button;
        game.Tap(object->transform()->position());
        game.RunSeconds(0.2);
        // A panel the button opened would take the next presses: close it.
        if (IDialog* open = game.Application()->CurrentDialog()) open->DisableHud();
    }
    // The cash button hides without an account controller; its operation is the HUD's.
    // The account pages' cover it opens would take the board's touches: close it.
    hud->OpenRedeem();
    if (IDialog* open = game.Application()->CurrentDialog()) open->DisableHud();

    // A merge to a new car level opens the unlock panel; its stars raise the player level.
    UnlockManager* unlock = UnlockManager::Instance();
    LevelPlayerManager* levelUp = LevelPlayerManager::Instance();
    ASSERT_NE(unlock, nullptr);
    ASSERT_NE(levelUp, nullptr);
    game.PlaceCar(1, 0, 0);
    game.PlaceCar(1, 0, 1);
    game.DragTo(game.CellPoint(0, 0), game.CellPoint(0, 1));
    ASSERT_TRUE(game.RunUntil([&] { return game.Level() == 2; }, 3));
    ASSERT_TRUE(game.RunUntil([&] { return unlock->IsOpen() && !unlock->_UiUnlockManager->is_running_unlocked; }, 3));

    // Doubling the unlock reward: the press is recorded, and the video watched to the
    // end collects twice. The network has no further video after this one.
    game.Ads().SetLoadAnswer(engine::AdFormat::RewardedVideo, engine::ScriptedAdNetwork::LoadAnswer::NoFill);
    game.Tap(unlock->_UiUnlockManager->_ButtonDouble->transform()->position());
    ASSERT_TRUE(game.RunUntil([&] { return !unlock->IsOpen(); }, 3));

    // The level-up panel follows; its double button without a video records nothing,
    // its close button collects once.
    ASSERT_TRUE(game.RunUntil([&] { return levelUp->IsOpen() && !levelUp->is_animation_level; }, 5));
    game.RunSeconds(0.3);
    game.Tap(At(levelUp->transform_double_reward));
    ASSERT_TRUE(levelUp->IsOpen());
    game.Tap(At(levelUp->transform_close_reward));
    ASSERT_FALSE(levelUp->IsOpen());

    const std::vector<JournalEvent> expected = {
        {"touch_button", {{"name", "find_speed_up"}}},
        {"touch_button", {{"name", "find_diamonds"}}},
        {"touch_button", {{"name", "find_exchange"}}},
        {"touch_button", {{"name", "find_wheel_lucky"}}},
        {"touch_button", {{"name", "find_more_cash"}}},
        {"touch_button", {{"name", "find_settings"}}},
        {"touch_button", {{"name", "find_mission"}}},
        {"touch_button", {{"name", "find_boost_shop"}}},
        {"ClickCash", ordered_json::object()},
        {"RoleLevel", {{"level", 2}}},
        {"level_up", {{"level", "2"}}},
        {"touch_button", {{"name", "double_reward_unlock_item"}}},
        {"DoubleNewCar", ordered_json::object()},
        {"touch_button", {{"name", "get_double_reward_level_up"}}},
    };
    const std::vector<ordered_json> journal = ReadJournal(game.DataDirectory() / "analytics.jsonl");
    ASSERT_EQ(journal.size(), expected.size());
    std::set<std::string> ids;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(journal[i]["name"], expected[i].name) << "event " << i;
        EXPECT_EQ(journal[i]["params"], expected[i].params) << "event " << i << " " << expected[i].name;
        EXPECT_EQ(journal[i]["session"], journal[0]["session"]);
        ids.insert(journal[i]["id"].get<std::string>());
    }
    EXPECT_EQ(ids.size(), journal.size());
    // "RoleLevel" carries a number, "level_up" the same level as text.
    EXPECT_TRUE(journal[9]["params"]["level"].is_number_integer());
}

TEST(AnalyticsSessionTest, EachHudButtonRecordsItsNameOnlyWhileTheHudTakesTouches) {
    HarnessOptions options;
    options.completeFirstTutorial = true;
    options.preparePlayer = [] { PlayerData::Level = 5; };  // past every gate
    std::vector<LayoutElement> buttons;
    {
        // One harness at a time: this one only reads the shipped layout.
        GameHarness probe(options);
        ASSERT_TRUE(probe.SceneValues().hud);
        for (const LayoutElement& element : probe.SceneValues().hud->elements) {
            if (element.kind == LayoutKind::Button && !element.click.empty()) buttons.push_back(element);
        }
    }
    ASSERT_FALSE(buttons.empty());

    for (bool locked : {false, true}) {
        for (const LayoutElement& button : buttons) {
            SCOPED_TRACE(button.name + " (" + button.click + ")" + (locked ? ", HUD locked" : ""));
            const auto expected = HudButtonNames().find(button.click);
            ASSERT_NE(expected, HudButtonNames().end()) << "a HUD operation without its analytics name here";
            GameHarness game(options);
            if (locked) ActionManagerExtension::PostActionEvent(nullptr, ActionEnums::ActionID::SetStateInteractUI, false);
            engine::GameObject* object = FindUnder(UIGameManager::Instance()->transform(), button.name);
            ASSERT_NE(object, nullptr);
            game.Tap(object->transform()->position());
            game.RunSeconds(0.5);

            std::vector<ordered_json> touches;
            const auto journal = game.DataDirectory() / "analytics.jsonl";
            if (std::filesystem::exists(journal)) {
                for (const ordered_json& event : ReadJournal(journal))
                    if (event["name"] == "touch_button") touches.push_back(event["params"]);
            }
            if (locked || !expected->second) {
                EXPECT_TRUE(touches.empty()) << touches.size() << " touch records";
            } else {
                ASSERT_EQ(touches.size(), 1u);
                EXPECT_EQ(touches[0], ordered_json({{"name", *expected->second}}));
            }
        }
    }
}
