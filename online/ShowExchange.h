#pragma once
// A gate on an exchange entrance (the HUD's cash, dollar and invite buttons, the
// level-up panel's cash-out extras): the entrance shows only for a player whose
// account the service has not blocked. Two further gates answer later, on the main
// thread: whether the device is in mainland China, Taiwan, Macao or Hong Kong (the
// region lookup), and the remote setting "ShowRedeem" (kept in the store so a later
// run without the network answers the same).
//
// Talks to: KessaSDKManager (signed in, blocked), Ip (region), the remote settings,
// the store ("ShowRedeem"), the analytics client.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}

class ShowExchange : public engine::Component {
public:
    inline static const std::string KeyShowRedeem = "ShowRedeem";

    // The entrance gate on `icon`.
    void Start() override;

    // Hides `icon` for a signed-in account that the service blocked, shows it otherwise;
    // hides it when the check cannot be made (no account controller).
    void Check(engine::GameObject* icon);
    // callback(true) when signed in and not blocked, else callback(false).
    void Check(const std::function<void(bool)>& callback);
    // The region gate: done(true) for the country codes CN, TW, MO and HK.
    void isChina(std::function<void(bool)> done);
    // The remote gate: the remote "ShowRedeem" (stored as 1 or 0, and eventNme recorded
    // when set), or the stored value when the settings cannot be fetched.
    void isRemoteConfig(std::function<void(bool)> done);

    // Whether a country code is one of the region gate's.
    static bool IsChinaCode(const std::string& countryCode);

    engine::Ref<engine::GameObject> icon;  // designer: the entrance
    std::string eventNme;                  // designer: analytics event of the remote gate
};
