/*
 * Runs the level-up panel from the announcement of a level to the payout. Init prepares the
 * figures, a routine waits until no other dialog is up, then the panel opens and plays its
 * animation before the buttons accept a tap. Either button ends in OnGetReward, which records the
 * reward and closes the panel. Two flags steer this: is_animation_level is up from Prepare to the
 * end of the animation, and _IsOpen from EnableHud to DisableHud. A level arriving while the panel
 * is open waits in pendingLevel_.
 */
#include "progression/LevelPlayerManager.h"

#include <cstdint>
#include <string_view>

#include "ads/AdManagerExtension.h"
#include "ads/AnalyticsManagerExtension.h"
#include "board/GameActionManager.h"
#include "board/GameManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "frame/ApplicationManager.h"
#include "online/KessaSDKManager.h"
#include "online/ShowExchange.h"
#include "progression/DollarBonus.h"
#include "ui/ApplicationLanguage.h"
#include "ui/SoundManagerExtension.h"
#include "ui/StringExtensions.h"

namespace {

engine::GameObject* ObjectOf(const engine::Ref<engine::GameObject>& object) { return object.get(); }

// A reference that is unset is skipped, so a layout may leave out optional parts.
void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* target = object.get()) target->SetActive(shown);
}

void SetScale(const engine::Ref<engine::GameObject>& object, float scale) {
    if (engine::GameObject* target = object.get()) target->transform()->SetLocalScale({scale, scale, scale});
}

}  // namespace

void LevelPlayerManager::Awake() {
    Singleton<LevelPlayerManager>::Awake();
    Show(transform_hub, false);
}

void LevelPlayerManager::Start() {
    // The click handlers hold a Ref and test it before use, so a click that outlives the panel
    // does nothing.
    engine::Ref<LevelPlayerManager> self(this);
    if (engine::Button* close = _ButtonClose.get())
        close->onClick = [self] {
            if (self) self->InteractClose();
        };
    if (engine::Button* twice = _ButtonDouble.get())
        twice->onClick = [self] {
            if (self) self->InteractDoubleReward();
        };
}

void LevelPlayerManager::OnDestroy() {
    if (ApplicationManager* application = ApplicationManager::Instance())
        if (application->CurrentDialog() == this) application->UnSetDialog(this);
    Singleton<LevelPlayerManager>::OnDestroy();
}

void LevelPlayerManager::Init(int level) {
    // From Prepare until the animation ends a further level is ignored, which also stops a second
    // opening routine from starting while the first still waits for the dialog slot.
    if (is_animation_level) return;
    if (_IsOpen) {
        // The open panel still shows (and pays) its own level; this one follows it.
        bool waiting = pendingLevel_ != 0;
        // Only the newest level is kept: with 5 on screen, 6 and then 7 arriving, 7 is shown next.
        // The routine started for 6 picks it up, so a second one is not needed.
        pendingLevel_ = level;
        if (!waiting) StartCoroutine(WaitForClose());
        return;
    }
    Prepare(level);
    StartCoroutine(WaitForDialog());
}

void LevelPlayerManager::Prepare(int level) {
    Level = level;
    LogAnalyticsEvent("RoleLevel", level);
    // Raised before the wait for the slot, not when the animation starts, so that Init and the
    // buttons are already blocked during the wait.
    is_animation_level = true;

    if (Level > maxLavel) {
        Show(lig, false);
        Show(rate, false);
        Show(box, false);
    } else {
        Show(lig, true);
        // Both stay hidden until the check below answers, so extras from an earlier level do not
        // linger.
        Show(rate, false);
        Show(box, false);
        CheckCashOut();
    }

    // Drawn once and kept, so the amount on the panel is the same one OnGetReward records.
    meiyuan = _DollarBonus ? _DollarBonus->Draw(Level) : 0;
    if (engine::Text* text = my.get()) text->SetText(DollarBonus::Text(meiyuan));
    InitReward(level);
}

void LevelPlayerManager::InitReward(int level) {
    // The leading :: names the type, because the member of the same name hides it inside the
    // class.
    RewardLevelUpProperty = _RewardLevelup ? _RewardLevelup->GetReward(level) : ::RewardLevelUpProperty{};
    if (engine::Text* text = reward_text_diamonds.get()) text->SetText(std::to_string(RewardLevelUpProperty.diamond_reward));
    if (engine::Text* text = reward_text_coins.get()) {
        ApplicationManager* application = ApplicationManager::Instance();
        // Without an application manager the bare number is shown and its unit is left out.
        text->SetText(application ? application->AppendFromCashUnit(RewardLevelUpProperty.coins_reward,
                                                                     RewardLevelUpProperty.coins_unit_reward)
                                  : std::to_string(RewardLevelUpProperty.coins_reward));
    }
}

