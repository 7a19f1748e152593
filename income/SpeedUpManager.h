#pragma once
// Speed-up: a count-down of seconds during which every running car laps 1.5 times as
// fast. Ads and diamonds (its dialog's two buttons), missions and the lucky wheel add
// time up to the cap; the time left survives a restart through the stored pair of
// PlayerData.TotalTimeSpeedUp and PlayerData._LastTimeForSpeedUp.
//
// The stored pair always means "this many seconds were left at that moment": every
// save of a time left while it runs (a grant, the start-up, a pause, a resume, the
// quit, the destruction) stamps the moment too, so a start subtracts only the time
// the game was away and never seconds the count-down already took.
//
// Talks to: PlayerData (the pair, diamonds), ApplicationManager (dialog slot, spending,
// alerts), GameManager (board touch), the ads and analytics extensions, the action bus
// (posts SpeedUp and UpdateEarningCoins, RefreshUIDiamonds), GameActionManager (the tap
// effect), the pools (the effect announcing a speed-up). Absent controllers are skipped.
//
// Files: SpeedUpManager.cpp (time, buttons, dialog), SpeedUpManager_Build.cpp (its
// objects from data/layouts/speed_up.json).
#include <string>

#include "engine/core/Object.h"
#include "engine/math/Vector3.h"
#include "engine/routine/Routine.h"
#include "frame/IDialog.h"
#include "frame/Singleton.h"
#include "income/UISpeedUpManager.h"

namespace engine {
class Button;
class Transform;
}  // namespace engine

struct Layout;
struct LayoutSchema;

class SpeedUpManager : public Singleton<SpeedUpManager>, public IDialog {
public:
    SpeedUpManager() = default;
    SpeedUpManager(const SpeedUpManager&) = delete;
    SpeedUpManager& operator=(const SpeedUpManager&) = delete;

    // Creates the controller and its dialog (hidden) under `parent` from its layout.
    static SpeedUpManager* Build(engine::Transform* parent, const Layout& layout);
    // What the dialog needs of its layout.
    static const LayoutSchema& Schema();

    // Registers and hides the dialog.
    void Awake() override;
    // Catches up with the time away, posts the state, starts the per-second routine and
    // connects the buttons.
    void Start() override;
    // Paused: stores the time left (stamped now). Resumed: stamps the time left again,
    // as the count-down stood still while paused.
    void OnApplicationPause(bool paused) override;
    // Stores the time left (stamped now).
    void OnApplicationQuit() override;
    // Stores the time left unless a pause or the quit already did, ends the routine.
    void OnDestroy() override;

    // Adds seconds (capped at the maximum) and turns speed-up on.
    void AddSpeedUP(int quantity);
    // More than one second left.
    static bool IsEnableSpeedUp();
    // Whether speed-up is on now (the cars run faster).
    bool IsRunning() const { return IsReadyToUse; }
    // The dialog's ad button: a rewarded video adds 150 s.
    void FreeSpeedUp();
    // The dialog's diamond button: 3 diamonds add 150 s; too few raise the alert.
    void BuySpeedUpDiamonds();
    // Opens / closes the dialog.
    void EnableHud() override;
    void DisableHud() override;
    bool IsOpen() const { return _UiSpeedUpManager && _UiSpeedUpManager->IsEnable; }

    // HUD indicators: the state (running or not) and the time-left text.
    void RegisterSpeedUpHub(const void* owner, UISpeedUpManager::StateHandler handler);
    void UnRegisterSpeedUpHub(const void* owner);
    void RegisterSpeedUpTime(const void* owner, UISpeedUpManager::TimeHandler handler);
    void UnRegisterSpeedUpTime(const void* owner);
    // World position of the diamond price text (the tutorial's hand).
    engine::Vector3 GetPositionSpeedUpWithDiamonds() const;

    // Stored values beyond these load as none left.
    static int MaxTime();

    engine::Ref<UISpeedUpManager> _UiSpeedUpManager;  // designer: the dialog view
    engine::Ref<engine::Button> _ButtonFree;          // designer, optional: calls FreeSpeedUp
    engine::Ref<engine::Button> _ButtonDiamonds;      // designer, optional: calls BuySpeedUpDiamonds
    engine::Ref<engine::Button> _ButtonClose;         // designer, optional: calls DisableHud

    int _CurrentTime = 0;           // seconds left, counted down once per second
    bool IsReadyToUse = false;      // the count-down runs (speed-up is on)
    bool IsUpdate = false;          // the per-second routine is alive
    bool IsDisplaySpeedUp = false;  // the dialog was opened with no time left
    inline static bool IsEnabled = false;  // the dialog is open (read by the tutorial)

private:
    // The start-up's catch-up and state.
    void InitTime();
    engine::Routine UpdateTime();
    // The time text to the dialog and to the time subscribers.
    void RefreshTime();
    // Writes the time left and, while any is left, stamps it with now.
    static void SaveRemaining();
    void PostState(bool running);
    void SetFixedTexts();
    void SetLocalizedTexts();
    void ShowStartedEffect();

    bool hasStarted_ = false;  // InitTime ran
    bool hasLeft_ = false;     // a pause or the quit stored the time left
};
