/*
 * Receives push messages by asking an HTTP address at intervals, and provides a scripted
 * counterpart that replays queued answers. Poll drives everything: it answers the waiting
 * dependency checks, and the first one that finds all available starts the service. From then on
 * it reports the registration token once and sends a request whenever one is due and none is in
 * flight. Each answer passes on the messages with ids above lastId_, which is kept in a file so
 * that a restart does not repeat them.
 */
#include "engine/services/Messaging.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/services/RemoteSettings.h"
#include "engine/services/Services.h"
#include "engine/services/Storage.h"

namespace engine {

namespace {

// The service clock schedules the polls; the lost-request check in Poll uses the steady clock,
// which no change of the system time can move.
double NowSeconds() {
    return std::chrono::duration<double>(Services::Clock().UtcNow().time_since_epoch()).count();
}

bool IsHttpAddress(const std::string& url) { return url.starts_with("http://") || url.starts_with("https://"); }

std::string NewToken() {
    std::random_device device;
    std::uniform_int_distribution<int> digit(0, 15);
    std::string token;
    for (int i = 0; i < 32; ++i) token += "0123456789abcdef"[digit(device)];
    return token;
}

}  // namespace

std::string_view DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    return "UnavailableOther";
}

DesktopMessaging::Options DesktopMessaging::OptionsFromSettings(const Settings& settings) {
    Options options;
    options.url = AccountServiceAddress(settings, "push_url", "/push/messages");
    const double seconds = settings.GetDouble("push_poll_seconds", options.pollSeconds);
    // A zero or negative setting keeps the default interval; zero would make a poll due at every
    // call.
    if (seconds > 0) options.pollSeconds = seconds;
    options.lastIdFile = DataDirectory(settings) / "push_last_id";
    return options;
}

DesktopMessaging::DesktopMessaging(Options options) : options_(std::move(options)) {
    // An empty path means nothing is remembered between runs. A missing file, unreadable text or a
    // number that is not positive leaves lastId_ at its initial value.
    if (options_.lastIdFile.empty()) return;
    std::ifstream in(options_.lastIdFile);
    long long stored = 0;
    if (in >> stored && stored > 0) lastId_ = stored;
}

void DesktopMessaging::CheckAndFixDependencies(std::function<void(DependencyStatus)> done) {
    // Never answered from inside this call, only by the next Poll.
    checks_.push_back(std::move(done));
}

void DesktopMessaging::SetTokenRegistrationOnInitEnabled(bool enabled) { registration_ = enabled; }

void DesktopMessaging::Poll() {
    // The list is swapped out first: a callback may ask for another check, which then waits for
    // the next Poll instead of growing the list being walked.
    for (auto& done : std::exchange(checks_, {})) {
        DependencyStatus status = DependencyStatus::Available;
        try {
            if (!Services::Analytics().IsReady()) status = DependencyStatus::UnavailableMissing;
        } catch (const std::exception& error) {
            Log().warn("Messaging: no analytics client: {}", error.what());
            status = DependencyStatus::UnavailableMissing;
        }
        if (status == DependencyStatus::Available && !options_.url.empty() && !IsHttpAddress(options_.url)) {
            Log().warn("Messaging: the push address is not an http(s) address");
            status = DependencyStatus::UnavailableInvalid;
        }
        // An empty address still counts as available; the service starts but sends nothing. Once
        // started it stays so, even if a later check fails.
        if (status == DependencyStatus::Available && !started_) {
            started_ = true;
            if (options_.url.empty()) Log().info("Messaging: no push address set; no messages will come");
        }
        if (done) done(status);
    }
    if (!started_) return;
    // Five seconds beyond the request's own timeout: with a timeout of 10, a request counts as
    // lost after 15.
    const auto lost = std::chrono::duration<double>(options_.timeoutSeconds + 5);
    if (inFlight_ && std::chrono::steady_clock::now() - sentAt_ > lost) {
        // The HTTP client went (replaced) with the poll: the next one is due now.
        inFlight_ = false;
        // Replacing the token expires the weak pointer held by the lost request, so an answer that
        // still arrives is dropped and cannot disturb the next poll. The same check protects an
        // answer that arrives after this object is gone.
        alive_ = std::make_shared<char>();
    }
    if (registration_ && !tokenReported_) {
        tokenReported_ = true;
        if (registrationToken_.empty()) registrationToken_ = NewToken();
        token_.Emit(registrationToken_);
    }
    if (!options_.url.empty() && !inFlight_ && NowSeconds() >= nextPoll_) SendPoll();
}

