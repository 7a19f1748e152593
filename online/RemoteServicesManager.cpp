/*
 * Two asynchronous chains meet in one coroutine. A dependency check, started on awake or resume,
 * raises a process-wide ready flag and connects the push handlers. A remote-settings completion
 * passes through a static handler to the live manager, updates the notification delay and, the
 * first time, starts the update check. That coroutine waits for both the game and the ready flag,
 * so the chains may finish in either order.
 */
#include "online/RemoteServicesManager.h"

#include <cctype>
#include <charconv>
#include <limits>

#include "engagement/MessageManager.h"
#include "engine/core/Log.h"
#include "engine/services/Services.h"
#include "frame/ApplicationManager.h"
#include "frame/Contains.h"
#include "ui/ApplicationLanguage.h"

namespace {

// The keys of the service subscriptions; static, so a second manager of the process
// (a restarted game on the same services) finds and removes the first one's.
const char kCompletedKey = 0;
const char kTokenKey = 0;
const char kMessageKey = 0;

}  // namespace

void RemoteServicesManager::Awake() {
    Singleton<RemoteServicesManager>::Awake();
    if (!IsRegisteredInstance()) return;
    StartClient();
    engine::IRemoteSettings& remote = engine::Services::RemoteSettings();
    // The subscription comes before the fetch because the fetch gets an empty callback: its result
    // reaches the manager through this handler.
    remote.OnCompleted().Unsubscribe(&kCompletedKey);
    remote.OnCompleted().Subscribe(&kCompletedKey, &RemoteServicesManager::OnRemoteSettingsCompleted);
    // The platform's client fetches at start-up on its own; ours is asked to.
    remote.FetchAndActivate(kStartupFetchCacheSeconds, {});
}

void RemoteServicesManager::OnDestroy() { Singleton<RemoteServicesManager>::OnDestroy(); }

void RemoteServicesManager::OnApplicationPause(bool paused) {
    if (!paused) StartClient();
}

void RemoteServicesManager::StartClient() {
    if (IsInit || IsRemoteServicesReady) return;
    // Set before the request, so that an answer delivered inside the call can clear it; set
    // afterwards, it would stay true and block later attempts.
    IsInit = true;
    // The answer may arrive after the manager is gone; the Ref then yields null and the answer is
    // dropped.
    engine::Ref<RemoteServicesManager> self(this);
    engine::Services::Messaging().CheckAndFixDependencies([self](engine::DependencyStatus status) {
        if (RemoteServicesManager* manager = self.get()) manager->OnDependencyCheck(status);
    });
}

void RemoteServicesManager::OnDependencyCheck(engine::DependencyStatus status) {
    engine::Log().info("RemoteServicesManager: dependency check finished: {}", engine::DependencyStatusName(status));
    IsInit = false;
    if (status == engine::DependencyStatus::Available) {
        IsRemoteServicesReady = true;
        engine::Log().info("RemoteServicesManager: analytics and messaging are ready");
        EnablePushMessaging();
    } else {
        IsRemoteServicesReady = false;
        engine::Log().error("RemoteServicesManager: could not resolve all dependencies: {}",
                            engine::DependencyStatusName(status));
    }
}

void RemoteServicesManager::EnablePushMessaging() {
    engine::IMessaging& messaging = engine::Services::Messaging();
    messaging.SetTokenRegistrationOnInitEnabled(true);
    messaging.OnMessageReceived().Unsubscribe(&kMessageKey);
    messaging.OnMessageReceived().Subscribe(&kMessageKey, &RemoteServicesManager::OnMessageReceived);
    messaging.OnTokenReceived().Unsubscribe(&kTokenKey);
    messaging.OnTokenReceived().Subscribe(&kTokenKey, &RemoteServicesManager::OnTokenReceived);
}

void RemoteServicesManager::OnTokenReceived(const std::string& token) {
    engine::Log().info("{}{}", LogTokenPrefix, token);
}

void RemoteServicesManager::OnMessageReceived(const engine::PushMessage& message) {
    engine::Log().info("{}{}", LogMessagePrefix, message.from);
}

// The success flag is ignored, so a failed download also leads to a reading of the settings, with
// defaults for missing keys.
void RemoteServicesManager::OnRemoteSettingsCompleted(bool) {
    if (RemoteServicesManager* manager = Instance()) manager->RefreshRemoteSettings();
}

void RemoteServicesManager::RefreshRemoteSettings() {
    const long long delay =
        engine::Services::RemoteSettings().GetInt(KeyNotificationTime, Contains::kDefaultTimeToPush);
    // The setting is 64 bits wide but the delay is an int: 3000000000 is above 2147483647, so the
    // default replaces it instead of a narrowed value.
    const bool fits = delay >= std::numeric_limits<int>::min() && delay <= std::numeric_limits<int>::max();
    Contains::time_to_push = fits ? static_cast<int>(delay) : Contains::kDefaultTimeToPush;
    if (is_check_update) return;
    // Set before the coroutine starts, so completions that arrive while it waits only update the
    // delay.
    is_check_update = true;
    StartCoroutine(CheckUpdate());
}

engine::Routine RemoteServicesManager::CheckUpdate() {
    co_await engine::WaitUntil([] { return ApplicationManager::IsGameReady; });
    co_await engine::WaitUntil([] { return IsRemoteServicesReady; });

    // Read after both waits, so the values are those in force now, not those of the download that
    // started the check.
    const engine::IRemoteSettings& remote = engine::Services::RemoteSettings();
    const long long target = remote.GetInt(KeyUpdateVersion, kDefaultUpdateVersion);
    const std::int64_t dismissed = ParseInt64(Contains::LastVersionUpdate()).value_or(0);
    const bool closable = remote.GetBool(KeyUpdateSkip, kDefaultUpdateSkip);

    const std::optional<std::int64_t> current = ParseInt64(engine::Services::Device().Version());
    if (!current) {
        engine::Log().info("RemoteServicesManager: the version '{}' is not a version code; no update prompt",
                           engine::Services::Device().Version());
        co_return;
    }
    // With build 120 and target 125 the prompt shows while the dismissed version is 0 or 124, and
    // not once it is 125. A missing target is 0, which a dismissed value of 0 already meets, so
    // there is no prompt.
    if (*current >= target || dismissed >= target) co_return;
    MessageManager* messages = MessageManager::Instance();
    if (!messages) co_return;
    // The callbacks can run after this coroutine has ended, so they look the managers up again and
    // hold target by value.
    messages->ShowForceMessage(
        ApplicationLanguage::Text_description_update_android, closable,
        [] {
            if (MessageManager* shown = MessageManager::Instance()) shown->DisableForceHud();
            if (ApplicationManager* application = ApplicationManager::Instance()) application->OpenUrlStore();
        },
        [target] { Contains::SetLastVersionUpdate(std::to_string(target)); });
}

std::optional<std::int64_t> RemoteServicesManager::ParseInt64(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    // from_chars accepts a minus but no plus, so the plus is skipped here; the inner check keeps
    // "+-5" from being read as -5.
    if (begin < end && text[begin] == '+') {
        ++begin;
        if (begin < end && text[begin] == '-') return std::nullopt;
    }
    if (begin == end) return std::nullopt;
    std::int64_t value = 0;
    const auto [at, error] = std::from_chars(text.data() + begin, text.data() + end, value);
    // The whole trimmed text must be used up: "42" gives 42, while "1.2" stops at the point and
    // gives nothing, as does a number beyond 64 bits.
    if (error != std::errc() || at != text.data() + end) return std::nullopt;
    return value;
}
