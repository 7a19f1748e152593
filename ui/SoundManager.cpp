/*
 * Turns requests by id into playback and fades on two audio sources, using one table of clips per
 * kind. Effects go straight out as one-shots, while a change of music waits in pendingMusic_ until
 * the fade-out ends or a switch of the music channel applies it early. Switches, pauses and music
 * changes share the fade of a source, so the waiting change is kept in a member and not only in a
 * fade's callback.
 */
#include "ui/SoundManager.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "frame/Contains.h"
#include "state/VariablesEnums.h"

namespace {

// The first clip of an id creates its list. Duplicates are kept: a clip registered twice is twice
// as likely to be picked, and one removal still leaves the other entry.
template <class Id>
void AddClip(std::map<Id, std::vector<engine::AudioClip>>& table, Id id, const engine::AudioClip& clip) {
    table[id].push_back(clip);
}

// Undoes one AddClip: only the first equal entry goes, so removing a from {a, b, a} leaves {b, a}.
// An unknown id or clip changes nothing, and an id whose list runs empty leaves the table.
template <class Id>
void RemoveClip(std::map<Id, std::vector<engine::AudioClip>>& table, Id id, const engine::AudioClip& clip) {
    auto it = table.find(id);
    if (it == table.end()) return;
    std::vector<engine::AudioClip>& clips = it->second;
    auto found = std::find(clips.begin(), clips.end(), clip);
    if (found != clips.end()) clips.erase(found);
    if (clips.empty()) table.erase(it);
}

// Uses find so that a lookup never adds an id. The shared empty list gives the returned reference
// something lasting to point to when the id has no clips.
template <class Id>
const std::vector<engine::AudioClip>& ClipsOf(const std::map<Id, std::vector<engine::AudioClip>>& table, Id id) {
    static const std::vector<engine::AudioClip> none;
    auto it = table.find(id);
    return it == table.end() ? none : it->second;
}

// The list must not be empty; PlaySound and PlayMusic check that first. With three clips this asks
// for Range(0, 3) and relies on the upper bound being excluded.
const engine::AudioClip& PickRandom(const std::vector<engine::AudioClip>& clips) {
    return clips[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(clips.size())))];
}

}  // namespace

void SoundManager::Awake() {
    Singleton<SoundManager>::Awake();
    // An instance that did not become the registered one stops here, before it creates channels or
    // starts fades.
    if (!IsRegisteredInstance()) return;
    EnsureChannels();
    SetStateSound(Contains::IsSoundOn());
    SetStateMusic(Contains::IsMusicOn());
}

// Sources already assigned are kept, but their routing is set in either case.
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
        // The flags are read afresh on resume, so nothing about the state before the pause has to
        // be remembered.
        SetStateSound(Contains::IsSoundOn());
        SetStateMusic(Contains::IsMusicOn());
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
    // Finishes a running fade first, so that the comparison below sees the settled clip and
    // playing state.
    music.CompleteFade();
    const std::vector<engine::AudioClip>& clips = MusicClips(id);
    if (clips.empty()) return;
    // A copy, so the waiting change does not depend on the table if the clip is removed during the
    // fade-out. The pick comes before the comparison: when an id has clips a and b and a is
    // playing, picking b still changes the music.
    const engine::AudioClip clip = PickRandom(clips);
    // A stopped channel keeps its clip, so the same name alone does not mean it plays.
    if (!music.clip.empty() && !reset && music.clip.name == clip.name && music.isPlaying()) return;
    pendingMusic_ = PendingMusic{clip, loop, false};
    // The channel may sit on another object than the manager: both are checked.
    engine::Ref<SoundManager> self = this;
    // Takes half a second down and half a second up. If a switch has already applied the change,
    // nothing is pending and the fade up is skipped. Mute is not touched here, so a muted channel
    // stays muted.
    music.Fade(0, kFadeSeconds, true, [self] {
        if (!self || !self->StartPendingMusic()) return;
        self->_MusicAudioSource->Fade(VariablesEnums::VolumeMusicPlayer, kFadeSeconds, true);
    });
}

void SoundManager::StopMusic() {
    if (!_MusicAudioSource) return;
    // Overwrites a clip that is still waiting, so the latest request wins.
    pendingMusic_ = PendingMusic{{}, false, true};
    engine::Ref<SoundManager> self = this;
    _MusicAudioSource->Fade(0, kFadeSeconds, true, [self] {
        if (self) self->StartPendingMusic();
    });
}

bool SoundManager::StartPendingMusic() {
    if (!pendingMusic_ || !_MusicAudioSource) return false;
    const PendingMusic change = *pendingMusic_;
    // Cleared before it is applied, so the fade's callback and a switch cannot both carry out the
    // same change.
    pendingMusic_.reset();
    engine::AudioSource& music = *_MusicAudioSource;
    if (change.stop) {
        music.Stop();
        // False keeps the callback in PlayMusic from fading up a channel that was just stopped.
        return false;
    }
    music.clip = change.clip;
    music.loop = change.loop;
    music.Play();
    return true;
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

// A switch cuts a running change of music short: the change takes effect at once, so
// the music asked for still plays (or stops) and only its fade is lost.
void SoundManager::EnableMusic(bool animated) {
    if (!_MusicAudioSource) return;
    // Has to precede Enable, which kills the fade whose callback would have applied the change.
    StartPendingMusic();
    Enable(*_MusicAudioSource, VariablesEnums::VolumeMusicPlayer, animated);
}

void SoundManager::DisableMusic(bool animated) {
    if (!_MusicAudioSource) return;
    StartPendingMusic();
    Disable(*_MusicAudioSource, animated);
}

void SoundManager::Enable(engine::AudioSource& source, float level, bool animated) {
    source.SetMute(false);
    // A fade left over from Disable would mute the channel at its end, so it must go before the
    // new one starts.
    source.KillFade();
    if (animated) source.Fade(level, kFadeSeconds, true); else source.SetVolume(level);
}

void SoundManager::Disable(engine::AudioSource& source, bool animated) {
    source.KillFade();
    if (animated) {
        engine::Ref<engine::AudioSource> ref = &source;
        // Mute is set only when the fade has ended; setting it earlier would cut the sound off at
        // once.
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
