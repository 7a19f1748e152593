#include "board/FreeCarManager.h"

#include "board/GameManager.h"
#include "engagement/MessageManagerExtension.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"
#include "frame/ApplicationManager.h"

void FreeCarManager::Awake() {
    Singleton<FreeCarManager>::Awake();
    if (engine::GameObject* object = panel.get()) object->SetActive(false);
}

void FreeCarManager::Start() {
    engine::Ref<FreeCarManager> self(this);
    if (engine::Button* watch = _ButtonWatch.get())
        watch->onClick = [self] {
            if (self) self->WatchVideo();
        };
    if (engine::Button* close = _ButtonClose.get())
        close->onClick = [self] {
            if (self) self->DisableHud();
        };
}

void FreeCarManager::OnDestroy() {
    if (ApplicationManager* application = ApplicationManager::Instance())
        if (application->CurrentDialog() == this) application->UnSetDialog(this);
    Singleton<FreeCarManager>::OnDestroy();
}

void FreeCarManager::EnableHud() {
    if (ApplicationManager* application = ApplicationManager::Instance()) application->SetDialog(this);
    if (engine::GameObject* object = panel.get()) object->SetActive(true);
    if (GameManager* board = GameManager::Instance()) board->DisableTouch();
    _IsOpen = true;
}

void FreeCarManager::DisableHud() {
    _IsOpen = false;
    if (ApplicationManager* application = ApplicationManager::Instance()) application->UnSetDialog(this);
    if (engine::GameObject* object = panel.get()) object->SetActive(false);
    if (GameManager* board = GameManager::Instance()) board->EnableTouch();
}

void FreeCarManager::WatchVideo() {
    GameManager* board = GameManager::Instance();
    if (!board || !board->IsFreeIndexGrid()) {
        MessageManagerExtension::ShowMessage(this, kNoSpaceMessage);
        DisableHud();
        return;
    }
    if (IsRewardVideoAvailable()) {
        ExecuteRewardAds();
        return;
    }
    RefreshRewardVideo();
    if (ApplicationManager* application = ApplicationManager::Instance()) application->AlertNoAdsAvailable();
}

void FreeCarManager::OnWatchVideoCompleted(bool success) {
    if (!success) return;
    DropFreeBox();
    DisableHud();
}

void FreeCarManager::DropFreeBox() {
    if (GameManager* board = GameManager::Instance()) board->SetRandomTouchBoxReward();
}

bool FreeCarManager::IsRewardVideoAvailable() { return false; }

void FreeCarManager::ExecuteRewardAds() {
    engine::Log().debug("FreeCarManager: no rewarded-video service, the free car is not offered");
}

void FreeCarManager::RefreshRewardVideo() {
    engine::Log().debug("FreeCarManager: no rewarded-video service to load a video");
}
