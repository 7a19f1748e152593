/*
 * Drives the overlays of UIMessageManager: timed toast and notice strips, a forced message with
 * two callbacks, and a rating prompt. The strips share one pattern, in which a call sets the text
 * and seconds left, and a flag makes sure that only the call that pops the strip in starts its
 * countdown routine. The rating prompt passes from ShowRate through WaitToShowRate to EnableHud
 * once CanShowRate allows it. The forced message and the prompt both lock the board, so their
 * closing paths hide the overlay first and then let ReleaseBoardTouch decide whether touches may
 * return.
 */
#include "engagement/MessageManager.h"

#include <utility>

#include "board/GameManager.h"
#include "engagement/UIMessageManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/services/Services.h"
#include "engine/ui/Widgets.h"
#include "frame/ApplicationManager.h"
#include "state/PlayerData.h"
#include "ui/ApplicationLanguage.h"
#include "ui/SoundManagerExtension.h"

namespace {

// ShownMessage returns a reference, so its empty answer needs a string that outlives the call.
const std::string kNoText;

void Hide(const engine::Ref<engine::GameObject>& object) {
    if (engine::GameObject* target = object.get()) target->SetActive(false);
}

bool Shown(const engine::Ref<engine::GameObject>& object) { return object && object->activeSelf(); }

void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (engine::Text* target = text.get()) target->SetText(value);
}

}  // namespace

void MessageManager::Awake() {
    Singleton<MessageManager>::Awake();
    // An instance that did not become the registered one stops here and leaves the overlays as
    // they are.
    if (!IsRegisteredInstance()) return;
    if (UIMessageManager* view = _UiMessageManager.get()) {
        Hide(view->_TransformMessageHud);
        Hide(view->_TransformNoticeHud);
        Hide(view->_TransformForceGroup);
        Hide(view->transform_rate_hud);
    }
}

void MessageManager::OnDestroy() {
    // The dialog slot holds a pointer to this object, so it is given up before the object goes; a
    // slot held by another panel is left alone.
    if (ApplicationManager* application = ApplicationManager::Instance())
        if (application->CurrentDialog() == this) application->UnSetDialog(this);
    Singleton<MessageManager>::OnDestroy();
}

void MessageManager::Update() {
    engine::IToasts& toasts = engine::Services::Toasts();
    engine::Toast toast;
    engine::Toast latest;
    bool arrived = false;
    // Drains the whole queue in one frame, so older toasts are not shown late. With "A", "B" and
    // "C" waiting, only "C" reaches the strip.
    while (toasts.TakeNext(toast)) {
        latest = std::move(toast);
        arrived = true;
    }
    if (arrived && !latest.text.empty())
        ShowToast(latest.text, latest.length == 1 ? kLongToastSeconds : kToastSeconds);
}

void MessageManager::ShowMessage(const std::string& text) { ShowToast(text, kToastSeconds); }

// Shared by ShowMessage and Update. A call while the strip is up only swaps the text and resets
// the seconds, which the running routine reads on its next pass.
void MessageManager::ShowToast(const std::string& text, float seconds) {
    UIMessageManager* view = _UiMessageManager.get();
    if (!view) return;
    // The log keeps what the player was told, as the platform toasts do.
    engine::Log().info("[Message] {}", text);
    SetText(view->_MessageText, text);
    _TimeDisable = seconds;
    if (_IsEnableMessage) return;
    UIMessageManager::PopIn(view->_TransformMessageHud.get());
    // The routine can only reach DisableMessageHud after a wait, because the seconds passed in are
    // above zero; the flag set on the next line is therefore not cleared too early.
    StartCoroutine(HideMessageRoutine());
    _IsEnableMessage = true;
}

engine::Routine MessageManager::HideMessageRoutine() {
    while (_TimeDisable > 0) {
        // Subtracts before waiting, so a toast of 1 drops to 0, stays one second and hides. If a
        // new call sets 1 again halfway through that second, the loop runs once more and the new
        // text stays 1.5 s.
        _TimeDisable -= 1;
        co_await engine::WaitForSecondsRealtime(1);
    }
    DisableMessageHud();
}

void MessageManager::ShowNotice(const std::string& text, const engine::Sprite* icon) {
    UIMessageManager* view = _UiMessageManager.get();
    if (!view) return;
    SetText(view->_NoticeText, text);
    // A null icon clears the picture, otherwise the previous notice's icon would stay beside the
    // new text.
    if (engine::SpriteRenderer* picture = view->_NoticeIcon.get()) picture->sprite = icon ? *icon : engine::Sprite{};
    _TimeDisableNotice = kNoticeSeconds;
    // A notice that replaces a visible one stops here, so it neither pops in again nor repeats the
    // sound.
    if (_IsEnableNotice) return;
    UIMessageManager::PopIn(view->_TransformNoticeHud.get());
    StartCoroutine(HideNoticeRoutine());
    _IsEnableNotice = true;
    SoundManagerExtension::PlayAudioSound(this, SoundId::NoticeMissionCompleted);
}

engine::Routine MessageManager::HideNoticeRoutine() {
    while (_TimeDisableNotice > 0) {
        _TimeDisableNotice -= 1;
        co_await engine::WaitForSecondsRealtime(1);
    }
    DisableNoticeHud();
}

void MessageManager::DisableMessageHud() {
    _TimeDisable = 0;
    _IsEnableMessage = false;
    if (UIMessageManager* view = _UiMessageManager.get()) Hide(view->_TransformMessageHud);
}

void MessageManager::DisableNoticeHud() {
    _TimeDisableNotice = 0;
    _IsEnableNotice = false;
    if (UIMessageManager* view = _UiMessageManager.get()) Hide(view->_TransformNoticeHud);
}

