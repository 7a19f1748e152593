#pragma once
// Runtime permissions of the platform. An answer to a request never arrives inside
// Request: it is queued and delivered by Poll(), which the frame loop calls once per
// frame on the main thread (through Services::PollAll).
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// Receives the answer "code|word", word being "success", "fail" or "disabling".
using PermissionAnswer = std::function<void(const std::string& answer)>;

class IPermissions {
public:
    virtual ~IPermissions() = default;
    // True when every named permission is granted.
    virtual bool Check(const std::vector<std::string>& names) = 0;
    // Asks for the permissions; deliver gets the answer on a later Poll().
    virtual void Request(const std::vector<std::string>& names, int code,
                         PermissionAnswer deliver) = 0;
    // Opens the system settings page of the app.
    virtual void OpenSettings() = 0;
    // Delivers the answers queued so far. Requests made while delivering wait for the
    // next Poll.
    virtual void Poll() = 0;
};

// Answers waiting for the next poll.
class PendingAnswers {
public:
    void Push(PermissionAnswer deliver, std::string answer);
    void DeliverAll();
    bool Empty() const { return queue_.empty(); }

private:
    std::vector<std::pair<PermissionAnswer, std::string>> queue_;
};

// The desktop has no permission system: everything is granted, every request
// answered "code|success".
class DesktopPermissions final : public IPermissions {
public:
    bool Check(const std::vector<std::string>&) override { return true; }
    void Request(const std::vector<std::string>& names, int code, PermissionAnswer deliver) override;
    void OpenSettings() override;
    void Poll() override { pending_.DeliverAll(); }

private:
    PendingAnswers pending_;
};

// Answers successive requests with the words of a script such as
// "fail,disabling,success"; once the script is used up every answer is "success".
// Check reports granted only after a "success" answer was delivered.
class ScriptedPermissions final : public IPermissions {
public:
    explicit ScriptedPermissions(const std::string& script);

    bool Check(const std::vector<std::string>&) override { return granted_; }
    void Request(const std::vector<std::string>& names, int code, PermissionAnswer deliver) override;
    void OpenSettings() override { ++settingsOpened_; }
    void Poll() override { pending_.DeliverAll(); }

    // What the game asked, for tests.
    const std::vector<std::vector<std::string>>& RequestedNames() const { return requested_; }
    const std::vector<int>& RequestedCodes() const { return codes_; }
    int SettingsOpened() const { return settingsOpened_; }

private:
    std::vector<std::string> words_;
    std::size_t next_ = 0;
    bool granted_ = false;
    int settingsOpened_ = 0;
    std::vector<std::vector<std::string>> requested_;
    std::vector<int> codes_;
    PendingAnswers pending_;
};

}  // namespace engine
