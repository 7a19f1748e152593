#pragma once
// The audio output on SDL_mixer. Mixer channel 0 is the music channel (one clip,
// optionally looping); the other mixer channels serve the effects channel, so effects
// overlap. Clips are synthesised once at start-up from the recipes file.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/Audio.h"

struct Mix_Chunk;

namespace engine {

class SdlAudio final : public IAudio {
public:
    // Opens the audio device and synthesises every recipe of the file. Without a sound
    // device it opens SDL's dummy driver after one warning line. Returns null (after a
    // log line) only when the driver named by SDL_AUDIODRIVER does not open; the caller
    // then keeps the NullAudio.
    static std::unique_ptr<SdlAudio> Open(const std::filesystem::path& recipes);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void PlayOneShot(AudioChannel channel, const AudioClip& clip) override;
    void Play(AudioChannel channel, const AudioClip& clip, bool loop) override;
    void Stop(AudioChannel channel) override;
    void SetVolume(AudioChannel channel, float volume) override;
    bool IsPlaying(AudioChannel channel) const override;

    bool HasClip(const std::string& name) const { return clips_.count(name) != 0; }

    static constexpr int kEffectChannels = 15;

private:
    struct Clip {
        std::vector<unsigned char> pcm;  // in the device's format
        Mix_Chunk* chunk = nullptr;
    };
    SdlAudio() = default;
    Mix_Chunk* Find(const std::string& name);

    std::map<std::string, Clip> clips_;
    std::map<std::string, bool> reportedMissing_;
    int volume_[2] = {128, 128};  // mixer volume per channel kind
};

}  // namespace engine
