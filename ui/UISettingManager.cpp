/*
 * Each switch handler reads its flag from Contains, stores the opposite and passes the new value
 * to ShowSwitch. No copy of a flag is kept here, so ShowAllSwitches can repaint from the same
 * source on every opening. The language and account entries hand the screen to another panel and
 * leave a callback in its _OnClosed that reopens the settings. Both that return and CloseHud go
 * through SettingManager instead of calling this class's own EnableHud and DisableHud.
 */
#include "ui/UISettingManager.h"

#include <cmath>

#include "ads/AnalyticsManagerExtension.h"
#include "engagement/MessageManagerExtension.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/services/Services.h"
#include "engine/tween/Tween.h"
#include "frame/ActionManagerExtension.h"
#include "frame/ApplicationManager.h"
#include "frame/Contains.h"
#include "frame/GameConfig.h"
#include "state/PlayerData.h"
#include "online/InviteManager.h"
#include "ui/ApplicationLanguage.h"
#include "ui/LanguageEnums.h"
#include "ui/LanguageIcon.h"
#include "ui/SettingManager.h"
#include "ui/SoundManagerExtension.h"
#include "ui/StringExtensions.h"
#include "ui/UILanguageManager.h"

using ActionEnums::ActionID;

namespace {

// The width an object's picture takes in its parent.
float WidthOf(const engine::GameObject* object) {
    // A missing object or picture counts as width 0, so callers need no checks of their own.
    if (!object) return 0;
    const auto* picture = object->GetComponent<engine::SpriteRenderer>();
    const float width = picture ? picture->size.x : 0;
    // The absolute value keeps a mirrored object's width positive: size 80 at scale -0.5 gives 40.
    return std::fabs(width * object->transform()->localScale().x);
}

}  // namespace

void UISettingManager::Start() {
    ActionManagerExtension::RegisterActionEvent(
        this, ActionID::RefreshLanguage, ActionCallback::Bind(this, &UISettingManager::HandleRefreshLanguage));
    _Listening = true;
}

void UISettingManager::OnDestroy() {
    // Set by Start, so removal is skipped when registration did not happen. The callback is bound
    // to the same object and method as there.
    if (_Listening)
        ActionManagerExtension::RemoveActionEvent(
            this, ActionID::RefreshLanguage, ActionCallback::Bind(this, &UISettingManager::HandleRefreshLanguage));
    _Listening = false;
}

void UISettingManager::EnableHud() {
    if (engine::GameObject* root = _TransformSettingHud.get()) root->SetActive(true);
    _IsEnable = true;
    // Flags may have changed while the panel was hidden, so the knobs are placed afresh on each
    // opening.
    ShowAllSwitches();
    RefreshFlag();
    RefreshVersion();
}

void UISettingManager::DisableHud() {
    if (engine::GameObject* root = _TransformSettingHud.get()) root->SetActive(false);
    _IsEnable = false;
}

int UISettingManager::FrameRateFor(bool batterySaverOn) {
    return batterySaverOn ? ApplicationManager::FrameRateBatterySaver : ApplicationManager::FrameRate;
}

float UISettingManager::KnobX(bool on, float trackWidth, float knobWidth) {
    // Measured from the track's centre, half the free space lies on each side: track 100 and knob
    // 40 give 30, so the knob rests at 30 when on and -30 when off. This relies on the knob being
    // no wider than its track; a wider one would swap the ends.
    const float end = (trackWidth - knobWidth) / 2;
    return on ? end : -end;
}

// A Switch holds plain pointers taken from the Refs for one ShowSwitch call, so it should not be
// stored. Any of them may be null.
UISettingManager::Switch UISettingManager::MusicSwitch() const {
    return {_TransformMusic.get(), _TransformPanelMusic.get(), image_music_button.get()};
}
UISettingManager::Switch UISettingManager::SoundSwitch() const {
    return {_TransformSound.get(), _TransformPanelSound.get(), image_sound_button.get()};
}
UISettingManager::Switch UISettingManager::BatterySwitch() const {
    return {_TransformBatterySaver.get(), _TransformPanelBatterySaver.get(), image_battery_button.get()};
}
UISettingManager::Switch UISettingManager::NotificationSwitch() const {
    return {_TransformNotification.get(), _TransformPanelNotification.get(), image_notification_button.get()};
}

void UISettingManager::ShowSwitch(const Switch& view, bool on, bool animated) {
    // Done before the knob check, so a switch without a knob still shows its state.
    if (view.image) view.image->sprite = on ? _SpriteActiveButton : _SpriteDeActiveButton;
    if (!view.knob) return;
    engine::Transform* knob = view.knob->transform();
    // A toggle during a slide starts from where the previous slide would have ended.
    engine::Tween::Complete(knob, true);
    const float x = KnobX(on, WidthOf(view.track), WidthOf(view.knob));
    // The slide drives x alone, while direct placement also sets y and z to 0.
    if (animated)
        engine::Tween::LocalMoveX(knob, x, kSwitchSeconds);
    else
        knob->SetLocalPosition({x, 0, 0});
}

