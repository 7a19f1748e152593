#pragma once
// Where the device's public address is located: one GET to the GeoIP service, its
// answer kept in the device store under "IP" and used for good once stored (never
// refreshed). Answers come on the main thread through the callback: a value and an
// empty error, or no value and the error's text; one that needs the network comes from
// a later frame, a stored one at once. A failed request
// stores nothing, so the next call asks again; a stored answer that cannot be read
// stays stored and fails every read.
//
// The GeoIP address is the setting geoip_url, else <account_api_host>/geoip.
//
//   Ip::getLocalInfo([](std::optional<IpInfo> info, std::string error) {
//       if (info) use(info->country_code);
//   });
#include <functional>
#include <optional>
#include <string>

#include "online/IpInfo.h"

namespace Ip {

inline const std::string KeyIP = "IP";

using TextCallback = std::function<void(std::optional<std::string> text, std::string error)>;

// The body of a GET on url; an HTTP or network error fails with its text.
void Request(const std::string& url, TextCallback done);
// The body of a GET on the GeoIP address, stored under "IP" when the request succeeded.
void getNetString(TextCallback done);
// The stored "IP" text, or getNetString() when nothing is stored.
void getLocalString(TextCallback done);
// getLocalString() read as an IpInfo.
void getLocalInfo(std::function<void(std::optional<IpInfo> info, std::string error)> done);

// The GeoIP address from the settings; empty when none is set.
std::string GeoIpAddress();

}  // namespace Ip