void DesktopMessaging::SendPoll() {
    // All of this state is set before Send, so an answer delivered during the call finds it ready
    // and its own changes are not overwritten.
    inFlight_ = true;
    sentAt_ = std::chrono::steady_clock::now();
    ++polls_;
    nextPoll_ = NowSeconds() + options_.pollSeconds;
    HttpRequest request;
    // The address may carry a query already: with lastId_ 41, "/messages" gets "?after=41" and
    // "/messages?app=1" gets "&after=41".
    request.url = options_.url + (options_.url.find('?') == std::string::npos ? "?" : "&") +
                  "after=" + std::to_string(lastId_);
    request.timeoutSeconds = options_.timeoutSeconds;
    Services::Http().Send(std::move(request), [this, alive = std::weak_ptr<char>(alive_)](const HttpResponse& r) {
        if (alive.lock()) OnPollAnswer(r);
    });
}

void DesktopMessaging::OnPollAnswer(const HttpResponse& response) {
    inFlight_ = false;
    // lastId_ stays as it was and nextPoll_ keeps the time set by SendPoll, so the same messages
    // are asked for again after the usual interval.
    if (!response.IsSuccess()) {
        Log().debug("Messaging: poll failed: {}",
                    response.error.empty() ? "status " + std::to_string(response.status) : response.error);
        return;
    }
    // Parsing without exceptions: malformed text gives a discarded value, which is no object and
    // ends in the warning below.
    const nlohmann::json answer = nlohmann::json::parse(response.body, nullptr, false);
    const nlohmann::json* messages = nullptr;
    if (answer.is_object() && answer.contains("data") && answer["data"].is_object()) {
        const auto it = answer["data"].find("messages");
        if (it != answer["data"].end() && it->is_array()) messages = &*it;
    }
    if (!messages) {
        Log().warn("Messaging: the push answer has no message list");
        return;
    }
    const std::int64_t before = lastId_;
    for (const nlohmann::json& item : *messages) {
        if (!item.is_object() || !item.contains("id") || !item["id"].is_number_integer()) continue;
        PushMessage message;
        message.id = item["id"].get<std::int64_t>();
        // Skips what was already delivered: with lastId_ 7, the ids 7, 8, 8, 9 pass on 8 and 9.
        // This relies on the list coming in rising order.
        if (message.id <= lastId_) continue;
        auto text = [&item](const char* name) {
            const auto it = item.find(name);
            return it != item.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        message.from = text("from");
        message.title = text("title");
        message.body = text("body");
        lastId_ = message.id;
        message_.Emit(message);
    }
    // The file is written once per answer, and only if something new came. Asking again at once
    // ends with the first answer that brings nothing new.
    if (lastId_ != before) {
        StoreLastId();
        // More may wait behind a full page: ask again at once.
        nextPoll_ = NowSeconds();
    }
}

void DesktopMessaging::StoreLastId() const {
    if (options_.lastIdFile.empty()) return;
    std::error_code ignored;
    std::filesystem::create_directories(options_.lastIdFile.parent_path(), ignored);
    // Written beside the real file and renamed over it, so an interrupted write leaves the old id
    // readable. The inner block closes the stream before the rename.
    const std::filesystem::path temp = options_.lastIdFile.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << lastId_ << "\n";
        if (!out) {
            Log().warn("Messaging: cannot keep the last message id in {}", options_.lastIdFile.string());
            return;
        }
    }
    std::filesystem::rename(temp, options_.lastIdFile, ignored);
}

void ScriptedMessaging::CheckAndFixDependencies(std::function<void(DependencyStatus)> done) {
    ++checks;
    queued_.push_back(std::move(done));
}

// Delivers checks, then tokens, then messages. Each list is swapped out before its walk, so a
// handler can queue more of the same kind for the next Poll.
void ScriptedMessaging::Poll() {
    for (auto& done : std::exchange(queued_, {}))
        if (done) done(status);
    for (const std::string& token : std::exchange(tokens_, {})) token_.Emit(token);
    for (const PushMessage& message : std::exchange(inbox_, {})) message_.Emit(message);
}

}  // namespace engine
