/*
 * Runs a timed bonus counted in whole seconds, together with the dialog that offers more of it.
 * InitTime brings the stored seconds up to date and starts UpdateTime, a routine that stays alive
 * with no time left and idles until AddSpeedUP turns the count-down on. Both offers end in
 * AddSpeedUP, one through the ad's callback and the other after a payment.
 * PlayerData::TotalTimeSpeedUp and _CurrentTime hold the same seconds and must change together,
 * because a tick writes the second over the first. State changes go out as action events and
 * through the view to its subscribers.
 */
#include "income/SpeedUpManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ads/AdManagerExtension.h"
#include "ads/AnalyticsManagerExtension.h"
#include "board/GameActionManager.h"
#include "board/GameManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"
#include "frame/ActionManagerExtension.h"
#include "frame/ApplicationManager.h"
#include "frame/GameConfig.h"
#include "frame/PoolEnums.h"
#include "frame/PoolExtension.h"
#include "state/Helper.h"
#include "state/PlayerData.h"
#include "ui/ApplicationLanguage.h"
#include "ui/SoundManagerExtension.h"
#include "ui/StringExtensions.h"

using ActionEnums::ActionID;

namespace {

constexpr int kWaysToSpeedUp = 2;  // the ad and the diamonds, as the dialog's text says

// The handler keeps a Ref and looks it up at each click, so a button that outlives the manager
// does nothing instead of calling a dead object.
void Connect(const engine::Ref<engine::Button>& button, engine::Ref<SpeedUpManager> self,
             void (SpeedUpManager::*operation)()) {
    if (engine::Button* target = button.get())
        target->onClick = [self, operation] {
            if (SpeedUpManager* manager = self.get()) (manager->*operation)();
        };
}

}  // namespace

int SpeedUpManager::MaxTime() { return static_cast<int>(GameConfig::MaxTimeSpeedUp); }

void SpeedUpManager::Awake() {
    Singleton<SpeedUpManager>::Awake();
    // The flag is static and outlives the object, so a new manager has to clear what an earlier
    // one may have left.
    IsEnabled = false;
    if (UISpeedUpManager* view = _UiSpeedUpManager.get()) view->Hide();
}

void SpeedUpManager::Start() {
    engine::Ref<SpeedUpManager> self(this);
    Connect(_ButtonFree, self, &SpeedUpManager::FreeSpeedUp);
    Connect(_ButtonDiamonds, self, &SpeedUpManager::BuySpeedUpDiamonds);
    Connect(_ButtonClose, self, &SpeedUpManager::DisableHud);
    InitTime();
}

void SpeedUpManager::InitTime() {
    // From here on the pause, quit and destroy handlers may save. Earlier, the stored pair still
    // awaits its catch-up, and a fresh stamp on it would wipe out the time away.
    hasStarted_ = true;
    int& total = PlayerData::TotalTimeSpeedUp;
    // Damaged values load as none left, so no store edit ever pays beyond the cap.
    if (total < 0 || total > MaxTime()) {
        engine::Log().warn("SpeedUpManager: stored time left {} s is outside 0..{}, read as 0", total, MaxTime());
        total = 0;
    }
    if (!Helper::TryParseTimeString(PlayerData::_LastTimeForSpeedUp)) {
        engine::Log().warn("SpeedUpManager: stored time stamp '{}' does not parse, read as never",
                           PlayerData::_LastTimeForSpeedUp);
        PlayerData::_LastTimeForSpeedUp = Helper::GetDefaultUTCTimeString();
    }
    if (total > 0) {
        // A clock set back before the stamp gives nothing back; the time away is never negative.
        const double away = std::max(0.0, std::trunc(Helper::GetElapsedSeconds(PlayerData::_LastTimeForSpeedUp)));
        // The comparison is made in double before the cast, so an absence too long for an int ends
        // as 0 and never reaches the conversion. With 200 s stored and 50.7 s away, trunc gives 50
        // and 150 s remain.
        total = away >= total ? 0 : total - static_cast<int>(away);
    }
    SaveRemaining();

    _CurrentTime = total;
    if (_CurrentTime <= 0) {
        // Set before the event is posted, so a listener that asks IsRunning gets the new state.
        IsReadyToUse = false;
        ActionManagerExtension::PostActionEvent(this, ActionID::SpeedUp, false);
        if (UISpeedUpManager* view = _UiSpeedUpManager.get()) view->NotifyState(false);
    } else {
        IsReadyToUse = true;
        ActionManagerExtension::PostActionEvent(this, ActionID::SpeedUp, true);
    }
    ActionManagerExtension::PostActionEvent(this, ActionID::UpdateEarningCoins);

    // Must precede StartCoroutine's first tick: the routine ends as soon as it wakes and finds
    // this false.
    IsUpdate = true;
    SetFixedTexts();
    RefreshTime();
    StartCoroutine(UpdateTime());
}

