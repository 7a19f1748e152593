#pragma once
// The account service's client: gives the device an account (registered once, the id
// kept under "qz_userid"), signs the player in, keeps the difference between the
// device's clock and the server's, sends balance changes, reads balances back and
// loads the service's signed pages into the web view. Every request carries the
// application key, the version, a timestamp, the user id when known and a SHA-1
// signature made with the application secret.
//
// Lives on the persistent object "KessaSDK" (Instance() creates it). Talks to the
// game's HTTP client through HttpHelper, the web view (engine::Services::WebView())
// and the share service; KessaSDKManager is the game's way in.
//
// Files: KessaSDK.cpp (lifecycle, the window, the page messages),
//        KessaSDK_Requests.cpp (the signed requests and their wire forms).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/services/WebView.h"
#include "online/ReqContainer.h"

// One value of a request: text, or a number written unquoted in a JSON body.
struct RequestValue {
    std::string text;
    bool number = false;
};

struct RequestPair {
    std::string name;
    RequestValue value;
};

using RequestPairs = std::vector<RequestPair>;

class KessaSDK : public engine::Component {
public:
    static constexpr const char* kObjectName = "KessaSDK";
    static constexpr const char* kUserIdKey = "qz_userid";  // the store's key of the user id
    static constexpr const char* kScheme = "qz";             // the pages' message scheme
    static constexpr const char* kSettingApiHost = "account_api_host";

    KessaSDK() = default;
    KessaSDK(const KessaSDK&) = delete;
    KessaSDK& operator=(const KessaSDK&) = delete;

    // The component in the scene, else a new persistent object "KessaSDK" with one;
    // null without a world.
    static KessaSDK* Instance();

    // Takes the web view and listens to its messages and keys; both flags false.
    void Awake() override;
    // Waits a frame, syncs the time, signs in when autoLogin is set, then registers
    // the "qz" scheme with the web view.
    void Start() override;
    void OnDestroy() override;

    // Stores the two settings.
    void Init(const std::string& appKey, const std::string& appSecret);

    // GET "/api/extApi/time": timediff = server time - GetTimestamp(). A failed sync
    // keeps the previous difference (0 at start).
    engine::Routine SyncTime();
    // Reuses the stored user id (no request: the routine is empty) or POSTs
    // "/api/extApi/sign/register" and stores the id it answers.
    engine::Routine TryRegister();
    // POST "/api/extApi/sign/user/login": sets HideEntrace and Invitable (both false
    // when it fails).
    engine::Routine Login();
    // Forgets the user id, registers when needed, then logs in. The timeout is not used.
    engine::Routine WaitForLogin(float timeout);
    // POST "/api/extApi/sign/user/data/change": the size of the change with "increase"
    // above 0, else "decrease". Fire and forget.
    void SyncData(const std::string& key, double value, const std::string& source);
    // GET "/api/extApi/sign/user/data/query": callback(balance), 0 when it fails.
    void QueryData(const std::string& key, std::function<void(float)> callback);

    // Device time in the world outside (the clock's real time), whole seconds since 1970
    // UTC (rounded).
    static std::int64_t GetTimestamp();
    // timestamp, appKey, version, userId (when set), the operation's pairs, then sign:
    // as a JSON body (json) or a query string.
    std::string BuildRequestData(const RequestPairs& data, bool json) const;
    // The pairs the request carries, sign last (what BuildRequestData writes).
    RequestPairs SignedPairs(const RequestPairs& data) const;
    // 40 hex digits of SHA-1 over the pairs sorted by name, then the timestamp and the
    // secret. Logs the signed text without the secret when debug is on.
    std::string GetSign(const RequestPairs& data) const;
    // The text the signature is computed over, secret included (never logged).
    std::string SignedText(const RequestPairs& data) const;

    // The two wire forms of a pair list.
    static std::string JsonBody(const RequestPairs& pairs);
    static std::string QueryString(const RequestPairs& pairs);
    // A 32-bit float in general form: up to 7 significant digits, no trailing zeros.
    static std::string FloatText(float value);

    // Loads the signed page of entrance ("invite", "product"), for dataKey when not
    // empty; loadedCallback(true) when it finished, (false) when it failed. Nothing
    // without a web view.
    void Enter(const std::string& entrance, const std::string& dataKey, std::function<void(bool)> loadedCallback);
    // Shows the web view over parent (game pixels; none: the whole screen), only with
    // a user id.
    void ShowWindow(std::optional<engine::WebRect> parent = std::nullopt);
    // Hides the web view.
    void CloseWindow();

    // The service's base address: apiHost when set, else the setting account_api_host
    // read now (the embedded service sets it after start-up). No trailing "/".
    std::string ApiHost() const;
    // No service address: a request ends in its failure path at once, nothing is sent.
    bool Offline() const;

    const std::optional<std::string>& UserId() const { return _UserId; }
    void SetUserId(std::optional<std::string> id) { _UserId = std::move(id); }
    bool HideEntrace() const { return _HideEntrace; }
    bool Invitable() const { return _Invitable; }
    // True once the start-up (time sync, the automatic sign-in) has run.
    bool StartUpFinished() const { return startUpFinished_; }

    inline static bool debug = true;  // log requests and signed texts
    engine::IWebView* webView = nullptr;  // the in-app browser (the installed one)
    std::int64_t timediff = 0;            // server time - device time, seconds
    std::string appKey;
    std::string appSecret;
    bool autoLogin = false;  // sign in right after the first time sync
    std::string apiHost;     // empty: the setting account_api_host

private:
    // Sends a signed request and hands the answer's payload (none on failure) to handler.
    template <class T>
    engine::Routine requestGet(std::string path, std::string query, std::function<void(std::optional<T>)> handler);
    template <class T>
    engine::Routine requestPost(std::string path, std::string body, std::function<void(std::optional<T>)> handler);

    engine::Routine StartUp();
    void OnMessage(const engine::WebMessage& message);
    void OnKey(int key);

    std::optional<std::string> _UserId;
    bool _HideEntrace = false;
    bool _Invitable = false;
    bool startUpFinished_ = false;

    inline static engine::Ref<KessaSDK> _instance;
};
