#pragma once
// Remote settings: a JSON object of values the game's operator publishes (a delay, the
// newest version, feature switches). A fetch downloads the document and, when it is a
// JSON object, activates it; every completed fetch, good or not, is reported to the
// OnCompleted subscribers and to the fetch's own callback, from Poll() on the main
// thread. Reads look at the active document only and fall back to the caller's
// default when the key is missing or its value is of another kind, so a game that
// never reached the network runs on its defaults.
//
//   auto& remote = Services::RemoteSettings();
//   remote.FetchAndActivate(0, [&](bool ok) { int delay = remote.GetInt("notification_time", 36000); });
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/net/Http.h"
#include "engine/services/ServiceEvent.h"

namespace engine {

class Settings;

// The address of one of the account service's side services: the setting `key` when
// it is set, else the account_api_host setting followed by `path`; empty when neither
// is set (the service is then unreachable and its users fall back).
std::string AccountServiceAddress(const Settings& settings, const std::string& key, const std::string& path);

class IRemoteSettings {
public:
    virtual ~IRemoteSettings() = default;

    // Fetches the document (cacheAgeSeconds 0: always asks the network; else a document
    // fetched less than that long ago is kept), activates it and reports through
    // OnCompleted and done(ok). done may be empty. Never calls back before it returns.
    virtual void FetchAndActivate(double cacheAgeSeconds, std::function<void(bool ok)> done) = 0;
    // An integer, or an integer written as text; fallback otherwise.
    virtual long long GetInt(const std::string& key, long long fallback) const = 0;
    // true/false, or the texts "true"/"false"/"1"/"0", or the numbers 1/0; fallback otherwise.
    virtual bool GetBool(const std::string& key, bool fallback) const = 0;
    virtual bool Has(const std::string& key) const = 0;
    // Every completed download (ok or not), before the fetch's own callback.
    ServiceEvent<bool>& OnCompleted() { return completed_; }
    // Once per frame (Services::PollAll).
    virtual void Poll() = 0;

protected:
    ServiceEvent<bool> completed_;
};

// The reading rules over an active document, shared by the implementations.
class RemoteSettingsBase : public IRemoteSettings {
public:
    long long GetInt(const std::string& key, long long fallback) const override;
    bool GetBool(const std::string& key, bool fallback) const override;
    bool Has(const std::string& key) const override;
    const nlohmann::json& Active() const { return active_; }

protected:
    // Activates the document, reports to OnCompleted and then to each callback.
    void Complete(bool ok, const std::vector<std::function<void(bool)>>& callbacks);
    nlohmann::json active_ = nlohmann::json::object();
};

// Fetches with a GET over Services::Http() from the setting remote_settings_url, or
// <account_api_host>/remote/settings when that is empty. No address, no answer, an
// error status or a body that is not a JSON object all complete with ok false and
// keep the active document. Fetches asked for while one runs share its answer.
class DesktopRemoteSettings final : public RemoteSettingsBase {
public:
    static constexpr double kTimeoutSeconds = 15;  // real time; a hung service must not hold the answer for ever

    void FetchAndActivate(double cacheAgeSeconds, std::function<void(bool ok)> done) override;
    void Poll() override;

    // Requests sent so far (not counting the ones a fresh document spared).
    int Requests() const { return requests_; }

private:
    void OnAnswer(const HttpResponse& response);

    struct Answer {
        bool ok;
        std::vector<std::function<void(bool)>> callbacks;
    };

    // The HTTP client may outlive this service (another one installed): its callback
    // checks this token first.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
    bool inFlight_ = false;
    // When the running fetch was sent (steady clock): an answer that never comes (the
    // HTTP client replaced under it) ends the fetch after the time limit.
    std::chrono::steady_clock::time_point sentAt_;
    double fetchedAt_ = -1;  // seconds on Services::Clock(); -1 never
    int requests_ = 0;
    std::vector<std::function<void(bool)>> waiting_;  // callbacks of the running fetch
    std::vector<Answer> answers_;  // known without the network, delivered by the next Poll
};

// Values set by the test; each fetch completes on the next Poll, activating `values`
// when `fetchSucceeds`, else keeping the active document.
class ScriptedRemoteSettings final : public RemoteSettingsBase {
public:
    void FetchAndActivate(double cacheAgeSeconds, std::function<void(bool ok)> done) override;
    void Poll() override;

    nlohmann::json values = nlohmann::json::object();
    bool fetchSucceeds = true;
    int fetches = 0;

private:
    std::vector<std::function<void(bool)>> queued_;
};

}  // namespace engine
