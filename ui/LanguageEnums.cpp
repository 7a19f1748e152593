/*
 * Converts between language ids, text codes and the device's locale string, falling back to
 * English when nothing matches.
 */
#include "ui/LanguageEnums.h"

#include <cctype>

#include "engine/services/Services.h"

namespace LanguageEnums {

namespace {

// "de_DE.UTF-8", "de-DE", "DE" -> "de".
std::string PrimaryLanguage(std::string_view systemLanguage) {
    std::string primary;
    // Stops at the first separator; an empty input gives an empty result, which later ends up as
    // English. The unsigned char cast is needed because tolower is undefined for other negative
    // values.
    for (char c : systemLanguage) {
        if (c == '-' || c == '_' || c == '.' || c == '@') break;
        primary += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return primary;
}

}  // namespace

std::string GetLanguageKey(LanguageId id) { return GetLanguageKey(static_cast<int>(id)); }

std::string GetLanguageKey(int id) {
    if (id < 0 || id >= static_cast<int>(kLanguageCount)) return "en";
    return std::string(LanguageKey[static_cast<std::size_t>(id)]);
}

// The comparison is exact, including case.
LanguageId GetLanguageId(std::string_view code) {
    for (std::size_t i = 0; i < kLanguageCount; ++i) {
        if (LanguageKey[i] == code) return static_cast<LanguageId>(i);
    }
    return LanguageId::English;
}

std::string LanguageForSystemLanguage(std::string_view systemLanguage) {
    const std::string primary = PrimaryLanguage(systemLanguage);
    if (primary == "fr" || primary == "de" || primary == "ru" || primary == "vi") return primary;
    // The region is already cut off, so zh_CN and zh_TW both give zh-CHS.
    if (primary == "zh") return "zh-CHS";
    return "en";
}

std::string GetLanguageDevice() {
    return LanguageForSystemLanguage(engine::Services::Device().SystemLanguage());
}

// Narrower than GetLanguageDevice: a device set to fr_FR gets en here.
std::string GetLanguageSupportDefault() {
    return GetLanguageDevice() == "vi" ? "vi" : "en";
}

}  // namespace LanguageEnums
