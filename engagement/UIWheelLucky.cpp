/*
 * Runs the wheel's turn and the reward card, and fills the panel's texts and pictures. SetRotation
 * stores a target and a step and locks the spin buttons; Update advances the angle; LateUpdate
 * draws it and, once the target is reached, unlocks the buttons and reports to WheelLuckyManager.
 * EnableAnimationReward plays the card as a coroutine whose callback runs at the end, unless the
 * card is closed or replaced first.
 */
#include "engagement/UIWheelLucky.h"

#include <cmath>
#include <utility>

#include "engagement/WheelLuckyData.h"
#include "engagement/WheelLuckyManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "frame/ApplicationManager.h"
#include "frame/GameConfig.h"
#include "state/PlayerData.h"
#include "ui/ApplicationLanguage.h"
#include "ui/SoundManagerExtension.h"
#include "ui/StringExtensions.h"

namespace {

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.get()) o->SetActive(shown);
}

void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (engine::Text* t = text.get()) t->SetText(value);
}

}  // namespace

// Steps are whole, so the last one may pass the target: from 0 at 7 per frame towards 20 the wheel
// goes 7, 14, 21 and stays there. The stop is noticed on the next frame, after 21 has been drawn.
void UIWheelLucky::Update() {
    if (!IsReadyRotation) return;
    if (_AngleRotation.z < _TargetAngleRotation) {
        _AngleRotation.z += _TargetSpeedRotation;
        IsReadyRenderer = true;
    } else {
        IsReadyRotation = false;
        stopped_ = true;
    }
}

void UIWheelLucky::LateUpdate() {
    if (IsReadyRenderer) {
        IsReadyRenderer = false;
        if (engine::GameObject* wheel = _TransformLuckyWheel.get()) wheel->transform()->SetLocalEulerAngles(_AngleRotation);
    }
    if (!stopped_) return;
    stopped_ = false;
    if (engine::ParticleEffect* fx = _FxSpin.get()) fx->Stop();
    // The buttons are unlocked before the manager is told, so a lock it sets or a new spin it
    // starts in OnCompletedRotation is not undone here.
    SetSpinInteractable(true);
    if (WheelLuckyManager* manager = WheelLuckyManager::Instance()) manager->OnCompletedRotation();
}

void UIWheelLucky::InitIcons(const WheelLuckyData& data) {
    ApplicationManager* application = ApplicationManager::Instance();
    for (int i = 0; i < data.GetSize(); ++i) {
        const auto index = static_cast<std::size_t>(i);
        // Both lists need a place for the slice; the slices before the first missing place stay
        // filled.
        if (index >= _ImageIcons.size() || index >= _TextRenderer.size()) {
            engine::Log().warn("The Icons size Is smaller than data size");
            return;
        }
        if (engine::SpriteRenderer* icon = _ImageIcons[index].get())
            if (const engine::Sprite* sprite = data.GetIcon(i)) icon->sprite = *sprite;
        const int quantity = data.GetQuantity(i);
        SetText(_TextRenderer[index], application ? application->AppendFromUnit(quantity, 0) : std::to_string(quantity));
    }
}

void UIWheelLucky::EnableHud() {
    // Takes over the wheel's real pose, so the first step goes on from what is drawn and the x and
    // y angles are written back unchanged.
    if (engine::GameObject* wheel = _TransformLuckyWheel.get()) _AngleRotation = wheel->transform()->localEulerAngles();
    SetShown(_TransformWheelLuckyHud, true);
    SetText(_TextDiamonds, std::to_string(GameConfig::DiamondsForSpin));
    RefreshLanguage();
    IsEnable = true;
}

// Hides the panel root without cancelling a turn or closing the reward card.
void UIWheelLucky::Close() {
    SetShown(_TransformWheelLuckyHud, false);
    IsEnable = false;
}

void UIWheelLucky::SetRotation(float angle, float speed) {
    _TargetAngleRotation = angle;
    _TargetSpeedRotation = speed;
    // Earlier turns are dropped first: 725 becomes 5, and -30 becomes 330. Left at 725, the angle
    // would already be past a target of 700 and the wheel would stop without moving.
    _AngleRotation.z = std::fmod(_AngleRotation.z, 360.0f);
    if (_AngleRotation.z < 0) _AngleRotation.z += 360.0f;
    IsReadyRotation = true;
    stopped_ = false;
    SetSpinInteractable(false);
    if (engine::ParticleEffect* fx = _FxSpin.get()) fx->Play();
}

float UIWheelLucky::GetAngleRotation() const {
    const float angle = std::fmod(_AngleRotation.z, 360.0f);
    return angle < 0 ? angle + 360.0f : angle;
}

void UIWheelLucky::SetInteractLuckyButton() {
    engine::Button* button = spin_button.get();
    if (!button) return;
    engine::Transform* target = button->transform();
    // Ends a punch still running, so repeated calls do not start from a half-punched scale.
    engine::Tween::Complete(target, false);
    engine::Tween::PunchScale(target, {kPunch, kPunch, kPunch}, kPunchSeconds, 10, 1);
}

