/*
 * Runs a free diamond offer that is paid for by watching a video and then locked for a waiting
 * time. The stored time of the last payout is the authority: RefreshTime derives the remaining
 * seconds and the lock from it, and the coroutine merely counts the display down between such
 * readings. A press goes through TakeFreeOffer to the video and, on completion, to
 * OnFreeOfferWatched, which pays, writes a new stamp and locks the offer again.
 */
#include "progression/DiamondManager.h"

#include <cmath>

#include "ads/AdManagerExtension.h"
#include "board/GameActionManager.h"
#include "board/GameManager.h"
#include "engine/core/Log.h"
#include "frame/ActionManagerExtension.h"
#include "frame/ApplicationManager.h"
#include "progression/DiamondItemView.h"
#include "progression/UIDiamondManager.h"
#include "state/Helper.h"
#include "state/PlayerData.h"
#include "state/Vector.h"
#include "ui/ApplicationLanguage.h"

int DiamondManager::WaitSeconds(double elapsed, int waitSeconds) {
    // Written as a negation so that NaN is caught along with negative times; both give no wait.
    if (!(elapsed >= 0)) return 0;
    // Rounded up so the offer stays locked until the wait is fully over: 59.5 of 60 seconds leaves
    // 0.5, shown as 1.
    const double left = std::ceil(static_cast<double>(waitSeconds) - elapsed);
    return left > 0 ? static_cast<int>(left) : 0;
}

void DiamondManager::Start() {
    FillOffer();
    RefreshTime();
    // Must be set before the coroutine starts, since its loop ends as soon as this is false.
    IsUpdate = true;
    StartCoroutine(CountDown());
}

void DiamondManager::OnDestroy() {
    IsUpdate = false;
    if (ApplicationManager* application = ApplicationManager::Instance())
        if (application->CurrentDialog() == this) application->UnSetDialog(this);
    Singleton<DiamondManager>::OnDestroy();
}

void DiamondManager::OnApplicationPause(bool paused) {
    if (!paused) RefreshTime();
}

void DiamondManager::FillOffer() {
    UIDiamondManager* view = _UiDiamondManager.get();
    DiamondItemView* item = view ? view->_ItemViewFree.get() : nullptr;
    if (!item) return;
    // Init unlocks the card, so the lock is saved here and put back afterwards.
    const bool locked = item->IsLocked;
    item->Init(ApplicationLanguage::GetText(_Offer.CaptionKey), _Offer.Diamonds,
               _Offer.SaleKey.empty() ? std::string() : ApplicationLanguage::GetText(_Offer.SaleKey));
    item->SetLocked(locked);
}

void DiamondManager::EnableHud() {
    if (ApplicationManager* application = ApplicationManager::Instance()) application->SetDialog(this);
    // The caption and sale texts follow the language chosen since the last opening.
    FillOffer();
    if (UIDiamondManager* view = _UiDiamondManager.get()) view->Show();
    if (GameManager* board = GameManager::Instance()) board->DisableTouch();
    RefreshTime();
    IsEnable = true;
}

void DiamondManager::DisableHud() {
    // Remembered before the flag is cleared, because the slot release below depends on it.
    const bool wasOpen = IsEnable;
    IsEnable = false;
    if (UIDiamondManager* view = _UiDiamondManager.get()) view->Hide();
    if (GameManager* board = GameManager::Instance()) board->EnableTouch();
    ApplicationManager* application = ApplicationManager::Instance();
    // Releasing a slot the shop does not hold would clear another panel's open flag.
    if (application && (wasOpen || application->CurrentDialog() == this)) application->UnSetDialog(this);
}

void DiamondManager::RefreshTime() {
    _TimeForWaiting = WaitSeconds(Helper::GetElapsedSeconds(PlayerData::_LastTimeWatchAdsForFreeDiamonds),
                                  _Offer.WaitSeconds);
    // Despite its name, true means the wait is still running and the offer is locked.
    _IsReadyUpdate = _TimeForWaiting > 0;
    UIDiamondManager* view = _UiDiamondManager.get();
    if (!view) return;
    view->ShowWaiting(_TimeForWaiting);
    if (DiamondItemView* item = view->_ItemViewFree.get()) item->SetLocked(_IsReadyUpdate);
}

engine::Routine DiamondManager::CountDown() {
    while (IsUpdate) {
        co_await engine::WaitForSeconds(1);
        // The shop may have been destroyed during the second just waited.
        if (!IsUpdate) break;
        // While the shop is closed nothing counts; opening recomputes from the stamp.
        if (!_IsReadyUpdate || !IsEnable) continue;
        if (_TimeForWaiting > 0) {
            --_TimeForWaiting;
            if (UIDiamondManager* view = _UiDiamondManager.get()) view->ShowWaiting(_TimeForWaiting);
        }
        // At zero the stamp decides at once, so the offer never sits at 00:00 still locked.
        if (_TimeForWaiting <= 0) {
            _TimeForWaiting = 0;
            _IsReadyUpdate = false;
            // If the stamp still leaves time, this sets the count and the lock again and the
            // countdown goes on.
            RefreshTime();
        }
    }
}

void DiamondManager::TakeFreeOffer() {
    // Recomputed on the press, because the displayed count can lag behind the clock.
    RefreshTime();
    if (_IsReadyUpdate) return;
    if (AdManagerExtension::IsRewardVideoAvailable(this)) {
        // The video can finish after the shop is gone; the Ref then drops the completion, and
        // nothing is paid.
        engine::Ref<DiamondManager> self(this);
        AdManagerExtension::ExecuteRewardAds(this, [self] {
            if (self) self->OnFreeOfferWatched();
        });
        return;
    }
    // A press that does nothing would look broken: the player is told there is no video.
    AdManagerExtension::RefreshRewardVideo(this);
    if (ApplicationManager* application = ApplicationManager::Instance()) application->AlertNoAdsAvailable();
}

void DiamondManager::OnFreeOfferWatched() {
    // A second completion within the wait pays nothing more.
    RefreshTime();
    if (_IsReadyUpdate) return;
    const int diamonds = _Offer.Diamonds;
    // With an action manager the amount is handed to the diamond effect; without one the balance
    // is raised, saved and announced here. Doing both would hand out the amount twice.
    if (GameActionManager* actions = GameActionManager::Instance()) {
        actions->InstanceFxDiamonds(Vector::Vector3Zero, actions->GetPositionHubDiamonds(), diamonds);
    } else {
        PlayerData::Diamonds += diamonds;
        PlayerData::SaveDiamonds();
        ActionManagerExtension::PostActionEvent(this, ActionEnums::ActionID::RefreshUIDiamonds);
    }
    // The stamp is written only after a payout, so an unfinished video costs no wait. It must
    // precede the refresh below, which reads it to lock the offer.
    PlayerData::_LastTimeWatchAdsForFreeDiamonds = Helper::GetUtcTimeString();
    PlayerData::SaveLastTimeWatchAdsForFreeDiamonds();
    RefreshTime();
}
