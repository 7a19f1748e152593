#pragma once
// The lucky wheel's panel: the wheel with a picture and an amount per slice, the turns
// and count-down texts, the two spin buttons, the reward card and the labels. It turns
// the wheel frame by frame to the angle the manager asks for and tells the manager when
// the wheel stops.
//
// Lifecycle: Update adds the speed to the angle while turning (degrees per frame,
// whatever the frame time); LateUpdate writes the angle to the wheel once, and on the
// frame the turning stopped calls WheelLuckyManager::OnCompletedRotation.
//
// Talks to: WheelLuckyManager (the stop), PlayerData (turns, the ad ticket),
// ApplicationManager (amount texts), ApplicationLanguage (labels), the sound (the card).
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vector3.h"
#include "engine/routine/Routine.h"

namespace engine {
class Button;
class GameObject;
class ParticleEffect;
class SpriteRenderer;
class Text;
struct Sprite;
}  // namespace engine

class WheelLuckyData;

class UIWheelLucky : public engine::Component {
public:
    static constexpr float kCardFadeSeconds = 0.35f;
    static constexpr float kCardPopSeconds = 0.2f;
    static constexpr float kCardShowSeconds = 1.0f;  // the picture stays alone this long
    static constexpr float kPunchSeconds = 0.2f;
    static constexpr float kPunch = 0.1f;

    void Update() override;
    void LateUpdate() override;

    // Slice i's picture and amount into place i; logs and stops when places run out.
    void InitIcons(const WheelLuckyData& data);
    // Shows the panel, starting from the wheel's current angle, and sets its labels.
    void EnableHud();
    void Close();
    // Starts turning towards `angle` (z, degrees) at `speed` degrees per frame; the
    // current angle is first brought into 0..360.
    void SetRotation(float angle, float speed);
    // The current z angle modulo 360.
    float GetAngleRotation() const;
    bool IsTurning() const { return IsReadyRotation; }
    // A short punch of the ad spin button.
    void SetInteractLuckyButton();
    // Shows / hides the count-down text.
    void RefreshTimeSpin(bool shown);
    void UpdateTimeNextSpin(const std::string& text);
    // "turns/3".
    void RefreshUINumberSpin();
    // Shows the reward card with `icon` and `amount`, animates it in; onReady runs
    // when it may be tapped.
    void EnableAnimationReward(const engine::Sprite* icon, const std::string& amount, std::function<void()> onReady);
    void CloseReward();
    bool IsRewardShown() const;
    // The title, the tap-to-close label and the ad button's label.
    void RefreshLanguage();
    // The ad button's label: "let's spin" with a watched ad, else "watch to spin".
    void RefreshLanguageSpin();
    // Spin buttons pressable or not (not while turning); the close control too.
    void SetSpinInteractable(bool interactable);
    void SetCloseInteractable(bool interactable);

    engine::Ref<engine::GameObject> _TransformWheelLuckyHud;  // designer: the panel root
    engine::Ref<engine::GameObject> _TransformLuckyWheel;     // designer: the turning wheel
    std::vector<engine::Ref<engine::SpriteRenderer>> _ImageIcons;  // designer: one per slice
    std::vector<engine::Ref<engine::Text>> _TextRenderer;          // designer: one amount per slice
    engine::Ref<engine::Text> _TextNextTime;                  // designer: the count-down
    engine::Ref<engine::Text> _TextNumberSpin;                // designer: the turns
    engine::Ref<engine::Button> spin_button;                  // designer: the ad spin
    engine::Ref<engine::Button> spin_button_gem;              // designer: the diamond spin
    engine::Ref<engine::Button> close_button;                 // designer: the close control
    engine::Ref<engine::GameObject> _TransformReward;         // designer: the card root
    engine::Ref<engine::SpriteRenderer> _SpriteReward;        // designer: the card picture
    engine::Ref<engine::GameObject> transform_sprite_reward;  // designer: the picture's object
    engine::Ref<engine::SpriteRenderer> _PanelImageReward;    // designer: the card background
    engine::Ref<engine::GameObject> _FxTransformReward;       // designer: the card glow
    engine::Ref<engine::GameObject> _TransformTapCloseReward; // designer: the tap-to-close element
    engine::Ref<engine::Text> _TextReward;                    // designer, optional: the amount won
    engine::Ref<engine::Text> _LabelWheelLucky;               // designer: the title
    engine::Ref<engine::Text> _LabelFree;                     // designer: the ad button's label
    engine::Ref<engine::Text> _LabelTapClose;                 // designer: the card's label
    engine::Ref<engine::Text> _TextDiamonds;                  // designer, optional: the diamond price
    engine::Ref<engine::ParticleEffect> _FxSpin;              // designer, optional: sparkles while turning

    bool IsEnable = false;          // the panel is shown
    bool IsReadyRotation = false;   // turning
    bool IsReadyRenderer = false;   // the angle changed this frame
    engine::Vector3 _AngleRotation;  // current Euler angles, degrees
    float _TargetAngleRotation = 0;  // degrees (z)
    float _TargetSpeedRotation = 0;  // degrees per frame

private:
    engine::Routine AnimationReward(std::function<void()> onReady);

    bool stopped_ = false;       // the turning ended this frame
    float glowScale_ = 1;        // the glow's designer scale, remembered once
    float panelAlpha_ = 1;       // the card background's designer alpha
    bool cardRemembered_ = false;
    engine::RoutineHandle cardRoutine_;
};