engine::Routine LevelPlayerManager::WaitForDialog() {
    while (true) {
        ApplicationManager* application = ApplicationManager::Instance();
        // Without an application manager there is no slot to wait for, so the panel opens at once.
        if (!application || !application->IsDialogEnable) break;
        co_await engine::NextFrame();
    }
    // There is no co_await between the last test and this call, so no other routine can take the
    // slot in between.
    EnableHud();
    co_await OpeningAnimation();
}

engine::Routine LevelPlayerManager::WaitForClose() {
    while (_IsOpen || is_animation_level) co_await engine::NextFrame();
    // Read only after the wait, so a later Init can still replace it. It is cleared before Prepare
    // so that a level arriving during the next panel counts as the first one waiting and starts
    // its own routine.
    int level = pendingLevel_;
    pendingLevel_ = 0;
    if (level == 0) co_return;
    Prepare(level);
    co_await WaitForDialog();
}

engine::Routine LevelPlayerManager::OpeningAnimation() {
    if (engine::GameObject* board = ObjectOf(transform_board)) {
        board->transform()->SetLocalScale({0, 0, 0});
        engine::Tween::Scale(board->transform(), 1.0f, kBoardScaleSeconds);
    }
    // The buttons are shrunk to nothing until the end, since taps are refused while the animation
    // runs.
    SetButtonsScale(0);
    co_await engine::WaitForSeconds(kBeforeLevelSeconds);

    SoundManagerExtension::PlayAudioSound(this, SoundId::PlayerLevelUp);
    engine::Text* number = text_level.get();
    if (number) {
        // Starts from the previous level and switches after the spin: for level 8 it shows 7, then
        // 8.
        number->SetText(std::to_string(Level - 1));
        number->transform()->SetLocalScale({0, 0, 0});
        engine::Tween::Scale(number->transform(), kLevelBigScale, kLevelScaleSeconds).SetEase(engine::Ease::OutBack);
    }
    co_await engine::WaitForSeconds(kLevelScaleSeconds);

    float spin = 0;
    if (engine::ClipAnimation* animation = animation_rotation_level.get()) {
        animation->SetEnabled(true);
        animation->Play(clip_animation_level);
        spin = animation->length;
    }
    // The wait lasts as long as the clip; without an animation component spin stays 0.
    co_await engine::WaitForSeconds(spin);

    // Fetched again from the reference, as the component may have gone during the wait.
    if (engine::ClipAnimation* animation = animation_rotation_level.get()) {
        animation->Stop();
        animation->SetEnabled(false);
    }
    number = text_level.get();
    if (number) {
        // Stopping the clip can leave the number turned, so it is set upright before it shrinks
        // back.
        number->transform()->SetLocalEulerAngles({0, 0, 0});
        engine::Ref<engine::Text> target(number);
        engine::Tween::Scale(number->transform(), 1.0f, kLevelScaleSeconds)
            .SetEase(engine::Ease::InBack)
            .OnComplete([target] {
                GameActionManager* actions = GameActionManager::Instance();
                if (!target || !actions) return;
                // The position is read when the shrink completes, so the effect appears where the
                // number is then.
                engine::Vector3 at = target->transform()->position();
                actions->InstanceFxTapFlower(at.x, at.y, at.z);
            });
        number->SetText(std::to_string(Level));
    }
    // Taps count from here on, while the buttons are still growing.
    is_animation_level = false;
    for (engine::GameObject* button : {ObjectOf(transform_double_reward), ObjectOf(transform_close_reward)})
        if (button) engine::Tween::Scale(button->transform(), 1.0f, kButtonsScaleSeconds).SetEase(engine::Ease::OutBack);
}

void LevelPlayerManager::SetButtonsScale(float scale) {
    SetScale(transform_double_reward, scale);
    SetScale(transform_close_reward, scale);
}

void LevelPlayerManager::InteractClose() {
    if (is_animation_level) return;
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnButton);
    OnGetReward(1);
    RecordTouchButton("get_double_reward_level_up");
}

void LevelPlayerManager::InteractDoubleReward() {
    // The buttons only show once the animation ended; a tap before that is not a choice.
    if (is_animation_level) return;
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnButton);
    if (AdManagerExtension::IsRewardVideoAvailable(this)) {
        engine::Ref<LevelPlayerManager> self(this);
        // The reward is paid by the callback, not here, so the panel stays open during the video;
        // an unfinished one leaves the choice open.
        AdManagerExtension::ExecuteRewardAds(this, [self] {
            if (self) self->OnWatchAdsCompleted();
        });
        RecordTouchButton("watch_ads_double_reward_level_up");
        return;
    }
    // With no video ready nothing is paid and the panel stays open, so the player can still close
    // it for the single reward.
    AdManagerExtension::RefreshRewardVideo(this);
    if (ApplicationManager* application = ApplicationManager::Instance()) application->AlertNoAdsAvailable();
}

