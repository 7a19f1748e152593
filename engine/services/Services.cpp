/*
 * Holds one instance of each platform service and hands it out by reference. An accessor looks at
 * its slot in the shared registry, builds the default when the slot is empty and returns what is
 * there, so a service costs nothing until it is used. Several defaults read the settings while
 * they are built, which fills the settings slot first. The Put overloads behind Install swap a
 * slot's content, PollAll drives the services that exist, and Reset empties the registry.
 * References from an accessor last only until that slot is replaced or reset.
 */
#include "engine/services/Services.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/data/DataLoader.h"
#include "engine/services/HouseAdNetwork.h"

namespace engine {

namespace {

// Settings come first so they are destroyed last: other services may read them.
struct Installed {
    // A null slot means "not created yet or dropped": the accessors build the default when they
    // find one.
    std::unique_ptr<::engine::Settings> settings;
    std::unique_ptr<IDevice> device;
    std::unique_ptr<IStorage> storage;
    std::unique_ptr<IPermissions> permissions;
    std::unique_ptr<IToasts> toasts;
    std::unique_ptr<INotifications> notifications;
    std::unique_ptr<::engine::Localization> localization;
    std::unique_ptr<IClock> clock;
    std::unique_ptr<ILinks> links;
    std::unique_ptr<IPreferences> preferences;
    std::unique_ptr<IAudio> audio;
    std::unique_ptr<IClipboard> clipboard;
    std::unique_ptr<IAdNetwork> ads;
    std::unique_ptr<IAnalytics> analytics;
    std::unique_ptr<IWebView> webView;
    std::unique_ptr<HttpClient> http;
    // After the HTTP client, so they go before it: their requests die with them.
    std::unique_ptr<IRemoteSettings> remoteSettings;
    std::unique_ptr<IMessaging> messaging;
    std::unique_ptr<IShare> share;
};

// A function-local static is built on the first call, so code that runs during static
// initialization elsewhere can already use it. It is destroyed at program exit, its slots in
// reverse order of declaration.
Installed& Registry() {
    static Installed installed;
    return installed;
}

// Turns a DataError into a logged message and empty defaults, so the Settings accessor still gets
// an object to return. Exceptions of other types pass through, and the slot then stays empty.
std::unique_ptr<::engine::Settings> LoadDefaultSettings() {
    const std::filesystem::path file = ::engine::Settings::DefaultFile();
    try {
        return std::make_unique<::engine::Settings>(::engine::Settings::FromFile(file));
    } catch (const DataError& error) {
        // Without the file only the environment and Set calls give values; the store
        // then fails on its missing key, which names the problem clearly enough.
        Log().error("Settings: {}", error.what());
        return std::make_unique<::engine::Settings>();
    }
}

}  // namespace

::engine::Settings& Services::Settings() {
    // The slot has to be taken by reference: the assignment below must land in the registry, where
    // the next call finds it.
    auto& slot = Registry().settings;
    if (!slot) slot = LoadDefaultSettings();
    return *slot;
}

IDevice& Services::Device() {
    auto& slot = Registry().device;
    // The nested Settings() call may fill the settings slot while this one is still empty. That is
    // fine, as the slots are separate members and the reference held here does not move.
    if (!slot) slot = std::make_unique<DesktopDevice>(Settings());
    return *slot;
}

IStorage& Services::Storage() {
    auto& slot = Registry().storage;
    if (!slot) slot = std::make_unique<DesktopStorage>(DataDirectory(Settings()));
    return *slot;
}

IPermissions& Services::Permissions() {
    auto& slot = Registry().permissions;
    if (!slot) {
        // The script setting is read once, when the service is created. A later Set on this key
        // has no effect until the slot is emptied or replaced.
        const std::string script = Settings().GetString("permission_script");
        if (script.empty()) {
            slot = std::make_unique<DesktopPermissions>();
        } else {
            slot = std::make_unique<ScriptedPermissions>(script);
        }
    }
    return *slot;
}

IToasts& Services::Toasts() {
    auto& slot = Registry().toasts;
    if (!slot) slot = std::make_unique<DesktopToasts>();
    return *slot;
}

INotifications& Services::Notifications() {
    auto& slot = Registry().notifications;
    if (!slot) {
        slot = std::make_unique<DesktopNotifications>(DataDirectory(Settings()) /
                                                      "notifications.jsonl");
    }
    return *slot;
}

::engine::Localization& Services::Localization() {
    auto& slot = Registry().localization;
    if (!slot) slot = std::make_unique<::engine::Localization>();
    return *slot;
}

const IClock& Services::Clock() {
    auto& slot = Registry().clock;
    if (!slot) slot = std::make_unique<SystemClock>();
    return *slot;
}

ILinks& Services::Links() {
    auto& slot = Registry().links;
    if (!slot) slot = std::make_unique<DesktopLinks>();
    return *slot;
}

IPreferences& Services::Preferences() {
    auto& slot = Registry().preferences;
    if (!slot) {
        slot = std::make_unique<DesktopPreferences>(DataDirectory(Settings()) / "preferences.json");
    }
    return *slot;
}

IAudio& Services::Audio() {
    auto& slot = Registry().audio;
    // Once created, the silent default stays until a backend installs its own. A reference taken
    // before that dangles afterwards, so fetch the service again instead of keeping it.
    if (!slot) slot = std::make_unique<NullAudio>();
    return *slot;
}

IClipboard& Services::Clipboard() {
    auto& slot = Registry().clipboard;
    if (!slot) slot = std::make_unique<MemoryClipboard>();
    return *slot;
}

IAdNetwork& Services::Ads() {
    auto& slot = Registry().ads;
    if (!slot) {
        try {
            // If this throws, the assignment never happens and the slot is still null when the
            // handler fills it.
            slot = HouseAdNetwork::FromSettings(Settings());
        } catch (const DataError& error) {
            // The game checks its ads before it starts and stops there; a user that gets
            // here anyway runs without ads, and the log says why.
            Log().error("Ads: {}", error.what());
            auto none = std::make_unique<ScriptedAdNetwork>();
            // The formats are visited as the integers 0 up to kAdFormatCount - 1, so the enum
            // values must stay contiguous from 0. A gap would leave a format without its NoFill
            // answer.
            for (int format = 0; format < kAdFormatCount; ++format) {
                none->SetLoadAnswer(static_cast<AdFormat>(format), ScriptedAdNetwork::LoadAnswer::NoFill);
            }
            // Storing the fallback means the refusal is logged once and not on each call.
            // Correcting the settings later changes nothing until the slot is emptied or replaced.
            slot = std::move(none);
        }
    }
    return *slot;
}

IAnalytics& Services::Analytics() {
    auto& slot = Registry().analytics;
    if (!slot) {
        // An exception from reading the options leaves the slot empty, so the next call tries
        // again with the settings of that moment.
        slot = std::make_unique<DesktopAnalytics>(
            DesktopAnalytics::OptionsFromSettings(Settings(), DataDirectory(Settings())));
    }
    return *slot;
}

IWebView& Services::WebView() {
    auto& slot = Registry().webView;
    if (!slot) slot = std::make_unique<HeadlessWebView>();
    return *slot;
}

HttpClient& Services::Http() {
    auto& slot = Registry().http;
    // The limits are copied out of the settings into an options object here, so they are fixed by
    // the first use of the client.
    if (!slot) slot = std::make_unique<CurlHttpClient>(HttpClientOptions::FromSettings(Settings()));
    return *slot;
}

IRemoteSettings& Services::RemoteSettings() {
    auto& slot = Registry().remoteSettings;
    if (!slot) slot = std::make_unique<DesktopRemoteSettings>();
    return *slot;
}

IMessaging& Services::Messaging() {
    auto& slot = Registry().messaging;
    if (!slot) slot = std::make_unique<DesktopMessaging>(DesktopMessaging::OptionsFromSettings(Settings()));
    return *slot;
}

// Install picks one of these overloads by the pointer's type, so a new service needs its own slot,
// accessor and Put. The move stores the new pointer before it deletes the old object, so the old
// destructor already finds the replacement in the slot.
void Services::Put(std::unique_ptr<::engine::Settings> settings) {
    Registry().settings = std::move(settings);
}
void Services::Put(std::unique_ptr<IDevice> device) { Registry().device = std::move(device); }
void Services::Put(std::unique_ptr<IStorage> storage) { Registry().storage = std::move(storage); }
void Services::Put(std::unique_ptr<IPermissions> permissions) {
    Registry().permissions = std::move(permissions);
}
void Services::Put(std::unique_ptr<IToasts> toasts) { Registry().toasts = std::move(toasts); }
void Services::Put(std::unique_ptr<INotifications> notifications) {
    Registry().notifications = std::move(notifications);
}
void Services::Put(std::unique_ptr<::engine::Localization> localization) {
    Registry().localization = std::move(localization);
}
void Services::Put(std::unique_ptr<IClock> clock) { Registry().clock = std::move(clock); }
void Services::Put(std::unique_ptr<ILinks> links) { Registry().links = std::move(links); }
void Services::Put(std::unique_ptr<IPreferences> preferences) {
    Registry().preferences = std::move(preferences);
}
void Services::Put(std::unique_ptr<IAudio> audio) { Registry().audio = std::move(audio); }
void Services::Put(std::unique_ptr<IClipboard> clipboard) {
    Registry().clipboard = std::move(clipboard);
}

IShare& Services::Share() {
    auto& slot = Registry().share;
    if (!slot) slot = std::make_unique<DesktopShare>();
    return *slot;
}

void Services::Put(std::unique_ptr<IAdNetwork> ads) { Registry().ads = std::move(ads); }
void Services::Put(std::unique_ptr<IAnalytics> analytics) { Registry().analytics = std::move(analytics); }
void Services::Put(std::unique_ptr<IWebView> webView) { Registry().webView = std::move(webView); }
void Services::Put(std::unique_ptr<HttpClient> http) { Registry().http = std::move(http); }
void Services::Put(std::unique_ptr<IRemoteSettings> remoteSettings) {
    Registry().remoteSettings = std::move(remoteSettings);
}
void Services::Put(std::unique_ptr<IMessaging> messaging) { Registry().messaging = std::move(messaging); }
void Services::Put(std::unique_ptr<IShare> share) { Registry().share = std::move(share); }

// Each slot is tested when its turn comes, not up front. If a callback in the permissions' Poll
// creates the HTTP client, that client is polled in the same pass; a service earlier in the order
// waits for the next call.
void Services::PollAll() {
    // Only poll what exists: polling must not create services as a side effect.
    if (auto& permissions = Registry().permissions) permissions->Poll();
    if (auto& ads = Registry().ads) ads->Poll();
    if (auto& analytics = Registry().analytics) analytics->Poll();
    if (auto& webView = Registry().webView) webView->Poll();
    if (auto& http = Registry().http) http->Poll();
    if (auto& remoteSettings = Registry().remoteSettings) remoteSettings->Poll();
    if (auto& messaging = Registry().messaging) messaging->Poll();
}

// Moving everything into a local first matters when a destructor calls an accessor: it then gets a
// fresh default in the emptied registry, not an object that is half destroyed.
void Services::Reset() {
    // The registry is empty before the old services go, and they go in reverse order
    // of the slots, the settings last.
    Installed dropped = std::exchange(Registry(), Installed());
}

}  // namespace engine
