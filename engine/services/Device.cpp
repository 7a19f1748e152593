/*
 * Gathers the desktop's device facts once from the settings and LANG, and turns a POSIX locale
 * name into a language tag.
 */
#include "engine/services/Device.h"

#include <cctype>

namespace engine {

namespace {
constexpr int kDefaultScreenWidth = 720;
constexpr int kDefaultScreenHeight = 1280;
}  // namespace

// An empty lookup function and an unset LANG both pass "" on, which gives "en".
DesktopDevice::DesktopDevice(const Settings& settings, const Settings::EnvLookup& env)
    : applicationId_(settings.GetString("application_id")),
      version_(settings.GetString("version")),
      versionCode_(settings.GetString("version_code")),
      language_(LanguageFromLocale(env ? env("LANG").value_or("") : "")),
      screenWidth_(settings.GetInt("screen_width", kDefaultScreenWidth)),
      screenHeight_(settings.GetInt("screen_height", kDefaultScreenHeight)) {}

std::string DesktopDevice::LanguageFromLocale(const std::string& locale) {
    // A locale reads language[_TERRITORY][.codeset][@modifier].
    const std::string name = locale.substr(0, locale.find_first_of(".@"));
    // Without a territory this is npos, and the substr below takes the whole name.
    const std::size_t separator = name.find('_');
    std::string language = name.substr(0, separator);
    if (language.empty() || language == "C" || language == "POSIX") return "en";
    for (char& c : language) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A separator with nothing after it counts as no territory: "fr_" gives "fr", while
    // "zh_cn.UTF-8" gives "zh-CN".
    if (separator == std::string::npos || separator + 1 >= name.size()) return language;
    std::string territory = name.substr(separator + 1);
    for (char& c : territory) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return language + "-" + territory;
}

}  // namespace engine
