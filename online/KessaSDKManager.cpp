/*
 * Fronts the account client for the rest of the game, fetching KessaSDK::Instance() on each use
 * instead of keeping a pointer. Awake supplies the key and secret, login() waits for a sign-in
 * that the client itself runs, and IsLogin and IsHide read the state it leaves there. Pages go
 * through Open, which shows the window only after a successful load.
 */
#include "online/KessaSDKManager.h"

#include <memory>
#include <utility>

#include "board/Gem.h"
#include "engine/core/Log.h"
#include "engine/services/Services.h"
#include "online/KessaSDK.h"

void KessaSDKManager::Awake() {
    appkey = engine::Services::Settings().GetString(kSettingAppKey);
    appSecret = engine::Services::Settings().GetString(kSettingAppSecret);
    // The duplicate hands the same values over before it goes.
    if (KessaSDK* client = KessaSDK::Instance()) client->Init(appkey, appSecret);
    Singleton::Awake();
}

engine::Routine KessaSDKManager::login() {
    engine::Log().info("等待登录");
    KessaSDK* client = KessaSDK::Instance();
    if (!client) {
        // Nothing will run, so the end is marked at once for callers that poll.
        loginFinished_ = true;
        co_return;
    }
    // The sign-in runs on the client's object, so it goes on when the caller's scene
    // goes; the caller only waits for it. Only the latest sign-in marks the end.
    auto ended = std::make_shared<bool>(false);
    // The pointer identifies this sign-in. If a second login() starts before the first ends, the
    // first one frees its own waiter but no longer matches, and loginFinished_ stays false until
    // the second ends.
    latestLogin_ = ended;
    loginFinished_ = false;
    // Captures nothing: parameters are copied into the coroutine, while captures would die with
    // this lambda object.
    auto signIn = [](KessaSDK* sdk, std::shared_ptr<bool> done, engine::Ref<KessaSDKManager> owner) -> engine::Routine {
        engine::Routine signingIn = sdk->WaitForLogin(0);
        co_await std::move(signingIn);
        *done = true;
        if (owner && owner->latestLogin_ == done) owner->loginFinished_ = true;
    };
    const engine::RoutineHandle running = client->StartCoroutine(signIn(client, ended, engine::Ref<KessaSDKManager>(this)));
    engine::Ref<KessaSDK> sdk(client);
    if (running) {
        // If the client is destroyed, its sign-in may never set the flag; the second condition
        // ends the wait then.
        auto signedIn = engine::WaitUntil([ended, sdk] { return *ended || !sdk; });
        co_await signedIn;
    }
}

bool KessaSDKManager::IsLogin() const {
    const KessaSDK* client = KessaSDK::Instance();
    return client && client->UserId() && !client->UserId()->empty();
}

bool KessaSDKManager::IsHide() const {
    const KessaSDK* client = KessaSDK::Instance();
    return client && client->HideEntrace();
}

void KessaSDKManager::OpenInvite(std::function<void(bool)> callback) { Open("invite", "", std::move(callback)); }

void KessaSDKManager::OpenExchange(const std::string& datakey, std::function<void(bool)> callback) {
    Open("product", datakey, std::move(callback));
}

void KessaSDKManager::Open(const std::string& entrance, const std::string& datakey,
                           std::function<void(bool)> callback) {
    KessaSDK* client = KessaSDK::Instance();
    if (!client) return;
    engine::Ref<KessaSDK> sdk(client);
    // The report can come after the client is gone; the window is then skipped, but the callback
    // still gets the result.
    client->Enter(entrance, datakey, [sdk, callback = std::move(callback)](bool loaded) {
        if (loaded && sdk) sdk->ShowWindow();
        if (callback) callback(loaded);
    });
}

void KessaSDKManager::Record(const std::string& datakey, double number, const std::string& info) {
    if (KessaSDK* client = KessaSDK::Instance()) client->SyncData(datakey, number, info);
    // Runs without waiting for the service's answer, and also when there is no client.
    if (Gem* gem = Gem::Instance()) gem->updateGem();
}

void KessaSDKManager::getData(const std::string& datakey, std::function<void(float)> callback) {
    if (KessaSDK* client = KessaSDK::Instance()) client->QueryData(datakey, std::move(callback));
}
