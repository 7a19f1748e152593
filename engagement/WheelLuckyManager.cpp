/*
 * Keeps a small stock of spins that refills with real time, and takes each spin from button press
 * to payout. RefreshTime derives the turns from a stored time stamp, and a per-second routine only
 * counts the shown seconds down in between. A spin draws and stores its reward first; the panel
 * then turns, reports back through OnCompletedRotation, and a tap on the card leads to
 * DoCompletedRotation, which pays and clears the stored reward. IsBusy spans that whole path and
 * blocks further spins and closing.
 */
#include "engagement/WheelLuckyManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ads/AdManagerExtension.h"
#include "ads/AnalyticsManagerExtension.h"
#include "board/GameActionManager.h"
#include "board/GameManager.h"
#include "engagement/MessageManagerExtension.h"
#include "engagement/MissionEnums.h"
#include "engagement/MissionManagerExtension.h"
#include "engagement/MoreCashManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"
#include "frame/ActionManagerExtension.h"
#include "frame/ApplicationManager.h"
#include "frame/GameConfig.h"
#include "income/SpeedUpManager.h"
#include "state/Helper.h"
#include "state/PlayerData.h"
#include "ui/ApplicationLanguage.h"
#include "ui/SoundManagerExtension.h"
#include "ui/UIGameManager.h"

using ActionEnums::ActionID;

namespace {

constexpr int kPeriod = GameConfig::NextTimeWaitingForSpin;
constexpr int kMaxTurns = GameConfig::MaxNumberTurnForSpin;
// With 600 s and 3 turns this is 1800 s, enough to fill an empty stock. Clamping to it also keeps
// the later cast to int in range, however old the stamp is.
constexpr double kMaxAway = static_cast<double>(kPeriod) * kMaxTurns;  // time away counted at most

// Guards the cast of a stored number to RewardId. The stored -1 for "none" fails the test too.
bool IsWheelReward(int id) { return id >= 0 && id <= static_cast<int>(RewardId::Box); }

// A missing view or widget gives the zero vector, so the position getters below can be called
// without a panel.
engine::Vector3 PositionOf(const engine::Component* widget) {
    return widget ? widget->transform()->position() : engine::Vector3{};
}

}  // namespace

// Half a slice reaches the centre of slice 0, and each index adds a whole slice. With 4 parts and
// 4 whole turns, index 2 gives 45 + 180 + 1440 = 1665 degrees. The division is in whole degrees,
// so the parts must divide 360 evenly; the max avoids a division by zero.
float WheelLuckyManager::TargetAngle(int index, int maxPartItem, int maxRoundRotation) {
    const int slice = 360 / std::max(1, maxPartItem);
    return static_cast<float>(slice) * 0.5f + static_cast<float>(index * slice) + static_cast<float>(maxRoundRotation) * 360.0f;
}

void WheelLuckyManager::Awake() {
    Singleton<WheelLuckyManager>::Awake();
    if (UIWheelLucky* view = _UiWheelLucky.get()) view->Close();
}

void WheelLuckyManager::Start() {
    // Set before the routine starts, because its loop runs only while this is true. It also lets
    // OnApplicationPause recount.
    IsUpdate = true;
    if (UIWheelLucky* view = _UiWheelLucky.get(); view && _WheelLuckyData) view->InitIcons(*_WheelLuckyData);
    boxesWaiting_ = PlayerData::LoadPref(KeyBoxesWaiting, 0);
    if (boxesWaiting_ < 0 || boxesWaiting_ > kMaxBoxesWaiting) {
        engine::Log().warn("WheelLuckyManager: stored waiting boxes {} outside 0..{}, read as 0", boxesWaiting_,
                           kMaxBoxesWaiting);
        boxesWaiting_ = 0;
        SaveBoxesWaiting();
    }
    StartCoroutine(UpdateTime());
    RefreshTime();
}

void WheelLuckyManager::OnApplicationPause(bool paused) {
    // The count-down moves by routine steps, not by the clock, so after a pause it is worked out
    // again from the stored stamp.
    if (!paused && IsUpdate) RefreshTime();
}

