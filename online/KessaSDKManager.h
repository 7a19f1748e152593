#pragma once
// The game's way into the account client (KessaSDK): signs the player in, opens the
// service's pages (the invitation page and the exchange pages) in the web window,
// sends the account records and reads balances back.
//
// One per process: the first one keeps its object across scene loads; a later one
// destroys its own. Both hand the application key and secret (the settings
// account_app_key and account_app_secret) to the client.
//
// Talks to: KessaSDK; Gem (refreshes the HUD's gem counter after a record).
#include <functional>
#include <memory>
#include <string>

#include "engine/routine/Routine.h"
#include "frame/Singleton.h"

class KessaSDK;

class KessaSDKManager : public Singleton<KessaSDKManager> {
public:
    static constexpr const char* kSettingAppKey = "account_app_key";
    static constexpr const char* kSettingAppSecret = "account_app_secret";

    KessaSDKManager() { _IsPersistent = true; }
    KessaSDKManager(const KessaSDKManager&) = delete;
    KessaSDKManager& operator=(const KessaSDKManager&) = delete;

    // Registers (or steps aside for the first one) and hands the settings to the client.
    void Awake() override;

    // Logs "等待登录", runs the client's sign-in on the client's object and ends when
    // it has ended. For StartCoroutine or co_await.
    engine::Routine login();
    // The last login() has ended (for callers that poll).
    bool LoginFinished() const { return loginFinished_; }
    // Loads the invitation page; once it reports, shows the window when it loaded and
    // then calls callback(loaded).
    void OpenInvite(std::function<void(bool)> callback);
    // The same with the exchange page of datakey ("racerDiamond", "racerDollar").
    void OpenExchange(const std::string& datakey, std::function<void(bool)> callback);
    // Sends a balance change, then refreshes the HUD's gem counter.
    void Record(const std::string& datakey, double number, const std::string& info);
    // The balance of datakey; callback(0) when it cannot be read.
    void getData(const std::string& datakey, std::function<void(float)> callback);
    // Signed in: the client has a user id.
    bool IsLogin() const;
    // The service blocked the account: the online entrances are hidden.
    bool IsHide() const;

    std::string appkey;     // from the setting account_app_key
    std::string appSecret;  // from the setting account_app_secret

private:
    void Open(const std::string& entrance, const std::string& datakey, std::function<void(bool)> callback);

    bool loginFinished_ = false;
    std::shared_ptr<bool> latestLogin_;  // set when the latest sign-in ended
};
