/*
 * Runs a timed coin boost whose remaining seconds are saved, counted down once per second and
 * refilled by rewarded ads. Start takes off the time spent away and starts UpdateTime, which ticks
 * and ends the boost; AddMoreCashTime fills it again. _CurrentTime and
 * PlayerData::TotalTimeMoreCash hold the same number and must change together, while _IsReadyToUse
 * says whether ticks use it up. The panel, the hub callbacks and the time callbacks follow that
 * state. A separate timer for the multi reward coins works from its own stamp in
 * RefreshMultiRewardCoins.
 */
#include "engagement/MoreCashManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ads/AdManagerExtension.h"
#include "ads/AnalyticsManagerExtension.h"
#include "board/GameActionManager.h"
#include "board/GameManager.h"
#include "engagement/MessageManagerExtension.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "frame/ActionManagerExtension.h"
#include "frame/ApplicationManager.h"
#include "frame/Contains.h"
#include "frame/GameConfig.h"
#include "state/Helper.h"
#include "state/PlayerData.h"
#include "ui/ApplicationLanguage.h"
#include "ui/SoundManagerExtension.h"
#include "ui/StringExtensions.h"
#include "ui/UIGameManager.h"

int MoreCashManager::RemainingAfter(int storedSeconds, const std::string& stamp) {
    // Adding time never stores more than the cap, so a value outside it was damaged.
    if (storedSeconds <= 0 || storedSeconds > GameConfig::TimeMoreCash) return 0;
    // The test below is negated so that a NaN also turns into 0.
    double elapsed = Helper::GetElapsedSeconds(stamp);
    // A clock set back gives no time, but takes none either.
    if (!(elapsed > 0)) elapsed = 0;
    if (elapsed >= storedSeconds) return 0;
    // The fraction is dropped: 600 stored seconds with 150.5 elapsed leave 449. The check above
    // keeps the result from going below 0.
    return static_cast<int>(static_cast<double>(storedSeconds) - elapsed);
}

void MoreCashManager::Awake() {
    Singleton<MoreCashManager>::Awake();
    if (engine::GameObject* panel = transform_hub.get()) panel->SetActive(false);
}

void MoreCashManager::Start() {
    // The button handlers hold a Ref and test it, so a press after the manager is gone does
    // nothing.
    engine::Ref<MoreCashManager> self(this);
    if (engine::Button* button = button_watch_ads.get())
        button->onClick = [self] {
            if (self) self->InteractWatchAds();
        };
    if (engine::Button* button = button_close.get())
        button->onClick = [self] {
            if (self) self->InteractClose();
        };
    if (engine::Button* button = button_watch_locked.get())
        button->onClick = [self] {
            if (self) self->ExplainWatchAdsLocked();
        };
    // An instance that is not the registered one stops here and leaves the saved time alone.
    if (!IsRegisteredInstance()) return;

    // The time away is taken off first and SaveRemaining then stamps the present. The other order
    // would lose the absence, and without a new stamp the next start would charge it twice.
    PlayerData::TotalTimeMoreCash = RemainingAfter(PlayerData::TotalTimeMoreCash, PlayerData::_LastTimeForMoreCash);
    SaveRemaining();
    _CurrentTime = PlayerData::TotalTimeMoreCash;
    if (_CurrentTime <= 0) {
        _IsReadyToUse = false;
        PostMoreCash(false);
        TellHubs(false);
    } else {
        _IsReadyToUse = true;
        PostMoreCash(true);
    }
    // The multiplier must be set before the earnings post below, so that its listeners calculate
    // with the right value.
    RefreshMoreCashValue();
    // The income per second on the HUD includes the boost found at start-up.
    PostUpdateEarningCoins();
    IsUpdate = true;
    // Started even with no time left: the loop then idles, and a later AddMoreCashTime is counted
    // without a second routine.
    StartCoroutine(UpdateTime());
}

