#pragma once
// Every way the player opens a panel in the game scene, for tests that walk them all:
// each button of the HUD's layout, pressed with the real pointer where it is drawn,
// a merge that reaches a new car level (the unlock panel) and one that completes a
// player level (the level-up panel). A panel the scene gains later is walked as soon as
// a HUD button opens it.
//
//   for (const PanelOpener& opener : PanelOpeners(data)) {
//       GameHarness game(opener.options);
//       opener.open(game);
//       engine::Component* panel = OpenPanel(game);   // the dialog in the slot
//       ...
//   }
#include <functional>
#include <string>
#include <vector>

#include "app/SceneData.h"
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"
#include "engine/ui/Widgets.h"
#include "tests/harness/GameHarness.h"

namespace carmerge::testing {

struct PanelOpener {
    std::string name;          // what the player does, for messages
    HarnessOptions options;    // the player it takes (set before the scene is built)
    std::function<void(GameHarness&)> open;  // presses the real pointer, then lets the panel settle
    std::function<void(GameHarness&)> press;  // HUD buttons: only the press, nothing waited for
    // HUD buttons: whether the button is shown (a gated entrance may be hidden); empty: always.
    std::function<bool(GameHarness&)> shown;
};

// The cells the openers leave free and parked with two level-1 cars, for a check that
// the board answers once the panel is closed.
constexpr int kSpareRow = 1;

// The openers: one per HUD button of the shipped layout, then the two merges.
std::vector<PanelOpener> PanelOpeners(const SceneData& data);

// The panel that holds the application manager's dialog slot, when it is a scene
// component; null when the slot is empty.
engine::Component* OpenPanel(GameHarness& game);

// The world rectangle the camera shows (16 units tall at 540 x 960: 9 x 16).
struct WindowRect {
    float left, right, bottom, top;
    bool Holds(engine::Vector3 centre, engine::Vector2 halfSize) const {
        return centre.x - halfSize.x >= left && centre.x + halfSize.x <= right && centre.y - halfSize.y >= bottom &&
               centre.y + halfSize.y <= top;
    }
};
WindowRect Window(const GameHarness& game);

// Half the size a widget of `size` covers at its object's scale.
engine::Vector2 HalfSize(const engine::Component& widget, engine::Vector2 size);

// What the panel draws: shown pictures with a sprite and shown texts with content, each
// wholly inside the window.
struct DrawnWidgets {
    std::vector<const engine::SpriteRenderer*> pictures;
    std::vector<const engine::Text*> texts;
};
DrawnWidgets DrawnUnder(GameHarness& game, engine::Component& panel);

// The shown buttons under the panel that a scene layout binds to "Close".
std::vector<engine::Button*> CloseControls(GameHarness& game, engine::Component& panel);

// Merges the two spare cars with the real pointer; true when the board answered.
bool BoardAnswers(GameHarness& game);

}  // namespace carmerge::testing
