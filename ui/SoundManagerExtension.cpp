/*
 * Forwards each call to the current SoundManager, which is looked up anew every time, so no
 * pointer is held after that manager is gone and callers need no null check of their own.
 */
#include "ui/SoundManagerExtension.h"

#include "ui/SoundManager.h"

namespace SoundManagerExtension {

void PlayAudioSound(const engine::Component*, SoundId id) {
    if (SoundManager* manager = SoundManager::Instance()) manager->PlaySound(id);
}

void PlayAudioMusic(const engine::Component*, MusicId id, bool loop, bool reset) {
    if (SoundManager* manager = SoundManager::Instance()) manager->PlayMusic(id, loop, reset);
}

void SetStateMusic(bool on) {
    if (SoundManager* manager = SoundManager::Instance()) manager->SetStateMusic(on);
}

void SetStateSound(bool on) {
    if (SoundManager* manager = SoundManager::Instance()) manager->SetStateSound(on);
}

}  // namespace SoundManagerExtension