// Saved on leaving and again on return: the count stands still while paused, so a
// kill after the return is charged only from the return on.
void MoreCashManager::OnApplicationPause(bool /*paused*/) {
    if (IsRegisteredInstance()) SaveRemaining();
}

void MoreCashManager::OnApplicationQuit() {
    if (IsRegisteredInstance()) SaveRemaining();
}

void MoreCashManager::OnDestroy() {
    if (IsRegisteredInstance()) {
        // Ends the UpdateTime loop. The time is saved next, and the dialog is released only if it
        // is still this one, so another open dialog stays registered.
        IsUpdate = false;
        SaveRemaining();
        if (ApplicationManager* application = ApplicationManager::Instance())
            if (application->CurrentDialog() == this) application->UnSetDialog(this);
    }
    Singleton<MoreCashManager>::OnDestroy();
}

void MoreCashManager::SaveRemaining() {
    PlayerData::SaveTotalTimeMoreCash();
    // A zero is saved without a new stamp, since RemainingAfter returns 0 for it before looking at
    // the stamp.
    if (PlayerData::TotalTimeMoreCash <= 0) return;
    PlayerData::_LastTimeForMoreCash = Helper::GetUtcTimeString();
    PlayerData::SaveTimeForMoreCash();
}

engine::Routine MoreCashManager::UpdateTime() {
    while (IsUpdate) {
        if (_IsReadyToUse) {
            // Starting from 2, the passes give 1 and then 0, and a third pass ends the boost, so
            // the text shows zero for about a second first.
            if (_CurrentTime != 0) {
                --_CurrentTime;
                // Ticks change only the value in memory; it reaches the store through
                // SaveRemaining or when the boost ends.
                PlayerData::TotalTimeMoreCash = _CurrentTime;
                UpdateProcessTime();
            } else {
                _IsReadyToUse = false;
                PlayerData::TotalTimeMoreCash = 0;
                PlayerData::SaveTotalTimeMoreCash();
                TellHubs(false);
                // Cleared before the two posts, so listeners that work out income no longer see
                // the boost.
                Contains::MultiRewardFromCoins = 0;
                PostMoreCash(false);
                PostUpdateEarningCoins();
            }
        }
        co_await engine::WaitForSeconds(1);
    }
}

// A new period and a top-up alike are stamped now by SaveRemaining.
void MoreCashManager::AddMoreCashTime(int seconds) {
    // Added in 64 bits so the sum cannot overflow before it is clamped. With 100 seconds left,
    // adding a full TimeMoreCash gives TimeMoreCash, not 100 more; a negative amount stops at 0.
    const long long total = static_cast<long long>(PlayerData::TotalTimeMoreCash) + seconds;
    PlayerData::TotalTimeMoreCash = static_cast<int>(std::clamp<long long>(total, 0, GameConfig::TimeMoreCash));
    _CurrentTime = PlayerData::TotalTimeMoreCash;
    SaveRemaining();

    // Shows the new time at once instead of at the next tick, so both time fields must be set by
    // now.
    UpdateProcessTime();
    TellHubs(true);
    _IsReadyToUse = true;
    RefreshMoreCashValue();
    PostMoreCash(true);
    PostUpdateEarningCoins();
}

// One second left already counts as off here, while RefreshMoreCashValue still grants the
// multiplier at 1.
bool MoreCashManager::IsEnableMoreCash() const { return PlayerData::TotalTimeMoreCash > 1; }

void MoreCashManager::RefreshMoreCashValue() {
    Contains::MultiRewardFromCoins = PlayerData::TotalTimeMoreCash > 0 ? kMultiRewardFromCoins : 0;
}

