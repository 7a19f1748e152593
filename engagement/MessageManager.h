#pragma once
// The message layer of the game scene: a short toast (the alerts), a notice with an
// icon (mission completed), a forced message with accept and optional close buttons
// (the update prompt) and the rate-the-game prompt. This controller holds their timing
// and callbacks; UIMessageManager on the same object is the view.
//
// Toast and notice do not queue: the latest text wins and restarts the time, counted
// down once per second (real seconds, so a paused game still clears them). The toast
// also shows the platform's toasts of the scene (storage and permission texts), so one
// strip is ever on screen. The rate prompt waits, checked at the end of each frame,
// until no dialog and no forced message is open, then takes the application
// manager's dialog slot like every panel. The forced message shows at once above every
// panel without taking the slot (it neither closes the panel the player is in nor can
// another panel close it); it keeps the board from taking touches while shown.
//
// Talks to: UIMessageManager (its view), ApplicationManager (dialog slot), GameManager
// (touch lock), PlayerData (IsOpenRate), the sound manager, the toast service.
#include <functional>
#include <string>

#include "engine/core/Object.h"
#include "engine/routine/Routine.h"
#include "frame/IDialog.h"
#include "frame/Singleton.h"

namespace engine {
struct Sprite;
}

class UIMessageManager;

class MessageManager : public Singleton<MessageManager>, public IDialog {
public:
    static constexpr float kToastSeconds = 1;      // _TimeDisable of a new toast
    static constexpr float kNoticeSeconds = 2;     // _TimeDisableNotice of a new notice
    static constexpr float kLongToastSeconds = 3;  // a long platform toast keeps its longer time
    static constexpr float kPopSeconds = 0.2f;     // the pop-in, scale 0 to 1

    MessageManager() = default;
    MessageManager(const MessageManager&) = delete;
    MessageManager& operator=(const MessageManager&) = delete;

    // Registers and hides every overlay.
    void Awake() override;
    void OnDestroy() override;
    // Takes the platform toasts raised since the last frame; the latest is shown.
    void Update() override;

    // Toast: the text, shown 1 to 2 s after the last call.
    void ShowMessage(const std::string& text);
    // Notice: text and icon (null keeps none), 2 to 3 s; the sound plays when it pops in.
    void ShowNotice(const std::string& text, const engine::Sprite* icon);
    // Forced message: the close button only when can_close; the answer runs its
    // callback once (either may be empty).
    void ShowForceMessage(const std::string& text, bool can_close, std::function<void()> onCompleted,
                          std::function<void()> onClose);
    // Rate prompt: nothing when already accepted (unless forced), or when one waits or
    // shows; otherwise it shows once no dialog is open.
    void ShowRate(bool is_force_open);

    void DisableMessageHud();
    void DisableNoticeHud();
    void DisableForceHud();
    // Run the forced message's accept / close callback, at most once per message.
    void DoCompletedForceMessage();
    void DoCloseForceMessage();
    // Hides the rate prompt and gives the dialog slot and the board back.
    void DisableRateHud();

    // IDialog (the rate prompt): pops it in with the slot taken and the board locked /
    // another panel took the slot: the unanswered prompt hides and waits again.
    void EnableHud() override;
    void DisableHud() override;

    // What the player sees.
    bool IsMessageShown() const { return _IsEnableMessage; }
    bool IsNoticeShown() const { return _IsEnableNotice; }
    bool IsForceShown() const;
    bool IsRateShown() const;
    bool IsRateWaiting() const { return _IsCheckEnableRate; }
    // The toast's text; empty while none shows.
    const std::string& ShownMessage() const;

    engine::Ref<UIMessageManager> _UiMessageManager;  // the view
    float _TimeDisable = 0;        // seconds the toast still stays, counted down once per second
    float _TimeDisableNotice = 0;  // the same for the notice
    bool _IsEnableMessage = false;
    bool _IsEnableNotice = false;
    bool _IsCheckEnableRate = false;  // a rate prompt waits to show
    std::function<void()> _OnCompletedForceMessage;
    std::function<void()> OnCloseForceMessage;

private:
    // A toast counting down from `seconds`.
    void ShowToast(const std::string& text, float seconds);
    engine::Routine HideMessageRoutine();
    engine::Routine HideNoticeRoutine();
    engine::Routine WaitToShowRate();
    bool CanShowRate() const;
    void ReleaseBoardTouch() const;
};
