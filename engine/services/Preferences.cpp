#include "engine/services/Preferences.h"

#include <system_error>

#include "engine/core/Log.h"
#include "engine/services/Services.h"
#include "engine/services/Storage.h"

namespace engine {

namespace {

std::unique_ptr<IPreferences>& Installed() {
    static std::unique_ptr<IPreferences> preferences;
    return preferences;
}

}  // namespace

DesktopPreferences::DesktopPreferences(std::filesystem::path file) : file_(std::move(file)) {}

void DesktopPreferences::DeleteAll() {
    std::error_code error;
    std::filesystem::remove(file_, error);
    if (error) Log().error("Preferences: cannot delete {}: {}", file_.string(), error.message());
}

namespace Preferences {

IPreferences& Current() {
    std::unique_ptr<IPreferences>& preferences = Installed();
    if (!preferences) {
        preferences = std::make_unique<DesktopPreferences>(DataDirectory(Services::Settings()) /
                                                           "preferences.json");
    }
    return *preferences;
}

void Install(std::unique_ptr<IPreferences> preferences) { Installed() = std::move(preferences); }

}  // namespace Preferences

}  // namespace engine
