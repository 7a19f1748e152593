#pragma once
// The diamond shop: a dialog opened from the HUD's diamond counter whose free offer pays
// a few diamonds for a rewarded video, at most once per wait (120 s in the shipped
// data). The wait is kept as the time stamp of the last offer taken and recomputed when
// the shop is created, each time it opens, when the game comes back from a pause and
// after the offer is taken; a once-per-second routine counts it down while the shop is
// open. While open the shop holds the application manager's dialog slot and the board
// ignores touches.
//
// Talks to: UIDiamondManager and DiamondItemView (its view), PlayerData (diamonds, the
// stamp), AdManagerExtension (the video), GameActionManager (the diamonds' flight to
// the HUD counter), ApplicationManager (dialog slot, the no-video alert), GameManager
// (touch lock), the action bus (RefreshUIDiamonds when nothing flies).
#include "engine/core/Object.h"
#include "engine/routine/Routine.h"
#include "frame/IDialog.h"
#include "frame/Singleton.h"
#include "progression/DiamondsData.h"

namespace engine {
class Transform;
}

struct Layout;
struct LayoutSchema;
class UIDiamondManager;

class DiamondManager : public Singleton<DiamondManager>, public IDialog {
public:
    DiamondManager() = default;
    DiamondManager(const DiamondManager&) = delete;
    DiamondManager& operator=(const DiamondManager&) = delete;

    // Creates the shop (hidden) under `canvas` from its layout (data/layouts/diamond_shop.json)
    // with the offer of `offer`.
    static DiamondManager* Build(engine::Transform* canvas, const Layout& layout, const FreeDiamondsOffer& offer);
    // What the shop needs of its layout.
    static const LayoutSchema& Schema();

    // The offer card filled (unlocked), the wait computed, the count-down routine started.
    void Start() override;
    // The routine stops; the slot is released if the shop holds it.
    void OnDestroy() override;
    // Back from a pause: the wait is recomputed.
    void OnApplicationPause(bool paused) override;

    // IDialog: opens the shop (slot, view, touch lock, wait recomputed) / closes it.
    void EnableHud() override;
    void DisableHud() override;
    // Recomputes the wait from the stored stamp; the offer is locked exactly while one runs.
    void RefreshTime();
    // The free offer's press once unlocked: a rewarded video when one is ready (its end
    // pays), else a new load is asked for and the player told that none is available.
    void TakeFreeOffer();

    // The wait left, in whole seconds, `elapsed` seconds after the last offer was taken:
    // rounded up, so the offer opens exactly `waitSeconds` after it. A stamp ahead of
    // the clock (elapsed < 0, or not a number) counts as never taken: no wait.
    static int WaitSeconds(double elapsed, int waitSeconds);

    bool IsOpen() const { return IsEnable; }
    int TimeForWaiting() const { return _TimeForWaiting; }
    bool IsFreeOfferReady() const { return !_IsReadyUpdate; }

    engine::Ref<UIDiamondManager> _UiDiamondManager;  // designer: the view
    FreeDiamondsOffer _Offer;                          // designer: the free offer

private:
    engine::Routine CountDown();
    // The video was watched: the diamonds fly (or are credited), the stamp is saved.
    void OnFreeOfferWatched();
    void FillOffer();

    int _TimeForWaiting = 0;     // seconds until the free offer is available again
    bool IsUpdate = false;       // the per-second routine is alive
    bool _IsReadyUpdate = false; // a wait is running
    bool IsEnable = false;       // the shop is open
};
