/*
 * Each helper creates or extends one object and sets its placement, art or text size directly,
 * leaving other component fields at their defaults. Shade combines two of them, Picture for the
 * look and Press for the tap area.
 */
#include "progression/PanelWidgets.h"

namespace PanelWidgets {

engine::GameObject* Picture(const char* name, engine::Transform* parent, engine::Vector3 at, const char* art,
                            engine::Vector2 size, int order) {
    engine::GameObject* object = engine::GameObject::Create(name, parent);
    object->transform()->SetLocalPosition(at);
    auto* picture = object->AddComponent<engine::SpriteRenderer>();
    picture->sprite.name = art;
    picture->size = size;
    picture->sortingOrder = order;
    return object;
}

engine::Text* Label(const char* name, engine::Transform* parent, engine::Vector3 at, float fontSize, int order) {
    engine::GameObject* object = engine::GameObject::Create(name, parent);
    object->transform()->SetLocalPosition(at);
    auto* text = object->AddComponent<engine::Text>();
    text->fontSize = fontSize;
    text->sortingOrder = order;
    return text;
}

// The tap area is separate from any picture on the object, so the caller passes the size again to
// make them agree.
engine::Button* Press(engine::GameObject* object, engine::Vector2 size, int order) {
    auto* button = object->AddComponent<engine::Button>();
    button->size = size;
    button->sortingOrder = order;
    return button;
}

engine::GameObject* Shade(engine::Transform* parent, int order) {
    engine::GameObject* shade = Picture("Shade", parent, {0, 0, 0}, "ui/panel", {9.5f, 17}, order);
    shade->GetComponent<engine::SpriteRenderer>()->color = {0, 0, 0, 0.6f};
    // The empty handler makes a tap do nothing. Size and order repeat the picture's, so the tap
    // area covers exactly the dimmed region.
    Press(shade, {9.5f, 17}, order)->onClick = [] {};
    return shade;
}

}  // namespace PanelWidgets
