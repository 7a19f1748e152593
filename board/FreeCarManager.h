#pragma once
// The free-car offer: a panel opened by the quick-buy button when the coins do not
// cover the car. Watching a rewarded video drops a free box onto the board. While
// open it holds the application manager's dialog slot and the board ignores touches.
//
// Talks to: ApplicationManager (dialog slot, alerts), GameManager (touch lock, free
// cells, the free box), the rewarded-video service (none yet: no video is available),
// the message layer.
#include "engine/core/Object.h"
#include "frame/IDialog.h"
#include "frame/Singleton.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

class FreeCarManager : public Singleton<FreeCarManager>, public IDialog {
public:
    // The text shown when the board has no room for the free car.
    static constexpr const char* kNoSpaceMessage = "Don't have space!";

    FreeCarManager() = default;
    FreeCarManager(const FreeCarManager&) = delete;
    FreeCarManager& operator=(const FreeCarManager&) = delete;

    // Registers and hides the panel.
    void Awake() override;
    // Connects the optional buttons.
    void Start() override;
    void OnDestroy() override;

    // Opens the offer: dialog slot, panel shown, board touch blocked.
    void EnableHud() override;
    // Closes it: slot released, panel hidden, board touch allowed.
    void DisableHud() override;
    // The watch button.
    void WatchVideo();
    // The video's completion: a success drops a free box and closes the panel.
    void OnWatchVideoCompleted(bool success);
    bool IsOpen() const { return _IsOpen; }

    engine::Ref<engine::GameObject> panel;         // designer: the offer panel
    engine::Ref<engine::Button> _ButtonWatch;      // designer, optional: calls WatchVideo
    engine::Ref<engine::Button> _ButtonClose;      // designer, optional: calls DisableHud

private:
    // The reward: a free box with a car drawn from the free-box odds.
    void DropFreeBox();
    // Rewarded-video calls; no ad network is wired in yet, so no video is available.
    static bool IsRewardVideoAvailable();
    void ExecuteRewardAds();
    static void RefreshRewardVideo();

    bool _IsOpen = false;
};
