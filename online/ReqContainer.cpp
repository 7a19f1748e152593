/*
 * Copies JSON fields into typed members, leaving the target untouched when it reports a wrong
 * type. The overloads share one lookup that treats null like an absent field, and the time payload
 * adds a numeric form and a strict conversion of its text.
 */
#include "online/ReqContainer.h"

#include <charconv>

namespace reqjson {

namespace {

// The pointer refers into object itself, so it is good only while that object lives unchanged.
const json* Field(const json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

}  // namespace

bool Read(const json& object, const char* name, std::string& out) {
    const json* field = Field(object, name);
    if (!field) return true;
    if (!field->is_string()) return false;
    out = field->get<std::string>();
    return true;
}

bool Read(const json& object, const char* name, bool& out) {
    const json* field = Field(object, name);
    if (!field) return true;
    if (!field->is_boolean()) return false;
    out = field->get<bool>();
    return true;
}

bool Read(const json& object, const char* name, int& out) {
    const json* field = Field(object, name);
    if (!field) return true;
    // A number written with a fraction, even 3.0, is refused here.
    if (!field->is_number_integer()) return false;
    // Taken as 64 bits first, so 2147483648 fails the range test instead of wrapping to a negative
    // int.
    const auto value = field->get<std::int64_t>();
    if (value < INT32_MIN || value > INT32_MAX) return false;
    out = static_cast<int>(value);
    return true;
}

bool Read(const json& object, const char* name, float& out) {
    const json* field = Field(object, name);
    if (!field) return true;
    // Whole numbers pass too: 5 is read as 5.0.
    if (!field->is_number()) return false;
    out = field->get<float>();
    return true;
}

}  // namespace reqjson

bool ReqTime::ReadFrom(const nlohmann::json& data) {
    // Some services write the seconds as a number; the text form is the documented one.
    if (const auto it = data.find("timestamp"); it != data.end() && it->is_number_integer()) {
        timestamp = std::to_string(it->get<std::int64_t>());
        return true;
    }
    return reqjson::Read(data, "timestamp", timestamp);
}

std::optional<std::int64_t> ReqTime::Seconds() const {
    std::int64_t seconds = 0;
    const char* begin = timestamp.data();
    const char* end = begin + timestamp.size();
    const auto result = std::from_chars(begin, end, seconds);
    // The text must be digits to its end, with an optional minus: "12.5" stops at the point, and a
    // leading space or plus fails at once.
    if (timestamp.empty() || result.ec != std::errc() || result.ptr != end) return std::nullopt;
    return seconds;
}
