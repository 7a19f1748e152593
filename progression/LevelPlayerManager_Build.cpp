// The level-up panel's scene objects, built from its layout (data/layouts/level_up.json):
// a dimmed backdrop that swallows taps, the board with the level badge, the reward row,
// the dollar group and the two buttons.
#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "progression/LevelPlayerManager.h"
#include "ui/LayoutBuilder.h"

namespace {

using engine::GameObject;
using Kind = LayoutKind;

constexpr LayoutSchema::Widget kWidgets[] = {
    {"Board", Kind::Picture},        {"LabelLevelUp", Kind::Text}, {"TextLevel", Kind::Text},
    {"LabelReward", Kind::Text},     {"TextDiamonds", Kind::Text}, {"TextCoins", Kind::Text},
    {"Dollars", Kind::Group},        {"TextDollars", Kind::Text},  {"Rate", Kind::Picture},
    {"Box", Kind::Picture},          {"ButtonDouble", Kind::Button}, {"LabelDouble", Kind::Text},
    {"ButtonClose", Kind::Button},
};
constexpr LayoutSchema::Operation kOperations[] = {{"Close"}, {"Double"}};
constexpr LayoutSchema kSchema{kWidgets, kOperations};

constexpr float kSpinSeconds = 0.5f;  // length of the level number's spin

}  // namespace

const LayoutSchema& LevelPlayerManager::Schema() { return kSchema; }

LevelPlayerManager* LevelPlayerManager::Build(engine::Transform* canvas, const Layout& layout,
                                              const RewardLevelup* rewards, const DollarBonus* dollarBonus) {
    GameObject* root = GameObject::Create("LevelPlayer", canvas);
    // The panel starts hidden: Awake would hide it anyway, this keeps its buttons out
    // of the button system from the first frame.
    GameObject* hub = GameObject::Create("LevelUpPanel", root->transform(), false);
    BuiltLayout built(layout, hub);

    engine::Text* level = built.Widget<engine::Text>("TextLevel");
    engine::ClipAnimation* spin = nullptr;
    if (level) {
        spin = level->gameObject()->AddComponent<engine::ClipAnimation>();
        spin->length = kSpinSeconds;
        spin->SetEnabled(false);
    }

    auto* manager = root->AddComponent<LevelPlayerManager>();
    manager->transform_hub = hub;
    manager->transform_board = built.Object("Board");
    manager->transform_double_reward = built.Object("ButtonDouble");
    manager->transform_close_reward = built.Object("ButtonClose");
    manager->text_level = level;
    manager->animation_rotation_level = spin;
    manager->reward_text_diamonds = built.Widget<engine::Text>("TextDiamonds");
    manager->reward_text_coins = built.Widget<engine::Text>("TextCoins");
    manager->label_level_up = built.Widget<engine::Text>("LabelLevelUp");
    manager->label_reward = built.Widget<engine::Text>("LabelReward");
    manager->label_reward_double = built.Widget<engine::Text>("LabelDouble");
    manager->lig = built.Object("Dollars");
    manager->rate = built.Object("Rate");
    manager->box = built.Object("Box");
    manager->my = built.Widget<engine::Text>("TextDollars");
    // The manager connects its buttons to its own operations.
    manager->_ButtonClose = built.Bound("Close");
    manager->_ButtonDouble = built.Bound("Double");
    manager->_RewardLevelup = rewards;
    manager->_DollarBonus = dollarBonus;
    return manager;
}