void UISettingManager::ShowAllSwitches() {
    ShowSwitch(MusicSwitch(), Contains::IsMusicOn(), false);
    ShowSwitch(SoundSwitch(), Contains::IsSoundOn(), false);
    ShowSwitch(BatterySwitch(), Contains::IsBatteryOn(), false);
    ShowSwitch(NotificationSwitch(), Contains::IsNotificationOn(), false);
}

void UISettingManager::RefreshFlag() {
    engine::SpriteRenderer* icon = _IconLanguage.get();
    // Without a flag table the icon keeps the picture it already has.
    if (!icon || !_LanguageIcon) return;
    icon->sprite = _LanguageIcon->GetIcon(LanguageEnums::GetLanguageId(PlayerData::DefaultLanguage));
}

void UISettingManager::RefreshVersion() {
    if (engine::Text* text = label_version.get())
        text->SetText(StringExtensions::Format(GameConfig::VersionLabel(), engine::Services::Device().Version()));
}

void UISettingManager::HandleRefreshLanguage(const ActionParam&) { RefreshFlag(); }

void UISettingManager::Tap() { SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnButton); }

void UISettingManager::SetMusic() {
    Tap();
    // The new value is held in a local so that the stored flag, the knob and the sound layer all
    // receive the same one.
    const bool on = !Contains::IsMusicOn();
    Contains::SetIsMusicOn(on);
    ShowSwitch(MusicSwitch(), on, true);
    SoundManagerExtension::SetStateMusic(on);
}

void UISettingManager::SetSound() {
    // The tap is requested before the flag flips, so it is handled under the old sound setting in
    // both directions.
    Tap();
    const bool on = !Contains::IsSoundOn();
    Contains::SetIsSoundOn(on);
    ShowSwitch(SoundSwitch(), on, true);
    SoundManagerExtension::SetStateSound(on);
}

void UISettingManager::InteractSaveBattery() {
    Tap();
    const bool on = !Contains::IsBatteryOn();
    Contains::SetIsBatteryOn(on);
    // The rate is applied here on the toggle; opening the panel repaints this switch without
    // setting the rate.
    engine::Time::SetTargetFrameRate(FrameRateFor(on));
    ShowSwitch(BatterySwitch(), on, true);
}

// The retention reminders are scheduled when the game leaves, and only while this is on.
void UISettingManager::InteractNotification() {
    Tap();
    const bool on = !Contains::IsNotificationOn();
    // Storing the flag is the whole effect; no reminder is scheduled or cancelled at this point.
    Contains::SetIsNotificationOn(on);
    ShowSwitch(NotificationSwitch(), on, true);
}

void UISettingManager::OpenLanguage() {
    Tap();
    UILanguageManager* languages = UILanguageManager::Instance();
    // Leaving early keeps this panel open under the message, since the dialog slot has not been
    // touched.
    if (!languages) {
        MessageManagerExtension::ShowMessage(this, ApplicationLanguage::Text_description_coming_soon);
        return;
    }
    // The language panel takes the slot, which closes this panel; closing it brings
    // this one back with the new flag.
    languages->_OnClosed = [] {
        // SettingManager is looked up when the callback runs, not captured now, so nothing is held
        // if the settings are gone by then.
        if (SettingManager* settings = SettingManager::Instance()) settings->EnableHud();
    };
    // Comes after the callback is set, so the panel is not open without a way back.
    languages->EnableHud();
}

void UISettingManager::InteractRateUs() {
    Tap();
    if (ApplicationManager* application = ApplicationManager::Instance()) application->OpenUrlStore();
    // Recorded even when there is no ApplicationManager to open the store page.
    AnalyticsManagerExtension::RecordTouchButton(this, "touch_rate_us");
}

void UISettingManager::OpenTwitterFanpage() {
    Tap();
    OpenPage(_TwitterFanpage);
}

void UISettingManager::OpenFacebookFanpage() {
    Tap();
    OpenPage(_FacebookFanpage);
}

void UISettingManager::OpenPage(const std::string& address) {
    // Checked ahead of both routes below, so neither is asked to open an empty address.
    if (address.empty()) {
        // A build without the page: the button still answers.
        MessageManagerExtension::ShowMessage(this, ApplicationLanguage::Text_description_coming_soon);
        return;
    }
    // The links service is the direct route when no ApplicationManager exists, so the page can
    // still be opened.
    if (ApplicationManager* application = ApplicationManager::Instance())
        application->OpenUrl(address);
    else
        engine::Services::Links().Open(address);
}

void UISettingManager::OpenAccount() {
    Tap();
    InviteManager* invite = InviteManager::Instance();
    if (!invite) {
        engine::Log().debug("UISettingManager: no invitation panel in the scene");
        MessageManagerExtension::ShowMessage(this, ApplicationLanguage::Text_description_coming_soon);
        return;
    }
    // The invitation panel takes the slot, which closes this panel; its close control
    // brings this one back.
    invite->_OnClosed = [] {
        // Same return path as in OpenLanguage. It is assigned on every opening and replaces any
        // callback left there before.
        if (SettingManager* settings = SettingManager::Instance()) settings->EnableHud();
    };
    invite->EnableHud();
}

void UISettingManager::CloseHud() {
    Tap();
    // With no SettingManager only the tap happens and the panel stays as it is.
    if (SettingManager* settings = SettingManager::Instance()) settings->DisableHud();
}
