#pragma once
// The settings panel: four switches (music, sound, battery saver, notifications), the
// language entry with the current language's flag, the rate button, the two social
// pages, the account entry and the version text. Every switch stores its flag and
// takes effect at once; a knob sits at its track's right end while on and the left end
// while off, placed at once when the panel opens and slid there when toggled.
//
// Talks to: Contains (the flags), SoundManagerExtension (music and sound), engine::Time
// (the frame rate of the battery saver), UILanguageManager (the language panel),
// ApplicationManager (store page), AnalyticsManagerExtension, the links service (the
// pages), InviteManager (the account entry), SettingManager (close). Labels
// follow the language by their layout keys; the flag follows RefreshLanguage.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Widgets.h"
#include "frame/ActionParam.h"

namespace engine {
class GameObject;
}  // namespace engine

class LanguageIcon;

class UISettingManager : public engine::Component {
public:
    static constexpr float kSwitchSeconds = 0.1f;  // a knob's slide on a toggle

    // Follows the language while it lives.
    void Start() override;
    void OnDestroy() override;

    // Shows the panel: knobs at their ends without animation, the current flag, the version.
    void EnableHud();
    void DisableHud();
    bool IsEnable() const { return _IsEnable; }

    // The panel's buttons; each plays TapOnButton first.
    void SetMusic();
    void SetSound();
    void InteractSaveBattery();
    void InteractNotification();
    void OpenLanguage();
    void InteractRateUs();
    void OpenTwitterFanpage();
    void OpenFacebookFanpage();
    // The local invitation panel (with its way on to the cash-out); closing it comes back here.
    void OpenAccount();
    void CloseHud();

    // The frame rate the battery saver asks for.
    static int FrameRateFor(bool batterySaverOn);
    // Where a knob rests on its track: the right end while on, the left end while off.
    static float KnobX(bool on, float trackWidth, float knobWidth);

    engine::Ref<engine::GameObject> _TransformSettingHud;  // designer: the panel root
    std::string _TwitterFanpage;   // settings: page addresses
    std::string _FacebookFanpage;

    engine::Ref<engine::GameObject> _TransformMusic;         // designer: the knobs
    engine::Ref<engine::GameObject> _TransformSound;
    engine::Ref<engine::GameObject> _TransformBatterySaver;
    engine::Ref<engine::GameObject> _TransformNotification;
    engine::Ref<engine::GameObject> _TransformPanelMusic;    // designer: their tracks
    engine::Ref<engine::GameObject> _TransformPanelSound;
    engine::Ref<engine::GameObject> _TransformPanelBatterySaver;
    engine::Ref<engine::GameObject> _TransformPanelNotification;
    engine::Ref<engine::SpriteRenderer> image_music_button;  // designer: on / off pictures shown here
    engine::Ref<engine::SpriteRenderer> image_sound_button;
    engine::Ref<engine::SpriteRenderer> image_battery_button;
    engine::Ref<engine::SpriteRenderer> image_notification_button;
    engine::Sprite _SpriteActiveButton;    // designer: a switch that is on
    engine::Sprite _SpriteDeActiveButton;  // designer: a switch that is off

    engine::Ref<engine::Text> _LabelSettings;  // designer: labels (their texts follow the language)
    engine::Ref<engine::Text> _LabelLanguage;
    engine::Ref<engine::Text> _LabelMusic;
    engine::Ref<engine::Text> _LabelSound;
    engine::Ref<engine::Text> label_battery_saver;
    engine::Ref<engine::Text> label_notification;
    engine::Ref<engine::Text> label_description_follow;
    engine::Ref<engine::Text> label_version;  // written here: the version text
    engine::Ref<engine::Text> label_rate_us;

    const LanguageIcon* _LanguageIcon = nullptr;      // designer: the flags
    engine::Ref<engine::SpriteRenderer> _IconLanguage;  // designer: the current flag

private:
    struct Switch {
        engine::GameObject* knob;
        engine::GameObject* track;
        engine::SpriteRenderer* image;
    };
    Switch MusicSwitch() const;
    Switch SoundSwitch() const;
    Switch BatterySwitch() const;
    Switch NotificationSwitch() const;
    // Finishes a running slide, then puts the knob at its end (slid over kSwitchSeconds
    // when animated) and shows the matching picture.
    void ShowSwitch(const Switch& view, bool on, bool animated);
    void ShowAllSwitches();
    void RefreshFlag();
    void RefreshVersion();
    void OpenPage(const std::string& address);
    void HandleRefreshLanguage(const ActionParam& param);
    void Tap();

    bool _IsEnable = false;
    bool _Listening = false;
};
