#pragma once
// The lucky wheel's rules: up to 3 turns, one back every 600 s counted from the stored
// period start; a spin costs a turn plus a watched ad (the ticket survives a restart
// until its spin completes) or 2 diamonds; the reward is drawn by weight before the
// wheel turns, shown on a card when it stops, and paid once when the card is tapped:
// seconds of the x5 coin multiplier, diamonds through the fly-in, speed-up seconds or
// gift boxes on the board. The panel cannot close from the spin until the payout.
//
// Nothing won is lost: the drawn reward is stored at the spin and paid at the next
// start when the game ended before its card was tapped, and boxes that find the board
// full wait (stored) and drop as cells free up.
//
// Talks to: PlayerData (turns, period start, ad ticket, diamonds), ApplicationManager
// (dialog slot, spending, alerts), GameManager (board touch, boxes), GameActionManager
// (multiplier, diamond fly-in), MoreCashManager, SpeedUpManager, UIGameManager (the
// HUD icon), the ads, analytics, mission and action buses, the sound and the messages.
// Absent controllers are skipped.
//
// Files: WheelLuckyManager.cpp (turns, spins, payouts), WheelLuckyManager_Build.cpp (its
// objects from data/layouts/wheel.json).
#include <string>

#include "board/RewardId.h"
#include "engagement/UIWheelLucky.h"
#include "engagement/WheelLuckyData.h"
#include "engine/core/Object.h"
#include "engine/math/Vector3.h"
#include "engine/routine/Routine.h"
#include "frame/IDialog.h"
#include "frame/Singleton.h"

namespace engine {
class Transform;
}

struct Layout;
struct LayoutSchema;

class WheelLuckyManager : public Singleton<WheelLuckyManager>, public IDialog {
public:
    // Stored beside the Part's keys: a reward drawn and not yet paid (-1: none), and
    // gift boxes won that are waiting for a free cell.
    inline static const std::string KeyRewardWaiting = "PlayerWheelRewardWaiting";
    inline static const std::string KeyBoxesWaiting = "PlayerWheelBoxesWaiting";
    static constexpr int kMaxBoxesWaiting = 100;  // stored values beyond load as none

    WheelLuckyManager() = default;
    WheelLuckyManager(const WheelLuckyManager&) = delete;
    WheelLuckyManager& operator=(const WheelLuckyManager&) = delete;

    // Creates the controller and its panel (hidden) under `parent` from its layout.
    static WheelLuckyManager* Build(engine::Transform* parent, const Layout& layout, const WheelLuckyData* data);
    static const LayoutSchema& Schema();

    // Hides the panel.
    void Awake() override;
    // Icons, a reward left unpaid, the per-second routine, the turns.
    void Start() override;
    // Resumed: the turns are counted again.
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

    // The HUD's wheel button (after its level check): opens the panel.
    void EnableWheelLuckyManager();
    // The close control; ignored while a spin waits for its payout.
    void DisableWheelLuckyManager();
    void EnableHud() override { EnableWheelLuckyManager(); }
    void DisableHud() override { DisableWheelLuckyManager(); }
    // The ad spin button: the first press watches an ad, the next spins.
    void DoSpinLuckyWheel();
    // The diamond spin button.
    void DoSpinLuckyGem();
    // Draws, starts the wheel, uses a turn.
    void DoSpin();
    // The panel's wheel stopped: the reward card comes up.
    void OnCompletedRotation();
    // The reward card's tap: pays once the card is ready.
    void TapToGetReward();
    // Pays _RewardId.
    void DoCompletedRotation();
    // Refills the turns from the stored period start and restarts the count-down.
    void RefreshTime();

    // Queries for the player's helpers (the autoplay) and tests.
    int TurnsLeft() const;
    bool IsOpen() const { return IsEnable; }
    bool IsSpinning() const { return IsBusy; }
    bool IsRewardReady() const { return IsReadyToGetReward; }
    bool HasAdTicket() const;
    RewardId DrawnReward() const { return static_cast<RewardId>(_RewardId); }
    int SecondsToNextTurn() const { return _TimeForWaiting; }
    int BoxesWaiting() const { return boxesWaiting_; }
    // World positions of the ad and diamond spin buttons, the reward card and the close control.
    engine::Vector3 GetPositionSpinButton() const;
    engine::Vector3 GetPositionSpinGemButton() const;
    engine::Vector3 GetPositionReward() const;
    engine::Vector3 GetPositionClose() const;
    // The angle of the centre of the slice at `index` plus the whole turns (degrees).
    static float TargetAngle(int index, int maxPartItem, int maxRoundRotation);

    engine::Ref<UIWheelLucky> _UiWheelLucky;        // designer: the panel
    const WheelLuckyData* _WheelLuckyData = nullptr;  // designer: the slices
    float _SpeedRotation = 9;                         // designer: degrees per frame
    int _MaxRoundRotation = 4;                        // designer: whole turns per spin
    int _MaxPartItem = 4;                             // designer: equal parts of the wheel

    bool IsReadyToGetReward = false;  // the card may be tapped
    bool IsBusy = false;              // from the spin until the payout
    bool IsUpdate = false;            // the per-second routine runs
    bool IsEnable = false;            // the panel is open
    bool _IsReadyUpdate = false;      // the count-down runs
    int _RewardId = 0;                // the drawn RewardId
    int _TimeForWaiting = 0;          // seconds until the next turn

private:
    engine::Routine UpdateTime();
    void RefreshCountdownText();
    // Drops waiting boxes while the board has free cells; the rest stay stored.
    void PlaceWaitingBoxes();
    void SaveBoxesWaiting();
    static void SaveRewardWaiting(int rewardId);
    bool RefuseWithoutTurn();
    std::string RewardAmountText(RewardId id, int quantity) const;

    int boxesWaiting_ = 0;
};