void WheelLuckyManager::OnDestroy() {
    // The dialog slot is given up only if this panel holds it; another dialog's entry must stay.
    if (ApplicationManager* application = ApplicationManager::Instance())
        if (application->CurrentDialog() == this) application->UnSetDialog(this);
    IsUpdate = false;
    Singleton<WheelLuckyManager>::OnDestroy();
}

int WheelLuckyManager::TurnsLeft() const { return PlayerData::_LastNumberTurnSpin; }
bool WheelLuckyManager::HasAdTicket() const { return PlayerData::IsWatchAdsForSpin; }

// Settles a reward left from the last run once, then ticks every second until IsUpdate is cleared.
// Waiting boxes are tried on every tick, whether the panel is open or closed.
engine::Routine WheelLuckyManager::UpdateTime() {
    // One frame first, so the board has started before a reward left unpaid drops boxes.
    co_await engine::NextFrame();
    const int unpaid = PlayerData::LoadPref(KeyRewardWaiting, -1);
    if (IsWheelReward(unpaid)) {
        engine::Log().info("WheelLuckyManager: paying the reward of a spin the last run did not collect");
        _RewardId = unpaid;
        // Pays through the same path as a tapped card, which also resets the stored key, so the
        // reward is not paid again at the next start.
        DoCompletedRotation();
    } else if (unpaid != -1) {
        SaveRewardWaiting(-1);
    }
    while (IsUpdate) {
        PlaceWaitingBoxes();
        // The seconds are counted only while the panel is open. They go stale while it is closed,
        // which is why EnableWheelLuckyManager calls RefreshTime.
        if (_IsReadyUpdate && IsEnable) {
            if (_TimeForWaiting <= 0) {
                _TimeForWaiting = 0;
                _IsReadyUpdate = false;
                RefreshTime();
            } else {
                --_TimeForWaiting;
                RefreshCountdownText();
            }
        } else if (!IsEnable && PlayerData::_LastNumberTurnSpin < kMaxTurns &&
                   Helper::GetElapsedSeconds(PlayerData::_LastTimeSpinLucky) >= kPeriod) {
            // A turn came back while the panel is closed: the HUD's icon should say so.
            RefreshTime();
        }
        co_await engine::WaitForSeconds(1);
    }
}

// Recomputes everything from the stamp and the saved turns, so it can be called at any moment. It
// credits the periods that have passed, restarts the period if one was used up, then updates the
// HUD icon, the count-down and the panel.
void WheelLuckyManager::RefreshTime() {
    std::string& stamp = PlayerData::_LastTimeSpinLucky;
    if (!Helper::TryParseTimeString(stamp)) {
        engine::Log().warn("WheelLuckyManager: stored time stamp '{}' does not parse, read as never", stamp);
        stamp = Helper::GetDefaultUTCTimeString();
        PlayerData::SaveLastTimeSpinLucky();
    }
    // Whole seconds keep the wait an integer: 599.9 s counts as 599 and leaves 1 s. A clock less
    // than a second behind the stamp truncates to zero and does not restart the period.
    double elapsed = std::trunc(Helper::GetElapsedSeconds(stamp));
    // A clock set back before the period start would hold the turns for as long; the
    // period starts again from now instead.
    if (elapsed < 0) {
        stamp = Helper::GetUtcTimeString();
        PlayerData::SaveLastTimeSpinLucky();
        elapsed = 0;
    }
    elapsed = std::clamp(elapsed, 0.0, kMaxAway);

    // A reference, so the clamped result is written straight into the player's data before it is
    // saved.
    int& turns = PlayerData::_LastNumberTurnSpin;
    turns = std::clamp(turns + static_cast<int>(elapsed) / kPeriod, 0, kMaxTurns);
    PlayerData::SaveNumberTurnSpin();

    int wait = turns >= kMaxTurns ? 0 : kPeriod - static_cast<int>(elapsed);
    // A credited period must not be counted again by the next call, so the stamp moves to now.
    // From 0 turns and 700 s, one turn is added, the wait comes out as -100, and a full 600 s
    // period begins. At the maximum the stamp may stay old: the clamp absorbs it, and DoSpin
    // renews it.
    if (turns < kMaxTurns && wait <= 0) {
        stamp = Helper::GetUtcTimeString();
        PlayerData::SaveLastTimeSpinLucky();
        wait = kPeriod;
    }

    if (UIGameManager* hud = UIGameManager::Instance()) {
        if (turns >= 1)
            hud->EnableLuckyWheel();
        else
            hud->DisableLuckyWheel();
    }
    _TimeForWaiting = wait;
    _IsReadyUpdate = wait > 0 || turns < kMaxTurns;
    if (UIWheelLucky* view = _UiWheelLucky.get()) {
        view->RefreshTimeSpin(_IsReadyUpdate);
        view->RefreshUINumberSpin();
    }
    RefreshCountdownText();
}

