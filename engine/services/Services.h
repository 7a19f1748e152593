#pragma once
// The one place every platform service is reached. Each accessor returns the installed
// service, creating the default one on first use:
//   Settings       data/settings.json (under the data root), environment, Set calls
//   Device         DesktopDevice from the settings
//   Storage        DesktopStorage in DataDirectory(settings)
//   Permissions    ScriptedPermissions when the setting "permission_script" is set,
//                  else DesktopPermissions
//   Toasts         DesktopToasts
//   Notifications  DesktopNotifications journaling to <data dir>/notifications.jsonl
//   Localization   tables from <data root>/lang (loaded by its first user)
//   Clock          SystemClock
//   Links          DesktopLinks (xdg-open)
//   Preferences    DesktopPreferences in <data dir>/preferences.json
//   Audio          NullAudio (the SDL backend installs its own)
//   Clipboard      MemoryClipboard (the SDL backend installs its own)
//   Ads            HouseAdNetwork from the settings and data/ads (a ScriptedAdNetwork
//                  that fills nothing, with the reason logged, when they are refused)
//   Analytics      DesktopAnalytics journaling to <data dir>/analytics.jsonl, uploading
//                  to the setting "analytics_url" when it is set
//   WebView        HeadlessWebView (the app installs the windowed one over its window)
//   Http           CurlHttpClient with the limits of the settings (the game's own requests)
//   RemoteSettings DesktopRemoteSettings (remote_settings_url or <account_api_host>/remote/settings)
//   Messaging      DesktopMessaging polling push_url (or <account_api_host>/push/messages)
//   Share          DesktopShare (the clipboard and a toast)
// Desktop services read the settings when they are created, so settings changes (the
// command line) come first. Tests call Reset() and then install their fakes.
// Main thread only.
#include <memory>

#include "engine/services/AdNetwork.h"
#include "engine/net/Http.h"
#include "engine/services/Analytics.h"
#include "engine/services/Audio.h"
#include "engine/services/Clipboard.h"
#include "engine/services/Clock.h"
#include "engine/services/Device.h"
#include "engine/services/Links.h"
#include "engine/services/Localization.h"
#include "engine/services/Messaging.h"
#include "engine/services/Notifications.h"
#include "engine/services/Permissions.h"
#include "engine/services/Preferences.h"
#include "engine/services/RemoteSettings.h"
#include "engine/services/Settings.h"
#include "engine/services/Share.h"
#include "engine/services/Storage.h"
#include "engine/services/Toasts.h"
#include "engine/services/WebView.h"

namespace engine {

class Services {
public:
    static ::engine::Settings& Settings();
    static IDevice& Device();
    static IStorage& Storage();
    static IPermissions& Permissions();
    static IToasts& Toasts();
    static INotifications& Notifications();
    static ::engine::Localization& Localization();
    static const IClock& Clock();
    static ILinks& Links();
    static IPreferences& Preferences();
    static IAudio& Audio();
    static IClipboard& Clipboard();
    static IAdNetwork& Ads();
    // Throws engine::DataError when its settings are refused (CheckAnalyticsSettings).
    static IAnalytics& Analytics();
    static IWebView& WebView();
    static HttpClient& Http();
    static IRemoteSettings& RemoteSettings();
    static IMessaging& Messaging();
    static IShare& Share();

    // Replaces the service whose interface T implements; the previous one is destroyed.
    // Returns the installed object, so a caller can keep driving the fake it handed
    // over (move a TestClock, read a RecordingLinks). An empty pointer drops the
    // service: the next use creates the default one again.
    template <class T>
    static T* Install(std::unique_ptr<T> service) {
        T* installed = service.get();
        Put(std::move(service));
        return installed;
    }

    // Once per frame: delivers the answers services have queued (permissions, ads,
    // analytics uploads, the web view's page events, HTTP answers, remote settings and
    // push messages).
    static void PollAll();

    // Drops every service; the next use creates the default ones again.
    static void Reset();

private:
    static void Put(std::unique_ptr<::engine::Settings> settings);
    static void Put(std::unique_ptr<IDevice> device);
    static void Put(std::unique_ptr<IStorage> storage);
    static void Put(std::unique_ptr<IPermissions> permissions);
    static void Put(std::unique_ptr<IToasts> toasts);
    static void Put(std::unique_ptr<INotifications> notifications);
    static void Put(std::unique_ptr<::engine::Localization> localization);
    static void Put(std::unique_ptr<IClock> clock);
    static void Put(std::unique_ptr<ILinks> links);
    static void Put(std::unique_ptr<IPreferences> preferences);
    static void Put(std::unique_ptr<IAudio> audio);
    static void Put(std::unique_ptr<IClipboard> clipboard);
    static void Put(std::unique_ptr<IAdNetwork> ads);
    static void Put(std::unique_ptr<IAnalytics> analytics);
    static void Put(std::unique_ptr<IWebView> webView);
    static void Put(std::unique_ptr<HttpClient> http);
    static void Put(std::unique_ptr<IRemoteSettings> remoteSettings);
    static void Put(std::unique_ptr<IMessaging> messaging);
    static void Put(std::unique_ptr<IShare> share);
};

}  // namespace engine
