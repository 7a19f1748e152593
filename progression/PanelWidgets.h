#pragma once
// Small builders shared by the level-up and unlock panels: a named picture, a label and
// a button on an existing object, each at a local position and sorting order.
#include "engine/core/GameObject.h"
#include "engine/math/Vector3.h"
#include "engine/ui/Widgets.h"

namespace PanelWidgets {

engine::GameObject* Picture(const char* name, engine::Transform* parent, engine::Vector3 at, const char* art,
                            engine::Vector2 size, int order);
engine::Text* Label(const char* name, engine::Transform* parent, engine::Vector3 at, float fontSize, int order);
engine::Button* Press(engine::GameObject* object, engine::Vector2 size, int order);
// A dimmed picture over the whole screen that swallows taps, so taps around a panel
// reach neither the HUD nor the board.
engine::GameObject* Shade(engine::Transform* parent, int order);

}  // namespace PanelWidgets