void WheelLuckyManager::RefreshCountdownText() {
    UIWheelLucky* view = _UiWheelLucky.get();
    if (view && view->IsEnable) view->UpdateTimeNextSpin(Helper::ConvertToTime(_TimeForWaiting));
}

// Returns true when the press was refused, and has then already shown the message.
bool WheelLuckyManager::RefuseWithoutTurn() {
    if (PlayerData::_LastNumberTurnSpin > 0) return false;
    // Both buttons stay pressable with no turn: the player is told why nothing turns.
    MessageManagerExtension::ShowMessage(this, ApplicationLanguage::Text_label_come_back_later_for_spin);
    return true;
}

// Takes two presses: without a ticket the press offers an ad whose reward is only the ticket, and
// a later press finds the ticket and spins.
void WheelLuckyManager::DoSpinLuckyWheel() {
    if (IsBusy) return;
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnButton);
    if (RefuseWithoutTurn()) return;
    if (UIWheelLucky* view = _UiWheelLucky.get()) view->SetInteractLuckyButton();
    if (PlayerData::IsWatchAdsForSpin) {
        DoSpin();
        return;
    }
    if (!AdManagerExtension::IsRewardVideoAvailable(this)) {
        // Asks for another ad so that a later press may find one.
        AdManagerExtension::RefreshRewardVideo(this);
        if (ApplicationManager* application = ApplicationManager::Instance()) application->AlertNoAdsAvailable();
        return;
    }
    // The ad can finish after this object is gone, so the callback holds a Ref and checks it
    // instead of capturing this.
    engine::Ref<WheelLuckyManager> self(this);
    AdManagerExtension::ExecuteRewardAds(this, [self] {
        WheelLuckyManager* manager = self.get();
        if (!manager) return;
        PlayerData::SaveSateWatchAdsForSpin(true);
        if (UIWheelLucky* view = manager->_UiWheelLucky.get()) view->RefreshLanguageSpin();
        AnalyticsManagerExtension::RecordTouchButton(manager, "watch_reward_ads_for_spin");
    });
}

void WheelLuckyManager::DoSpinLuckyGem() {
    if (IsBusy) return;
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnButton);
    // Checked before the payment, so no diamonds are asked for when there is no turn to use.
    if (RefuseWithoutTurn()) return;
    ApplicationManager* application = ApplicationManager::Instance();
    if (!application) return;
    if (!application->IsMinusCurrency(GameConfig::DiamondsForSpin, 0, CurrencyId::Diamonds)) {
        application->AlertNotEnoughCurrency(CurrencyId::Diamonds);
        return;
    }
    DoSpin();
    ActionManagerExtension::PostActionEvent(this, ActionID::RefreshUIDiamonds);
}

