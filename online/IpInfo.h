#pragma once
// Where the device's public address is, as the GeoIP service answers it. JSON names
// equal the field names.
#include <optional>
#include <string>

struct IpInfo {
    float longitude = 0;
    std::string city;
    std::string timezone;
    int offset = 0;
    std::string region;
    int asn = 0;
    std::string country;
    std::string ip;
    float latitude = 0;
    std::string continent_code;
    std::string country_code;  // two letters, e.g. "FR"
    std::string region_code;

    // Reads a JSON object: unknown names are ignored, missing ones and values of the
    // wrong kind stay empty or 0. Nothing (with `error` set) when the text is not a
    // JSON object.
    static std::optional<IpInfo> Parse(const std::string& text, std::string& error);
};
