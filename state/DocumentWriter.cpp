/*
 * Turns a JSON value tree into indented text by appending to one output string. The entry point
 * empties the caller's buffer and starts a recursive walk at the root, which picks a helper by the
 * type of the value. Object keys and string values go through the same escaping, which checks the
 * UTF-8 sequence by sequence before copying it. The helpers share no state but the output string
 * and only append to it, so the order of the calls is the order of the text.
 */
#include "state/DocumentWriter.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace {

using Value = nlohmann::ordered_json;

constexpr int kIndentStep = 2;
constexpr char kReplacement[] = "\xEF\xBF\xBD";

void AppendIndent(std::string& out, int indent) { out.append(static_cast<std::size_t>(indent), ' '); }

// The length of the well-formed UTF-8 sequence at text[i], or 0 when it is not one;
// `bad` is then how many bytes the bad sequence takes: its lead byte and the
// continuation bytes that fitted, so the byte that broke it is read again.
std::size_t SequenceAt(const std::string& text, std::size_t i, std::size_t& bad) {
    const auto byte = [&text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    // Set before any return, so a stray continuation byte or an impossible lead (0xC0, 0xFF) skips
    // one byte and the caller's loop still advances.
    bad = 1;
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    // For E2 82 41 the second byte fits and the third does not, so bad is 2: one replacement
    // covers E2 82, and 41 is then read as "A". A text that ends inside a sequence takes the same
    // way out, with bad covering what is left.
    for (std::size_t k = 1; k < length; ++k) {
        if (i + k >= text.size()) {
            bad = k;
            return 0;
        }
        const unsigned char next = byte(i + k);
        // Only the second byte has the narrowed range. E0 80 fails here because 80 is below A0,
        // although 80 is a valid continuation byte elsewhere.
        const bool fits = k == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xBF;
        if (!fits) {
            bad = k;
            return 0;
        }
    }
    return length;
}

void AppendString(std::string& out, const std::string& text) {
    out.push_back('"');
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t bad = 0;
        const std::size_t length = SequenceAt(text, i, bad);
        if (length == 0) {
            out.append(kReplacement);
            i += bad;
            continue;
        }
        // Multi-byte sequences are copied whole, so the switch below sees only ASCII and its
        // sign-sensitive tests never meet a byte of 0x80 or more.
        if (length > 1) {
            out.append(text, i, length);
            i += length;
            continue;
        }
        const char c = text[i++];
        switch (c) {
            case '"': out.append("\\\""); break;
            case '\\': out.append("\\\\"); break;
            case '\b': out.append("\\b"); break;
            case '\f': out.append("\\f"); break;
            case '\n': out.append("\\n"); break;
            case '\r': out.append("\\r"); break;
            case '\t': out.append("\\t"); break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    static constexpr char kHex[] = "0123456789abcdef";
                    out.append("\\u00");
                    out.push_back(kHex[static_cast<unsigned char>(c) >> 4]);
                    out.push_back(kHex[c & 0xF]);
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
}

template <class Integer>
void AppendInteger(std::string& out, Integer value) {
    // The longest 64-bit values take 20 characters, sign included, so to_chars cannot run out of
    // room and its error is not checked.
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, end);
}

// The shortest digits that read back as the same double, laid out as the object
// model lays them out: plain up to 15 integer digits (with ".0" when whole), "0.000ddd"
// down to four leading zeros, else "d.ddde+XX".
void AppendFloat(std::string& out, double value) {
    // JSON has no NaN or infinity. After a reload the null does not convert to a number, so
    // GetFloat gives its default for that key.
    if (!std::isfinite(value)) {
        out.append("null");
        return;
    }
    // signbit also catches -0.0, which a comparison with zero would miss; it is written as "-0.0".
    if (std::signbit(value)) {
        out.push_back('-');
        value = -value;
    }
    if (value == 0) {
        out.append("0.0");
        return;
    }
    char scientific[32];
    const auto [end, error] =
        std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific);
    // "d.ddde+XX": the digits without the point, and the exponent of the first digit.
    char digits[20];
    int k = 0;
    const char* p = scientific;
    for (; p != end && *p != 'e'; ++p) {
        if (*p != '.') digits[k++] = *p;
    }
    int exponent = 0;
    if (p != end) {
        const char* first = p + 1;
        // from_chars accepts a minus sign but not a plus, so the plus has to be stepped over.
        if (*first == '+') ++first;
        std::from_chars(first, end, exponent);
    }
    constexpr int kMinExp = -4;
    constexpr int kMaxExp = 15;
    const int n = exponent + 1;  // where the point goes, counted from the first digit
    // The value is whole when the digits end at or before the point: 100 has the digit "1" and n =
    // 3, giving "1", "00", ".0". With "12345" and n = 4 the next branch gives "1234.5"; 0.001 has
    // n = -2 and gives "0.001"; 1e15 has n = 16 and keeps its exponent.
    if (k <= n && n <= kMaxExp) {
        out.append(digits, static_cast<std::size_t>(k));
        out.append(static_cast<std::size_t>(n - k), '0');
        out.append(".0");
    } else if (0 < n && n <= kMaxExp) {
        out.append(digits, static_cast<std::size_t>(n));
        out.push_back('.');
        out.append(digits + n, static_cast<std::size_t>(k - n));
    } else if (kMinExp < n && n <= 0) {
        out.append("0.");
        out.append(static_cast<std::size_t>(-n), '0');
        out.append(digits, static_cast<std::size_t>(k));
    } else {
        out.push_back(digits[0]);
        if (k > 1) {
            out.push_back('.');
            out.append(digits + 1, static_cast<std::size_t>(k - 1));
        }
        out.push_back('e');
        int e = n - 1;
        out.push_back(e < 0 ? '-' : '+');
        if (e < 0) e = -e;
        // The exponent has at least two digits, as in "1e-05".
        if (e < 10) out.push_back('0');
        AppendInteger(out, e);
    }
}

