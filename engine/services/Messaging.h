#pragma once
// Push messaging, with the dependency check a mobile messaging client runs before it
// can be used. The check is asynchronous: its answer comes from a later Poll(), on
// the main thread. Once registration is enabled the client reports its token through
// OnTokenReceived; messages for the device arrive through OnMessageReceived.
//
// The desktop client reads its messages by polling the account service:
//   GET <push_url>?after=<last id>   (push_url, else <account_api_host>/push/messages)
//   -> {"code":0,"msg":"ok","data":{"messages":[{"id":7,"from":"ops","title":"..","body":"..","time":..}]}}
// every push_poll_seconds (on Services::Clock()), starting with the first Poll after a
// passed check. The id of the last message delivered is kept in a file beside the
// player's data, so a restart does not deliver a message twice.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/Http.h"
#include "engine/services/ServiceEvent.h"

namespace engine {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,  // the client was switched off
    UnavailableInvalid,   // its set-up is wrong (an address it cannot use)
    UnavailableMissing,   // a service it needs is absent
    UnavailableOther,
};

std::string_view DependencyStatusName(DependencyStatus status);

struct PushMessage {
    std::int64_t id = 0;
    std::string from;  // the sender
    std::string title;
    std::string body;
};

class IMessaging {
public:
    virtual ~IMessaging() = default;

    // Checks (and, where it can, fixes) what the client needs; done(status) runs from
    // a later Poll, never before this returns.
    virtual void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) = 0;
    // Whether the client registers (and reports a token) when it starts; turning it on
    // after a passed check registers at the next Poll.
    virtual void SetTokenRegistrationOnInitEnabled(bool enabled) = 0;

    ServiceEvent<const std::string&>& OnTokenReceived() { return token_; }
    ServiceEvent<const PushMessage&>& OnMessageReceived() { return message_; }

    // Once per frame (Services::PollAll).
    virtual void Poll() = 0;

protected:
    ServiceEvent<const std::string&> token_;
    ServiceEvent<const PushMessage&> message_;
};

class Settings;

class DesktopMessaging final : public IMessaging {
public:
    struct Options {
        std::string url;  // empty: nothing to poll (messaging still starts)
        double pollSeconds = 60;
        std::filesystem::path lastIdFile;  // empty: kept in memory only
        double timeoutSeconds = 20;        // of one poll, real time
    };
    // From push_url (or the account host), push_poll_seconds and the data directory.
    static Options OptionsFromSettings(const Settings& settings);

    explicit DesktopMessaging(Options options);

    // Available when the analytics client is ready and the poll address is empty or an
    // http(s) address; UnavailableMissing / UnavailableInvalid otherwise.
    void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) override;
    void SetTokenRegistrationOnInitEnabled(bool enabled) override;
    void Poll() override;

    const std::string& Token() const { return registrationToken_; }
    std::int64_t LastId() const { return lastId_; }
    int Polls() const { return polls_; }

private:
    void SendPoll();
    void OnPollAnswer(const HttpResponse& response);
    void StoreLastId() const;

    Options options_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
    std::vector<std::function<void(DependencyStatus)>> checks_;
    bool started_ = false;  // a check passed
    bool registration_ = false;
    std::string registrationToken_;
    bool tokenReported_ = false;
    bool inFlight_ = false;
    std::chrono::steady_clock::time_point sentAt_;  // of the running poll
    double nextPoll_ = 0;  // seconds on Services::Clock()
    std::int64_t lastId_ = 0;
    int polls_ = 0;
};

// Answers and deliveries set by the test; the check's answer comes on the next Poll.
class ScriptedMessaging final : public IMessaging {
public:
    void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) override;
    void SetTokenRegistrationOnInitEnabled(bool enabled) override { registration = enabled; }
    void Poll() override;

    // Delivered from the next Poll.
    void Deliver(PushMessage message) { inbox_.push_back(std::move(message)); }
    void IssueToken(std::string token) { tokens_.push_back(std::move(token)); }

    DependencyStatus status = DependencyStatus::Available;
    bool registration = false;
    int checks = 0;

private:
    std::vector<std::function<void(DependencyStatus)>> queued_;
    std::vector<PushMessage> inbox_;
    std::vector<std::string> tokens_;
};

}  // namespace engine
