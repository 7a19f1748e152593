/*
 * Turns the GeoIP answer into an IpInfo without throwing: Parse rejects text that is no JSON
 * object, then three helpers read the fields one by one, each falling back to an empty or zero
 * value on its own.
 */
#include "online/IpInfo.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;

std::string Text(const json& object, const char* name) {
    const auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

float Float(const json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end() || !it->is_number()) return 0;
    const double value = it->get<double>();
    // A double such as 1e39 is finite but too large for a float, so it reads as 0 instead of being
    // converted.
    return std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max() ? static_cast<float>(value) : 0;
}

// A whole number within 32 bits; anything else reads as 0.
int Int(const json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end() || !it->is_number()) return 0;
    const double value = it->get<double>();
    // 7200.0 passes as 7200, while 7200.5 gives 0.
    if (!std::isfinite(value) || value != std::floor(value)) return 0;
    // Must stand before the cast, which is undefined out of range: 3000000000 is whole but above
    // 2147483647, so it gives 0.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return 0;
    return static_cast<int>(value);
}

}  // namespace

std::optional<IpInfo> IpInfo::Parse(const std::string& text, std::string& error) {
    // The false turns exceptions off; malformed text comes back as a discarded value.
    const json object = json::parse(text, nullptr, false);
    if (object.is_discarded()) {
        error = "the GeoIP answer is not JSON";
        return std::nullopt;
    }
    // Without this test, [1] would pass as an IpInfo with every field empty.
    if (!object.is_object()) {
        error = "the GeoIP answer is not a JSON object";
        return std::nullopt;
    }
    IpInfo info;
    info.longitude = Float(object, "longitude");
    info.city = Text(object, "city");
    info.timezone = Text(object, "timezone");
    info.offset = Int(object, "offset");
    info.region = Text(object, "region");
    info.asn = Int(object, "asn");
    info.country = Text(object, "country");
    info.ip = Text(object, "ip");
    info.latitude = Float(object, "latitude");
    info.continent_code = Text(object, "continent_code");
    info.country_code = Text(object, "country_code");
    info.region_code = Text(object, "region_code");
    return info;
}
