/*
 * Checks the registry that hands out the engine's services, then the behaviour of several desktop
 * and fake services behind it. A table of rows puts each listed service through the same cycle:
 * default, installed fake, Reset, default again. The remaining tests either build a service
 * directly or install settings and let the registry create the matching service on first use, so
 * settings must be in place before that use. Permission answers are held back until a Poll, and
 * the tests call it explicitly to observe what happens before and after.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/services/Services.h"

namespace {

using namespace engine;

// The registry is static and outlives a test, so it is emptied before and after each one.
class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override { Services::Reset(); }
    void TearDown() override { Services::Reset(); }
};

// One service as the registry hands it out: the fake a test installs, or the default
// the registry creates at the first use.
struct RegistryRow {
    const char* service;
    // Returned without a type so that one row type fits all services. Comparing it with the
    // accessor's address works as long as the concrete object and its interface start at the same
    // address.
    std::function<const void*()> installFake;  // the object installed
    std::function<const void*()> current;      // the object the accessor hands out
    std::function<bool()> isDefault;           // the accessor hands out the default kind
};

// The cast works on pointers, so a different kind gives null and not an exception. Default has to
// carry const where the accessor's result is const, as the Clock row does.
template <class Default, class Service>
bool Is(Service& service) {
    return dynamic_cast<Default*>(&service) != nullptr;
}

// The rows hold only functions, so building the table creates no service; that happens when the
// test calls them. Where the default has the same type as the fake, the row recognises the fake by
// its content: Settings carries a "marker" value, and a default one returns an empty string for
// it.
std::vector<RegistryRow> RegistryRows() {
    return {
        {"Settings",
         [] { return Services::Install(std::make_unique<Settings>(std::map<std::string, std::string>{{"marker", "fake"}}, nullptr)); },
         [] { return &Services::Settings(); },
         [] { return Services::Settings().GetString("marker").empty(); }},
        {"Device", [] { return Services::Install(std::make_unique<TestDevice>()); },
         [] { return &Services::Device(); }, [] { return Is<DesktopDevice>(Services::Device()); }},
        {"Storage", [] { return Services::Install(std::make_unique<MemoryStorage>()); },
         [] { return &Services::Storage(); }, [] { return Is<DesktopStorage>(Services::Storage()); }},
        {"Permissions", [] { return Services::Install(std::make_unique<ScriptedPermissions>("fail")); },
         [] { return &Services::Permissions(); }, [] { return Is<DesktopPermissions>(Services::Permissions()); }},
        {"Toasts", [] { return Services::Install(std::make_unique<RecordingToasts>()); },
         [] { return &Services::Toasts(); }, [] { return Is<DesktopToasts>(Services::Toasts()); }},
        {"Notifications", [] { return Services::Install(std::make_unique<RecordingNotifications>()); },
         [] { return &Services::Notifications(); },
         [] { return Is<DesktopNotifications>(Services::Notifications()); }},
        {"Clock",
         [] { return Services::Install(std::make_unique<TestClock>(IClock::TimePoint(std::chrono::seconds(1710408413)))); },
         [] { return &Services::Clock(); }, [] { return Is<const SystemClock>(Services::Clock()); }},
        {"Links", [] { return Services::Install(std::make_unique<RecordingLinks>()); },
         [] { return &Services::Links(); }, [] { return Is<DesktopLinks>(Services::Links()); }},
        {"Preferences", [] { return Services::Install(std::make_unique<MemoryPreferences>()); },
         [] { return &Services::Preferences(); }, [] { return Is<DesktopPreferences>(Services::Preferences()); }},
        // Audio and the clipboard default to the same kinds tests use: a used one is the fake.
        {"Audio",
         [] {
             NullAudio* audio = Services::Install(std::make_unique<NullAudio>());
             // Leaves an entry in the call list, which is what tells this object from a fresh
             // default.
             audio->Stop(AudioChannel::Music);
             return audio;
         },
         [] { return &Services::Audio(); },
         [] {
             auto* audio = dynamic_cast<NullAudio*>(&Services::Audio());
             return audio && audio->calls.empty();
         }},
        {"Clipboard",
         [] {
             MemoryClipboard* clipboard = Services::Install(std::make_unique<MemoryClipboard>());
             // A default clipboard is empty, so any text marks this one as the fake.
             clipboard->SetText("copied");
             return clipboard;
         },
         [] { return &Services::Clipboard(); },
         [] { return Is<MemoryClipboard>(Services::Clipboard()) && Services::Clipboard().GetText().empty(); }},
    };
}

TEST_F(ServicesTest, EveryServiceIsInstalledReachedAndDroppedTheSameWay) {
    for (const RegistryRow& row : RegistryRows()) {
        SCOPED_TRACE(row.service);
        // Asking already creates the default, so the install that follows replaces an existing
        // service and does not merely fill an empty place.
        EXPECT_TRUE(row.isDefault()) << "the default before any install";
        const void* fake = row.installFake();
        ASSERT_NE(fake, nullptr);
        EXPECT_EQ(row.current(), fake) << "the accessor hands out what was installed";
        EXPECT_FALSE(row.isDefault());
        // Destroys the installed object, so the pointer in fake must not be followed from here on.
        Services::Reset();
        EXPECT_TRUE(row.isDefault()) << "Reset drops the fake";
    }
}

TEST_F(ServicesTest, AnEmptyInstallDropsThatServiceOnly) {
    TestClock* clock = Services::Install(std::make_unique<TestClock>(IClock::TimePoint(std::chrono::seconds(100))));
    Services::Install(std::make_unique<RecordingLinks>());

    // The pointer's type selects the service to drop, since there is no object to tell it. The
    // result is null because nothing was installed.
    EXPECT_EQ(Services::Install(std::unique_ptr<ILinks>()), nullptr);

    // The next use creates the default again.
    EXPECT_NE(dynamic_cast<DesktopLinks*>(&Services::Links()), nullptr);
    // The clock is still the very object installed above: advancing it through the old pointer
    // moves the registry's time from 100 to 105 seconds.
    EXPECT_EQ(&Services::Clock(), clock);
    clock->Advance(std::chrono::seconds(5));
    EXPECT_EQ(Services::Clock().UtcNow(), IClock::TimePoint(std::chrono::seconds(105)));
}

TEST_F(ServicesTest, DesktopPermissionsGrantAndAnswerSuccessOnTheNextPoll) {
    DesktopPermissions permissions;
    std::vector<std::string> answers;
    EXPECT_TRUE(permissions.Check({"android.permission.READ_EXTERNAL_STORAGE"}));

    permissions.Request({"a"}, 7, [&](const std::string& answer) { answers.push_back(answer); });
    EXPECT_TRUE(answers.empty()) << "answered inside Request";

    permissions.Poll();
    // An answer is the request's code, a bar and the result, so code 7 arrives as "7|success".
    EXPECT_EQ(answers, std::vector<std::string>{"7|success"});
    // A delivered request is gone, so a second Poll repeats nothing.
    permissions.Poll();
    EXPECT_EQ(answers.size(), 1u);
}

TEST_F(ServicesTest, ScriptedPermissionsFollowTheScriptThenSucceed) {
    // The blank before "disabling" is deliberate input: the answers below show that it does not
    // become part of the result.
    ScriptedPermissions permissions("fail, disabling,success");
    std::vector<std::string> answers;
    auto record = [&](const std::string& answer) { answers.push_back(answer); };

    // One request more than the script has entries, so the fourth shows what follows when the
    // script has run out: success.
    for (int code = 1; code <= 4; ++code) {
        permissions.Request({"w", "r"}, code, record);
        // Limits only codes 1 and 2, where no success has been delivered yet. For codes 3 and 4
        // the second half is false, so the expectation holds whatever Check returns.
        EXPECT_FALSE(permissions.Check({"w", "r"}) && code < 3) << "granted before a success";
        permissions.Poll();
    }

    EXPECT_EQ(answers, (std::vector<std::string>{"1|fail", "2|disabling", "3|success", "4|success"}));
    EXPECT_TRUE(permissions.Check({"w", "r"}));
    EXPECT_EQ(permissions.RequestedCodes(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(permissions.RequestedNames().front(), (std::vector<std::string>{"w", "r"}));
}

TEST_F(ServicesTest, ScriptedCheckStaysRefusedUntilSuccessIsDelivered) {
    ScriptedPermissions permissions("success");
    bool checkedInside = false;
    // Check is called from inside the answer's callback, so the grant must be recorded before the
    // callback runs. A game that acts on the answer at once would otherwise still find the
    // permission refused.
    permissions.Request({"w"}, 1, [&](const std::string&) { checkedInside = permissions.Check({"w"}); });

    EXPECT_FALSE(permissions.Check({"w"}));
    permissions.Poll();
    EXPECT_TRUE(checkedInside) << "the receiver of the success answer saw no grant";
}

TEST_F(ServicesTest, RequestMadeWhileDeliveringWaitsForTheNextPoll) {
    ScriptedPermissions permissions("fail,fail");
    std::vector<std::string> answers;
    // Held in a std::function so that it can pass itself to the second request. The size test
    // stops it after one repeat; without it each answer would ask again.
    std::function<void(const std::string&)> askAgain = [&](const std::string& answer) {
        answers.push_back(answer);
        if (answers.size() == 1) permissions.Request({"w"}, 2, askAgain);
    };
    permissions.Request({"w"}, 1, askAgain);

    // Poll must deliver only what was waiting when it began. Taking in the new request as well
    // would put both answers in the list here.
    permissions.Poll();
    EXPECT_EQ(answers, std::vector<std::string>{"1|fail"});
    permissions.Poll();
    EXPECT_EQ(answers, (std::vector<std::string>{"1|fail", "2|fail"}));
}

TEST_F(ServicesTest, PermissionScriptSettingSelectsTheScriptedService) {
    // Installed before the first use of Permissions, because that use decides which kind is
    // created.
    Services::Install(std::make_unique<Settings>(
        std::map<std::string, std::string>{{"permission_script", "disabling"}}, nullptr));
    std::string answer;
    EXPECT_FALSE(Services::Permissions().Check({"w"}));
    Services::Permissions().Request({"w"}, 5, [&](const std::string& a) { answer = a; });

    // The test holds no permission object, so the answer has to come through the registry's common
    // poll.
    Services::PollAll();
    EXPECT_EQ(answer, "5|disabling");

    // Drops the scripted service along with the settings. Changing the settings alone would not
    // show which kind a fresh registry picks.
    Services::Reset();
    Services::Install(std::make_unique<Settings>(std::map<std::string, std::string>{}, nullptr));
    EXPECT_TRUE(Services::Permissions().Check({"w"}));
}

TEST_F(ServicesTest, InstalledFakesReplaceDefaultsUntilReset) {
    auto storage = std::make_unique<MemoryStorage>();
    // Keeps access to the fake after ownership moves to the registry; valid only until the Reset
    // further down.
    MemoryStorage* fake = storage.get();
    Services::Install(std::move(storage));
    ASSERT_TRUE(Services::Storage().Write("copy", "text"));
    EXPECT_EQ(fake->files.at("copy"), "text");

    auto settings = std::make_unique<Settings>(
        std::map<std::string, std::string>{{"data_dir", "/tmp/carmerge-services-test"}}, nullptr);
    // Reset has to come before the install, or it would drop the new settings too. They survive it
    // because the local pointer still owns them.
    Services::Reset();
    Services::Install(std::move(settings));
    // Created by this call, so it takes its directory from the settings just installed.
    auto* desktop = dynamic_cast<DesktopStorage*>(&Services::Storage());
    ASSERT_NE(desktop, nullptr);
    EXPECT_EQ(desktop->Directory(), "/tmp/carmerge-services-test");
}

TEST_F(ServicesTest, DesktopToastsLogAndKeepTheLatest) {
    DesktopToasts toasts;
    LogCapture log;
    for (int i = 0; i < 10; ++i) toasts.Show("toast " + std::to_string(i), i % 2);

    EXPECT_TRUE(log.Contains("[Toast] toast 0"));
    EXPECT_TRUE(log.Contains("[Toast] toast 9"));
    // Ten toasts are shown and the oldest kept is "toast 2", so 8 remain, oldest first. The last
    // one has length 9 % 2 = 1.
    ASSERT_EQ(toasts.Recent().size(), DesktopToasts::kKept);
    EXPECT_EQ(toasts.Recent().front().text, "toast 2");
    EXPECT_EQ(toasts.Recent().back().text, "toast 9");
    EXPECT_EQ(toasts.Recent().back().length, 1);
}

TEST_F(ServicesTest, DesktopNotificationsJournalScheduleAndCancel) {
    char pattern[] = "/tmp/notifications-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path dir = pattern;
    // The folder "sub" does not exist yet, so the journal can be read back only if the service
    // creates it.
    DesktopNotifications notifications(dir / "sub" / "notifications.jsonl");

    LocalNotification n;
    n.title = "Come back";
    n.description = "Your cars earned coins";
    n.delaySeconds = 36000;
    n.largeIcon = "notify_icon_big";
    n.sound = "notification_sound";
    n.channel = "default";
    n.r = 255, n.g = 68, n.b = 68, n.a = 255;
    // The three flags together give the 7 expected in the journal.
    n.flags = LocalNotification::kSound | LocalNotification::kVibration | LocalNotification::kLights;
    notifications.Schedule(n);
    // 36000 + 172800 = 208800 seconds, or 10 hours plus 48. Changing the same object for the
    // second call also shows that the first entry was stored separately.
    n.delaySeconds += 172800;
    notifications.Schedule(n);
    EXPECT_EQ(notifications.Pending().size(), 2u);
    // Empties the pending list but adds to the journal, which keeps its history: two schedule
    // lines, then one cancel_all.
    notifications.CancelAll();
    EXPECT_TRUE(notifications.Pending().empty());

    std::ifstream in(notifications.Journal());
    std::vector<nlohmann::json> lines;
    // Each line must be a complete JSON value by itself; the parser throws on a broken one, which
    // fails the test.
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["event"], "schedule");
    EXPECT_EQ(lines[0]["notification"]["title"], "Come back");
    EXPECT_EQ(lines[0]["notification"]["colour"], nlohmann::json({255, 68, 68, 255}));
    EXPECT_EQ(lines[0]["notification"]["flags"], 7);
    EXPECT_EQ(lines[1]["notification"]["delay_seconds"], 208800.0);
    EXPECT_EQ(lines[2]["event"], "cancel_all");
    std::filesystem::remove_all(dir);
}

TEST_F(ServicesTest, DesktopDeviceReadsSettingsAndLang) {
    Settings settings({{"application_id", "com.carmerge.game"},
                       {"version", "0.1.0"},
                       {"screen_width", "1080"}},
                      nullptr);
    // The environment is passed in as a function, so the language of the machine running the test
    // has no influence. Names other than LANG count as unset.
    DesktopDevice device(settings, [](const std::string& name) -> std::optional<std::string> {
        if (name == "LANG") return "vi_VN.UTF-8";
        return std::nullopt;
    });

    EXPECT_EQ(device.ApplicationIdentifier(), "com.carmerge.game");
    EXPECT_EQ(device.Version(), "0.1.0");
    EXPECT_EQ(device.SystemLanguage(), "vi-VN");
    EXPECT_EQ(device.ScreenWidth(), 1080);
    // No height was given in the settings, so this is the device's own default.
    EXPECT_EQ(device.ScreenHeight(), 1280);
}

TEST(DeviceLanguageTest, ReadsTheLanguageOfALocale) {
    // The part from the dot or at sign on is dropped and the underscore becomes a hyphen, so
    // "ru_RU@euro" gives "ru-RU". A bare language stays as it is, while "C", "POSIX" and an empty
    // locale name no language and fall back to "en".
    const std::pair<std::string, std::string> cases[] = {
        {"fr_FR.UTF-8", "fr-FR"}, {"zh_CN.GB18030", "zh-CN"}, {"de", "de"},
        {"ru_RU@euro", "ru-RU"},  {"C.UTF-8", "en"},          {"POSIX", "en"},
        {"", "en"},
    };
    for (const auto& [locale, language] : cases) {
        EXPECT_EQ(DesktopDevice::LanguageFromLocale(locale), language) << locale;
    }
}

}  // namespace
