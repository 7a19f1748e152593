#include "engine/services/Services.h"

#include "engine/core/Log.h"
#include "engine/data/DataLoader.h"

namespace engine {

namespace {

struct Installed {
    std::unique_ptr<::engine::Settings> settings;
    std::unique_ptr<IDevice> device;
    std::unique_ptr<IStorage> storage;
    std::unique_ptr<IPermissions> permissions;
    std::unique_ptr<IToasts> toasts;
    std::unique_ptr<INotifications> notifications;
    std::unique_ptr<::engine::Localization> localization;
};

Installed& Registry() {
    static Installed installed;
    return installed;
}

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
    auto& slot = Registry().settings;
    if (!slot) slot = LoadDefaultSettings();
    return *slot;
}

IDevice& Services::Device() {
    auto& slot = Registry().device;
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

void Services::Install(std::unique_ptr<::engine::Settings> settings) {
    Registry().settings = std::move(settings);
}
void Services::Install(std::unique_ptr<IDevice> device) { Registry().device = std::move(device); }
void Services::Install(std::unique_ptr<IStorage> storage) {
    Registry().storage = std::move(storage);
}
void Services::Install(std::unique_ptr<IPermissions> permissions) {
    Registry().permissions = std::move(permissions);
}
void Services::Install(std::unique_ptr<IToasts> toasts) { Registry().toasts = std::move(toasts); }
void Services::Install(std::unique_ptr<INotifications> notifications) {
    Registry().notifications = std::move(notifications);
}

void Services::Install(std::unique_ptr<::engine::Localization> localization) {
    Registry().localization = std::move(localization);
}

void Services::PollAll() {
    // Only poll what exists: polling must not create services as a side effect.
    if (auto& permissions = Registry().permissions) permissions->Poll();
}

void Services::Reset() { Registry() = Installed(); }

}  // namespace engine
