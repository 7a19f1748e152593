// The settings panel and the language panel it opens, driven through the real pointer:
// each switch flips, is stored, takes effect at once and survives a restart, its knob
// resting at an end of its track and sliding there on a toggle; the language panel
// switches the texts and the flag; the rate and page buttons answer and the account
// button opens the invitation panel.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/GameManager.h"
#include "engagement/MessageManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/services/Analytics.h"
#include "engine/services/Links.h"
#include "engine/services/Notifications.h"
#include "engine/services/Services.h"
#include "engine/tween/Tween.h"
#include "frame/ApplicationManager.h"
#include "frame/Contains.h"
#include "state/DataHelper.h"
#include "state/PlayerData.h"
#include "tests/harness/GameHarness.h"
#include "online/InviteManager.h"
#include "ui/ApplicationLanguage.h"
#include "ui/SettingManager.h"
#include "ui/SoundManager.h"
#include "ui/UIGameManager.h"
#include "ui/UILanguageManager.h"

namespace {

using carmerge::testing::GameHarness;
using carmerge::testing::HarnessOptions;

engine::GameObject* FindUnder(engine::Transform* node, const std::string& name) {
    if (node->gameObject()->name() == name) return node->gameObject();
    for (engine::Transform* child : node->children())
        if (engine::GameObject* found = FindUnder(child, name)) return found;
    return nullptr;
}

// A player past the first-run tutorial, so the HUD takes touches.
HarnessOptions Player(std::function<void()> prepare = {}) {
    HarnessOptions options;
    options.completeFirstTutorial = true;
    options.preparePlayer = std::move(prepare);
    return options;
}

engine::GameObject* SettingsPart(const std::string& name) {
    SettingManager* settings = SettingManager::Instance();
    return settings ? FindUnder(settings->transform(), name) : nullptr;
}

// Taps the element of the settings panel named `name` where it is drawn.
void TapSettings(GameHarness& game, const std::string& name) {
    engine::GameObject* part = SettingsPart(name);
    ASSERT_NE(part, nullptr) << name;
    game.Tap(part->transform()->position());
}

// Opens the settings panel as the player does, with the HUD's settings button.
void OpenSettings(GameHarness& game) {
    UIGameManager* hud = UIGameManager::Instance();
    ASSERT_NE(hud, nullptr);
    engine::GameObject* button = FindUnder(hud->transform(), "Settings");
    ASSERT_NE(button, nullptr);
    game.Tap(button->transform()->position());
    ASSERT_NE(SettingManager::Instance(), nullptr);
    ASSERT_TRUE(SettingManager::Instance()->IsOpen());
}

// A knob on its track, in the track's own units.
struct KnobPlace {
    float x = 0;
    float end = 0;  // the right end; the left end is -end
};

KnobPlace Knob(const char* track, const char* knob) {
    engine::GameObject* trackObject = SettingsPart(track);
    engine::GameObject* knobObject = SettingsPart(knob);
    if (!trackObject || !knobObject) return {};
    const float trackWidth = trackObject->GetComponent<engine::SpriteRenderer>()->size.x;
    const float knobWidth = knobObject->GetComponent<engine::SpriteRenderer>()->size.x;
    return {knobObject->transform()->localPosition().x, (trackWidth - knobWidth) / 2};
}

bool AtEnd(const KnobPlace& knob, bool on) { return std::fabs(knob.x - (on ? knob.end : -knob.end)) < 1e-4f; }
bool Between(const KnobPlace& knob) { return std::fabs(knob.x) < knob.end - 1e-3f; }

// What the game does with each switch, as the player would notice it.
struct Recorders {
    engine::RecordingNotifications* reminders = nullptr;
};

bool MusicAudible(GameHarness&, Recorders&) { return !SoundManager::Instance()->_MusicAudioSource->mute(); }
bool SoundAudible(GameHarness&, Recorders&) { return !SoundManager::Instance()->_SoundAudioSource->mute(); }
bool SavingBattery(GameHarness&, Recorders&) {
    return engine::Time::targetFrameRate() == ApplicationManager::FrameRateBatterySaver;
}
// Leaving the game schedules the retention reminders only while they are on.
bool RemindersScheduled(GameHarness& game, Recorders& recorders) {
    recorders.reminders->scheduled.clear();
    game.World().SendApplicationPause(true);
    const bool scheduled = !recorders.reminders->scheduled.empty();
    game.World().SendApplicationPause(false);
    return scheduled;
}

struct SwitchCase {
    const char* track;
    const char* knob;
    bool defaultOn;
    bool (*stored)();
    bool (*applied)(GameHarness&, Recorders&);
    int fullSpeedFrameRate;  // the frame rate while this switch is as it is by default
};

const SwitchCase kSwitches[] = {
    {"PanelMusic", "KnobMusic", true, &Contains::IsMusicOn, &MusicAudible, ApplicationManager::FrameRate},
    {"PanelSound", "KnobSound", true, &Contains::IsSoundOn, &SoundAudible, ApplicationManager::FrameRate},
    {"PanelBatterySaver", "KnobBatterySaver", false, &Contains::IsBatteryOn, &SavingBattery,
     ApplicationManager::FrameRate},
    {"PanelNotification", "KnobNotification", true, &Contains::IsNotificationOn, &RemindersScheduled,
     ApplicationManager::FrameRate},
};

// The channels' switching fades take half a second.
constexpr double kFadeSeconds = 0.6;

TEST(SettingsPanelTest, EachSwitchFlipsIsStoredTakesEffectAtOnceAndSurvivesARestart) {
    for (const SwitchCase& row : kSwitches) {
        SCOPED_TRACE(row.track);
        Recorders recorders;
        GameHarness game(Player([&] {
            recorders.reminders = engine::Services::Install(std::make_unique<engine::RecordingNotifications>());
        }));
        game.RunSeconds(kFadeSeconds);
        ASSERT_EQ(row.applied(game, recorders), row.defaultOn);

        OpenSettings(game);
        // Placed at its end the moment the panel shows: nothing slides on opening.
        EXPECT_TRUE(AtEnd(Knob(row.track, row.knob), row.defaultOn)) << Knob(row.track, row.knob).x;

        TapSettings(game, row.track);
        EXPECT_EQ(row.stored(), !row.defaultOn);
        game.RunSeconds(0.05);
        EXPECT_TRUE(Between(Knob(row.track, row.knob))) << "half-way through the slide: " << Knob(row.track, row.knob).x;
        game.RunSeconds(0.07);
        EXPECT_TRUE(AtEnd(Knob(row.track, row.knob), !row.defaultOn)) << Knob(row.track, row.knob).x;
        game.RunSeconds(kFadeSeconds);
        EXPECT_EQ(row.applied(game, recorders), !row.defaultOn);

        game.Restart();
        game.RunSeconds(kFadeSeconds);
        EXPECT_EQ(row.stored(), !row.defaultOn);
        EXPECT_EQ(row.applied(game, recorders), !row.defaultOn) << "after a restart";
        OpenSettings(game);
        EXPECT_TRUE(AtEnd(Knob(row.track, row.knob), !row.defaultOn)) << "after a restart: " << Knob(row.track, row.knob).x;
    }
}

TEST(SettingsPanelTest, TheBatterySaverChangesTheFrameRateOnTheTapItself) {
    GameHarness game(Player());
    ASSERT_EQ(engine::Time::targetFrameRate(), ApplicationManager::FrameRate);
    OpenSettings(game);
    TapSettings(game, "PanelBatterySaver");
    EXPECT_EQ(engine::Time::targetFrameRate(), ApplicationManager::FrameRateBatterySaver);
    TapSettings(game, "PanelBatterySaver");
    EXPECT_EQ(engine::Time::targetFrameRate(), ApplicationManager::FrameRate);
}

// The layout's close control, pressed with the pointer, gives the board back.
TEST(SettingsPanelTest, ClosingGivesTheBoardItsTouchesBack) {
    GameHarness game(Player());
    OpenSettings(game);
    EXPECT_TRUE(game.Application()->IsDialogEnable);
    TapSettings(game, "ButtonClose");
    EXPECT_FALSE(SettingManager::Instance()->IsOpen());
    EXPECT_FALSE(game.Application()->IsDialogEnable);
}

TEST(SettingsPanelTest, RateAndPageButtonsOpenTheirAddressesAndTheAccountOpensTheInvitationPanel) {
    engine::RecordingLinks* links = nullptr;
    engine::RecordingAnalytics* analytics = nullptr;
    GameHarness game(Player([&] {
        engine::Settings& settings = engine::Services::Settings();
        settings.Set("store_link", "https://store.test/app?id={0}");
        settings.Set("twitter_fanpage", "https://pages.test/bird");
        settings.Set("facebook_fanpage", "https://pages.test/like");
        links = engine::Services::Install(std::make_unique<engine::RecordingLinks>());
        analytics = engine::Services::Install(std::make_unique<engine::RecordingAnalytics>());
    }));
    OpenSettings(game);
    struct Case {
        const char* button;
        const char* address;
    };
    for (const Case& row : {Case{"ButtonRateUs", "https://store.test/app?id=com.carmerge.test"},
                            Case{"ButtonTwitterFanpage", "https://pages.test/bird"},
                            Case{"ButtonFacebookFanpage", "https://pages.test/like"}}) {
        SCOPED_TRACE(row.button);
        links->opened.clear();
        TapSettings(game, row.button);
        EXPECT_EQ(links->opened, std::vector<std::string>{row.address});
    }
    game.RunFrames(2);
    int rateTouches = 0;
    for (const engine::RecordingAnalytics::Event& event : analytics->events)
        if (event.name == "touch_button" &&
            event.parameters == engine::AnalyticsParameters{{"name", std::string("touch_rate_us")}})
            ++rateTouches;
    EXPECT_EQ(rateTouches, 1);

    // A page the system cannot open: the player is told, in the game's language.
    links->answer = false;
    TapSettings(game, "ButtonTwitterFanpage");
    game.RunFrames(2);
    ASSERT_NE(MessageManager::Instance(), nullptr);
    EXPECT_EQ(MessageManager::Instance()->ShownMessage(), ApplicationLanguage::Text_description_link_failed);
    EXPECT_FALSE(ApplicationLanguage::Text_description_link_failed.empty());
    links->answer = true;

    // The account button opens the invitation panel in place of this one.
    links->opened.clear();
    TapSettings(game, "ButtonAccount");
    game.RunFrames(2);
    EXPECT_TRUE(links->opened.empty());
    ASSERT_NE(InviteManager::Instance(), nullptr);
    EXPECT_TRUE(InviteManager::Instance()->IsPanelOpen());
    EXPECT_FALSE(SettingManager::Instance()->IsOpen());
    EXPECT_EQ(game.Application()->CurrentDialog(), InviteManager::Instance());
}

// Two languages besides the shipped ones' English, one of them with a code the game has
// no flag for.
void AddTestLanguages(const carmerge::SceneData&) {
    engine::Localization& localization = engine::Services::Localization();
    localization.AddLanguage({"de", "Deutsch"}, {{"Text_label_settings", "Einstellungen"}});
    localization.AddLanguage({"pt", "Português"}, {{"Text_label_settings", "Definições"}});
}

const UILanguageManager::LanguageButton* Row(const std::string& code) {
    for (const UILanguageManager::LanguageButton& row : UILanguageManager::Instance()->_ListLanguages)
        if (row.code == code) return &row;
    return nullptr;
}

std::string SettingsFlag() { return SettingsPart("IconLanguage")->GetComponent<engine::SpriteRenderer>()->sprite.name; }

TEST(SettingsPanelTest, TheLanguagePanelSwitchesTheTextsStoresTheCodeAndRefreshesTheFlag) {
    HarnessOptions options = Player();
    options.extendScene = AddTestLanguages;
    GameHarness game(options);
    ASSERT_NE(UILanguageManager::Instance(), nullptr);
    OpenSettings(game);
    EXPECT_EQ(SettingsFlag(), "ui/flag_gb");

    TapSettings(game, "ButtonLanguage");
    UILanguageManager* languages = UILanguageManager::Instance();
    ASSERT_TRUE(languages->IsOpen());
    EXPECT_FALSE(SettingManager::Instance()->IsOpen());
    EXPECT_FALSE(game.Board()->_IsTouchReady);

    struct Case {
        const char* code;
        const char* flag;
        const char* name;
    };
    for (const Case& row : {Case{"en", "ui/flag_gb", "English"}, Case{"de", "ui/flag_de", "Deutsch"},
                            Case{"pt", "ui/flag_gb", "Português"}}) {
        SCOPED_TRACE(row.code);
        const UILanguageManager::LanguageButton* button = Row(row.code);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->flag->sprite.name, row.flag);
        EXPECT_EQ(button->name->text(), row.name);
        EXPECT_EQ(button->button->interactable, std::string(row.code) != "en") << "only the language in use is locked";
    }