void MoreCashManager::UpdateProcessTime() {
    const std::string text = Helper::ConvertToTime(_CurrentTime);
    // The panel's widgets are updated only while it is open; the time subscribers below are told
    // in either case.
    if (IsEnable) {
        if (engine::Image* bar = time_process_bar.get())
            bar->fillAmount = std::clamp(static_cast<float>(_CurrentTime) / GameConfig::TimeMoreCash, 0.0f, 1.0f);
        if (engine::Text* shown = text_time_duration.get()) shown->SetText(text);
        // The button unlocks as soon as the time falls below the mark, not at the next opening.
        RefreshWatchButton();
    }
    // The loop walks a copy, so a callback may register or unregister while it runs. Its object
    // must stay alive until the round ends.
    const std::vector<TextCallback*> subscribers = HandleStateTimeText;
    for (TextCallback* callback : subscribers)
        if (callback && *callback) (*callback)(text);
}

void MoreCashManager::RefreshWatchButton() {
    // The limit itself is still locked: the button opens at one second below
    // kWatchAdsBelowSeconds.
    const bool open = PlayerData::TotalTimeMoreCash < kWatchAdsBelowSeconds;
    if (engine::Button* button = button_watch_ads.get()) button->interactable = open;
    // Greyed alone a green button still reads as pressable; the lock says it is not.
    if (engine::GameObject* icon = icon_watch_ads.get()) icon->SetActive(open);
    if (engine::GameObject* icon = icon_watch_locked.get()) icon->SetActive(!open);
}

void MoreCashManager::EnableHud() {
    if (ApplicationManager* application = ApplicationManager::Instance()) application->SetDialog(this);
    if (engine::GameObject* panel = transform_hub.get()) panel->SetActive(true);
    // Must be set before UpdateProcessTime, which would otherwise skip the bar and the text and
    // leave old values on the panel until the next tick.
    IsEnable = true;
    UpdateProcessTime();
    if (GameManager* board = GameManager::Instance()) board->DisableTouch();
    if (engine::Text* text = text_watch_ads.get()) text->SetText(ApplicationLanguage::Text_label_gimme_that);
    if (engine::Text* text = label_get_profit.get())
        text->SetText(StringExtensions::Format(ApplicationLanguage::Text_label_get_x_profit,
                                               std::to_string(GameConfig::RevenueCanGetFromMoreCash)));
    RefreshWatchButton();
}

// Gives board touches back and releases the dialog that EnableHud set. The count-down goes on;
// only the drawing of the panel stops.
void MoreCashManager::DisableHud() {
    if (GameManager* board = GameManager::Instance()) board->EnableTouch();
    if (engine::GameObject* panel = transform_hub.get()) panel->SetActive(false);
    if (ApplicationManager* application = ApplicationManager::Instance()) application->UnSetDialog(this);
    IsEnable = false;
}

void MoreCashManager::InteractClose() {
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnButton);
    DisableHud();
}

void MoreCashManager::InteractWatchAds() {
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnButton);
    if (AdManagerExtension::IsRewardVideoAvailable(this)) {
        // The ad finishes later, when the manager may be gone, so the callback tests the Ref
        // before it grants time.
        engine::Ref<MoreCashManager> self(this);
        AdManagerExtension::ExecuteRewardAds(this, [self] {
            if (self) self->OnWatchAdsCompleted();
        });
        return;
    }
    // No time is granted on this path; the player only gets the notice.
    AdManagerExtension::RefreshRewardVideo(this);
    if (ApplicationManager* application = ApplicationManager::Instance()) application->AlertNoAdsAvailable();
}

void MoreCashManager::OnWatchAdsCompleted() {
    AddMoreCashTime(GameConfig::TimeMoreCash);
    // AddMoreCashTime reaches the button only while the panel is open; this call covers a panel
    // closed during the ad.
    RefreshWatchButton();
    AnalyticsManagerExtension::RecordTouchButton(this, "watch_ads_more_cash");
}

