/*
 * Turns a parsed layout into game objects in one pass, then switches off the hidden ones. Create
 * finds each parent among the objects made so far, so it needs parents to come before children in
 * the element list. It adds the components of the element's kind and notes buttons with an
 * operation in bound_, which Bind and Bound search afterwards. Objects and buttons are kept as
 * plain pointers, so lookups are valid only while those objects exist.
 */
#include "ui/LayoutBuilder.h"

#include "ui/LayoutWidgets.h"

namespace {

engine::SpriteRenderer* AddPicture(engine::GameObject* object, const LayoutElement& element, int order) {
    auto* picture = object->AddComponent<engine::SpriteRenderer>();
    picture->sprite.name = element.sprite;
    picture->color = element.color;
    picture->size = element.size;
    picture->flipX = element.flipX;
    picture->sortingOrder = order;
    return picture;
}

engine::Image* AddPlainRectangle(engine::GameObject* object, const LayoutElement& element, int order) {
    auto* plain = object->AddComponent<engine::Image>();
    plain->color = element.color;
    plain->size = element.size;
    plain->cornerRadius = element.cornerRadius;
    plain->sortingOrder = order;
    return plain;
}

engine::Color Times(engine::Color a, engine::Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

BuiltLayout::BuiltLayout(const Layout& layout, engine::GameObject* root) : root_(root) {
    for (const LayoutElement& element : layout.elements) Create(layout, element);
    // Hidden last, so a hidden parent does not keep its children from their first OnEnable.
    for (const LayoutElement& element : layout.elements)
        if (element.hidden)
            if (engine::GameObject* object = Object(element.name)) object->SetActive(false);
}

void BuiltLayout::Create(const Layout& layout, const LayoutElement& element) {
    engine::Transform* parent = root_->transform();
    // A root element has an empty parent name, for which Object gives null, so it hangs directly
    // under root_.
    if (engine::GameObject* owner = Object(element.parent)) parent = owner->transform();
    engine::GameObject* object = engine::GameObject::Create(element.name, parent);
    object->transform()->SetLocalPosition(element.position);
    objects_.emplace(element.name, object);
    const int order = layout.SortingOrderOf(element);

    switch (element.kind) {
        case LayoutKind::Group:
            // A stack overwrites the positions of its children, so a group without spacing gets
            // none and its children stay at their own Position.
            if (!(element.spacing == engine::Vector3{})) object->AddComponent<UILayoutStack>()->spacing = element.spacing;
            break;
        case LayoutKind::Picture:
            if (element.cornerRadius > 0) {
                AddPlainRectangle(object, element, order);
            } else {
                AddPicture(object, element, order);
            }
            break;
        case LayoutKind::Button: {
            engine::SpriteRenderer* picture = AddPicture(object, element, order);
            auto* button = object->AddComponent<engine::Button>();
            // Size and order match the picture's, so the tap area covers just what is drawn and
            // sits at the same depth.
            button->size = element.size;
            button->sortingOrder = order;
            auto* tint = object->AddComponent<UIButtonTint>();
            tint->button = button;
            tint->picture = picture;
            tint->enabled_color = element.color;
            // Multiplied once here, channel by channel: a tint of (1, 0.5, 0, 1) with the default
            // disabled tint gives (0.6, 0.3, 0, 1). UIButtonTint then keeps writing one of these
            // two colours, so a later change of tint must go to its fields, not to the picture.
            tint->disabled_color = Times(element.color, element.disabledTint);
            if (!element.click.empty()) bound_.emplace_back(element.click, button);
            break;
        }
        case LayoutKind::Text: {
            auto* text = object->AddComponent<engine::Text>();
            text->fontSize = element.fontSize;
            text->color = element.color;
            text->align = element.align;
            text->box = element.box;
            text->wrap = element.wrap;
            text->sortingOrder = order;
            if (!element.text.empty()) text->SetText(element.text);
            if (!element.textKey.empty()) {
                auto* keyed = object->AddComponent<UILayoutText>();
                keyed->key = element.textKey;
                keyed->text = text;
                // The key and target are set only after AddComponent, so the text is written
                // explicitly once both are known.
                keyed->Refresh();
            }
            break;
        }
        case LayoutKind::Bar: {
            auto* bar = object->AddComponent<engine::Image>();
            bar->sprite.name = element.sprite;
            bar->color = element.color;
            bar->size = element.size;
            bar->filled = true;
            bar->fillAmount = element.fill;
            bar->sortingOrder = order;
            break;
        }
        case LayoutKind::Effect: {
            auto* effect = object->AddComponent<engine::ParticleEffect>();
            effect->loop = true;
            effect->color = element.color;
            break;
        }
    }
}

engine::GameObject* BuiltLayout::Object(std::string_view name) const {
    if (name.empty()) return nullptr;
    auto found = objects_.find(name);
    return found == objects_.end() ? nullptr : found->second;
}

engine::Button* BuiltLayout::Bound(std::string_view operation) const {
    for (const auto& [name, button] : bound_)
        if (name == operation) return button;
    return nullptr;
}

// Replaces any action set before. An operation that no button carries is passed over silently,
// which suits optional operations.
void BuiltLayout::Bind(std::string_view operation, const std::function<void()>& action) const {
    for (const auto& [name, button] : bound_)
        if (name == operation) button->onClick = action;
}
