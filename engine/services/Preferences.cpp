/*
 * Clears the preferences by deleting their file.
 */
#include "engine/services/Preferences.h"

#include <system_error>

#include "engine/core/Log.h"

namespace engine {

DesktopPreferences::DesktopPreferences(std::filesystem::path file) : file_(std::move(file)) {}

void DesktopPreferences::DeleteAll() {
    std::error_code error;
    std::filesystem::remove(file_, error);
    // A file that was already absent sets no error, so clearing twice logs nothing.
    if (error) Log().error("Preferences: cannot delete {}: {}", file_.string(), error.message());
}

}  // namespace engine