// Overwrites both callbacks of a forced message that is still open, without running either.
// Without a view nothing is stored, so neither callback can run later.
void MessageManager::ShowForceMessage(const std::string& text, bool can_close, std::function<void()> onCompleted,
                                      std::function<void()> onClose) {
    UIMessageManager* view = _UiMessageManager.get();
    if (!view) return;
    SetText(view->_ForceText, text);
    if (engine::GameObject* close = view->transform_close_update.get()) close->SetActive(can_close);
    _OnCompletedForceMessage = std::move(onCompleted);
    OnCloseForceMessage = std::move(onClose);
    if (engine::GameObject* group = view->_TransformForceGroup.get()) group->SetActive(true);
    if (GameManager* board = GameManager::Instance()) board->DisableTouch();
}

void MessageManager::DisableForceHud() {
    // Must come before ReleaseBoardTouch, which keeps the board locked while IsForceShown is true.
    if (UIMessageManager* view = _UiMessageManager.get()) Hide(view->_TransformForceGroup);
    ReleaseBoardTouch();
}

// Both callbacks are dropped before the answer runs: a second tap finds none, and a
// callback that raises a new forced message keeps the new one's.
void MessageManager::DoCompletedForceMessage() {
    std::function<void()> completed = std::exchange(_OnCompletedForceMessage, nullptr);
    OnCloseForceMessage = nullptr;
    if (completed) completed();
}

// Mirrors DoCompletedForceMessage for the close button; neither of them hides the overlay, which
// is DisableForceHud's part.
void MessageManager::DoCloseForceMessage() {
    std::function<void()> close = std::exchange(OnCloseForceMessage, nullptr);
    _OnCompletedForceMessage = nullptr;
    if (close) close();
}

bool MessageManager::IsForceShown() const {
    UIMessageManager* view = _UiMessageManager.get();
    return view && Shown(view->_TransformForceGroup);
}

void MessageManager::ShowRate(bool is_force_open) {
    // A forced request skips only this test; the next one still keeps a second routine from
    // starting while a prompt waits or shows.
    if (PlayerData::IsOpenRate() && !is_force_open) return;
    if (_IsCheckEnableRate || IsRateShown()) return;
    UIMessageManager* view = _UiMessageManager.get();
    if (!view) return;
    _IsCheckEnableRate = true;
    SetText(view->_Description_Rate, ApplicationLanguage::Text_description_rate_me);
    SetText(view->label_rate_now, ApplicationLanguage::Text_label_rate_now);
    StartCoroutine(WaitToShowRate());
}

// Checked at the end of the frame, so a panel that opens anywhere in this frame (the
// level-up panel waits for the same empty slot) goes first and the prompt follows it.
engine::Routine MessageManager::WaitToShowRate() {
    do {
        co_await engine::WaitForEndOfFrame();
    } while (!CanShowRate());
    // Cleared before the prompt shows, because DisableHud calls ShowRate again and that call would
    // return at once if a prompt still counted as waiting.
    _IsCheckEnableRate = false;
    EnableHud();
}

// A missing application manager counts as no open dialog.
bool MessageManager::CanShowRate() const {
    const ApplicationManager* application = ApplicationManager::Instance();
    return !(application && application->IsDialogEnable) && !IsForceShown();
}

void MessageManager::EnableHud() {
    UIMessageManager* view = _UiMessageManager.get();
    // Returns before the slot is taken or the board locked, so a missing view cannot leave either
    // held by a prompt nobody sees.
    if (!view) return;
    if (ApplicationManager* application = ApplicationManager::Instance()) application->SetDialog(this);
    if (engine::GameObject* hud = view->transform_rate_hud.get()) hud->SetActive(true);
    UIMessageManager::PopIn(view->transform_rate_board.get());
    if (GameManager* board = GameManager::Instance()) board->DisableTouch();
}

void MessageManager::DisableHud() {
    if (!IsRateShown()) return;
    // Hidden before ShowRate is called, since ShowRate does nothing while IsRateShown is true.
    if (UIMessageManager* view = _UiMessageManager.get()) Hide(view->transform_rate_hud);
    // The player did not answer: the prompt comes back once the other panel closes.
    ShowRate(true);
}

// Unlike DisableHud, this ends the prompt without asking for it again. The overlay is hidden and
// the slot released first because ReleaseBoardTouch looks at both.
void MessageManager::DisableRateHud() {
    if (UIMessageManager* view = _UiMessageManager.get()) Hide(view->transform_rate_hud);
    if (ApplicationManager* application = ApplicationManager::Instance())
        if (application->CurrentDialog() == this) application->UnSetDialog(this);
    ReleaseBoardTouch();
}

bool MessageManager::IsRateShown() const {
    UIMessageManager* view = _UiMessageManager.get();
    return view && Shown(view->transform_rate_hud);
}

const std::string& MessageManager::ShownMessage() const {
    UIMessageManager* view = _UiMessageManager.get();
    if (!_IsEnableMessage || !view || !view->_MessageText) return kNoText;
    return view->_MessageText->text();
}

// A panel beneath the overlay keeps the board locked for itself.
void MessageManager::ReleaseBoardTouch() const {
    const ApplicationManager* application = ApplicationManager::Instance();
    // With a dialog still open the lock stays. The same holds below when one of the two overlays
    // closes while the other is still up.
    if (application && application->IsDialogEnable) return;
    if (IsForceShown() || IsRateShown()) return;
    if (GameManager* board = GameManager::Instance()) board->EnableTouch();
}
