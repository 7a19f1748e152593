/*
 * Finds the device's location text and reads it, as a chain in which each function leans on the
 * one above it: getLocalInfo asks getLocalString, which falls back to getNetString, which sends
 * through Request. An error's text travels back up the same callbacks. The text is kept raw, so it
 * is parsed again on every getLocalInfo call.
 */
#include "online/Ip.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/services/RemoteSettings.h"
#include "engine/services/Services.h"
#include "state/DataHelper.h"

namespace Ip {

std::string GeoIpAddress() {
    return engine::AccountServiceAddress(engine::Services::Settings(), "geoip_url", "/geoip");
}

void Request(const std::string& url, TextCallback done) {
    engine::HttpRequest request;
    request.url = url;
    engine::Services::Http().Send(std::move(request), [done = std::move(done)](const engine::HttpResponse& response) {
        // The transport error goes first; with no such error, a status of 404 gives "HTTP error
        // 404".
        if (!response.error.empty()) return done(std::nullopt, response.error);
        if (!response.IsSuccess()) return done(std::nullopt, "HTTP error " + std::to_string(response.status));
        done(response.body, "");
    });
}

void getNetString(TextCallback done) {
    const std::string url = GeoIpAddress();
    if (url.empty()) engine::Log().warn("Ip: no GeoIP address set (geoip_url, account_api_host)");
    Request(url, [done = std::move(done)](std::optional<std::string> body, std::string error) {
        if (!body) {
            engine::Log().warn("Ip: GeoIP request failed: {}", error);
            return done(std::nullopt, std::move(error));
        }
        // Must precede the move below, which gives the text away.
        DataHelper::SetString(KeyIP, *body);
        done(std::move(body), "");
    });
}

void getLocalString(TextCallback done) {
    std::string stored = DataHelper::GetString(KeyIP, "");
    // An empty text counts as nothing stored, so an empty body kept by getNetString leads to a new
    // request.
    if (stored.empty()) return getNetString(std::move(done));
    done(std::move(stored), "");
}

void getLocalInfo(std::function<void(std::optional<IpInfo> info, std::string error)> done) {
    getLocalString([done = std::move(done)](std::optional<std::string> text, std::string error) {
        if (!text) return done(std::nullopt, std::move(error));
        std::string parseError;
        std::optional<IpInfo> info = IpInfo::Parse(*text, parseError);
        if (!info) return done(std::nullopt, std::move(parseError));
        done(std::move(info), "");
    });
}

}  // namespace Ip
