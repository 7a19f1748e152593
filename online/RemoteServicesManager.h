#pragma once
// Starts the analytics and push-messaging client and tells the game when it is ready
// (the analytics events wait for IsRemoteServicesReady), follows the remote settings
// (the delay of the retention notification, the update prompt), and once per run
// offers a newer version of the game in the forced message.
//
// The client start asks the messaging service to check its dependencies; the answer
// comes on the main thread. A passed check sets IsRemoteServicesReady and subscribes
// the token and message handlers (any earlier subscription of them removed first); a
// failed one leaves the client not ready until the next resume tries again.
//
// Every completed remote-settings download sets Contains::time_to_push; the first one of
// the run starts the update check, which waits for the board and the client, then
// compares "update_version" with the build's version code and the version the player
// already dismissed.
//
// The manager lives for the whole run (a persistent object), so "once per run" holds
// across scene loads.
//
// Talks to: Services::Messaging(), Services::RemoteSettings(), Services::Device() (the
// version code), ApplicationManager (IsGameReady, OpenUrlStore), MessageManager (the
// forced message), Contains (time_to_push, LastVersionUpdate).
#include <cstdint>
#include <optional>
#include <string>

#include "engine/routine/Routine.h"
#include "engine/services/Messaging.h"
#include "frame/Singleton.h"

class RemoteServicesManager : public Singleton<RemoteServicesManager> {
public:
    inline static const std::string KeyNotificationTime = "notification_time";
    inline static const std::string KeyUpdateVersion = "update_version";
    inline static const std::string KeyUpdateSkip = "update_skip";
    static constexpr long long kDefaultUpdateVersion = 0;
    static constexpr bool kDefaultUpdateSkip = false;
    // A document fetched at start-up is kept this long (seconds) before the next
    // start-up fetch asks the network again.
    static constexpr double kStartupFetchCacheSeconds = 3600;

    inline static const std::string LogTokenPrefix = "Received Registration Token: ";
    inline static const std::string LogMessagePrefix = "Received a new message from: ";

    // The client passed its dependency check. False at start.
    inline static bool IsRemoteServicesReady = false;
    bool IsInit = false;           // a dependency check is in progress
    bool is_check_update = false;  // the update check was started (once per run)

    // Registers, starts the client, follows the remote settings and asks for them.
    void Awake() override;
    void OnDestroy() override;
    // Back from pause: starts the client again (nothing when ready or checking).
    void OnApplicationPause(bool paused) override;

    // Asks for the dependency check unless one runs or the client is ready.
    void StartClient();

    // Text read as a 64-bit integer (surrounding spaces and a sign allowed); nothing
    // when it is not a number.
    static std::optional<std::int64_t> ParseInt64(const std::string& text);

private:
    static void OnRemoteSettingsCompleted(bool ok);
    static void OnTokenReceived(const std::string& token);
    static void OnMessageReceived(const engine::PushMessage& message);
    void OnDependencyCheck(engine::DependencyStatus status);
    void EnablePushMessaging();
    void RefreshRemoteSettings();
    engine::Routine CheckUpdate();
};
