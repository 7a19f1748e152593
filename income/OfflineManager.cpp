/*
 * Turns the time since the last stored stamp into a coin offer, shows it and pays it once.
 * EnableOfflineProfit computes the offer and opens the panel; a plain collect, a finished video or
 * a diamond purchase all end in DisableOfflineManager, which closes the panel and calls
 * UpdateValueEarned. The last two first multiply the stored offer in CollectMultiplied. _IsOpen
 * guards the panel's actions and _IsOffered the payout, so repeated or late calls change nothing.
 */
#include "income/OfflineManager.h"

#include <cmath>

#include "ads/AdManagerExtension.h"
#include "board/GameActionManager.h"
#include "board/GameManager.h"
#include "frame/ActionManagerExtension.h"
#include "frame/ApplicationManager.h"
#include "frame/CurrencyId.h"
#include "frame/GameConfig.h"
#include "income/OfflineData.h"
#include "income/UIOfflineManager.h"
#include "state/Helper.h"
#include "state/PlayerData.h"
#include "ui/ApplicationLanguage.h"
#include "ui/SoundManagerExtension.h"
#include "ui/StringExtensions.h"
#include "ui/UIGameManager.h"

namespace {

void StoreTimeOnline() {
    PlayerData::_LastTimeOnline = Helper::GetUtcTimeString();
    PlayerData::SaveLastTimeOnline();
}

}  // namespace

// Gives up the dialog slot if this panel still holds it, so the application manager is not left
// pointing at a destroyed dialog; another dialog's hold is left alone.
void OfflineManager::OnDestroy() {
    if (ApplicationManager* application = ApplicationManager::Instance())
        if (application->CurrentDialog() == this) application->UnSetDialog(this);
    Singleton<OfflineManager>::OnDestroy();
}

void OfflineManager::EnableOfflineProfit(double profitPerSec, int profitUnit) {
    // A stamp that does not read would count from the year 2000 and pay the cap; it is
    // taken as now instead, so it pays nothing.
    if (!Helper::TryParseTimeString(PlayerData::_LastTimeOnline)) {
        PlayerData::_LastTimeOnline = Helper::GetUtcTimeString();
        PlayerData::SaveLastTimeOnline();
        return;
    }
    // For example, 10 hours away under an 8 hour cap gives 36000 seconds, cut to 28800. Without a
    // table the result is 0, and the return below is taken before the table is read.
    const double away = Helper::GetElapsedSeconds(PlayerData::_LastTimeOnline);
    const double seconds = _OfflineData ? _OfflineData->GetMaxSeconds(away) : 0;
    // A clock set back gives a negative absence; a rate under one coin a second at unit
    // 0 would offer crumbs.
    const bool belowOneCoin = profitUnit <= 0 && !(profitPerSec >= 1);
    // Written as a negated comparison so that a NaN is refused too.
    if (!(seconds > 0) || belowOneCoin) {
        PlayerData::SaveLastTimeOnline();
        return;
    }
    // The table's shares are whole percents; read back through float, 70 % would come
    // out a hair short and the panel would show 05:35:59 for a capped 8 h.
    const float share = _OfflineData->GetPercentProfit(static_cast<int>(seconds / 3600));
    // Rounding to six decimals turns the float nearest 0.7 back into the double 0.7, so 28800
    // capped seconds give 20160 paid ones, shown as 5 h 36 min.
    const double percent = std::round(static_cast<double>(share) * 1e6) / 1e6;
    paid_seconds = seconds * percent;
    Helper::AddValue(_RevenueOffline, _RevenueUnit, profitPerSec, profitUnit, paid_seconds);
    _IsOffered = true;

    UIOfflineManager* view = _UiOfflineManager.get();
    // The panel is optional: without it the offer still opens and can be collected.
    if (view) {
        view->UpdateTextRevenue(RevenueText(1));
        view->EnableWatchAds();
    }
    EnableOfflineManager();
    if (view) {
        // The time paid for, not the real absence.
        view->SetTimeAway(StringExtensions::Format(ApplicationLanguage::Text_description_get_revenue_for_times,
                                                   Helper::ConvertToTime(paid_seconds)));
        view->SetRevenueFromAds(RevenueText(GameConfig::RevenueCanGetFromAds));
        view->SetRevenueFromDiamonds(RevenueText(GameConfig::RevenueCanGetFromDiamond));
    }
}

// Works on local copies, so previewing the video and diamond amounts leaves the stored offer
// untouched. The unit is fixed again after the multiplication, which can push the value out of its
// range.
std::string OfflineManager::RevenueText(double times) const {
    double value = _RevenueOffline * times;
    int unit = _RevenueUnit;
    Helper::FixUnit(value, unit);
    ApplicationManager* application = ApplicationManager::Instance();
    return "$" + (application ? application->AppendFromUnit(value, unit) : std::to_string(value));
}

