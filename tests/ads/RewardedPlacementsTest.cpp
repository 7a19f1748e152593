// Every reward that a rewarded video unlocks, played in the game scene the way a player
// does: open the panel from the HUD or the board, press its watch button, let the
// network answer. A video watched to the end pays once; one closed early, one the
// network cannot show and one that never loaded pay nothing and tell the player why.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "board/GameActionManager.h"
#include "board/GemFx.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/services/AdNetwork.h"
#include "engine/ui/Widgets.h"
#include "frame/GameData.h"
#include "income/EquipmentData.h"
#include "income/UIEquipmentView.h"
#include "progression/LevelPlayerManager.h"
#include "progression/UIUnlockManager.h"
#include "progression/UnlockManager.h"
#include "state/PlayerData.h"
#include "tests/progression/ShopSceneSetup.h"
#include "ui/ApplicationLanguage.h"
#include "ui/UIGameManager.h"

namespace {

using engine::AdFormat;
using engine::ScriptedAdNetwork;
using shoptest::ShopScene;

engine::Vector3 At(const engine::GameObject* object) { return object->transform()->position(); }

int GemsFlown() { return GemFx::Instance() ? GemFx::Instance()->CreatedCount() : -1; }

// One reward placement: the player it takes, how the player reaches its watch button,
// what it pays and whether its panel is still open.
struct Placement {
    const char* name;
    std::function<void()> player;
    // Opens the panel with the real pointer; returns the watch button (null: failed).
    std::function<engine::GameObject*(ShopScene&)> open;
    // The reward paid so far, in the placement's own units.
    std::function<int(ShopScene&)> paid;
    int paysWhenWatched;
    std::function<bool()> panelOpen;
    bool closesWhenPaid = true;
};

UIEquipmentView* AdPricedRow(ShopScene& scene) {
    for (const engine::Ref<UIEquipmentView>& row : scene.Shop()->equipment_view_list)
        if (row && row->_EquipmentData->CurrencyId == static_cast<int>(CurrencyId::Ads)) return row.get();
    return nullptr;
}

std::vector<Placement> Placements() {
    return {
        {"free car from the quick-buy button",
         [] { PlayerData::Coins = 0; },
         [](ShopScene& scene) -> engine::GameObject* {
             scene.game.Tap(At(UIGameManager::Instance()->transform_box.get()));
             FreeCarManager* offer = scene.FreeCar();
             return offer->IsOpen() ? offer->_ButtonWatch->gameObject() : nullptr;
         },
         [](ShopScene& scene) { return static_cast<int>(scene.Boxes().size()); }, 1,
         [] { return FreeCarManager::Instance()->IsOpen(); }},
        {"level-up doubling",
         [] { PlayerData::LastLevelUnlocked = 30; },
         [](ShopScene& scene) -> engine::GameObject* {
             LevelPlayerManager* panel = LevelPlayerManager::Instance();
             scene.game.Actions()->LevelUp();
             if (!scene.game.RunUntil([&] { return panel->IsOpen() && !panel->is_animation_level; }, 3)) return nullptr;
             scene.game.RunSeconds(0.3);  // the buttons scale in
             return panel->transform_double_reward.get();
         },
         // Twice the 100 gems of a level-up, one gem drawn per 20.
         [](ShopScene&) { return GemsFlown(); }, 2 * LevelPlayerManager::kGemsPerCollect / 20,
         [] { return LevelPlayerManager::Instance()->IsOpen(); }},
        {"unlock doubling",
         [] { PlayerData::Level = 40; },
         [](ShopScene& scene) -> engine::GameObject* {
             UnlockManager* unlock = UnlockManager::Instance();
             scene.game.PlaceCar(1, 0, 0);
             scene.game.PlaceCar(1, 0, 1);
             scene.game.DragTo(scene.game.CellPoint(0, 0), scene.game.CellPoint(0, 1));
             if (!scene.game.RunUntil([&] { return unlock->IsOpen(); }, 1)) return nullptr;
             UIUnlockManager& view = *unlock->_UiUnlockManager;
             if (!scene.game.RunUntil([&] { return !view.is_running_unlocked; }, 2)) return nullptr;
             return view._ButtonDouble->gameObject();
         },
         [](ShopScene&) { return GemsFlown(); }, 2 * UnlockManager::kGemsPerCollect / 20,
         [] { return UnlockManager::Instance()->IsOpen(); }},
        {"ad-priced upgrade row",
         [] { PlayerData::Level = 10; },
         [](ShopScene& scene) -> engine::GameObject* {
             scene.game.Tap(At(UIGameManager::Instance()->transform_equipments_button.get()));
             scene.game.RunFrames(1);
             UIEquipmentView* row = AdPricedRow(scene);
             return row && row->is_interactable ? row->_ButtonUpgrade->gameObject() : nullptr;
         },
         [](ShopScene& scene) {
             UIEquipmentView* row = AdPricedRow(scene);
             return row ? PlayerData::GetEquipmentUpgrade(static_cast<int>(row->_EquipmentData->AbilityId)) : -1;
         },
         1, [] { return ShopManager::Instance()->IsOpen(); }, /*closesWhenPaid=*/false},
    };
}

// What the network does with the video, and what the player must then see.
struct Outcome {
    const char* name;
    ScriptedAdNetwork::LoadAnswer load;
    ScriptedAdNetwork::ShowAnswer show;
    bool pays;
    const std::string* alert;  // the alert raised, null for none
};

std::vector<Outcome> Outcomes() {
    using Load = ScriptedAdNetwork::LoadAnswer;
    using Show = ScriptedAdNetwork::ShowAnswer;
    return {
        {"watched to the end", Load::Fill, Show::Rewarded, true, nullptr},
        {"closed early", Load::Fill, Show::ClosedEarly, false,
         &ApplicationLanguage::Text_description_reward_needs_whole_video},
        {"fails to show", Load::Fill, Show::FailToShow, false, &ApplicationLanguage::Text_description_no_more_ads},
        {"no fill", Load::NoFill, Show::Rewarded, false, &ApplicationLanguage::Text_description_no_more_ads},
        {"load fails", Load::Fail, Show::Rewarded, false, &ApplicationLanguage::Text_description_no_more_ads},
    };
}

// Every alert the message layer showed while `log` was capturing.
std::vector<std::string> AlertsShown(const engine::LogCapture& log) {
    static const std::string kMark = "[Message] ";
    std::vector<std::string> alerts;
    for (const std::string& line : log.Lines())
        if (std::size_t at = line.find(kMark); at != std::string::npos) alerts.push_back(line.substr(at + kMark.size()));
    return alerts;
}

bool Holds(const std::vector<std::string>& alerts, const std::string& text) {
    for (const std::string& alert : alerts)
        if (alert == text) return true;
    return false;
}

TEST(RewardedPlacementsTest, EachPlacementPaysOnlyForAVideoWatchedToTheEnd) {
    for (const Placement& placement : Placements()) {
        for (const Outcome& outcome : Outcomes()) {
            SCOPED_TRACE(std::string(placement.name) + ", video " + outcome.name);
            shoptest::HarnessOptions options = shoptest::Options(placement.player);
            options.scriptAds = [&](ScriptedAdNetwork& ads) {
                ads.SetLoadAnswer(AdFormat::RewardedVideo, outcome.load);
                ads.SetShowAnswer(outcome.show);
            };
            ShopScene scene(options);
            engine::GameObject* watch = placement.open(scene);
            ASSERT_NE(watch, nullptr) << "the panel did not open";
            ASSERT_EQ(placement.paid(scene), 0);

            engine::LogCapture log;
            scene.game.Tap(At(watch));
            scene.game.RunSeconds(1);
            const std::vector<std::string> alerts = AlertsShown(log);
            EXPECT_EQ(placement.paid(scene), outcome.pays ? placement.paysWhenWatched : 0);
            EXPECT_EQ(placement.panelOpen(), !outcome.pays || !placement.closesWhenPaid)
                << "a reward that was not paid leaves its panel open";
            EXPECT_EQ(scene.game.Ads().ShowCount(AdFormat::RewardedVideo),
                      outcome.load == ScriptedAdNetwork::LoadAnswer::Fill ? 1 : 0);
            for (const std::string* text : {&ApplicationLanguage::Text_description_no_more_ads,
                                            &ApplicationLanguage::Text_description_reward_needs_whole_video})
                EXPECT_EQ(Holds(alerts, *text), text == outcome.alert) << "alert '" << *text << "'";

            // Nothing more arrives later: the reward ran once.
            scene.game.RunSeconds(2);
            EXPECT_EQ(placement.paid(scene), outcome.pays ? placement.paysWhenWatched : 0);
        }
    }
}

TEST(RewardedPlacementsTest, AfterAVideoClosedEarlyTheNextOneWatchedPaysOnce) {
    ShopScene scene(shoptest::Options([] { PlayerData::Coins = 0; }));
    scene.game.Ads().SetShowAnswer(ScriptedAdNetwork::ShowAnswer::ClosedEarly);
    scene.game.Tap(At(UIGameManager::Instance()->transform_box.get()));
    FreeCarManager* offer = scene.FreeCar();
    ASSERT_TRUE(offer->IsOpen());
    scene.game.Tap(At(offer->_ButtonWatch->gameObject()));
    scene.game.RunSeconds(1);
    ASSERT_TRUE(offer->IsOpen());
    EXPECT_TRUE(scene.Boxes().empty());

    // The early close started the next load; the second try is watched through.
    scene.game.Ads().SetShowAnswer(ScriptedAdNetwork::ShowAnswer::Rewarded);
    scene.game.Tap(At(offer->_ButtonWatch->gameObject()));
    scene.game.RunSeconds(1);
    EXPECT_FALSE(offer->IsOpen());
    EXPECT_EQ(scene.Boxes().size(), 1u);
    EXPECT_EQ(scene.game.Ads().ShowCount(AdFormat::RewardedVideo), 2);
}

}  // namespace
