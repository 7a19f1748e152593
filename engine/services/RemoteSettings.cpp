/*
 * Fetches a JSON document of settings and answers typed reads from the active copy. A desktop
 * fetch joins a running one, is answered from a fresh enough document, or goes out over HTTP;
 * OnAnswer then swaps the document in and Complete tells subscribers and callbacks. Results known
 * without the network wait in answers_ until Poll, which also ends a fetch that has run too long.
 */
#include "engine/services/RemoteSettings.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/core/Log.h"
#include "engine/services/Services.h"

namespace engine {

namespace {

double NowSeconds() {
    return std::chrono::duration<double>(Services::Clock().UtcNow().time_since_epoch()).count();
}

// The whole text must be a number in range: "36000" passes, while "36000.0", " 5", "+5" and an
// empty text give nullopt.
std::optional<long long> IntegerText(const std::string& text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || at != end || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

// The setting under key is returned as it stands; only the shared host loses its trailing slashes,
// so that a path starting with one is not joined with a double slash.
std::string AccountServiceAddress(const Settings& settings, const std::string& key, const std::string& path) {
    std::string own = settings.GetString(key);
    if (!own.empty()) return own;
    std::string host = settings.GetString("account_api_host");
    if (host.empty()) return "";
    while (!host.empty() && host.back() == '/') host.pop_back();
    return host + path;
}

long long RemoteSettingsBase::GetInt(const std::string& key, long long fallback) const {
    const auto it = active_.find(key);
    if (it == active_.end()) return fallback;
    // Tested before is_number_integer, which is also true for unsigned values: 9223372036854775808
    // would otherwise turn negative instead of giving the fallback.
    if (it->is_number_unsigned()) {
        const auto value = it->get<unsigned long long>();
        if (value > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return fallback;
        return static_cast<long long>(value);
    }
    if (it->is_number_integer()) return it->get<long long>();
    if (it->is_number_float()) {
        const double value = it->get<double>();
        // A whole number written with a fraction (36000.0) still counts. The range is
        // checked first: converting a double beyond long long is undefined (1e20).
        constexpr double kLimit = 9223372036854775808.0;  // 2^63
        // The upper bound is exclusive because the largest long long is 2^63 - 1, while -2^63
        // itself fits. 36000.5 fails the trunc test and gives the fallback.
        if (value >= -kLimit && value < kLimit && value == std::trunc(value)) return static_cast<long long>(value);
        return fallback;
    }
    if (it->is_string()) return IntegerText(it->get<std::string>()).value_or(fallback);
    return fallback;
}

bool RemoteSettingsBase::GetBool(const std::string& key, bool fallback) const {
    const auto it = active_.find(key);
    if (it == active_.end()) return fallback;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number_integer()) {
        const long long value = it->get<long long>();
        if (value == 0 || value == 1) return value == 1;
        return fallback;
    }
    if (it->is_string()) {
        const std::string& text = it->get_ref<const std::string&>();
        if (text == "true" || text == "1") return true;
        if (text == "false" || text == "0") return false;
    }
    return fallback;
}

bool RemoteSettingsBase::Has(const std::string& key) const { return active_.contains(key); }

// Callers update active_ beforehand, so handlers read the new values. They also pass a list
// already detached from the members, so a callback may start another fetch without disturbing this
// loop.
void RemoteSettingsBase::Complete(bool ok, const std::vector<std::function<void(bool)>>& callbacks) {
    completed_.Emit(ok);
    for (const auto& callback : callbacks)
        if (callback) callback(ok);
}

void DesktopRemoteSettings::FetchAndActivate(double cacheAgeSeconds, std::function<void(bool ok)> done) {
    // Checked before the cache age, so a caller that would accept the present document still waits
    // for the running fetch.
    if (inFlight_) {
        waiting_.push_back(std::move(done));
        return;
    }
    // With an age of 600 and a fetch at 1000, a call at 1599 keeps the document and one at 1600
    // asks again.
    if (cacheAgeSeconds > 0 && fetchedAt_ >= 0 && NowSeconds() - fetchedAt_ < cacheAgeSeconds) {
        answers_.push_back({true, {std::move(done)}});
        return;
    }
    const std::string url = AccountServiceAddress(Services::Settings(), "remote_settings_url", "/remote/settings");
    if (url.empty()) {
        Log().info("RemoteSettings: no address set; the defaults stay");
        answers_.push_back({false, {std::move(done)}});
        return;
    }
    inFlight_ = true;
    sentAt_ = std::chrono::steady_clock::now();
    ++requests_;
    waiting_.push_back(std::move(done));
    HttpRequest request;
    request.url = url;
    request.timeoutSeconds = kTimeoutSeconds;
    // The client belongs to the registry; its answers come from its own Poll, on the main thread.
    Services::Http().Send(std::move(request), [this, alive = std::weak_ptr<char>(alive_)](const HttpResponse& response) {
        // The lock fails once the service is destroyed or Poll has replaced the token, so this is
        // not touched in either case.
        if (alive.lock()) OnAnswer(response);
    });
}

void DesktopRemoteSettings::OnAnswer(const HttpResponse& response) {
    // Cleared before Complete, so a callback that fetches again starts a new request instead of
    // joining the finished one.
    inFlight_ = false;
    bool ok = false;
    if (!response.IsSuccess()) {
        Log().warn("RemoteSettings: fetch failed: {}",
                   response.error.empty() ? "status " + std::to_string(response.status) : response.error);
    } else {
        // With exceptions turned off, malformed text yields a discarded value, which fails the
        // is_object test like an array does.
        nlohmann::json document = nlohmann::json::parse(response.body, nullptr, false);
        if (document.is_object()) {
            active_ = std::move(document);
            // Only a good document renews the age; after a failure the next call is judged by the
            // last success.
            fetchedAt_ = NowSeconds();
            ok = true;
        } else {
            Log().warn("RemoteSettings: the answer is not a JSON object; the active values stay");
        }
    }
    Complete(ok, std::exchange(waiting_, {}));
}

void DesktopRemoteSettings::Poll() {
    // The limit is 15 + 5 = 20 seconds, leaving the client's own timeout room to answer first.
    const auto lost = std::chrono::duration<double>(kTimeoutSeconds + 5);
    if (inFlight_ && std::chrono::steady_clock::now() - sentAt_ > lost) {
        Log().warn("RemoteSettings: the fetch got no answer; given up");
        inFlight_ = false;
        answers_.push_back({false, std::exchange(waiting_, {})});
        // A late answer of that request is ignored.
        alive_ = std::make_shared<char>();
    }
    // The list is swapped out before delivery, so an answer queued by a callback waits for the
    // next Poll. A fetch given up just above is reported in this same call.
    for (Answer& answer : std::exchange(answers_, {})) Complete(answer.ok, answer.callbacks);
}

void ScriptedRemoteSettings::FetchAndActivate(double, std::function<void(bool ok)> done) {
    ++fetches;
    queued_.push_back(std::move(done));
}

// Fetches queued since the last Poll complete together with a single OnCompleted event, using the
// values and fetchSucceeds as they are now, not as they were at the fetch.
void ScriptedRemoteSettings::Poll() {
    if (queued_.empty()) return;
    const auto callbacks = std::exchange(queued_, {});
    if (fetchSucceeds) active_ = values;
    Complete(fetchSucceeds, callbacks);
}

}  // namespace engine
