/*
 * Runs the boost panel: fills it with pooled rows at start, then opens and closes it. Start
 * creates the rows once; EnableHud takes the dialog slot, locks board touch and has the rows
 * recompute their payouts, and DisableHud undoes the slot and the lock. The _IsOpen and
 * _IsInitialize flags together decide whether Update keeps asking for a native ad.
 */
#include "income/BoostManager.h"

#include "ads/MobileAdsHelper.h"
#include "board/GameManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"
#include "frame/ApplicationManager.h"
#include "frame/PoolEnums.h"
#include "frame/PoolExtension.h"
#include "ui/LayoutWidgets.h"
#include "ui/SoundManagerExtension.h"

void BoostManager::Awake() {
    Singleton<BoostManager>::Awake();
    if (engine::GameObject* root = transform_hub.get()) root->SetActive(false);
}

void BoostManager::Start() {
    // The callback holds a Ref, not a bare pointer, and tests it, so a tap that arrives after this
    // manager is gone does nothing.
    engine::Ref<BoostManager> self(this);
    if (engine::Button* close = _ButtonClose.get())
        close->onClick = [self] {
            if (self) self->InteractClose();
        };
    CreateRows();
}

void BoostManager::CreateRows() {
    boost_properties.clear();
    if (!_BoostData) return;
    engine::GameObject* grid = transform_grid_content.get();
    for (const BoostRow& row : _BoostData->boost_properties) {
        engine::GameObject* object = PoolExtension::GetPool(PoolEnums::PoolId::InteractBoostView, false);
        if (!object) continue;
        auto* view = object->GetComponent<BoostProperty>();
        if (!view) {
            engine::Log().warn("BoostManager: a boost row of the pool has no BoostProperty");
            continue;
        }
        view->Init(row);
        if (grid) object->transform()->SetParent(grid->transform(), false);
        // A pooled object can carry the scale and place of an earlier use, so both are reset
        // before it is shown.
        object->transform()->SetLocalScale({1, 1, 1});
        object->transform()->SetLocalPosition({0, 0, 0});
        object->SetActive(true);
        boost_properties.emplace_back(view);
    }
    // Arranged once after the loop, when all the rows are children of the grid.
    if (grid)
        if (auto* stack = grid->GetComponent<UILayoutStack>()) stack->Arrange();
}

void BoostManager::Update() {
    if (_IsOpen && !_IsInitialize) TryPlaceNativeAd();
}

void BoostManager::OnDestroy() {
    // The slot is released only if this panel still holds it; another dialog's claim is left
    // alone.
    if (ApplicationManager* application = ApplicationManager::Instance())
        if (application->CurrentDialog() == this) application->UnSetDialog(this);
    Singleton<BoostManager>::OnDestroy();
}

void BoostManager::EnableHud() {
    if (ApplicationManager* application = ApplicationManager::Instance()) application->SetDialog(this);
    if (engine::GameObject* root = transform_hub.get()) root->SetActive(true);
    if (GameManager* board = GameManager::Instance()) board->DisableTouch();
    _IsOpen = true;
    for (const engine::Ref<BoostProperty>& row : boost_properties)
        if (BoostProperty* view = row.get()) view->RefreshCash();
    // Tried at once, so an ad that is already loaded does not wait for the next Update.
    if (!_IsInitialize) TryPlaceNativeAd();
}

void BoostManager::DisableHud() {
    _IsOpen = false;
    if (GameManager* board = GameManager::Instance()) board->EnableTouch();
    if (engine::GameObject* root = transform_hub.get()) root->SetActive(false);
    if (ApplicationManager* application = ApplicationManager::Instance()) application->UnSetDialog(this);
}

void BoostManager::InteractClose() {
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnButton);
    DisableHud();
}

void BoostManager::TryPlaceNativeAd() {
    if (!ad || !MobileAdsHelper::IsNativeAdAvailable()) return;
    std::shared_ptr<engine::NativeAd> loaded = MobileAdsHelper::GetNativeAd();
    if (!loaded) return;
    // Stored before the views are registered, so the ad outlives this call.
    nativeAd_ = loaded;
    ad->SetActive(true);
    engine::SpriteRenderer* picture = image.get();
    if (picture && !loaded->images.empty()) picture->sprite = loaded->images.front();
    if (engine::Text* text = install.get()) text->SetText(loaded->callToAction);
    engine::Log().info("原生广告{}", loaded->callToAction);
    if (!loaded->RegisterView(engine::NativeAdView::CallToAction, install ? install->gameObject() : nullptr))
        engine::Log().warn("原生广告RegisterCallToActionGameObject不成功");
    loaded->RegisterView(engine::NativeAdView::Image, picture ? picture->gameObject() : nullptr);
    // Also reached when a registration above failed: the ad counts as placed and Update stops
    // asking.
    _IsInitialize = true;
}
