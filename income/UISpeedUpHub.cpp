/*
 * Shows on a HUD button whether a speed-up runs and how long it lasts. Attach finds the parts and
 * adds the component; Follow then registers two callbacks with SpeedUpManager and draws the
 * current state. OnEnable, Start and Attach may all call Follow, and following_ keeps that to one
 * registration until OnDisable ends it.
 */
#include "income/UISpeedUpHub.h"

#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "income/SpeedUpManager.h"
#include "state/Helper.h"
#include "state/PlayerData.h"

namespace {

// Depth-first: a child is tested before its own subtree, so the first match in that order wins.
// The starting node itself is not tested.
engine::GameObject* FindNamed(engine::Transform* node, std::string_view name) {
    for (engine::Transform* child : node->children()) {
        if (child->gameObject()->name() == name) return child->gameObject();
        if (engine::GameObject* found = FindNamed(child, name)) return found;
    }
    return nullptr;
}

}  // namespace

UISpeedUpHub* UISpeedUpHub::Attach(engine::GameObject* button) {
    if (!button) return nullptr;
    // Looked up before AddComponent, so a button without a badge is left unchanged.
    engine::GameObject* icon = FindNamed(button->transform(), kIconName);
    if (!icon) return nullptr;
    auto* hub = button->AddComponent<UISpeedUpHub>();
    hub->_TransformSpeedUpIcon = icon;
    hub->_TransformTimeProcess = FindNamed(button->transform(), kTimeName);
    if (engine::GameObject* text = FindNamed(button->transform(), kTextName))
        hub->_TextProcessTimeOnHud = text->GetComponent<engine::Text>();
    // Attached after OnEnable ran without its parts: follow now.
    hub->Follow();
    return hub;
}

void UISpeedUpHub::OnEnable() { Follow(); }

void UISpeedUpHub::Start() { Follow(); }

void UISpeedUpHub::Follow() {
    SpeedUpManager* manager = SpeedUpManager::Instance();
    // With no controller or no badge yet, following_ stays false and a later call tries again.
    if (following_ || !manager || !_TransformSpeedUpIcon) return;
    engine::Ref<UISpeedUpHub> self(this);
    manager->RegisterSpeedUpHub(this, [self](bool running) {
        if (self) self->SetState(running);
    });
    manager->RegisterSpeedUpTime(this, [self](const std::string& timeLeft) {
        if (self) self->SetTime(timeLeft);
    });
    following_ = true;
    // Draws the present state at once instead of waiting for the next notification.
    SetState(SpeedUpManager::IsEnableSpeedUp());
    SetTime(Helper::ConvertToTime(PlayerData::TotalTimeSpeedUp));
}

void UISpeedUpHub::OnDisable() {
    if (!following_) return;
    // Cleared even when the controller is gone, so the next OnEnable can follow a new one.
    following_ = false;
    if (SpeedUpManager* manager = SpeedUpManager::Instance()) {
        manager->UnRegisterSpeedUpHub(this);
        manager->UnRegisterSpeedUpTime(this);
    }
}

void UISpeedUpHub::SetState(bool running) {
    if (engine::GameObject* icon = _TransformSpeedUpIcon.get()) icon->SetActive(!running);
    if (engine::GameObject* time = _TransformTimeProcess.get()) time->SetActive(running);
}

void UISpeedUpHub::SetTime(const std::string& timeLeft) {
    if (engine::Text* text = _TextProcessTimeOnHud.get()) text->SetText(timeLeft);
}
