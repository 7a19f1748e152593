/*
 * Hides an image and its frame, then looks for a native ad on enabling and on each frame until one
 * fills them.
 */
#include "ads/NaviteAdBanner.h"

#include "ads/MobileAdsHelper.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"

namespace {

void Show(engine::GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

engine::GameObject* ObjectOf(engine::SpriteRenderer* image) { return image ? image->gameObject() : nullptr; }

}  // namespace

void NaviteAdBanner::Awake() {
    if (_IsInitialize) return;
    Show(ObjectOf(Img.get()), false);
    Show(borde.get(), false);
}

void NaviteAdBanner::OnEnable() { TryFill(); }

void NaviteAdBanner::Update() {
    if (!_IsInitialize) TryFill();
}

void NaviteAdBanner::TryFill() {
    // Taking the ad empties the shared slot, so of several waiting panels the first to ask gets it
    // and the others wait for the next load.
    if (_IsInitialize || !MobileAdsHelper::IsNativeAdAvailable()) return;
    ad_ = MobileAdsHelper::GetNativeAd();
    if (!ad_) return;
    engine::SpriteRenderer* image = Img.get();
    Show(ObjectOf(image), true);
    Show(borde.get(), true);
    if (image && !ad_->images.empty()) image->sprite = ad_->images.front();
    if (!ad_->RegisterView(engine::NativeAdView::Image, ObjectOf(image)))
        engine::Log().warn("NaviteAdBanner: the ad picture could not be registered");
    // Set even when the registration failed: the ad is already taken and shown, and trying again
    // would take another.
    _IsInitialize = true;
}