// The result is fixed here and the wheel only acts it out. If several slices pay the same reward,
// the wheel stops at the first of them; the amount is looked up from that same slice, so picture
// and payout agree.
void WheelLuckyManager::DoSpin() {
    if (!_WheelLuckyData || _WheelLuckyData->GetSize() == 0) return;
    const RewardId drawn = _WheelLuckyData->GetRandomReward();
    _RewardId = static_cast<int>(drawn);
    const int index = _WheelLuckyData->GetIndexReward(drawn);
    // Stored before anything turns: a game that ends before the card is tapped pays it
    // at the next start.
    SaveRewardWaiting(_RewardId);
    if (UIWheelLucky* view = _UiWheelLucky.get()) {
        view->SetRotation(TargetAngle(index, _MaxPartItem, _MaxRoundRotation), _SpeedRotation);
        view->SetCloseInteractable(false);
    }
    int& turns = PlayerData::_LastNumberTurnSpin;
    // No period runs while the stock is full, so the first spin from full starts one now. With the
    // old stamp, the RefreshTime below would hand the turn straight back. Below the maximum the
    // running period goes on: spinning from 2 turns after 200 s still leaves 400 s to wait.
    if (turns >= kMaxTurns) {
        PlayerData::_LastTimeSpinLucky = Helper::GetUtcTimeString();
        PlayerData::SaveLastTimeSpinLucky();
    }
    turns = std::max(0, turns - 1);
    PlayerData::SaveNumberTurnSpin();
    IsBusy = true;
    RefreshTime();
    MissionManagerExtension::PostMissionEvent(this, MissionId::Spin);
    SoundManagerExtension::PlayAudioSound(this, SoundId::ClickSpin);
}

// Pays nothing: it brings up the card and leaves the payout to TapToGetReward. Taps count only
// after the card's animation has called back.
void WheelLuckyManager::OnCompletedRotation() {
    IsReadyToGetReward = false;
    PlayerData::SaveSateWatchAdsForSpin(false);
    UIWheelLucky* view = _UiWheelLucky.get();
    if (!view) return;
    view->RefreshLanguageSpin();
    const RewardId id = DrawnReward();
    const engine::Sprite* icon = _WheelLuckyData ? _WheelLuckyData->GetIcon(id) : nullptr;
    const int quantity = _WheelLuckyData ? _WheelLuckyData->GetQuantity(id) : 0;
    engine::Ref<WheelLuckyManager> self(this);
    view->EnableAnimationReward(icon, RewardAmountText(id, quantity), [self] {
        if (WheelLuckyManager* manager = self.get()) manager->IsReadyToGetReward = true;
    });
}

void WheelLuckyManager::TapToGetReward() {
    if (!IsReadyToGetReward) return;
    // Cleared before paying, so a second tap on the same card cannot pay again.
    IsReadyToGetReward = false;
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnButton);
    DoCompletedRotation();
    if (UIWheelLucky* view = _UiWheelLucky.get()) view->CloseReward();
}

// Reached from the card's tap and from UpdateTime at start. Only the reward's id is stored, so the
// amount is read from the wheel data at the time of payment, and is 0 without data.
void WheelLuckyManager::DoCompletedRotation() {
    const RewardId id = DrawnReward();
    const int quantity = _WheelLuckyData ? _WheelLuckyData->GetQuantity(id) : 0;
    switch (id) {
        case RewardId::X5RewardCoins:
            if (GameActionManager* actions = GameActionManager::Instance()) actions->SetMultiRewardCoins(quantity);
            if (MoreCashManager* moreCash = MoreCashManager::Instance()) moreCash->RefreshMultiRewardCoins();
            break;
        case RewardId::Diamonds:
            if (GameActionManager* actions = GameActionManager::Instance()) {
                actions->InstanceFxDiamonds({0, 0, 0}, actions->GetPositionHubDiamonds(), quantity);
            } else {
                // Without the board's controller there is no fly-in, so the balance is raised,
                // saved and announced here.
                PlayerData::Diamonds += quantity;
                PlayerData::SaveDiamonds();
                ActionManagerExtension::PostActionEvent(this, ActionID::RefreshUIDiamonds);
            }
            break;
        case RewardId::SpeedUp:
            if (SpeedUpManager* speedUp = SpeedUpManager::Instance()) speedUp->AddSpeedUP(quantity);
            break;
        case RewardId::Box:
            // The cap keeps the stored number within the range Start accepts; a larger one would
            // load as 0. With 98 waiting, a win of 5 gives 100.
            boxesWaiting_ = std::min(kMaxBoxesWaiting, boxesWaiting_ + quantity);
            SaveBoxesWaiting();
            PlaceWaitingBoxes();
            // The rest drop as cells free up; the player is told why they are not there yet.
            if (boxesWaiting_ > 0)
                if (ApplicationManager* application = ApplicationManager::Instance()) application->AlertNoMorePark();
            break;
        // The wheel data loader rejects Cash, so this case has nothing to pay.
        case RewardId::Cash: break;
    }
    IsBusy = false;
    // Cleared only after the payout above, so a spin whose payout was never reached stays stored
    // for the next start.
    SaveRewardWaiting(-1);
    if (UIWheelLucky* view = _UiWheelLucky.get()) view->SetCloseInteractable(true);
}