void LevelPlayerManager::OnWatchAdsCompleted() { OnGetReward(2); }

void LevelPlayerManager::OnGetReward(int times) {
    // A second collect of the same panel (a late video completion) pays nothing more.
    if (!_IsOpen) return;
    if (Level < maxLavel) {
        // times is 1 for a plain close and 2 after a video. It multiplies the gems only; the
        // dollar bonus is recorded once either way.
        int gems = times * kGemsPerCollect;
        RecordAccount("racerDiamond", gems, "CarDiaRoleUp" + std::to_string(Level));
        if (GameManager* board = GameManager::Instance()) board->FxGem(gems);
        RecordAccount("racerDollar", meiyuan, "CarDolRoleUp" + std::to_string(Level));
    }
    if (times == 2) LogAnalyticsEvent("DoubleLevelup", Level);
    // Closing comes last and clears _IsOpen, which is what makes a second collect do nothing. It
    // also lets WaitForClose go on to a waiting level.
    DisableHud();
}

void LevelPlayerManager::EnableHud() {
    // Taking the slot keeps other panels that wait on IsDialogEnable from opening over this one;
    // DisableHud gives it back.
    if (ApplicationManager* application = ApplicationManager::Instance()) application->SetDialog(this);
    Show(transform_hub, true);
    if (GameManager* board = GameManager::Instance()) board->DisableTouch();
    _IsOpen = true;
    // The labels are set at each opening, so a language changed in between is picked up.
    RefreshLanguage();
}

void LevelPlayerManager::DisableHud() {
    // Remembered before the flag is cleared, because the steps below depend on whether the panel
    // was really open.
    bool wasOpen = _IsOpen;
    _IsOpen = false;
    if (GameManager* board = GameManager::Instance()) board->EnableTouch();
    Show(transform_hub, false);
    ApplicationManager* application = ApplicationManager::Instance();
    if (!application) return;
    // Releasing a slot this panel does not hold would clear another panel's open flag.
    if (!wasOpen && application->CurrentDialog() != this) return;
    application->UnSetDialog(this);
    // Runs after the slot is released, and only when an open panel was closed.
    if (wasOpen) application->CheckPlayerLevelRate();
}

void LevelPlayerManager::RefreshLanguage() {
    if (engine::Text* text = label_level_up.get()) text->SetText(ApplicationLanguage::Text_label_level_up);
    if (engine::Text* text = label_reward.get()) text->SetText(ApplicationLanguage::Text_description_here_your_reward);
    // The "2" must stay in step with the factor OnWatchAdsCompleted passes to OnGetReward.
    if (engine::Text* text = label_reward_double.get())
        text->SetText(StringExtensions::Format(ApplicationLanguage::Text_description_revenue_from_ads, "2"));
}

// The cash-out extras show exactly when the player is signed in and not blocked.
void LevelPlayerManager::CheckCashOut() {
    // The gate is created as a child on first use and kept for later levels.
    if (!cashOutGate_) {
        engine::GameObject* gate = engine::GameObject::Create("CashOutGate", transform());
        cashOutGate_ = gate->AddComponent<ShowExchange>();
    }
    engine::Ref<LevelPlayerManager> self(this);
    // The answer may come after the panel has gone, hence the Ref tested inside.
    cashOutGate_->Check([self](bool open) {
        LevelPlayerManager* panel = self.get();
        if (!panel) return;
        Show(panel->rate, open);
        Show(panel->box, open);
    });
}

void LevelPlayerManager::RecordAccount(const char* key, double number, const std::string& info) {
    KessaSDKManager* account = KessaSDKManager::Instance();
    if (!account) {
        // Without the account service the amount is only logged and not kept for later; the panel
        // still closes normally.
        engine::Log().debug("LevelPlayerManager: no account service for {} {} {}", key, number, info);
        return;
    }
    account->Record(key, number, info);
}

void LevelPlayerManager::RecordTouchButton(const char* name) {
    AnalyticsManagerExtension::RecordTouchButton(nullptr, name);
}

void LevelPlayerManager::LogAnalyticsEvent(const char* name, int level) {
    // "RoleLevel" carries the level; "DoubleLevelup" has no parameter.
    if (std::string_view(name) == "RoleLevel") {
        AnalyticsManagerExtension::LogEvent(name, {{"level", std::int64_t{level}}});
    } else {
        AnalyticsManagerExtension::LogEvent(name);
    }
}
