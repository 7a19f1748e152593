#pragma once
// Sound output: two channels, one for effects (clips overlap) and one for music (one
// clip at a time, optionally looping). Clips are named; the backend resolves a name to
// its sound (the SDL backend synthesises them from data/sound/recipes.json).
//
// AudioSource is the scene side of a channel: its volume, mute flag, current clip and a
// volume fade on game or real time. Game code talks to AudioSource; AudioSource talks
// to the installed IAudio (Services::Audio()). Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

struct AudioClip {
    std::string name;
    bool empty() const { return name.empty(); }
    bool operator==(const AudioClip&) const = default;
};

enum class AudioChannel { Effects, Music };

class IAudio {
public:
    virtual ~IAudio() = default;
    // Plays the clip once, over whatever the channel is already playing.
    virtual void PlayOneShot(AudioChannel channel, const AudioClip& clip) = 0;
    // Replaces what the channel plays with the clip.
    virtual void Play(AudioChannel channel, const AudioClip& clip, bool loop) = 0;
    virtual void Stop(AudioChannel channel) = 0;
    // Audible volume of the channel, 0..1 (0 when muted).
    virtual void SetVolume(AudioChannel channel, float volume) = 0;
    // True while a clip started with Play is still sounding.
    virtual bool IsPlaying(AudioChannel channel) const = 0;
};

// Plays nothing and records every call (headless runs and tests).
class NullAudio final : public IAudio {
public:
    enum class Kind { PlayOneShot, Play, Stop, SetVolume };
    struct Call {
        Kind kind;
        AudioChannel channel;
        std::string clip;  // PlayOneShot, Play
        bool loop = false; // Play
        float volume = 0;  // SetVolume
    };

    void PlayOneShot(AudioChannel channel, const AudioClip& clip) override;
    void Play(AudioChannel channel, const AudioClip& clip, bool loop) override;
    void Stop(AudioChannel channel) override;
    void SetVolume(AudioChannel channel, float volume) override;
    bool IsPlaying(AudioChannel channel) const override;

    float volume(AudioChannel channel) const { return channels_[Index(channel)].volume; }
    const std::string& playingClip(AudioChannel channel) const { return channels_[Index(channel)].clip; }
    // Names of the clips issued on the channel (one-shots and plays), oldest first.
    std::vector<std::string> Issued(AudioChannel channel) const;

    std::vector<Call> calls;

private:
    struct Channel {
        float volume = 1;
        std::string clip;
        bool playing = false;
    };
    static int Index(AudioChannel channel) { return channel == AudioChannel::Music ? 1 : 0; }
    Channel channels_[2];
};

// One audio channel on a scene object. Volume changes reach the output at once; a fade
// moves the volume every frame in Update.
class AudioSource final : public Component {
public:
    AudioChannel channel = AudioChannel::Effects;
    AudioClip clip;
    bool loop = false;

    // Starts `clip` from the beginning (replacing what the channel played).
    void Play();
    void Stop();
    // Plays a clip once over the channel (effects), audible only when not muted.
    void PlayOneShot(const AudioClip& oneShot);
    bool isPlaying() const;

    float volume() const { return volume_; }
    void SetVolume(float volume);
    bool mute() const { return mute_; }
    void SetMute(bool mute);

    // Moves the volume linearly to `target` over `seconds` of game time, or of real time
    // when `unscaledTime` (then it runs while the time scale is 0). Replaces a running
    // fade without completing it. onComplete runs when the fade reaches its target.
    void Fade(float target, float seconds, bool unscaledTime, std::function<void()> onComplete = {});
    // Jumps a running fade to its end and runs its completion.
    void CompleteFade();
    // Drops a running fade where it stands; its completion does not run.
    void KillFade();
    bool isFading() const { return fading_; }

    void Update() override;

private:
    void PushVolume();
    void FinishFade();

    float volume_ = 1;
    bool mute_ = false;
    bool fading_ = false;
    bool fadeUnscaled_ = false;
    float fadeFrom_ = 0, fadeTo_ = 0;
    double fadeDuration_ = 0, fadeElapsed_ = 0;
    std::function<void()> fadeComplete_;
};

}  // namespace engine