// With 3 boxes waiting and 2 free cells, two are placed and one stays for a later tick.
void WheelLuckyManager::PlaceWaitingBoxes() {
    if (boxesWaiting_ <= 0) return;
    GameManager* board = GameManager::Instance();
    if (!board) return;
    const int before = boxesWaiting_;
    while (boxesWaiting_ > 0 && board->IsFreeIndexGrid()) {
        // The free count is compared before and after because it alone shows whether a box landed.
        // Without the break, a board that makes no box would keep this loop running forever.
        const int free = board->GetFreeCount();
        board->SetRandomReward();
        if (board->GetFreeCount() >= free) break;  // no box could be made: keep it waiting
        --boxesWaiting_;
    }
    // This runs every second, so the count is written only when it changed.
    if (boxesWaiting_ != before) SaveBoxesWaiting();
}

void WheelLuckyManager::SaveBoxesWaiting() { PlayerData::SavePref(KeyBoxesWaiting, boxesWaiting_); }

void WheelLuckyManager::SaveRewardWaiting(int rewardId) { PlayerData::SavePref(KeyRewardWaiting, rewardId); }

// The x5 coins and the speed-up are measured in seconds and shown as a time; other rewards are
// counts, such as "x2".
std::string WheelLuckyManager::RewardAmountText(RewardId id, int quantity) const {
    switch (id) {
        case RewardId::X5RewardCoins:
        case RewardId::SpeedUp: return Helper::ConvertToTime(quantity);
        default: return "x" + std::to_string(quantity);
    }
}

void WheelLuckyManager::EnableWheelLuckyManager() {
    if (ApplicationManager* application = ApplicationManager::Instance()) application->SetDialog(this);
    UIWheelLucky* view = _UiWheelLucky.get();
    if (view) {
        view->EnableHud();
        view->SetCloseInteractable(!IsBusy);
    }
    if (GameManager* board = GameManager::Instance()) board->DisableTouch();
    IsEnable = true;
    RefreshTime();
}

void WheelLuckyManager::DisableWheelLuckyManager() {
    // While a spin is unpaid the panel has to stay, since its card is where the player collects.
    if (IsBusy) return;
    if (ApplicationManager* application = ApplicationManager::Instance()) application->UnSetDialog(this);
    if (UIWheelLucky* view = _UiWheelLucky.get()) view->Close();
    if (GameManager* board = GameManager::Instance()) board->EnableTouch();
    IsEnable = false;
}

engine::Vector3 WheelLuckyManager::GetPositionSpinButton() const {
    const UIWheelLucky* view = _UiWheelLucky.get();
    return PositionOf(view ? view->spin_button.get() : nullptr);
}

engine::Vector3 WheelLuckyManager::GetPositionSpinGemButton() const {
    const UIWheelLucky* view = _UiWheelLucky.get();
    return PositionOf(view ? view->spin_button_gem.get() : nullptr);
}

engine::Vector3 WheelLuckyManager::GetPositionReward() const {
    const UIWheelLucky* view = _UiWheelLucky.get();
    return PositionOf(view ? view->_PanelImageReward.get() : nullptr);
}

engine::Vector3 WheelLuckyManager::GetPositionClose() const {
    const UIWheelLucky* view = _UiWheelLucky.get();
    return PositionOf(view ? view->close_button.get() : nullptr);
}
