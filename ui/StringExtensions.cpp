/*
 * Fetches localized text by key and fills numbered placeholders in a single pass from left to
 * right.
 */
#include "ui/StringExtensions.h"

#include "engine/services/Services.h"

namespace StringExtensions {

std::string Localize(std::string_view key) { return engine::Services::Localization().GetText(key); }

std::string Format(std::string_view pattern, std::initializer_list<std::string_view> arguments) {
    std::string result;
    result.reserve(pattern.size() + 16);
    std::size_t i = 0;
    while (i < pattern.size()) {
        if (pattern[i] == '{') {
            const std::size_t close = pattern.find('}', i + 1);
            // Accepts one or two characters between the braces: for "{12}" the distance is 3, for
            // "{123}" it is 4 and the text is copied as it stands, as is "{}".
            if (close != std::string_view::npos && close > i + 1 && close - i <= 3) {
                const std::string_view digits = pattern.substr(i + 1, close - i - 1);
                bool numeric = true;
                std::size_t index = 0;
                for (char c : digits) {
                    numeric = numeric && c >= '0' && c <= '9';
                    index = index * 10 + static_cast<std::size_t>(c - '0');
                }
                if (numeric && index < arguments.size()) {
                    // The argument is appended without being scanned, so braces inside it are not
                    // expanded.
                    result.append(*(arguments.begin() + index));
                    i = close + 1;
                    continue;
                }
            }
        }
        result.push_back(pattern[i]);
        ++i;
    }
    return result;
}

}  // namespace StringExtensions
