/*
 * Renders the HUD's counters from the shared player state and keeps them current while the scene
 * runs. Start draws each counter once and joins the action bus; OnDestroy leaves it again. The
 * coin, coca and diamond events carry no value that is used here: their handlers read PlayerData
 * afresh, so the balance must be stored before the event is sent. The level and experience texts
 * have no listener and change only when another part calls their update methods. Widget references
 * are resolved at each use, and an empty one skips that element alone.
 */
#include "ui/UIGameManager.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"
#include "frame/ActionManagerExtension.h"
#include "frame/ApplicationManager.h"
#include "frame/Contains.h"
#include "income/EarningManager.h"
#include "state/PlayerData.h"
#include "ui/ApplicationLanguage.h"
#include "ui/StringExtensions.h"
#include "engagement/MissionManager.h"

using ActionEnums::ActionID;

namespace {

// Compares with the object's own active flag first, so repeating the same state makes no SetActive
// call.
void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    engine::GameObject* target = object.get();
    if (target && target->activeSelf() != shown) target->SetActive(shown);
}

// Play is called only when the effect is not running, so a repeated "on" leaves it undisturbed.
// "Off" goes to Stop each time, running or not.
void SetPlaying(const engine::Ref<engine::ParticleEffect>& effect, bool on) {
    engine::ParticleEffect* target = effect.get();
    if (!target) return;
    if (on) {
        if (!target->isPlaying()) target->Play();
    } else {
        target->Stop();
    }
}

// A missing component gives a default-constructed vector, so the position getters return a value
// even when the element is not in the layout.
engine::Vector3 PositionOf(const engine::Component* component) {
    return component ? component->transform()->position() : engine::Vector3{};
}

engine::Vector3 PositionOf(const engine::Ref<engine::GameObject>& object) {
    return object ? object->transform()->position() : engine::Vector3{};
}

}  // namespace

void UIGameManager::Start() {
    _IsInteractReady = true;
    // Read once and kept: InteractBuyItems places its tap effect here on each press, so a later
    // move of the price text does not move the effect.
    position_box = PositionOf(item_price_buy.get());
    // Zero is no car level. It makes InitDataBuy see a change of level and load the catalogue
    // entry, where an equal level would only refresh the price.
    level_buying = 0;
    // Level 1 is a request, not a promise: InitDataBuy raises it to the shop's quick-buy floor
    // when that is higher.
    InitDataBuy(1);
    UpdateTextCoins();
    UpdateTextDiamonds();
    UpdateTextCoca();
    UpdateTextLevel();
    UpdateTextExp();
    RegisterListeners();
    UpdateTextProfitPerSec();
    // The bus reports only what happens from now on, so a mission completed before this point is
    // picked up by asking once.
    RefreshMissionHint();
}

// The callbacks are bound to this object, so they come off the bus before the base class does its
// own teardown.
void UIGameManager::OnDestroy() {
    RemoveListeners();
    Singleton<UIGameManager>::OnDestroy();
}

// The flag makes a second call do nothing, so no handler is registered twice. An event added here
// needs its counterpart in RemoveListeners.
void UIGameManager::RegisterListeners() {
    if (listening_) return;
    listening_ = true;
    using namespace ActionManagerExtension;
    RegisterActionEvent(this, ActionID::RefreshUICoins, ActionCallback::Bind(this, &UIGameManager::HandleOnRefreshCoins));
    RegisterActionEvent(this, ActionID::RefreshUICoca, ActionCallback::Bind(this, &UIGameManager::HandleOnRefreshCoca));
    RegisterActionEvent(this, ActionID::RefreshUIDiamonds,
                        ActionCallback::Bind(this, &UIGameManager::HandleOnRefreshDiamonds));
    RegisterActionEvent(this, ActionID::SetStateInteractUI,
                        ActionCallback::Bind(this, &UIGameManager::HandleStateInteractUi));
    RegisterActionEvent(this, ActionID::RefreshLanguage,
                        ActionCallback::Bind(this, &UIGameManager::HandleStateRefreshLanguage));
    RegisterActionEvent(this, ActionID::RefreshUICompleteMission,
                        ActionCallback::Bind(this, &UIGameManager::HandleStateMissionComplete));
    RegisterActionEvent(this, ActionID::SpeedUp, ActionCallback::Bind(this, &UIGameManager::HandleSpeedUp));
    RegisterActionEvent(this, ActionID::MoreCash, ActionCallback::Bind(this, &UIGameManager::HandleMoreCash));
}

