#pragma once
// The six languages the game knows and their table codes.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace LanguageEnums {

enum class LanguageId : std::int32_t {
    Chinese = 0,
    English = 1,
    French = 2,
    German = 3,
    Russian = 4,
    Vietnamese = 5,
};

inline constexpr std::size_t kLanguageCount = 6;

// Table code of each language, indexed by its LanguageId value.
inline constexpr std::array<std::string_view, kLanguageCount> LanguageKey = {
    "zh-CHS", "en", "fr", "de", "ru", "vi",
};

// The code of `id`; "en" for a value outside the table.
std::string GetLanguageKey(LanguageId id);
std::string GetLanguageKey(int id);
// The first language whose code equals `code` exactly; English when none does.
LanguageId GetLanguageId(std::string_view code);
// The game's code for a system language given as "ll", "ll-RR" or a locale such as
// "de_DE.UTF-8": French, German, Russian and Vietnamese by their codes, any Chinese
// as "zh-CHS", anything else "en".
std::string LanguageForSystemLanguage(std::string_view systemLanguage);
// LanguageForSystemLanguage of the device's language.
std::string GetLanguageDevice();
// The language of a first start: "vi" on a Vietnamese device, otherwise "en".
std::string GetLanguageSupportDefault();

}  // namespace LanguageEnums

using LanguageEnums::LanguageId;
