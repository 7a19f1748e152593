#pragma once
// Where game code finds the platform services. Each accessor returns the installed
// service, creating the desktop one on first use:
//   Settings       data/settings.json (under the data root), environment, Set calls
//   Device         DesktopDevice from the settings
//   Storage        DesktopStorage in DataDirectory(settings)
//   Permissions    ScriptedPermissions when the setting "permission_script" is set,
//                  else DesktopPermissions
//   Toasts         DesktopToasts
//   Notifications  DesktopNotifications journaling to <data dir>/notifications.jsonl
//   Localization   tables from <data root>/lang (loaded by its first user)
// Desktop services read the settings when they are created, so settings changes (the
// command line) come first. Tests install fakes and call Reset() afterwards.
// Main thread only.
#include <memory>

#include "engine/services/Device.h"
#include "engine/services/Localization.h"
#include "engine/services/Notifications.h"
#include "engine/services/Permissions.h"
#include "engine/services/Settings.h"
#include "engine/services/Storage.h"
#include "engine/services/Toasts.h"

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

    // Replaces one service; the previous one is destroyed.
    static void Install(std::unique_ptr<::engine::Settings> settings);
    static void Install(std::unique_ptr<IDevice> device);
    static void Install(std::unique_ptr<IStorage> storage);
    static void Install(std::unique_ptr<IPermissions> permissions);
    static void Install(std::unique_ptr<IToasts> toasts);
    static void Install(std::unique_ptr<INotifications> notifications);
    static void Install(std::unique_ptr<::engine::Localization> localization);

    // Once per frame: delivers the answers services have queued (permissions).
    static void PollAll();

    // Drops every service; the next use creates the desktop ones again.
    static void Reset();
};

}  // namespace engine
