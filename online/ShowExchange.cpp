/*
 * Answers whether an exchange entrance may appear, from account state, region or a remote switch.
 * The account checks answer at once and turn an exception into a refusal. The region and remote
 * checks answer through a callback that holds no reference to the component, so the answer does
 * not depend on its lifetime.
 */
#include "online/ShowExchange.h"

#include <exception>
#include <memory>

#include "ads/AnalyticsManagerExtension.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/services/Services.h"
#include "online/Ip.h"
#include "online/KessaSDKManager.h"
#include "state/DataHelper.h"

namespace {

// Signed in and not blocked; throws when there is no account controller to ask.
bool IsOpen() {
    KessaSDKManager* account = KessaSDKManager::Instance();
    if (!account) throw std::runtime_error("no account controller");
    // A signed-out player passes here; only signed in and hidden together give false.
    return !(account->IsLogin() && account->IsHide());
}

bool IsSignedInAndOpen() {
    KessaSDKManager* account = KessaSDKManager::Instance();
    if (!account) throw std::runtime_error("no account controller");
    // Stricter than the entrance test: a signed-out player gets false.
    return account->IsLogin() && !account->IsHide();
}

}  // namespace

void ShowExchange::Start() {
    if (engine::GameObject* entrance = icon.get()) Check(entrance);
}

void ShowExchange::Check(engine::GameObject* entrance) {
    if (!entrance) return;
    // Starts false, so a thrown check leaves the entrance hidden.
    bool shown = false;
    try {
        shown = IsOpen();
    } catch (const std::exception& error) {
        engine::Log().warn("ShowExchange: the entrance check failed: {}", error.what());
    }
    entrance->SetActive(shown);
}

void ShowExchange::Check(const std::function<void(bool)>& callback) {
    bool open = false;
    try {
        open = IsSignedInAndOpen();
    } catch (const std::exception& error) {
        engine::Log().warn("ShowExchange: the cash-out check failed: {}", error.what());
    }
    if (callback) callback(open);
}

bool ShowExchange::IsChinaCode(const std::string& code) {
    return code == "CN" || code == "TW" || code == "MO" || code == "HK";
}

void ShowExchange::isChina(std::function<void(bool)> done) {
    Ip::getLocalInfo([done = std::move(done)](std::optional<IpInfo> info, std::string error) {
        if (!info) engine::Log().warn("ShowExchange: no region: {}", error);
        // A failed lookup counts as outside the region, so done still gets an answer.
        if (done) done(info && IsChinaCode(info->country_code));
    });
}

void ShowExchange::isRemoteConfig(std::function<void(bool)> done) {
    // Copied because the completion may run after the component is gone.
    const std::string event = eventNme;
    auto stored = [] { return DataHelper::GetInt(KeyShowRedeem, 0) == 1; };
    try {
        // done is copied into the callback, not moved, because the catch block below may still
        // need it.
        engine::Services::RemoteSettings().FetchAndActivate(0, [done, event, stored](bool ok) {
            const engine::IRemoteSettings& remote = engine::Services::RemoteSettings();
            // A successful fetch without the key also falls back to the stored answer, which is
            // false if nothing was ever stored.
            if (!ok || !remote.Has(KeyShowRedeem)) {
                if (done) done(stored());
                return;
            }
            const bool show = remote.GetBool(KeyShowRedeem, false);
            // Written before done is called, so a later failed fetch repeats this answer.
            DataHelper::SetInt(KeyShowRedeem, show ? 1 : 0);
            if (!event.empty()) AnalyticsManagerExtension::LogEvent(event);
            if (done) done(show);
        });
    } catch (const std::exception& error) {
        engine::Log().warn("ShowExchange: the remote settings failed: {}", error.what());
        if (done) done(stored());
    }
}