    // The language in use does not take the tap.
    game.Tap(Row("en")->object->transform()->position());
    EXPECT_EQ(PlayerData::DefaultLanguage, "en");

    game.Tap(Row("de")->object->transform()->position());
    EXPECT_EQ(ApplicationLanguage::Text_label_settings, "Einstellungen");
    EXPECT_EQ(PlayerData::DefaultLanguage, "de");
    EXPECT_EQ(engine::Services::Localization().CurrentLanguage(), "de");
    EXPECT_FALSE(Row("de")->button->interactable);
    EXPECT_TRUE(Row("en")->button->interactable);
    EXPECT_TRUE(Row("de")->selected->activeSelf());
    EXPECT_FALSE(Row("en")->selected->activeSelf());

    // Closing goes back to the settings, in the new language with its flag.
    game.Tap(FindUnder(languages->transform(), "ButtonClose")->transform()->position());
    EXPECT_FALSE(languages->IsOpen());
    ASSERT_TRUE(SettingManager::Instance()->IsOpen());
    EXPECT_EQ(SettingsFlag(), "ui/flag_de");
    EXPECT_EQ(SettingsPart("LabelSettings")->GetComponent<engine::Text>()->text(), "Einstellungen");

    // A language the game has no flag for shows the English one.
    TapSettings(game, "ButtonLanguage");
    game.Tap(Row("pt")->object->transform()->position());
    EXPECT_EQ(PlayerData::DefaultLanguage, "pt");
    game.Tap(FindUnder(languages->transform(), "ButtonClose")->transform()->position());
    EXPECT_EQ(SettingsFlag(), "ui/flag_gb");

    EXPECT_EQ(DataHelper::GetString(PlayerData::KeyDefaultLanguage, ""), "pt") << "the choice is stored";
}

TEST(SettingsPanelTest, AnUnknownStoredLanguageShowsEnglishAndItsFlag) {
    GameHarness game(Player([] {
        PlayerData::DefaultLanguage = "pt-BR";
        PlayerData::SaveDefaultLanguage();
    }));
    OpenSettings(game);
    EXPECT_EQ(engine::Services::Localization().CurrentLanguage(), "en");
    EXPECT_EQ(SettingsFlag(), "ui/flag_gb");
}

}  // namespace
