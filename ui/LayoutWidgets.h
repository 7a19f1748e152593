#pragma once
// The small components the layout builder puts on the objects it creates.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vector3.h"
#include "engine/ui/Widgets.h"
#include "frame/ActionParam.h"

// A fixed text given by its language key: written each time its object is shown and
// again on RefreshLanguage while shown.
class UILayoutText : public engine::Component {
public:
    void OnEnable() override;
    void OnDisable() override;
    void Refresh();
    void HandleRefreshLanguage(const ActionParam& param);

    std::string key;
    engine::Ref<engine::Text> text;

private:
    bool listening_ = false;
};

// Draws a button with its disabled tint while it cannot be pressed (panels only switch
// its interactable flag). Ticks only while its object is shown.
class UIButtonTint : public engine::Component {
public:
    void LateUpdate() override;

    engine::Ref<engine::Button> button;
    engine::Ref<engine::SpriteRenderer> picture;
    engine::Color enabled_color;   // the picture's own tint
    engine::Color disabled_color;  // while the button cannot be pressed
};

// Stacks the active children of its object `spacing` apart, the first at the object
// itself: rows of a list that the panel adds at run time. Arranged each time the
// object is shown; call Arrange after adding rows to a shown list.
class UILayoutStack : public engine::Component {
public:
    void OnEnable() override { Arrange(); }
    void Arrange();

    engine::Vector3 spacing;  // world units from one child to the next
};
