/*
 * Turns the HUD layout into recipes for opening panels and gives tests the means to inspect what
 * opened. Each recipe pairs a prepared player with closures that run later against a live
 * GameHarness. After the open step a test fetches the dialog with OpenPanel, measures it with
 * DrawnUnder and finds its buttons with CloseControls. Once the panel is closed, BoardAnswers
 * merges the spare pair that ParkCars set down before the panel opened.
 */
#include "tests/harness/PanelWalk.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "board/GameManager.h"
#include "board/LevelData.h"
#include "board/NodeComponent.h"
#include "engine/core/GameObject.h"
#include "frame/ApplicationManager.h"
#include "state/PlayerData.h"
#include "ui/UIGameManager.h"

namespace carmerge::testing {

namespace {

constexpr int kWalkLevel = 5;           // above every feature gate of the HUD
constexpr double kSettleSeconds = 3.0;  // fly-ins land, panels finish their opening animation

// Searches depth first, parent before children, and returns the first match or null. Inactive
// objects are found too, so visibility needs its own check.
engine::GameObject* FindNamed(engine::Transform* node, const std::string& name) {
    if (node->gameObject()->name() == name) return node->gameObject();
    for (engine::Transform* child : node->children())
        if (engine::GameObject* found = FindNamed(child, name)) return found;
    return nullptr;
}

// A player past the gates, without coins (quick-buy then offers a free car), who met
// `highestCar` car levels and has `exp` experience.
HarnessOptions Player(int highestCar, int exp) {
    HarnessOptions options;
    options.completeFirstTutorial = true;
    options.preparePlayer = [highestCar, exp] {
        PlayerData::Level = kWalkLevel;
        PlayerData::LastLevelUnlocked = highestCar;
        PlayerData::Exp = exp;
        PlayerData::Coins = 0;
        PlayerData::CoinUnit = 0;
        PlayerData::SaveLevel();
        PlayerData::SaveUnlockItemLevel();
        PlayerData::SaveExp();
        PlayerData::SaveCoins();
    };
    return options;
}

// Row 0 feeds MergeFirstRow; the pair in kSpareRow must stay untouched until BoardAnswers uses it.
void ParkCars(GameHarness& game) {
    for (int row : {0, kSpareRow})
        for (int column : {0, 1}) game.PlaceCar(1, row, column);
}

void MergeFirstRow(GameHarness& game) {
    ParkCars(game);
    game.DragTo(game.CellPoint(0, 0), game.CellPoint(0, 1));
    game.RunSeconds(kSettleSeconds);
}

}  // namespace

std::vector<PanelOpener> PanelOpeners(const SceneData& data) {
    std::vector<PanelOpener> openers;
    if (data.hud) {
        for (const LayoutElement& element : data.hud->elements) {
            if (element.kind != LayoutKind::Button || element.click.empty()) continue;
            // The closures below outlive this loop, so they capture their own copy of the name and
            // look the button up when they run.
            const std::string name = element.name;
            auto press = [name](GameHarness& game) {
                UIGameManager* hud = UIGameManager::Instance();
                engine::GameObject* button = hud ? FindNamed(hud->transform(), name) : nullptr;
                if (button) game.Tap(button->transform()->position());
            };
            openers.push_back({"HUD button " + name + " (" + element.click + ")", Player(kWalkLevel, 0),
                               [press](GameHarness& game) {
                                   ParkCars(game);
                                   press(game);
                                   game.RunSeconds(kSettleSeconds);
                               },
                               press, [name](GameHarness&) {
                                   UIGameManager* hud = UIGameManager::Instance();
                                   engine::GameObject* button = hud ? FindNamed(hud->transform(), name) : nullptr;
                                   return button && button->activeInHierarchy();
                               }});
        }
    }
    // With car 1 as the highest met, the level 2 car from the merge is new. The last two functions
    // stay empty, and calling an empty std::function throws, so test them first.
    openers.push_back({"a merge reaching a new car level", Player(1, 0), MergeFirstRow, {}, {}});
    const LevelData& levels = data.levels;
    // Starts one point short of the threshold: 100 gives 99, and max keeps 0 from giving -1. Car 2
    // counts as already met here, because the highest car is kWalkLevel.
    openers.push_back({"a merge completing the player level",
                       Player(kWalkLevel, std::max(0, levels.GetExpWithLevel(kWalkLevel) - 1)), MergeFirstRow, {}, {}});
    return openers;
}

engine::Component* OpenPanel(GameHarness& game) {
    ApplicationManager* application = game.Application();
    IDialog* dialog = application ? application->CurrentDialog() : nullptr;
    return dialog ? dynamic_cast<engine::Component*>(dialog) : nullptr;
}

WindowRect Window(const GameHarness& game) {
    const SceneLayout& layout = game.SceneValues().layout;
    const float halfHeight = layout.orthographicSize;
    // A size of 8 at 540 x 960 gives 8 * 540 / 960 = 4.5, so the window spans -4.5 to 4.5 by -8 to
    // 8 around the world origin.
    const float halfWidth = halfHeight * static_cast<float>(layout.screenWidth) / static_cast<float>(layout.screenHeight);
    return {-halfWidth, halfWidth, -halfHeight, halfHeight};
}

engine::Vector2 HalfSize(const engine::Component& widget, engine::Vector2 size) {
    // A mirrored widget has a negative scale: width 2 at -1.5 must give 1.5, since a negative half
    // size would let Holds accept widgets past the edge.
    const engine::Vector3 scale = widget.transform()->lossyScale();
    return {std::fabs(size.x * scale.x) / 2, std::fabs(size.y * scale.y) / 2};
}

DrawnWidgets DrawnUnder(GameHarness& game, engine::Component& panel) {
    const WindowRect window = Window(game);
    DrawnWidgets drawn;
    const auto visit = [&](const auto& self, engine::Transform* node) -> void {
        engine::GameObject* object = node->gameObject();
        if (!object->activeSelf()) return;
        const engine::Vector3 at = node->position();
        if (auto* picture = object->GetComponent<engine::SpriteRenderer>();
            picture && picture->enabled() && !picture->sprite.empty() && picture->color.a > 0.05f) {
            const engine::Vector2 half = HalfSize(*picture, picture->size);
            if (half.x > 0.05f && half.y > 0.05f && window.Holds(at, half)) drawn.pictures.push_back(picture);
        }
        // A text is tested by its position alone, with a half size of zero; its drawn extent is
        // not measured.
        if (auto* text = object->GetComponent<engine::Text>();
            text && text->enabled() && !text->text().empty() && window.Holds(at, {0, 0}))
            drawn.texts.push_back(text);
        for (engine::Transform* child : node->children()) self(self, child);
    };
    // The walk reads activeSelf, which ignores the panel's own ancestors, so they are checked once
    // here before it starts.
    if (panel.gameObject()->activeInHierarchy()) visit(visit, panel.transform());
    return drawn;
}

std::vector<engine::Button*> CloseControls(GameHarness& game, engine::Component& panel) {
    // Names are pooled from all panel layouts, and a button counts when its object's name is among
    // them.
    std::set<std::string> names;
    for (const Layout* layout : game.SceneValues().PanelLayouts())
        for (const LayoutElement& element : layout->elements)
            if (element.click == "Close") names.insert(element.name);
    std::vector<engine::Button*> buttons;
    const auto visit = [&](const auto& self, engine::Transform* node) -> void {
        engine::GameObject* object = node->gameObject();
        if (!object->activeSelf()) return;
        if (auto* button = object->GetComponent<engine::Button>();
            button && button->isActiveAndEnabled() && names.count(object->name()))
            buttons.push_back(button);
        for (engine::Transform* child : node->children()) self(self, child);
    };
    visit(visit, panel.transform());
    return buttons;
}

// Needs the spare pair in place, with level 1 in column 1, so that finding level 2 there
// afterwards proves a merge. Success also requires column 0 to be empty. The pair is used up, so a
// second call returns false unless new cars are parked.
bool BoardAnswers(GameHarness& game) {
    NodeComponent* before = game.ItemAt(kSpareRow, 1);
    if (!before || before->GetLevel() != 1 || !game.ItemAt(kSpareRow, 0)) return false;
    game.DragTo(game.CellPoint(kSpareRow, 0), game.CellPoint(kSpareRow, 1));
    game.RunSeconds(1);
    NodeComponent* merged = game.ItemAt(kSpareRow, 1);
    return merged && merged->GetLevel() == 2 && game.ItemAt(kSpareRow, 0) == nullptr;
}

}  // namespace carmerge::testing