// Each callback is built anew from the same object and method as at registration, so the two lists
// must agree in event and method, pair by pair.
void UIGameManager::RemoveListeners() {
    if (!listening_) return;
    listening_ = false;
    using namespace ActionManagerExtension;
    RemoveActionEvent(this, ActionID::RefreshUICoins, ActionCallback::Bind(this, &UIGameManager::HandleOnRefreshCoins));
    RemoveActionEvent(this, ActionID::RefreshUICoca, ActionCallback::Bind(this, &UIGameManager::HandleOnRefreshCoca));
    RemoveActionEvent(this, ActionID::RefreshUIDiamonds,
                      ActionCallback::Bind(this, &UIGameManager::HandleOnRefreshDiamonds));
    RemoveActionEvent(this, ActionID::SetStateInteractUI,
                      ActionCallback::Bind(this, &UIGameManager::HandleStateInteractUi));
    RemoveActionEvent(this, ActionID::RefreshLanguage,
                      ActionCallback::Bind(this, &UIGameManager::HandleStateRefreshLanguage));
    RemoveActionEvent(this, ActionID::RefreshUICompleteMission,
                      ActionCallback::Bind(this, &UIGameManager::HandleStateMissionComplete));
    RemoveActionEvent(this, ActionID::SpeedUp, ActionCallback::Bind(this, &UIGameManager::HandleSpeedUp));
    RemoveActionEvent(this, ActionID::MoreCash, ActionCallback::Bind(this, &UIGameManager::HandleMoreCash));
}

void UIGameManager::HandleOnRefreshCoins(const ActionParam&) { UpdateTextCoins(); }
void UIGameManager::HandleOnRefreshCoca(const ActionParam&) { UpdateTextCoca(); }
void UIGameManager::HandleOnRefreshDiamonds(const ActionParam&) { UpdateTextDiamonds(); }
// The flag closes the panel buttons through BeginButton. InteractBuyItems does not read it, so
// quick-buy still works while the HUD is locked.
void UIGameManager::HandleStateInteractUi(const ActionParam& param) { _IsInteractReady = UnboxBool(param, true); }
// The profit line is put together from a translated pattern, so a change of language has to render
// it again.
void UIGameManager::HandleStateRefreshLanguage(const ActionParam&) { UpdateTextProfitPerSec(); }
void UIGameManager::HandleStateMissionComplete(const ActionParam&) { RefreshMissionHint(); }
void UIGameManager::HandleSpeedUp(const ActionParam& param) { SetStateFxSpeedUp(UnboxBool(param)); }
void UIGameManager::HandleMoreCash(const ActionParam& param) { SetStateMoreCash(UnboxBool(param)); }

// A balance is an amount with a unit beside it. Both go to the formatter together, as the amount
// alone does not tell the value.
void UIGameManager::UpdateTextCoins() {
    engine::Text* text = _TextCoins.get();
    ApplicationManager* application = ApplicationManager::Instance();
    if (text && application) text->SetText(application->GetPlayerCoinsText(PlayerData::Coins, PlayerData::CoinUnit));
}

void UIGameManager::UpdateTextCoca() {
    engine::Text* text = _TextCoca.get();
    ApplicationManager* application = ApplicationManager::Instance();
    if (text && application) text->SetText(application->GetPlayerCocaText(PlayerData::Coca, PlayerData::CocaUnit));
}

void UIGameManager::UpdateTextDiamonds() {
    if (engine::Text* text = _TextDiamonds.get()) text->SetText(std::to_string(PlayerData::Diamonds));
}

void UIGameManager::UpdateTextLevel() {
    if (engine::Text* text = _TextLevel.get()) text->SetText(std::to_string(PlayerData::Level));
}

void UIGameManager::UpdateTextExp() {
    engine::Image* bar = _LevelProcess.get();
    engine::Text* text = _TextExp.get();
    // A requirement of zero or less stands for the highest level. Handling it first also keeps the
    // division below away from zero.
    if (Contains::ExpNeedReach <= 0) {
        if (bar) {
            // Kill rather than Complete: the fill is set by hand next, and a tween left running
            // would write over it.
            engine::Tween::Kill(bar);
            bar->fillAmount = 1;
        }
        if (text) text->SetText(ApplicationLanguage::Text_label_maxed);
        return;
    }
    if (bar) {
        // A fill still running from the last gain jumps to its end first.
        engine::Tween::Complete(bar, false);
        // Both operands become floats, since integer division would give 0 until the level is
        // full. With 30 of 120 points the fill is 0.25. With 150 of 120 it would be 1.25 and is
        // held at 1, while the text still reads "150/120".
        float fill = static_cast<float>(PlayerData::Exp) / static_cast<float>(Contains::ExpNeedReach);
        engine::Tween::Fill(bar, fill < 0 ? 0 : (fill > 1 ? 1 : fill), kExpFillSeconds);
    }
    if (text)
        text->SetText(StringExtensions::Format(
            "{0}/{1}", {std::to_string(PlayerData::Exp), std::to_string(Contains::ExpNeedReach)}));
}

