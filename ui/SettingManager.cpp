/*
 * Opens and closes the settings dialog, keeping its view, the board's touch input and the
 * application's current dialog in step.
 */
#include "ui/SettingManager.h"

#include "board/GameManager.h"
#include "frame/ApplicationManager.h"
#include "ui/UISettingManager.h"

void SettingManager::Awake() {
    Singleton<SettingManager>::Awake();
    if (UISettingManager* view = _UISettingManager.get()) view->DisableHud();
}

void SettingManager::OnDestroy() {
    if (ApplicationManager* application = ApplicationManager::Instance())
        if (application->CurrentDialog() == this) application->UnSetDialog(this);
    Singleton<SettingManager>::OnDestroy();
}

void SettingManager::EnableHud() {
    if (ApplicationManager* application = ApplicationManager::Instance()) application->SetDialog(this);
    if (UISettingManager* view = _UISettingManager.get()) view->EnableHud();
    if (GameManager* board = GameManager::Instance()) board->DisableTouch();
    _IsOpen = true;
}

// Reverses EnableHud; a manager or view that is absent just has its step skipped.
void SettingManager::DisableHud() {
    _IsOpen = false;
    if (UISettingManager* view = _UISettingManager.get()) view->DisableHud();
    if (GameManager* board = GameManager::Instance()) board->EnableTouch();
    if (ApplicationManager* application = ApplicationManager::Instance()) application->UnSetDialog(this);
}