// The opening bracket goes where the output stands, since the caller has already written the
// indent or the key; indent is the level of the closing bracket, and children go one step deeper.
// The recursion has no depth limit of its own.
void AppendValue(std::string& out, const Value& value, int indent) {
    switch (value.type()) {
        case Value::value_t::object: {
            if (value.empty()) {
                out.append("{}");
                return;
            }
            out.append("{\n");
            bool first = true;
            for (auto it = value.begin(); it != value.end(); ++it) {
                if (!first) out.append(",\n");
                first = false;
                AppendIndent(out, indent + kIndentStep);
                AppendString(out, it.key());
                out.append(": ");
                AppendValue(out, it.value(), indent + kIndentStep);
            }
            out.push_back('\n');
            AppendIndent(out, indent);
            out.push_back('}');
            return;
        }
        case Value::value_t::array: {
            if (value.empty()) {
                out.append("[]");
                return;
            }
            out.append("[\n");
            bool first = true;
            for (const Value& element : value) {
                if (!first) out.append(",\n");
                first = false;
                AppendIndent(out, indent + kIndentStep);
                AppendValue(out, element, indent + kIndentStep);
            }
            out.push_back('\n');
            AppendIndent(out, indent);
            out.push_back(']');
            return;
        }
        case Value::value_t::string: AppendString(out, value.get_ref<const std::string&>()); return;
        case Value::value_t::boolean: out.append(value.get<bool>() ? "true" : "false"); return;
        case Value::value_t::number_integer: AppendInteger(out, value.get<std::int64_t>()); return;
        // Kept apart from the signed case so values above the int64_t maximum do not turn
        // negative.
        case Value::value_t::number_unsigned: AppendInteger(out, value.get<std::uint64_t>()); return;
        case Value::value_t::number_float: AppendFloat(out, value.get<double>()); return;
        // Binary values and discarded ones never come from a parse or a typed set.
        case Value::value_t::null:
        case Value::value_t::binary:
        case Value::value_t::discarded: out.append("null"); return;
    }
}

}  // namespace

void DocumentWriter::Write(const nlohmann::ordered_json& document, std::string& out) {
    out.clear();
    AppendValue(out, document, 0);
}
