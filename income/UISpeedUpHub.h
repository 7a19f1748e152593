#pragma once
// A HUD indicator of the speed-up, on the HUD's speed-up button: a badge shown while
// no speed-up runs, and while one runs a plate with the time left. It follows the
// speed-up controller while it is visible and leaves it when hidden.
//
// Talks to: SpeedUpManager (its two subscriber lists, IsEnableSpeedUp).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

class UISpeedUpHub : public engine::Component {
public:
    // Names of the indicator's parts under the HUD button (data/layouts/hud.json).
    static constexpr const char* kIconName = "SpeedUpBadge";
    static constexpr const char* kTimeName = "SpeedUpTimePlate";
    static constexpr const char* kTextName = "SpeedUpTime";

    // Adds an indicator to `button`, its parts found by name among the button's
    // children; null without a button or a badge.
    static UISpeedUpHub* Attach(engine::GameObject* button);

    // Follows the speed-up from its current state.
    void OnEnable() override;
    // A controller made after the indicator is followed from the first frame.
    void Start() override;
    // Leaves the controller.
    void OnDisable() override;

    // Shows the badge or the time plate.
    void SetState(bool running);
    void SetTime(const std::string& timeLeft);
    bool IsFollowing() const { return following_; }

    engine::Ref<engine::GameObject> _TransformSpeedUpIcon;  // designer: shown while no speed-up runs
    engine::Ref<engine::GameObject> _TransformTimeProcess;  // designer, optional: shown while one runs
    engine::Ref<engine::Text> _TextProcessTimeOnHud;        // designer, optional: the time left

private:
    void Follow();

    bool following_ = false;
};
