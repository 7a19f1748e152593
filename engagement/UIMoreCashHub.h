#pragma once
// The HUD's more-cash indicator: a small time label under the more-cash button, shown
// while the boost runs and fed its remaining time by MoreCashManager. Subscribes while
// visible, so a hidden HUD costs the controller nothing.
//
// Lifecycle: OnEnable subscribes (when the controller exists) and shows the label
// exactly when more than one second of boost remains; OnDisable unsubscribes.
#include <string>

#include "engagement/MoreCashManager.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

class UIMoreCashHub : public engine::Component {
public:
    // The names of the indicator's elements in the HUD's layout (data/layouts/hud.json).
    static constexpr const char* kTimeProcessName = "MoreCashTime";
    static constexpr const char* kTimeTextName = "MoreCashTimeText";

    UIMoreCashHub() = default;
    UIMoreCashHub(const UIMoreCashHub&) = delete;
    UIMoreCashHub& operator=(const UIMoreCashHub&) = delete;

    // Creates the indicator under the HUD object `holder`, its label and text found by
    // the names above; null when the HUD has no such label.
    static UIMoreCashHub* Attach(engine::GameObject* holder);

    void OnEnable() override;
    void OnDisable() override;

    bool IsShown() const;

    engine::Ref<engine::GameObject> _TransformTimeProcess;  // designer: shown while the boost runs
    engine::Ref<engine::Text> _TextProcessTimeOnHud;        // designer: its "mm:ss"

private:
    MoreCashManager::StateCallback state_callback_;
    MoreCashManager::TextCallback text_callback_;
    engine::Ref<MoreCashManager> subscribed_;  // the controller the callbacks are given to
};