// The tick that reaches 0 only shows it, and the state changes one tick later: from 2 the ticks
// give 1, then 0, then off. Ticks do not save; if the game dies in between, the next start
// subtracts everything since the last stamp, which covers these seconds too.
engine::Routine SpeedUpManager::UpdateTime() {
    while (true) {
        co_await engine::WaitForSeconds(1);
        if (!IsUpdate) co_return;
        // Waits on instead of ending, so AddSpeedUP never has to start a second routine, which
        // would count twice as fast.
        if (!IsReadyToUse) continue;
        if (_CurrentTime != 0) {
            --_CurrentTime;
            PlayerData::TotalTimeSpeedUp = _CurrentTime;
            RefreshTime();
            continue;
        }
        IsReadyToUse = false;
        if (UISpeedUpManager* view = _UiSpeedUpManager.get()) view->NotifyState(false);
        PlayerData::TotalTimeSpeedUp = 0;
        PlayerData::SaveTotalTimeSpeedUp();
        PostState(false);
    }
}

void SpeedUpManager::OnApplicationPause(bool paused) {
    if (!hasStarted_) return;
    // A resume clears the flag, so a later destruction saves again; a destruction during the pause
    // keeps the stamp written when the pause began.
    hasLeft_ = paused;
    // Resumed: the count-down stood still while paused, so the time left holds from now.
    if (PlayerData::TotalTimeSpeedUp > 0) SaveRemaining();
}

void SpeedUpManager::OnApplicationQuit() {
    if (!hasStarted_) return;
    SaveRemaining();
    hasLeft_ = true;
}

void SpeedUpManager::OnDestroy() {
    if (ApplicationManager* application = ApplicationManager::Instance())
        if (application->CurrentDialog() == this) application->UnSetDialog(this);
    // A duplicate that is not the registered instance must leave the stored time and the shared
    // open flag alone.
    if (IsRegisteredInstance()) {
        if (hasStarted_ && !hasLeft_) SaveRemaining();
        IsEnabled = false;
    }
    IsUpdate = false;
    Singleton<SpeedUpManager>::OnDestroy();
}

// Total and stamp are written as a pair: a reduced total beside an old stamp would lose the same
// absence twice. At 0 the old stamp may stay, since InitTime reads the elapsed time only for a
// positive total.
void SpeedUpManager::SaveRemaining() {
    PlayerData::SaveTotalTimeSpeedUp();
    if (PlayerData::TotalTimeSpeedUp <= 0) return;
    PlayerData::_LastTimeForSpeedUp = Helper::GetUtcTimeString();
    PlayerData::SaveTimeForSpeedUp();
}

void SpeedUpManager::AddSpeedUP(int quantity) {
    int& total = PlayerData::TotalTimeSpeedUp;
    // Seconds beyond the cap are lost: with a cap of 600, for example, 550 + 150 leaves 600.
    total = std::clamp(total + quantity, 0, MaxTime());
    RefreshTime();
    if (UISpeedUpManager* view = _UiSpeedUpManager.get()) view->NotifyState(true);
    // Without this copy the next tick would write the old count over the new total and the added
    // time would vanish.
    _CurrentTime = total;
    // Also the start of a new period: the stamp is written with the time left.
    SaveRemaining();
    IsReadyToUse = true;
    PostState(true);
}