void OfflineManager::EnableOfflineManager() {
    if (ApplicationManager* application = ApplicationManager::Instance()) application->SetDialog(this);
    if (UIOfflineManager* view = _UiOfflineManager.get()) view->EnableHud();
    if (GameManager* board = GameManager::Instance()) board->DisableTouch();
    _IsOpen = true;
    SoundManagerExtension::PlayAudioSound(this, SoundId::WelcomeBackDialog);
}

void OfflineManager::EnableHud() {
    // Only an offer not yet collected opens the panel.
    if (_IsOffered && !_IsOpen) EnableOfflineManager();
}

void OfflineManager::DisableHud() { DisableOfflineManager(); }

void OfflineManager::DisableOfflineManager() {
    if (!_IsOpen) return;
    // Cleared before the calls below, so a nested DisableHud from one of them returns at once
    // instead of closing and paying twice.
    _IsOpen = false;
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnButton);
    if (ApplicationManager* application = ApplicationManager::Instance()) application->UnSetDialog(this);
    if (UIOfflineManager* view = _UiOfflineManager.get()) view->Close();
    if (GameManager* board = GameManager::Instance()) board->EnableTouch();
    UpdateValueEarned();
    SoundManagerExtension::PlayAudioSound(this, SoundId::OfflineGetCoins);
}

void OfflineManager::WatchAdsForRevenue() {
    if (!_IsOpen) return;
    if (AdManagerExtension::IsRewardVideoAvailable(this)) {
        // The video ends later, perhaps after the scene is gone, so the callback holds a Ref and
        // tests it rather than using a bare this pointer.
        engine::Ref<OfflineManager> self(this);
        AdManagerExtension::ExecuteRewardAds(this, [self] {
            if (self) self->OnWatchAdsCompleted();
        });
        return;
    }
    AdManagerExtension::RefreshRewardVideo(this);
    if (ApplicationManager* application = ApplicationManager::Instance()) application->AlertNoAdsAvailable();
}

void OfflineManager::OnWatchAdsCompleted() {
    // A video that ends after the panel closed pays nothing more.
    if (!_IsOpen) return;
    CollectMultiplied(GameConfig::RevenueCanGetFromAds);
}

// The open check comes before the spending, so a tap arriving after the panel closed costs no
// diamonds. When the spending is refused, the panel stays open with the offer unchanged and the
// other ways to collect remain.
void OfflineManager::UseDiamondForRevenue() {
    if (!_IsOpen) return;
    ApplicationManager* application = ApplicationManager::Instance();
    if (!application) return;
    if (!application->IsMinusCurrency(GameConfig::DiamondUseForRevenueOffline, 0, CurrencyId::Diamonds)) {
        application->AlertNotEnoughCurrency(CurrencyId::Diamonds);
        return;
    }
    ActionManagerExtension::PostActionEvent(this, ActionEnums::ActionID::RefreshUIDiamonds);
    OnBuyCompleted();
}

void OfflineManager::OnBuyCompleted() {
    if (!_IsOpen) return;
    CollectMultiplied(GameConfig::RevenueCanGetFromDiamond);
}

// The offer is multiplied in place before closing, because closing pays whatever the fields hold:
// an offer of 100 with times 7 is stored, shown and paid as 700. Both callers require an open
// panel and this closes it, so the factors cannot stack.
void OfflineManager::CollectMultiplied(double times) {
    _RevenueOffline *= times;
    Helper::FixUnit(_RevenueOffline, _RevenueUnit);
    if (UIOfflineManager* view = _UiOfflineManager.get()) {
        view->DisableWatchAds();
        view->UpdateTextRevenue(RevenueText(1));
    }
    DisableOfflineManager();
}

void OfflineManager::UpdateValueEarned() {
    if (!_IsOffered) return;
    // Dropped before paying, so the same offer cannot be credited twice.
    _IsOffered = false;
    GameActionManager* actions = GameActionManager::Instance();
    UIGameManager* hud = UIGameManager::Instance();
    if (actions && hud) {
        // The flight credits the coins piece by piece and saves them with the last one.
        actions->InstanceFxCoins({0, 0, 0}, hud->GetPositionHubCoins(), _RevenueOffline, _RevenueUnit);
        // The stamp moves to now in both branches; otherwise the absence just paid would count
        // again at the next computation.
        StoreTimeOnline();
        ApplicationManager* application = ApplicationManager::Instance();
        if (application)
            actions->FxDisplayGold(0, 0, 0, "+" + application->AppendFromCashUnit(_RevenueOffline, _RevenueUnit));
        return;
    }
    // Without the coin flight nothing else credits the amount, so the balance is raised and saved
    // here and the counter is told to refresh.
    Helper::AddValue(PlayerData::Coins, PlayerData::CoinUnit, _RevenueOffline, _RevenueUnit);
    PlayerData::SaveCoins();
    StoreTimeOnline();
    ActionManagerExtension::PostActionEvent(this, ActionEnums::ActionID::RefreshUICoins);
}
