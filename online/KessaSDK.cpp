/*
 * Runs the account client's life and its web window. Instance() finds or makes the component,
 * Awake connects it to the web view, and a coroutine does the start-up. Enter only loads a page;
 * ShowWindow makes the view visible, and a page message or the back key hides it again. Init has
 * to supply the key and secret before Enter, whose page address is signed with them.
 */
#include "online/KessaSDK.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/services/Services.h"
#include "ui/ApplicationLanguage.h"
#include "ui/StringExtensions.h"

namespace {

constexpr const char* kPagePath = "/api/extApi/sign/user/sso/h5Page";

// The language's text, also before the language controller of the game scene exists.
std::string TextOf(const std::string& loaded, std::string_view key) {
    return loaded.empty() ? ApplicationLanguage::GetText(key) : loaded;
}

}  // namespace

KessaSDK* KessaSDK::Instance() {
    if (_instance) return _instance.get();
    engine::World* world = engine::World::CurrentOrNull();
    if (!world) return nullptr;
    // Adopts a component that already stands in the world, so that no second one is made beside
    // it.
    if (KessaSDK* existing = world->FindObjectOfType<KessaSDK>()) {
        _instance = existing;
        return existing;
    }
    engine::GameObject* object = engine::GameObject::Create(kObjectName);
    object->SetPersistent();
    _instance = object->AddComponent<KessaSDK>();
    return _instance.get();
}

void KessaSDK::Awake() {
    if (!_instance) _instance = this;
    webView = &engine::Services::WebView();
    // The handlers outlive this component in the view (it may be replaced or gone by
    // the time this one is destroyed), so they check that it still lives.
    engine::Ref<KessaSDK> self(this);
    webView->OnMessage().Subscribe([self](const engine::WebMessage& message) {
        if (self) self->OnMessage(message);
    });
    webView->OnKey().Subscribe([self](int key) {
        if (self) self->OnKey(key);
    });
    _HideEntrace = false;
    _Invitable = false;
}

void KessaSDK::Start() { StartCoroutine(StartUp()); }

void KessaSDK::OnDestroy() {
    // Only the registered component clears the slot; the end of another one leaves the registered
    // one reachable.
    if (_instance.get() == this) _instance.reset();
}

engine::Routine KessaSDK::StartUp() {
    // By the next frame a creator that calls Init right after Instance(), as
    // KessaSDKManager::Awake does, has set the values that requests are signed with.
    co_await engine::NextFrame();
    engine::Routine sync = SyncTime();
    co_await std::move(sync);
    if (autoLogin) {
        engine::Routine signIn = WaitForLogin(0);
        co_await std::move(signIn);
    }
    if (webView) webView->RegisterScheme(kScheme);
    // Set last, so a caller polling StartUpFinished() also knows that the scheme is registered.
    startUpFinished_ = true;
}

void KessaSDK::Init(const std::string& key, const std::string& secret) {
    appKey = key;
    appSecret = secret;
}

std::string KessaSDK::ApiHost() const {
    // A host ending in "//" loses both slashes, so kPagePath, which brings its own, joins with
    // exactly one. A value of slashes alone comes out empty.
    std::string host = apiHost.empty() ? engine::Services::Settings().GetString(kSettingApiHost) : apiHost;
    while (!host.empty() && host.back() == '/') host.pop_back();
    return host;
}

void KessaSDK::Enter(const std::string& entrance, const std::string& dataKey,
                     std::function<void(bool)> loadedCallback) {
    if (!webView) return;
    // The callback runs before Enter returns here, so callers must be ready for an immediate
    // answer.
    if (Offline()) {
        if (loadedCallback) loadedCallback(false);
        return;
    }
    RequestPairs own;
    if (!dataKey.empty()) own.push_back({"dataKey", {dataKey}});
    // The entrance follows "#" and is therefore no part of the signed query. For "product" with
    // "racerDollar", the query carries dataKey and the address ends in "#product".
    const std::string url = ApiHost() + kPagePath + "?" + BuildRequestData(own, false) + "#" + entrance;

    // The first report of this page removes both handlers: a handler left behind would
    // answer this caller again for a later page of the same view.
    auto callback = std::make_shared<std::function<void(bool)>>(std::move(loadedCallback));
    // Both ids are shared because each handler removes the two of them, and they are still 0 when
    // the handlers capture them; Subscribe's result fills them in afterwards.
    auto finishedId = std::make_shared<engine::WebViewEvent<const std::string&>::Id>(0);
    auto errorId = std::make_shared<engine::WebViewEvent<const std::string&, const std::string&>::Id>(0);
    engine::IWebView* view = webView;
    auto unsubscribe = [view, finishedId, errorId] {
        view->OnFinished().Unsubscribe(*finishedId);
        view->OnError().Unsubscribe(*errorId);
    };
    *finishedId = view->OnFinished().Subscribe([callback, unsubscribe](const std::string&) {
        // Done before the caller's code runs: a callback that calls Enter again must not leave
        // this page's handlers listening to the next page.
        unsubscribe();
        if (*callback) (*callback)(true);
    });
    *errorId = view->OnError().Subscribe([callback, unsubscribe](const std::string&, const std::string& reason) {
        unsubscribe();
        engine::Log().warn("KessaSDK: the page could not be loaded: {}", reason);
        if (*callback) (*callback)(false);
    });
    // Comes after both subscriptions, so a report made during the call is not missed.
    view->Load(url);
}

void KessaSDK::ShowWindow(std::optional<engine::WebRect> parent) {
    // The id can be absent or an empty string; both count as not signed in.
    if (!webView || !_UserId || _UserId->empty()) return;
    engine::WebRect frame;
    // An empty rectangle is treated like none and gives the full screen.
    if (parent && !parent->Empty()) {
        frame = *parent;
    } else if (engine::World* world = engine::World::CurrentOrNull()) {
        frame = {0, 0, world->screenWidth(), world->screenHeight()};
    }
    webView->SetFrame(frame);
    webView->Show();
}

void KessaSDK::CloseWindow() {
    if (webView) webView->Hide();
}

void KessaSDK::OnMessage(const engine::WebMessage& message) {
    if (message.scheme != kScheme) return;
    if (message.path == "closeWindow") {
        CloseWindow();
    } else if (message.path == "sendLink") {
        // The order of the list matters to the translated text: the code first, the link second.
        const std::string text = StringExtensions::Format(
            TextOf(ApplicationLanguage::Text_description_invite_share, "Text_description_invite_share"),
            {message.Argument("code"), message.Argument("link")});
        const std::string copied =
            TextOf(ApplicationLanguage::Text_description_invite_share_copied, "Text_description_invite_share_copied");
        engine::Services::Share().ShareText(text, "", copied);
    }
}

void KessaSDK::OnKey(int key) {
    if (key == engine::IWebView::kBackKey) CloseWindow();
}
