/*
 * Answers the buttons of the forced message and the rate prompt, and pops overlays in. A handler
 * plays the tap sound, hides its dialog through MessageManager, then does what the button stands
 * for and records the tap. The forced-message handlers stop after the sound if the manager is
 * gone, while the rate handlers carry on without it.
 */
#include "engagement/UIMessageManager.h"

#include "ads/AnalyticsManagerExtension.h"
#include "engagement/MessageManager.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "frame/ApplicationManager.h"
#include "state/PlayerData.h"
#include "ui/SoundManagerExtension.h"

void UIMessageManager::PopIn(engine::GameObject* object) {
    if (!object) return;
    engine::Transform* transform = object->transform();
    // A pop still running from an earlier showing would fight the new one.
    engine::Tween::Kill(transform);
    // Set before the object becomes active, so it does not flash up at its old scale.
    transform->SetLocalScale({0, 0, 1});
    object->SetActive(true);
    engine::Tween::Scale(transform, engine::Vector3{1, 1, 1}, MessageManager::kPopSeconds)
        .SetEase(engine::Ease::OutBack)
        .SetUpdate(true);
}

void UIMessageManager::AcceptMessage() {
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnButton);
    MessageManager* manager = _MessageManager.get();
    if (!manager) return;
    // The dialog is hidden before the callback runs, so a forced message shown by that callback is
    // not hidden straight away.
    manager->DisableForceHud();
    manager->DoCompletedForceMessage();
    RecordTouchButton("accept_update_message");
}

void UIMessageManager::CloseForceMessage() {
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnButton);
    MessageManager* manager = _MessageManager.get();
    if (!manager) return;
    manager->DisableForceHud();
    manager->DoCloseForceMessage();
    RecordTouchButton("ignore_update_message");
}

void UIMessageManager::AcceptRate() {
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnButton);
    if (MessageManager* manager = _MessageManager.get()) manager->DisableRateHud();
    if (ApplicationManager* application = ApplicationManager::Instance()) application->OpenUrlStore();
    RecordTouchButton("accept_rate_me");
    // Reached even without a manager or an application, so the answer is remembered in either
    // case.
    PlayerData::IsOpenRate(true);
}

void UIMessageManager::CloseRate() {
    SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnButton);
    if (MessageManager* manager = _MessageManager.get()) manager->DisableRateHud();
    RecordTouchButton("ignore_rate_me");
}

void UIMessageManager::RecordTouchButton(const char* name) { AnalyticsManagerExtension::RecordTouchButton(this, name); }
