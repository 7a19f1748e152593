#include "ui/SoundManager.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "state/DataHelper.h"
#include "state/VariablesEnums.h"

namespace {

// The settings flags "IsSoundOn" and "IsMusicOn": on unless stored as something other than 1.
bool FlagOn(const char* key) { return DataHelper::GetInt(key, 1) == 1; }

template <class Id>
void AddClip(std::map<Id, std::vector<engine::AudioClip>>& table, Id id, const engine::AudioClip& clip) {
    table[id].push_back(clip);
}

template <class Id>
void RemoveClip(std::map<Id, std::vector<engine::AudioClip>>& table, Id id, const engine::AudioClip& clip) {
    auto it = table.find(id);
    if (it == table.end()) return;
    std::vector<engine::AudioClip>& clips = it->second;
    auto found = std::find(clips.begin(), clips.end(), clip);
    if (found != clips.end()) clips.erase(found);
    if (clips.empty()) table.erase(it);
}

template <class Id>
const std::vector<engine::AudioClip>& ClipsOf(const std::map<Id, std::vector<engine::AudioClip>>& table, Id id) {
    static const std::vector<engine::AudioClip> none;
    auto it = table.find(id);
    return it == table.end() ? none : it->second;
}

const engine::AudioClip& PickRandom(const std::vector<engine::AudioClip>& clips) {
    return clips[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(clips.size())))];
}

}  // namespace

void SoundManager::Awake() {
    Singleton<SoundManager>::Awake();
    if (!IsRegisteredInstance()) return;
    EnsureChannels();
    SetStateSound(FlagOn("IsSoundOn"));
    SetStateMusic(FlagOn("IsMusicOn"));
}

void SoundManager::EnsureChannels() {
    if (!_MusicAudioSource) _MusicAudioSource = gameObject()->AddComponent<engine::AudioSource>();
    if (!_SoundAudioSource) _SoundAudioSource = gameObject()->AddComponent<engine::AudioSource>();
    _MusicAudioSource->channel = engine::AudioChannel::Music;
    _SoundAudioSource->channel = engine::AudioChannel::Effects;
}

void SoundManager::OnApplicationPause(bool paused) {
    if (!_MusicAudioSource || !_SoundAudioSource) return;
    if (paused) {
        DisableSound(true);
        DisableMusic(true);
    } else {
        SetStateSound(FlagOn("IsSoundOn"));
        SetStateMusic(FlagOn("IsMusicOn"));
    }
}

void SoundManager::PlaySound(SoundId id) {
    const std::vector<engine::AudioClip>& clips = SoundClips(id);
    if (clips.empty() || !_SoundAudioSource) return;
    _SoundAudioSource->PlayOneShot(PickRandom(clips));
}

void SoundManager::PlayMusic(MusicId id, bool loop, bool reset) {
    if (!_MusicAudioSource) return;
    engine::AudioSource& music = *_MusicAudioSource;
    music.CompleteFade();
    const std::vector<engine::AudioClip>& clips = MusicClips(id);
    if (clips.empty()) return;
    const engine::AudioClip clip = PickRandom(clips);
    // A stopped channel keeps its clip, so the same name alone does not mean it plays.
    if (!music.clip.empty() && !reset && music.clip.name == clip.name && music.isPlaying()) return;
    engine::Ref<engine::AudioSource> source = _MusicAudioSource;
    music.Fade(0, kFadeSeconds, false, [source, clip, loop] {
        if (!source) return;
        source->clip = clip;
        source->loop = loop;
        source->Play();
        source->Fade(VariablesEnums::VolumeMusicPlayer, kFadeSeconds, false);
    });
}

void SoundManager::StopMusic() {
    if (!_MusicAudioSource) return;
    engine::Ref<engine::AudioSource> source = _MusicAudioSource;
    source->Fade(0, kFadeSeconds, false, [source] {
        if (source) source->Stop();
    });
}

void SoundManager::SetStateSound(bool on) {
    if (on) EnableSound(true); else DisableSound(true);
}

void SoundManager::SetStateMusic(bool on) {
    if (on) EnableMusic(true); else DisableMusic(true);
}

void SoundManager::EnableSound(bool animated) {
    if (_SoundAudioSource) Enable(*_SoundAudioSource, VariablesEnums::VolumeSoundPlayer, animated);
}

void SoundManager::DisableSound(bool animated) {
    if (_SoundAudioSource) Disable(*_SoundAudioSource, animated);
}

void SoundManager::EnableMusic(bool animated) {
    if (_MusicAudioSource) Enable(*_MusicAudioSource, VariablesEnums::VolumeMusicPlayer, animated);
}

void SoundManager::DisableMusic(bool animated) {
    if (_MusicAudioSource) Disable(*_MusicAudioSource, animated);
}

void SoundManager::Enable(engine::AudioSource& source, float level, bool animated) {
    source.SetMute(false);
    source.KillFade();
    if (animated) source.Fade(level, kFadeSeconds, true); else source.SetVolume(level);
}

void SoundManager::Disable(engine::AudioSource& source, bool animated) {
    source.KillFade();
    if (animated) {
        engine::Ref<engine::AudioSource> ref = &source;
        source.Fade(0, kFadeSeconds, true, [ref] {
            if (ref) ref->SetMute(true);
        });
    } else {
        source.SetMute(true);
        source.SetVolume(0);
    }
}

void SoundManager::RegisterSound(SoundId id, const engine::AudioClip& clip) { AddClip(_SoundDictionary, id, clip); }

void SoundManager::RemoveSound(SoundId id, const engine::AudioClip& clip) { RemoveClip(_SoundDictionary, id, clip); }

void SoundManager::RegisterMusic(MusicId id, const engine::AudioClip& clip) { AddClip(_MusicDictionary, id, clip); }

void SoundManager::RemoveMusic(MusicId id, const engine::AudioClip& clip) { RemoveClip(_MusicDictionary, id, clip); }

const std::vector<engine::AudioClip>& SoundManager::SoundClips(SoundId id) const { return ClipsOf(_SoundDictionary, id); }

const std::vector<engine::AudioClip>& SoundManager::MusicClips(MusicId id) const { return ClipsOf(_MusicDictionary, id); }