// At exactly 1 s this is already false, while IsRunning stays true for two more ticks until
// UpdateTime switches off.
bool SpeedUpManager::IsEnableSpeedUp() { return PlayerData::TotalTimeSpeedUp > 1; }

void SpeedUpManager::PostState(bool running) {
    ActionManagerExtension::PostActionEvent(this, ActionID::SpeedUp, running);
    ActionManagerExtension::PostActionEvent(this, ActionID::UpdateEarningCoins);
}

void SpeedUpManager::FreeSpeedUp() {
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnButton);
    if (AdManagerExtension::IsRewardVideoAvailable(this)) {
        // The video may finish after the manager is gone; the callback then finds no object and
        // adds nothing. No time is added before the callback runs.
        engine::Ref<SpeedUpManager> self(this);
        AdManagerExtension::ExecuteRewardAds(this, [self] {
            SpeedUpManager* manager = self.get();
            if (!manager) return;
            manager->AddSpeedUP(GameConfig::TimeSpeedUp);
            AnalyticsManagerExtension::RecordTouchButton(manager, "watch_ads_for_speed_up");
        });
        return;
    }
    AdManagerExtension::RefreshRewardVideo(this);
    if (ApplicationManager* application = ApplicationManager::Instance()) application->AlertNoAdsAvailable();
}

void SpeedUpManager::BuySpeedUpDiamonds() {
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnButton);
    ApplicationManager* application = ApplicationManager::Instance();
    // With no ApplicationManager nothing can be charged, so no time is given either.
    if (!application) return;
    // A button that does nothing leaves the player guessing: too few diamonds say so.
    if (!application->IsMinusCurrency(GameConfig::_DiamondBuySpeedUp, 0, CurrencyId::Diamonds)) {
        application->AlertNotEnoughCurrency(CurrencyId::Diamonds);
        return;
    }
    AddSpeedUP(GameConfig::TimeSpeedUp);
    ActionManagerExtension::PostActionEvent(this, ActionID::RefreshUIDiamonds);
    if (GameActionManager* actions = GameActionManager::Instance()) {
        const engine::Vector3 at = GetPositionSpeedUpWithDiamonds();
        actions->InstanceFxTapDiamonds(at.x, at.y, at.z);
    }
    AnalyticsManagerExtension::RecordTouchButton(this, "buy_speed_update_diamonds");
}

void SpeedUpManager::RefreshTime() {
    const std::string text = Helper::ConvertToTime(PlayerData::TotalTimeSpeedUp);
    UISpeedUpManager* view = _UiSpeedUpManager.get();
    if (!view) return;
    // The bar and the dialog's text are written only while the dialog is enabled, but subscribers
    // get the text on every call. With 150 s left of a maximum of 600, the bar would stand at
    // 0.25.
    if (view->IsEnable) {
        if (engine::Image* bar = view->_ImageProcessTime.get())
            bar->fillAmount = std::clamp(static_cast<float>(PlayerData::TotalTimeSpeedUp) / GameConfig::MaxTimeSpeedUp, 0.0f, 1.0f);
        if (engine::Text* time = view->_TextProcessTime.get()) time->SetText(text);
    }
    view->NotifyTime(text);
}

void SpeedUpManager::SetFixedTexts() {
    UISpeedUpManager* view = _UiSpeedUpManager.get();
    if (!view) return;
    if (engine::Text* text = view->_TextFree.get()) text->SetText(ApplicationLanguage::Text_label_free);
    if (engine::Text* text = view->_TextDiamonds.get()) text->SetText(std::to_string(GameConfig::_DiamondBuySpeedUp));
    if (engine::Text* text = view->_TextDescription.get())
        text->SetText(StringExtensions::Format(ApplicationLanguage::Text_description_add_seconds,
                                               std::to_string(GameConfig::TimeSpeedUp)));
}

