#pragma once
// Text helpers shared by the views.
#include <initializer_list>
#include <string>
#include <string_view>

namespace StringExtensions {

// The localization service's text for `key` in the current language.
std::string Localize(std::string_view key);

// Replaces "{0}", "{1}", ... in `pattern` with the arguments in order. A placeholder
// without an argument stays as it is, so a wrong table entry shows, never throws.
std::string Format(std::string_view pattern, std::initializer_list<std::string_view> arguments);
inline std::string Format(std::string_view pattern, std::string_view argument) {
    return Format(pattern, {argument});
}

}  // namespace StringExtensions
