/*
 * Builds the opening screen, fills it with a native ad when one is available and leaves it for the
 * loading scene. Build wires the widgets and binds the skip action, Start hides the ad panel, and
 * Update looks for an ad and runs the countdown. The end of the countdown and the skip action both
 * go through Skip, which lets the first of them start the closing coroutine and ignores the rest.
 * That coroutine signs in, if there is an account manager, before it asks for the scene.
 */
#include "ads/OpeningAd.h"

#include <string>

#include "ads/MobileAdsHelper.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "frame/LoadingManagerExtension.h"
#include "online/KessaSDKManager.h"
#include "ui/LayoutBuilder.h"

namespace {

using Kind = LayoutKind;

// Build asks for its widgets by these same names, so a name has to change in both places.
constexpr LayoutSchema::Widget kWidgets[] = {
    {"Close", Kind::Button},
    {"CloseText", Kind::Text},
    {"Ad", Kind::Group},
    {"Head", Kind::Text},
    {"Body", Kind::Text},
    {"Install", Kind::Text},
    {"Icon", Kind::Picture},
    {"Main", Kind::Picture},
    {"Touch", Kind::Button},
};
constexpr LayoutSchema::Operation kOperations[] = {{"Skip"}};
constexpr LayoutSchema kSchema{kWidgets, kOperations};

}  // namespace

const LayoutSchema& OpeningAd::Schema() { return kSchema; }

OpeningAd* OpeningAd::Build(engine::Transform* parent, const Layout& layout) {
    engine::GameObject* root = engine::GameObject::Create("OpeningAd", parent);
    BuiltLayout built(layout, root);
    auto* screen = root->AddComponent<OpeningAd>();
    screen->close = built.Object("Close");
    screen->closeText = built.Widget<engine::Text>("CloseText");
    screen->ad = built.Object("Ad");
    screen->head = built.Widget<engine::Text>("Head");
    screen->body = built.Widget<engine::Text>("Body");
    screen->install = built.Widget<engine::Text>("Install");
    screen->icon = built.Widget<engine::SpriteRenderer>("Icon");
    screen->main = built.Widget<engine::SpriteRenderer>("Main");
    screen->touch = built.Object("Touch");
    // The action holds a Ref and tests it on each run, in case the screen is gone by then.
    engine::Ref<OpeningAd> self(screen);
    built.Bind("Skip", [self] {
        if (self) self->Skip();
    });
    return screen;
}

void OpeningAd::Start() {
    if (ad) ad->SetActive(false);
}

void OpeningAd::Update() {
    if (!_IsInitialize) TryFill();
    if (!isTimeCount) return;
    timeCount -= static_cast<float>(engine::Time::deltaTime());
    if (timeCount > 0) {
        // The cast cuts off the fraction: 4.9 shows as 4, and the last second shows as 0.
        if (closeText) closeText->SetText(std::to_string(static_cast<int>(timeCount)));
        return;
    }
    Skip();
}

void OpeningAd::Skip() {
    // Close sets closed_, so a press after the countdown ran out does not start a second sign-in
    // and scene load.
    if (closed_) return;
    // Stops the countdown in Update, which would otherwise write numbers over the escape text.
    isTimeCount = false;
    if (closeText) closeText->SetText(kTextEscape);
    Close();
}

void OpeningAd::TryFill() {
    if (!MobileAdsHelper::IsNativeAdAvailable()) return;
    nativeAd_ = MobileAdsHelper::GetNativeAd();
    if (!nativeAd_) return;
    engine::Log().info("获取原生广告");
    if (ad) ad->SetActive(true);
    if (main && !nativeAd_->images.empty()) main->sprite = nativeAd_->images.front();
    if (icon) icon->sprite = nativeAd_->icon;
    if (head) head->SetText(nativeAd_->headline);
    if (body) body->SetText(nativeAd_->body);
    if (install) install->SetText(nativeAd_->callToAction);

    // A missing widget is still passed on, as null; the result goes to the log and does not stop
    // the registrations that follow.
    Register(engine::NativeAdView::Headline, head ? head->gameObject() : nullptr, "head");
    Register(engine::NativeAdView::Body, body ? body->gameObject() : nullptr, "body");
    Register(engine::NativeAdView::CallToAction, install ? install->gameObject() : nullptr, "install");
    Register(engine::NativeAdView::Icon, icon ? icon->gameObject() : nullptr, "icon");
    // The picture's tap area is registered last; the panel is shown even without it.
    if (!nativeAd_->RegisterView(engine::NativeAdView::Image, touch.get()))
        engine::Log().error("opening ad: the main picture could not be registered as the ad's image view");
    // Set even if a registration failed, since the ad is already taken and shown; without it
    // Update would take another ad on a later frame.
    _IsInitialize = true;
}

void OpeningAd::Register(engine::NativeAdView which, engine::GameObject* view, const char* name) {
    const bool registered = nativeAd_->RegisterView(which, view);
    engine::Log().info("原生广告{}注册{}", name, registered ? "成功" : "失败");
}

void OpeningAd::Close() {
    // Set before the coroutine starts, so Skip is already blocked while the sign-in is waiting.
    closed_ = true;
    engine::Log().info("关闭广告");
    StartCoroutine(LoadAfterSignIn());
}

engine::Routine OpeningAd::LoadAfterSignIn() {
    // The HTTP client's time limits bound the wait when the service does not answer.
    if (KessaSDKManager* account = KessaSDKManager::Instance()) {
        engine::Routine signIn = account->login();
        // Suspends until the sign-in routine has finished. Its outcome is not read here, so the
        // scene load does not depend on an account being signed in.
        co_await std::move(signIn);
    }
    LoadingManagerExtension::ExecuteLoading(this, SceneEnums::SceneID::SceneLoading);
    SetEnabled(false);
}