void MoreCashManager::ExplainWatchAdsLocked() {
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnButton);
    // The message names the same limit that RefreshWatchButton tests, so text and lock agree.
    MessageManagerExtension::ShowMessage(
        this, StringExtensions::Format(ApplicationLanguage::Text_description_more_cash_full,
                                       Helper::ConvertToTime(kWatchAdsBelowSeconds)));
}

void MoreCashManager::RefreshMultiRewardCoins() {
    const int length = PlayerData::TotalTimeMultiRewardCoins;
    double elapsed = Helper::GetElapsedSeconds(PlayerData::_LastTimeMultiRewardCoins);
    // A clock set back takes nothing off, and a length beyond the cap was damaged.
    if (!(elapsed > 0)) elapsed = 0;
    // The stored length is never shortened while it runs; the rest is worked out from the stamp
    // each time. A length of 300 with 120 elapsed leaves 180, so the next check is set for 181
    // seconds.
    double remaining = length > 0 && length <= GameConfig::MaxTimeMultiRewardCoins ? length - elapsed : 0;
    if (!(remaining > 0)) remaining = 0;
    if (remaining > 0) {
        // Stopping the earlier check keeps a single one pending, however often this method is
        // called.
        if (handle_multi_reward_coins) StopCoroutine(handle_multi_reward_coins);
        // The extra second puts the next look past the end; waking a little early would find time
        // left and set another wait.
        handle_multi_reward_coins = StartCoroutine(PendingMultiRewardCheck(remaining + 1));
        if (UIGameManager* hud = UIGameManager::Instance()) hud->SetStateFxXCoins(true);
        return;
    }
    PlayerData::TotalTimeMultiRewardCoins = 0;
    PlayerData::SaveTotalTimeMultiRewardCoins();
    if (UIGameManager* hud = UIGameManager::Instance()) hud->SetStateFxXCoins(false);
    if (GameActionManager* actions = GameActionManager::Instance()) actions->SetMultiRewardCoins(0);
}

engine::Routine MoreCashManager::PendingMultiRewardCheck(double seconds) {
    co_await engine::WaitForSeconds(seconds);
    // Cleared before the call, because RefreshMultiRewardCoins would otherwise stop the very
    // routine that is calling it.
    handle_multi_reward_coins = {};
    RefreshMultiRewardCoins();
}

// Stores the pointer, not a copy, and ignores null and duplicates. The owner must unregister
// before the callback is destroyed, and it hears nothing until the next change of state.
void MoreCashManager::RegisterMoreCashHub(StateCallback* callback) {
    if (callback && std::find(HandleStateTimeHub.begin(), HandleStateTimeHub.end(), callback) == HandleStateTimeHub.end())
        HandleStateTimeHub.push_back(callback);
}

void MoreCashManager::UnRegisterMoreCashHub(StateCallback* callback) { std::erase(HandleStateTimeHub, callback); }

void MoreCashManager::RegisterMoreCashTime(TextCallback* callback) {
    if (callback &&
        std::find(HandleStateTimeText.begin(), HandleStateTimeText.end(), callback) == HandleStateTimeText.end())
        HandleStateTimeText.push_back(callback);
}

void MoreCashManager::UnRegisterMoreCashTime(TextCallback* callback) { std::erase(HandleStateTimeText, callback); }

// Calls from a copy for the same reason as UpdateProcessTime: a hub may unregister inside its
// callback.
void MoreCashManager::TellHubs(bool on) {
    const std::vector<StateCallback*> subscribers = HandleStateTimeHub;
    for (StateCallback* callback : subscribers)
        if (callback && *callback) (*callback)(on);
}

void MoreCashManager::PostMoreCash(bool on) {
    ActionManagerExtension::PostActionEvent(this, ActionEnums::ActionID::MoreCash, on);
}

// The post carries no value, so Contains::MultiRewardFromCoins has to be up to date before this is
// called.
void MoreCashManager::PostUpdateEarningCoins() {
    ActionManagerExtension::PostActionEvent(this, ActionEnums::ActionID::UpdateEarningCoins);
}
