// The level-up panel's scene objects: a dimmed backdrop that swallows taps, the board
// with the level badge, the reward row, the dollar group and the two buttons.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "progression/LevelPlayerManager.h"
#include "progression/LevelPlayerManager_Layout.h"
#include "progression/PanelWidgets.h"

namespace {

using engine::GameObject;
using PanelWidgets::Label;
using PanelWidgets::Picture;
using PanelWidgets::Press;

constexpr int kOrder = LevelPlayerManager::kPanelSortingOrder;

constexpr std::string_view kNames[] = {
    "Shade",     "Board", "LabelLevelUp", "LevelBadge",   "TextLevel",   "LabelReward", "IconDiamonds",
    "TextDiamonds", "IconCoins", "TextCoins", "Dollars", "TextDollars", "Rate",      "Box",
    "ButtonDouble", "LabelDouble", "IconAds", "ButtonClose", "LabelClose",
};



}  // namespace

std::span<const std::string_view> LevelPlayerManager::LayoutNames() { return kNames; }

LevelPlayerManager* LevelPlayerManager::Build(engine::Transform* canvas, const RewardLevelup* rewards,
                                              const DollarBonus* dollarBonus, const PanelLayout* layout) {
    GameObject* root = GameObject::Create("LevelPlayer", canvas);
    // The panel starts hidden: Awake would hide it anyway, this keeps its buttons out
    // of the button system from the first frame.
    GameObject* hub = GameObject::Create("LevelUpPanel", root->transform(), false);

    PanelWidgets::Shade(hub->transform(), kOrder);

    GameObject* board = Picture("Board", hub->transform(), {0, 0.5f, 0}, "ui/panel", {7.5f, 8}, kOrder + 1);
    engine::Text* title = Label("LabelLevelUp", board->transform(), {0, 3.3f, 0}, 0.6f, kOrder + 3);
    GameObject* badge = Picture("LevelBadge", board->transform(), {0, 1.6f, 0}, "board/level_badge", {1.6f, 1.6f},
                                kOrder + 2);
    engine::Text* level = Label("TextLevel", badge->transform(), {0, 0, 0}, 0.5f, kOrder + 4);
    auto* spin = level->gameObject()->AddComponent<engine::ClipAnimation>();
    spin->length = 0.5f;
    spin->SetEnabled(false);

    engine::Text* reward = Label("LabelReward", board->transform(), {0, 0.2f, 0}, 0.4f, kOrder + 3);
    Picture("IconDiamonds", board->transform(), {-2.2f, -0.6f, 0}, "fx/gem", {0.6f, 0.6f}, kOrder + 2);
    engine::Text* diamonds = Label("TextDiamonds", board->transform(), {-1.4f, -0.6f, 0}, 0.4f, kOrder + 3);
    Picture("IconCoins", board->transform(), {0.4f, -0.6f, 0}, "fx/coin", {0.6f, 0.6f}, kOrder + 2);
    engine::Text* coins = Label("TextCoins", board->transform(), {1.6f, -0.6f, 0}, 0.4f, kOrder + 3);

    GameObject* dollars = GameObject::Create("Dollars", board->transform());
    dollars->transform()->SetLocalPosition({0, -1.5f, 0});
    engine::Text* bonus = Label("TextDollars", dollars->transform(), {0, 0, 0}, 0.45f, kOrder + 3);
    GameObject* rate = Picture("Rate", dollars->transform(), {-2.2f, 0, 0}, "ui/panel", {1.2f, 0.5f}, kOrder + 2);
    GameObject* box = Picture("Box", dollars->transform(), {2.2f, 0, 0}, "boxes/box_1", {0.7f, 0.7f}, kOrder + 2);

    GameObject* twice = Picture("ButtonDouble", board->transform(), {-1.6f, -2.9f, 0}, "ui/button", {2.8f, 1}, kOrder + 2);
    engine::Text* twiceLabel = Label("LabelDouble", twice->transform(), {0, 0, 0}, 0.35f, kOrder + 3);
    engine::Button* twiceButton = Press(twice, {2.8f, 1}, kOrder + 5);
    Picture("IconAds", twice->transform(), {-1.1f, 0, 0}, "ui/icon_ads", {0.5f, 0.5f}, kOrder + 3);
    GameObject* close = Picture("ButtonClose", board->transform(), {1.6f, -2.9f, 0}, "ui/button", {2.8f, 1}, kOrder + 2);
    Label("LabelClose", close->transform(), {0, 0, 0}, 0.35f, kOrder + 3)->SetText("OK");
    engine::Button* closeButton = Press(close, {2.8f, 1}, kOrder + 5);

    if (layout) layout->ApplyTo(hub);

    auto* manager = root->AddComponent<LevelPlayerManager>();
    manager->transform_hub = hub;
    manager->transform_board = board;
    manager->transform_double_reward = twice;
    manager->transform_close_reward = close;
    manager->text_level = level;
    manager->animation_rotation_level = spin;
    manager->reward_text_diamonds = diamonds;
    manager->reward_text_coins = coins;
    manager->label_level_up = title;
    manager->label_reward = reward;
    manager->label_reward_double = twiceLabel;
    manager->lig = dollars;
    manager->rate = rate;
    manager->box = box;
    manager->my = bonus;
    manager->_ButtonClose = closeButton;
    manager->_ButtonDouble = twiceButton;
    manager->_RewardLevelup = rewards;
    manager->_DollarBonus = dollarBonus;
    return manager;
}
