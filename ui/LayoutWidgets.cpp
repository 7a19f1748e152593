/*
 * Keeps built objects in step with run-time state: texts follow the language, button tints the
 * interactable flag, and stacks their active children.
 */
#include "ui/LayoutWidgets.h"

#include "engine/core/GameObject.h"
#include "frame/ActionManagerExtension.h"
#include "ui/ApplicationLanguage.h"

void UILayoutText::OnEnable() {
    Refresh();
    if (listening_) return;
    // Records whether registration succeeded: a failed one is tried again at the next OnEnable,
    // and OnDisable removes only what was added.
    listening_ = ActionManagerExtension::RegisterActionEvent(
                     this, ActionEnums::ActionID::RefreshLanguage,
                     ActionCallback::Bind(this, &UILayoutText::HandleRefreshLanguage)) != nullptr;
}

void UILayoutText::OnDisable() {
    if (!listening_) return;
    ActionManagerExtension::RemoveActionEvent(this, ActionEnums::ActionID::RefreshLanguage,
                                              ActionCallback::Bind(this, &UILayoutText::HandleRefreshLanguage));
    listening_ = false;
}

void UILayoutText::Refresh() {
    if (engine::Text* target = text.get()) target->SetText(ApplicationLanguage::GetText(key));
}

void UILayoutText::HandleRefreshLanguage(const ActionParam&) { Refresh(); }

void UIButtonTint::LateUpdate() {
    const engine::Button* target = button.get();
    engine::SpriteRenderer* drawn = picture.get();
    if (!target || !drawn) return;
    const engine::Color wanted = target->interactable ? enabled_color : disabled_color;
    if (!(drawn->color == wanted)) drawn->color = wanted;
}

void UILayoutStack::Arrange() {
    int index = 0;
    for (engine::Transform* child : transform()->children()) {
        if (!child->gameObject()->activeSelf()) continue;
        // The index advances for active children only, so hidden rows leave no gap: with spacing
        // (0, -1, 0) the third shown row sits at y = -2.
        child->SetLocalPosition(spacing * static_cast<float>(index++));
    }
}
