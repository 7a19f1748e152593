/*
 * Repeats a round of check, toast, short wait and request until storage access is granted. The
 * answer to a request calls one of three handlers: a refusal or a visit to the settings leads back
 * to CheckPermission, while a grant loads the player data and leaves the scene. The waits run as
 * coroutines, so a toast is up before the next step begins.
 */
#include "state/Permission.h"

#include "frame/LoadingManagerExtension.h"
#include "state/NativeHelper.h"
#include "state/PlayerData.h"
#include "state/SDCardHelper.h"

namespace {

// Without a NativeHelper instance the toast is dropped and the caller's flow goes on.
void ShowToast(const char* text, TolvHelper::NativeHelper::ToastLength length) {
    if (TolvHelper::NativeHelper* native = TolvHelper::NativeHelper::Instance()) native->showToast(text, length);
}

}  // namespace

void Permission::Start() { CheckPermission(); }

void Permission::CheckPermission() {
    TolvHelper::SDCardHelper* storage = TolvHelper::SDCardHelper::Instance();
    if (!storage) return;  // the application is quitting
    if (storage->hasPermissions()) {
        OnGranted();
        return;
    }
    ShowToast(TextNeedPermission, TolvHelper::NativeHelper::SHOT);
    StartCoroutine(RequestAfterDelay());
}

void Permission::OnGranted() {
    // Load comes before the scene change, because the player fields hold zero values until it has
    // run.
    PlayerData::Load();
    // May replace this scene at once, so nothing of this object is touched afterwards.
    LoadingManagerExtension::ExecuteLoading(this, SceneEnums::SceneID::SceneInit);
}

void Permission::OnFail() {
    ShowToast(TextRefused, TolvHelper::NativeHelper::SHOT);
    StartCoroutine(CheckAfterDelay());
}

void Permission::OnDisabling() {
    ShowToast(TextGoToSettings, TolvHelper::NativeHelper::LONG);
    StartCoroutine(OpenSettingsAfterDelay());
}

engine::Routine Permission::RequestAfterDelay() {
    co_await engine::WaitForSecondsRealtime(kToastDelay);
    // Looked up again after the wait, since the instance found by CheckPermission may be gone by
    // now.
    TolvHelper::SDCardHelper* storage = TolvHelper::SDCardHelper::Instance();
    if (!storage) co_return;
    // The answer comes later, when this gate may be gone with its scene.
    engine::Ref<Permission> self(this);
    storage->getPermissions([self] { if (self) self->OnGranted(); },
                            [self] { if (self) self->OnFail(); },
                            [self] { if (self) self->OnDisabling(); });
}

engine::Routine Permission::CheckAfterDelay() {
    co_await engine::WaitForSecondsRealtime(kToastDelay);
    CheckPermission();
}

engine::Routine Permission::OpenSettingsAfterDelay() {
    co_await engine::WaitForSecondsRealtime(kToastDelay);
    if (TolvHelper::SDCardHelper* storage = TolvHelper::SDCardHelper::Instance()) storage->gotoPermission();
    // Also reached when the helper is gone; CheckPermission then finds no instance either and
    // returns.
    CheckPermission();
}