// Runs at each opening, unlike SetFixedTexts, which InitTime calls once, so these texts pick up
// strings that changed in between.
void SpeedUpManager::SetLocalizedTexts() {
    UISpeedUpManager* view = _UiSpeedUpManager.get();
    if (!view) return;
    if (engine::Text* text = view->_DescriptionAddSeconds.get())
        text->SetText(StringExtensions::Format(ApplicationLanguage::Text_description_add_seconds,
                                               std::to_string(GameConfig::TimeSpeedUp)));
    if (engine::Text* text = view->_LabelFree.get()) text->SetText(ApplicationLanguage::Text_label_free);
    if (engine::Text* text = view->_LabelSpeedUp.get()) text->SetText(ApplicationLanguage::Text_label_speed_up);
    if (engine::Text* text = view->_DescriptionSpeedIn.get())
        text->SetText(StringExtensions::Format(ApplicationLanguage::Text_description_speed_in, std::to_string(kWaysToSpeedUp)));
}

void SpeedUpManager::EnableHud() {
    if (ApplicationManager* application = ApplicationManager::Instance()) application->SetDialog(this);
    UISpeedUpManager* view = _UiSpeedUpManager.get();
    if (view) view->Show();
    SetLocalizedTexts();
    RefreshTime();
    if (GameManager* board = GameManager::Instance()) board->DisableTouch();
    // DisableHud uses this to tell a new start from an extension: opened at 0 and closed with 150
    // s left plays the effect, opened at 20 s does not.
    IsDisplaySpeedUp = PlayerData::TotalTimeSpeedUp == 0;
    IsEnabled = true;
}

void SpeedUpManager::DisableHud() {
    if (ApplicationManager* application = ApplicationManager::Instance()) application->UnSetDialog(this);
    if (UISpeedUpManager* view = _UiSpeedUpManager.get()) view->Hide();
    if (GameManager* board = GameManager::Instance()) board->EnableTouch();
    if (IsDisplaySpeedUp && PlayerData::TotalTimeSpeedUp > 0) ShowStartedEffect();
    IsDisplaySpeedUp = false;
    IsEnabled = false;
}

void SpeedUpManager::ShowStartedEffect() {
    engine::GameObject* effect = PoolExtension::GetPool(PoolEnums::PoolId::FxUIDisplaySpeedUp, false);
    if (!effect) return;
    // Positioned before activation, so a reused effect does not first appear where it last stood.
    effect->transform()->SetPosition({0, 0, 0});
    effect->SetActive(true);
}

// Without a view the handler is dropped silently, so _UiSpeedUpManager has to be set before anyone
// registers. The owner pointer is what the matching UnRegister call passes to remove it.
void SpeedUpManager::RegisterSpeedUpHub(const void* owner, UISpeedUpManager::StateHandler handler) {
    if (UISpeedUpManager* view = _UiSpeedUpManager.get()) view->RegisterState(owner, std::move(handler));
}

void SpeedUpManager::UnRegisterSpeedUpHub(const void* owner) {
    if (UISpeedUpManager* view = _UiSpeedUpManager.get()) view->UnRegisterState(owner);
}

void SpeedUpManager::RegisterSpeedUpTime(const void* owner, UISpeedUpManager::TimeHandler handler) {
    if (UISpeedUpManager* view = _UiSpeedUpManager.get()) view->RegisterTime(owner, std::move(handler));
}

void SpeedUpManager::UnRegisterSpeedUpTime(const void* owner) {
    if (UISpeedUpManager* view = _UiSpeedUpManager.get()) view->UnRegisterTime(owner);
}

// Falls back to the origin when the view or its price text is missing, and the diamond tap effect
// then plays there.
engine::Vector3 SpeedUpManager::GetPositionSpeedUpWithDiamonds() const {
    const UISpeedUpManager* view = _UiSpeedUpManager.get();
    const engine::Text* price = view ? view->_TextDiamonds.get() : nullptr;
    return price ? price->transform()->position() : engine::Vector3{};
}