void UIGameManager::UpdateTextProfitPerSec() {
    engine::Text* text = _TextProfitPerSec.get();
    if (!text) return;
    EarningManager* earning = EarningManager::Instance();
    // Without an earning manager the line shows a zero amount. With an empty pattern as well, the
    // result is "$0/s".
    std::string profit = earning ? earning->GetProfitPerSec() : std::string("$0");
    const std::string& pattern = ApplicationLanguage::Text_description_earning_each_sec;
    text->SetText(pattern.empty() ? profit + "/s" : StringExtensions::Format(pattern, profit));
}

void UIGameManager::SetStateFxSpeedUp(bool on) { SetPlaying(FxSpeedUp, on); }
void UIGameManager::SetStateMoreCash(bool on) { SetPlaying(FxMultiCoins, on); }
void UIGameManager::SetStateFxXCoins(bool on) { SetPlaying(FxX5Coins, on); }

// A turn is waiting: besides its clip the icon turns slowly, round and round.
void UIGameManager::EnableLuckyWheel() {
    // The clip is played on each call, while the turn below starts only when none is active.
    if (engine::ClipAnimation* animation = animation_control_icon_lucky_wheel.get())
        animation->Play(animation_clip_icon_lucky_wheel);
    engine::GameObject* icon = transform_icon_lucky_wheel.get();
    // A second endless tween on the same icon would compete with the first for its rotation, so an
    // active one is left to run.
    if (!icon || iconTurning_.IsActive()) return;
    // Linear easing keeps the speed even across the seam between two turns; an eased turn would
    // slow down at each one. A full circle in 6 seconds is 60 degrees per second, and -1 repeats
    // it without end.
    iconTurning_ = engine::Tween::LocalRotate(icon->transform(), {0, 0, -360}, kWheelIconTurnSeconds)
                       .SetEase(engine::Ease::Linear)
                       .SetLoops(-1);
}

void UIGameManager::DisableLuckyWheel() {
    // The tween has to end before the angles are reset, or its next step would tilt the icon
    // again. The cleared handle lets EnableLuckyWheel start a new turn later.
    iconTurning_.Kill();
    iconTurning_ = {};
    if (engine::GameObject* icon = transform_icon_lucky_wheel.get()) icon->transform()->SetLocalEulerAngles({0, 0, 0});
    if (engine::ClipAnimation* animation = animation_control_icon_lucky_wheel.get()) animation->Stop();
}

void UIGameManager::SetStateNoticeShop(bool shown) { SetShown(transform_notice_shop, shown); }
void UIGameManager::SetStateNoticeEquipments(bool shown) { SetShown(transform_notice_equipments, shown); }

// One answer drives both objects, so the aura and the icon appear and vanish together.
void UIGameManager::RefreshMissionHint() {
    bool completed = IsHaveMissionCompleted();
    SetShown(_FxMissionAura, completed);
    SetShown(icon_new_mission, completed);
}

// A missing mission manager counts as nothing completed, which keeps the hint hidden.
bool UIGameManager::IsHaveMissionCompleted() const {
    MissionManager* missions = MissionManager::Instance();
    return missions && missions->IsHaveMissionCompleted();
}

void UIGameManager::FxShakeDiamonds() {
    engine::GameObject* counter = transform_diamonds.get();
    if (!counter) return;
    // Diamonds can land in quick succession. Finishing the running punch first returns the counter
    // to its resting scale, so the next punch does not build on an enlarged one.
    engine::Tween::Complete(counter->transform(), false);
    engine::Tween::PunchScale(counter->transform(), {Contains::ShakeScale, Contains::ShakeScale, 0}, 0.2f);
}

// The coin target is the text itself; the diamond, coca and level targets have object references
// of their own.
engine::Vector3 UIGameManager::GetPositionHubCoins() const { return PositionOf(_TextCoins.get()); }
engine::Vector3 UIGameManager::GetPositionHubDiamonds() const { return PositionOf(_TransformHubDiamonds); }
engine::Vector3 UIGameManager::GetPositionHubCoca() const { return PositionOf(_TransformHubCoca); }
// Experience flies to the level element, not to the fill bar or the experience text.
engine::Vector3 UIGameManager::GetPositionHubExp() const { return PositionOf(_TransformHubLevel); }
engine::Vector3 UIGameManager::GetPositionShopButton() const { return PositionOf(transform_shop_button); }
engine::Vector3 UIGameManager::GetPositionEquipmentsButton() const { return PositionOf(transform_equipments_button); }
engine::Vector3 UIGameManager::GetPositionSpeedUpButton() const { return PositionOf(transform_speed_up_button); }
// This is the car icon's position, read at the time of the call, unlike position_box, which holds
// the price text's position from Start.
engine::Vector3 UIGameManager::GetPositionTouchBox() const { return PositionOf(item_icon.get()); }
