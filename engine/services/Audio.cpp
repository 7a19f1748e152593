/*
 * Two halves meet here at the installed IAudio. NullAudio appends what it is told to a call log
 * and keeps a small state per channel, so tests can ask what was issued without any sound.
 * AudioSource holds the wanted volume, the mute flag and one fade, and sends the audible result
 * through PushVolume; Fade sets a fade up, Update advances it and FinishFade ends it.
 */
#include "engine/services/Audio.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/services/Services.h"

namespace engine {

void NullAudio::PlayOneShot(AudioChannel channel, const AudioClip& clip) {
    calls.push_back({Kind::PlayOneShot, channel, clip.name});
}

void NullAudio::Play(AudioChannel channel, const AudioClip& clip, bool loop) {
    calls.push_back({Kind::Play, channel, clip.name, loop});
    Channel& c = channels_[Index(channel)];
    c.clip = clip.name;
    // An empty clip is still logged but leaves the channel silent. No time passes here: a
    // non-looping clip counts as playing until Stop or another Play.
    c.playing = !clip.empty();
}

void NullAudio::Stop(AudioChannel channel) {
    calls.push_back({Kind::Stop, channel, {}, false, 0});
    Channel& c = channels_[Index(channel)];
    c.clip.clear();
    c.playing = false;
}

void NullAudio::SetVolume(AudioChannel channel, float volume) {
    calls.push_back({Kind::SetVolume, channel, {}, false, volume});
    channels_[Index(channel)].volume = volume;
}

bool NullAudio::IsPlaying(AudioChannel channel) const { return channels_[Index(channel)].playing; }

std::vector<std::string> NullAudio::Issued(AudioChannel channel) const {
    std::vector<std::string> names;
    for (const Call& call : calls) {
        if (call.channel == channel && (call.kind == Kind::Play || call.kind == Kind::PlayOneShot)) {
            names.push_back(call.clip);
        }
    }
    return names;
}

void AudioSource::Play() { Services::Audio().Play(channel, clip, loop); }

void AudioSource::Stop() { Services::Audio().Stop(channel); }

void AudioSource::PlayOneShot(const AudioClip& oneShot) {
    if (!oneShot.empty()) Services::Audio().PlayOneShot(channel, oneShot);
}

bool AudioSource::isPlaying() const { return Services::Audio().IsPlaying(channel); }

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    PushVolume();
}

void AudioSource::SetMute(bool mute) {
    mute_ = mute;
    PushVolume();
}

// Muting sends 0 but keeps volume_, so a fade goes on underneath and unmuting restores the current
// level.
void AudioSource::PushVolume() { Services::Audio().SetVolume(channel, mute_ ? 0.0f : volume_); }

void AudioSource::Fade(float target, float seconds, bool unscaledTime, std::function<void()> onComplete) {
    fading_ = true;
    fadeUnscaled_ = unscaledTime;
    fadeFrom_ = volume_;
    fadeTo_ = std::clamp(target, 0.0f, 1.0f);
    fadeDuration_ = std::max(0.0f, seconds);
    fadeElapsed_ = 0;
    fadeComplete_ = std::move(onComplete);
    // With zero or negative seconds the completion runs inside this call, and Update never divides
    // by a zero duration.
    if (fadeDuration_ <= 0) FinishFade();
}

void AudioSource::CompleteFade() {
    if (fading_) FinishFade();
}

void AudioSource::KillFade() {
    fading_ = false;
    fadeComplete_ = nullptr;
}

void AudioSource::FinishFade() {
    // Cleared before the completion runs, or a fade started there would be switched off again.
    fading_ = false;
    SetVolume(fadeTo_);
    // The completion may start the next fade, so it is taken out first.
    std::function<void()> done = std::move(fadeComplete_);
    fadeComplete_ = nullptr;
    if (done) done();
}

void AudioSource::Update() {
    if (!fading_) return;
    fadeElapsed_ += fadeUnscaled_ ? Time::unscaledDeltaTime() : Time::deltaTime();
    if (fadeElapsed_ >= fadeDuration_) {
        FinishFade();
        return;
    }
    const double t = fadeElapsed_ / fadeDuration_;
    // Fading 1 to 0 over 2 s, at 0.5 s elapsed t is 0.25 and the volume 0.75.
    SetVolume(static_cast<float>(fadeFrom_ + (fadeTo_ - fadeFrom_) * t));
}

}  // namespace engine
