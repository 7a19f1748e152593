#pragma once
// One-line access to the SoundManager of the loaded scene from any component. Every
// call does nothing when no SoundManager exists. The component argument only mirrors
// the call site and is not used.
#include "ui/SoundEnums.h"

namespace engine {
class Component;
}

namespace SoundManagerExtension {

void PlayAudioSound(const engine::Component* component, SoundId id);
void PlayAudioMusic(const engine::Component* component, MusicId id, bool loop, bool reset);
void SetStateMusic(bool on);
void SetStateSound(bool on);

}  // namespace SoundManagerExtension