void UIWheelLucky::RefreshTimeSpin(bool shown) {
    if (engine::Text* text = _TextNextTime.get()) text->gameObject()->SetActive(shown);
}

void UIWheelLucky::UpdateTimeNextSpin(const std::string& text) { SetText(_TextNextTime, text); }

void UIWheelLucky::RefreshUINumberSpin() {
    SetText(_TextNumberSpin, StringExtensions::Format("{0}/{1}", {std::to_string(PlayerData::_LastNumberTurnSpin),
                                                                  std::to_string(GameConfig::MaxNumberTurnForSpin)}));
}

void UIWheelLucky::EnableAnimationReward(const engine::Sprite* icon, const std::string& amount,
                                         std::function<void()> onReady) {
    // A null icon clears the picture, so the last reward does not stay on the card.
    if (engine::SpriteRenderer* picture = _SpriteReward.get()) picture->sprite = icon ? *icon : engine::Sprite{};
    SetText(_TextReward, amount);
    SetShown(_TransformReward, true);
    if (cardRoutine_) StopCoroutine(cardRoutine_);
    cardRoutine_ = StartCoroutine(AnimationReward(std::move(onReady)));
}

// The background fades in for 0.35 s. Picture and glow then pop while the 1 s wait is already
// running, so the tap element starts to grow at about 1.35 s and onReady runs at about 1.55 s.
engine::Routine UIWheelLucky::AnimationReward(std::function<void()> onReady) {
    engine::SpriteRenderer* panel = _PanelImageReward.get();
    engine::GameObject* glow = _FxTransformReward.get();
    engine::GameObject* picture = transform_sprite_reward.get();
    engine::GameObject* tap = _TransformTapCloseReward.get();
    for (engine::Object* part : std::initializer_list<engine::Object*>{panel, glow, picture, tap})
        if (part) engine::Tween::Complete(part, false);
    // The designer's alpha and glow size are the ends the card grows back to.
    if (!cardRemembered_) {
        // Read on the first card alone: the lines below set both to 0, so a later card cut short
        // could leave a partial value to be remembered.
        if (panel) panelAlpha_ = panel->color.a;
        if (glow) glowScale_ = glow->transform()->localScale().x;
        cardRemembered_ = true;
    }
    if (panel) {
        panel->color.a = 0;
        engine::Tween::Fade(panel, panelAlpha_, kCardFadeSeconds);
    }
    for (engine::GameObject* part : {picture, glow, tap})
        if (part) part->transform()->SetLocalScale({0, 0, 0});
    co_await engine::WaitForSeconds(kCardFadeSeconds);

    SoundManagerExtension::PlayAudioSound(this, SoundId::LuckyRewardAppear);
    if (picture) engine::Tween::Scale(picture->transform(), 1.0f, kCardPopSeconds).SetEase(engine::Ease::OutBack);
    if (glow) engine::Tween::Scale(glow->transform(), glowScale_, kCardPopSeconds).SetEase(engine::Ease::OutBack);
    co_await engine::WaitForSeconds(kCardShowSeconds);

    if (tap) engine::Tween::Scale(tap->transform(), 1.0f, kCardPopSeconds).SetEase(engine::Ease::OutBack);
    co_await engine::WaitForSeconds(kCardPopSeconds);
    // Cleared before the callback, so onReady may close this card or open another without stopping
    // the routine it runs in.
    cardRoutine_ = {};
    if (onReady) onReady();
}

// Closing before the animation ends also cancels the pending onReady.
void UIWheelLucky::CloseReward() {
    if (cardRoutine_) StopCoroutine(cardRoutine_);
    cardRoutine_ = {};
    SetShown(_TransformReward, false);
}

// Reads the card's own flag, which stays true while the card is open under a hidden panel.
bool UIWheelLucky::IsRewardShown() const {
    const engine::GameObject* card = _TransformReward.get();
    return card && card->activeSelf();
}

void UIWheelLucky::RefreshLanguage() {
    SetText(_LabelWheelLucky, ApplicationLanguage::Text_label_spin_and_win);
    SetText(_LabelTapClose, ApplicationLanguage::Text_label_tap_to_close);
    RefreshLanguageSpin();
}

// The label follows PlayerData::IsWatchAdsForSpin at the time of the call, so call this again
// after that flag changes.
void UIWheelLucky::RefreshLanguageSpin() {
    SetText(_LabelFree, PlayerData::IsWatchAdsForSpin ? ApplicationLanguage::Text_label_let_spin
                                                      : ApplicationLanguage::Text_label_watch_to_spin);
}

// Both spin buttons are locked together, so neither can be pressed to start a second turn while
// one is running.
void UIWheelLucky::SetSpinInteractable(bool interactable) {
    for (const engine::Ref<engine::Button>& button : {spin_button, spin_button_gem})
        if (engine::Button* b = button.get()) b->interactable = interactable;
}

// SetRotation and LateUpdate leave this button alone; a caller who wants it locked during a turn
// must do so itself.
void UIWheelLucky::SetCloseInteractable(bool interactable) {
    if (engine::Button* button = close_button.get()) button->interactable = interactable;
}
