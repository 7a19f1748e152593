/*
 * Switches a HUD label on and off and writes a text beside it as MoreCashManager reports. Attach
 * finds both elements by name and builds the object; OnEnable then gives the manager the addresses
 * of two member callbacks, and OnDisable hands back the same addresses.
 */
#include "engagement/UIMoreCashHub.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"

UIMoreCashHub* UIMoreCashHub::Attach(engine::GameObject* holder) {
    engine::GameObject* label = engine::GameObject::FindIncludingInactive(kTimeProcessName);
    if (!holder || !label) return nullptr;
    engine::GameObject* text = engine::GameObject::FindIncludingInactive(kTimeTextName);
    // An object of its own under the holder, inactive until the fields are set, so its
    // first OnEnable sees them; it is shown and hidden with the HUD.
    engine::GameObject* object = engine::GameObject::Create("UIMoreCashHub", holder->transform(), false);
    auto* hub = object->AddComponent<UIMoreCashHub>();
    hub->_TransformTimeProcess = label;
    // The text is optional: without it the label still switches on and off, but no time is
    // written.
    if (text) hub->_TextProcessTimeOnHud = text->GetComponent<engine::Text>();
    object->SetActive(true);
    return hub;
}

void UIMoreCashHub::OnEnable() {
    // The callbacks hold a Ref and check it first, so a call that comes after this object is
    // destroyed does nothing.
    engine::Ref<UIMoreCashHub> self(this);
    state_callback_ = [self](bool on) {
        if (!self) return;
        if (engine::GameObject* label = self->_TransformTimeProcess.get()) label->SetActive(on);
    };
    text_callback_ = [self](const std::string& text) {
        if (!self) return;
        if (engine::Text* shown = self->_TextProcessTimeOnHud.get()) shown->SetText(text);
    };
    MoreCashManager* manager = MoreCashManager::Instance();
    if (manager) {
        manager->RegisterMoreCashHub(&state_callback_);
        manager->RegisterMoreCashTime(&text_callback_);
        // OnDisable unregisters from this same manager, not from whatever Instance returns by
        // then.
        subscribed_ = manager;
    }
    // Sets the starting state without waiting for a callback; with no manager the label is hidden.
    if (engine::GameObject* label = _TransformTimeProcess.get())
        label->SetActive(manager && manager->IsEnableMoreCash());
}

void UIMoreCashHub::OnDisable() {
    if (MoreCashManager* manager = subscribed_.get()) {
        manager->UnRegisterMoreCashHub(&state_callback_);
        manager->UnRegisterMoreCashTime(&text_callback_);
    }
    subscribed_.reset();
}

// False while a parent is hidden, even if the label itself is on.
bool UIMoreCashHub::IsShown() const {
    const engine::GameObject* label = _TransformTimeProcess.get();
    return label && label->activeInHierarchy();
}
