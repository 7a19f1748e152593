/*
 * Keeps one current tutorial id, starts the routine that plays it and draws the hand that points
 * at targets. Signals from outside only set flags or reset the idle count; they neither resume nor
 * stop a routine here. ExecuteTutorial records the id, PostCompleted is matched against it, and
 * OnCompletedTutorial stores the result and clears it. The hand calls all pass through ShowHand,
 * which clears earlier motion first, and the interface locks go out as events on the action bus.
 */
#include "engagement/TutorialManager.h"

#include <utility>

#include "ads/AnalyticsManagerExtension.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "frame/ActionManagerExtension.h"
#include "state/PlayerData.h"

namespace {

// The hand's pulse: a press dips it, the resting hand breathes.
constexpr float kPressScale = 0.82f;
constexpr float kPressPulseSeconds = 0.3f;
constexpr float kNormalScale = 1.08f;
constexpr float kNormalPulseSeconds = 0.5f;
// Below this height (world units) the hand would hang off the bottom of the screen, so it
// points down from above instead: the buttons along the bottom edge.
constexpr float kPointFromAboveBelowY = -6.5f;

}  // namespace

void TutorialManager::Awake() {
    Singleton<TutorialManager>::Awake();
    // An instance that did not become the registered one leaves the scene objects untouched.
    if (!IsRegisteredInstance()) return;
    if (engine::GameObject* hand = _TransformHand.get()) hand->SetActive(false);
    if (engine::GameObject* layer = _TransformBoardMessage.get()) layer->SetActive(false);
}

void TutorialManager::Start() {
    if (IsAutoTutorials) StartCoroutine(IdleHints());
}

void TutorialManager::OnDestroy() { Singleton<TutorialManager>::OnDestroy(); }

void TutorialManager::ExecuteTutorial(TutorialId id) {
    const auto value = static_cast<std::int32_t>(id);
    // Repeating the running id must not start a second routine for it. Zero passes this test and
    // reaches the default case, so None clears the current id.
    if (value != 0 && value == _TutorialId) return;
    // Set before the switch so that the id is already in place when a routine starts and
    // PostCompleted can match it.
    _TutorialId = value;
    switch (id) {
        case TutorialId::HowToPlayGame: StartCoroutine(HowToPlayGame()); break;
        case TutorialId::HowToTouchBox:
        case TutorialId::HowToMerge:
        case TutorialId::HowToEarningCoins:
        case TutorialId::HowToSpeedUp: StartCoroutine(RunSingleStep(id)); break;
        case TutorialId::HowToTouchItemBack: break;
        default: _TutorialId = 0; break;
    }
}

void TutorialManager::ExecuteMessage(std::vector<std::string> keys) {
    // A request made during a sequence is dropped, not queued.
    if (_IsShowingMessage) return;
    StartCoroutine(MessageSequence(std::move(keys)));
}

void TutorialManager::PostCompleted(TutorialId id) {
    if (static_cast<std::int32_t>(id) == _TutorialId) IsPostCompleted = true;
}

void TutorialManager::PostTapAnyWhere() {
    _TimeRecall = 0;
    IsTapAnyWhere = true;
}

void TutorialManager::OnCompletedTutorial() {
    // Saving and recording both read _TutorialId, so it is cleared last.
    PlayerData::SaveTutorial(_TutorialId, 1);
    AnalyticsManagerExtension::RecordCompletedTutorial(this, TutorialEnums::GetTutorialKey(_TutorialId));
    _TutorialId = 0;
}

void TutorialManager::ShowHand(engine::Vector3 position, const std::string& clip, bool pressing) {
    engine::GameObject* hand = _TransformHand.get();
    if (!hand) return;
    // The move tween loops without end and would keep pulling the hand away from the new position.
    engine::Tween::Kill(hand->transform());
    hand_moving_ = false;
    hand_start_ = hand_end_ = position;
    hand->transform()->SetPosition(position);
    hand->SetActive(true);
    if (engine::ClipAnimation* animation = _AnimationHand.get()) animation->Play(clip);
    if (engine::GameObject* picture = _HandPicture.get()) {
        engine::Transform* t = picture->transform();
        engine::Tween::Kill(t);
        // Back to full size after killing the old pulse, so each pulse swings between 1 and its
        // target, 0.82 or 1.08, instead of starting from a half-finished scale.
        t->SetLocalScale({1, 1, 1});
        const bool fromAbove = position.y < kPointFromAboveBelowY;
        // At y = -7, below the -6.5 limit, the offset's y changes sign and the sprite is flipped;
        // at y = -6 both stay as laid out. Setting both every time also undoes an earlier flip.
        t->SetLocalPosition({hand_picture_offset_.x, fromAbove ? -hand_picture_offset_.y : hand_picture_offset_.y,
                             hand_picture_offset_.z});
        if (auto* sprite = picture->GetComponent<engine::SpriteRenderer>()) sprite->flipY = fromAbove;
        engine::Tween::Scale(t, pressing ? kPressScale : kNormalScale, pressing ? kPressPulseSeconds : kNormalPulseSeconds)
            .SetEase(engine::Ease::InOutSine)
            .SetLoops(-1, engine::LoopType::Yoyo);
    }
}

void TutorialManager::SetHandPress(engine::Vector3 position) { ShowHand(position, _AnimationPress, true); }

void TutorialManager::SetHandNormal(engine::Vector3 position) { ShowHand(position, _AnimationNormal, false); }

void TutorialManager::SetHandMoving(engine::Vector3 start, engine::Vector3 end) {
    // Must come first: ShowHand clears hand_moving_ and sets both ends to the start, so the flag
    // and the real end are written afterwards.
    SetHandNormal(start);
    engine::GameObject* hand = _TransformHand.get();
    if (!hand) return;
    hand_moving_ = true;
    hand_end_ = end;
    engine::Tween::Move(hand->transform(), end, kHandMoveSeconds)
        .SetEase(engine::Ease::InOutSine)
        .SetLoops(-1, engine::LoopType::Restart);
}

void TutorialManager::DisableHand() {
    // Cleared even when there is no hand object. The endless tweens on hand and picture are killed
    // separately, since each runs on its own transform.
    hand_moving_ = false;
    engine::GameObject* hand = _TransformHand.get();
    if (!hand) return;
    engine::Tween::Kill(hand->transform());
    if (engine::GameObject* picture = _HandPicture.get()) engine::Tween::Kill(picture->transform());
    if (engine::ClipAnimation* animation = _AnimationHand.get()) animation->Stop();
    hand->SetActive(false);
}

TutorialManager::HandTarget TutorialManager::GetHandTarget() const {
    HandTarget target;
    const engine::GameObject* hand = _TransformHand.get();
    target.shown = hand && hand->activeSelf();
    // A hidden hand reports default values, not its last position.
    if (!target.shown) return target;
    target.moving = hand_moving_;
    target.start = hand_start_;
    target.end = hand_end_;
    return target;
}

void TutorialManager::SetStateInteractUI(bool interact) {
    ActionManagerExtension::PostActionEvent(this, ActionEnums::ActionID::SetStateInteractUI, interact);
}

void TutorialManager::SetStateInteractGame(bool interact) {
    ActionManagerExtension::PostActionEvent(this, ActionEnums::ActionID::SetStateInteractGame, interact);
}
