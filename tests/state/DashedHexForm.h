#pragma once
// True when text is upper-case hex byte pairs joined by dashes: "1A-46-FF".
#include <cctype>
#include <string_view>

inline bool IsDashedHexForm(std::string_view text) {
    if (text.size() % 3 != 2) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool ok = i % 3 == 2 ? c == '-' : (std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F'));
        if (!ok) return false;
    }
    return true;
}
