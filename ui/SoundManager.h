#pragma once
// Plays sound effects and music by id on two channels. Clips are registered per id by
// the scene's SoundRegister components; an id with several clips plays a random one.
// The player's sound and music switches mute the channels with short real-time fades,
// and both channels fade out while the application is paused.
#include <map>
#include <optional>
#include <vector>

#include "engine/core/Object.h"
#include "engine/services/Audio.h"
#include "frame/Singleton.h"
#include "ui/SoundEnums.h"

class SoundManager : public Singleton<SoundManager> {
public:
    // Makes sure both channels exist, then applies the sound and music flags (animated).
    void Awake() override;
    // Paused: both channels fade out; resumed: each follows its flag again.
    void OnApplicationPause(bool paused) override;

    // Plays a random clip of the id once on the effects channel; nothing without one.
    void PlaySound(SoundId id);
    // Cross-fades the music channel to a random clip of the id; keeps the current clip
    // when it is the same one, still playing, and reset is false. The fades run on real
    // time, like those of the switches.
    void PlayMusic(MusicId id, bool loop, bool reset);
    // Fades the music out, then stops it.
    void StopMusic();

    // Enable or disable a channel with the fade.
    void SetStateSound(bool on);
    void SetStateMusic(bool on);
    void EnableSound(bool animated);
    void DisableSound(bool animated);
    void EnableMusic(bool animated);
    void DisableMusic(bool animated);

    void RegisterSound(SoundId id, const engine::AudioClip& clip);
    void RemoveSound(SoundId id, const engine::AudioClip& clip);
    void RegisterMusic(MusicId id, const engine::AudioClip& clip);
    void RemoveMusic(MusicId id, const engine::AudioClip& clip);

    // Clips registered for an id (empty when none).
    const std::vector<engine::AudioClip>& SoundClips(SoundId id) const;
    const std::vector<engine::AudioClip>& MusicClips(MusicId id) const;

    static constexpr float kFadeSeconds = 0.5f;

    engine::Ref<engine::AudioSource> _MusicAudioSource;  // scene may set it before activation
    engine::Ref<engine::AudioSource> _SoundAudioSource;
    std::map<SoundId, std::vector<engine::AudioClip>> _SoundDictionary;
    std::map<MusicId, std::vector<engine::AudioClip>> _MusicDictionary;

private:
    // The change of music waiting for the fade-out to end.
    struct PendingMusic {
        engine::AudioClip clip;
        bool loop = false;
        bool stop = false;
    };
    // Applies the waiting change; true when it started a clip.
    bool StartPendingMusic();
    void EnsureChannels();
    static void Enable(engine::AudioSource& source, float level, bool animated);
    static void Disable(engine::AudioSource& source, bool animated);

    std::optional<PendingMusic> pendingMusic_;
};
