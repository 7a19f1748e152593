#include "engine/backend/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/backend/sdl/SoundSynth.h"
#include "engine/core/Log.h"
#include "engine/data/DataLoader.h"

namespace engine {

namespace {
constexpr int kMusicChannel = 0;
constexpr int kRate = 44100;
constexpr int kEffectGroup = 1;

// Mono 16-bit samples converted to what the device opened with.
std::vector<unsigned char> ToDeviceFormat(const std::vector<std::int16_t>& mono, int rate, Uint16 format, int channels) {
    SDL_AudioCVT cvt;
    std::vector<unsigned char> bytes;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, kRate, format, static_cast<Uint8>(channels), rate) < 0) return bytes;
    const std::size_t length = mono.size() * sizeof(std::int16_t);
    bytes.resize(std::max<std::size_t>(length * static_cast<std::size_t>(std::max(1, cvt.len_mult)), 4));
    std::memcpy(bytes.data(), mono.data(), length);
    cvt.buf = bytes.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) return {};
    bytes.resize(static_cast<std::size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
    return bytes;
}
// Whether the ALSA library would find a sound card. Without one, every open through
// ALSA (SDL's alsa driver, and sndio, which falls back to ALSA) prints a page of errors
// on the terminal, so those drivers are not even tried.
bool HasAlsaCard() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", error))
        if (entry.path().filename().string().rfind("pcm", 0) == 0) return true;
    return false;
}

// Starts SDL's audio on `driver` (null: SDL's own choice) and opens the mixer on it.
bool OpenMixerOn(const char* driver) {
    if (driver) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) return false;
    if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024) == 0) return true;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

// Opens the mixer on the first driver with a sound device; without one, on the dummy
// driver (silent, but the clips still play and end on time), after one warning.
bool OpenMixer() {
    const char* chosen = std::getenv("SDL_AUDIODRIVER");
    if (SDL_WasInit(SDL_INIT_AUDIO) || (chosen && *chosen)) {
        // Someone chose the driver already: use it as it is.
        if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
            LogWarning(std::string("audio: the audio driver does not start (") + SDL_GetError() + "); playing silently");
            return false;
        }
        if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024) == 0) return true;
        LogWarning(std::string("audio: cannot open the mixer (") + Mix_GetError() + "); playing silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        const std::string driver = SDL_GetAudioDriver(i);
        if (driver == "dummy" || driver == "disk") continue;  // not a sound device
        if ((driver == "alsa" || driver == "sndio") && !HasAlsaCard()) continue;
        if (OpenMixerOn(driver.c_str())) return true;
    }
    LogWarning("audio: no sound device found; the game plays silently");
    return OpenMixerOn("dummy");
}

}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::Open(const std::filesystem::path& recipesFile) {
    if (!OpenMixer()) return nullptr;
    Mix_AllocateChannels(1 + kEffectChannels);
    Mix_ReserveChannels(1);  // channel 0 never takes one-shots
    Mix_GroupChannels(1, kEffectChannels, kEffectGroup);

    std::unique_ptr<SdlAudio> audio(new SdlAudio());
    int rate = kRate, channels = 2;
    Uint16 format = AUDIO_S16SYS;
    Mix_QuerySpec(&rate, &format, &channels);
    std::vector<SoundRecipe> recipes;
    try {
        recipes = LoadSoundRecipes(recipesFile);
    } catch (const DataError& e) {
        LogError(std::string("audio: ") + e.what());
    }
    for (const SoundRecipe& recipe : recipes) {
        Clip& clip = audio->clips_[recipe.name];
        clip.pcm = ToDeviceFormat(Synthesize(recipe, kRate), rate, format, channels);
        if (clip.pcm.empty()) continue;
        clip.chunk = Mix_QuickLoad_RAW(clip.pcm.data(), static_cast<Uint32>(clip.pcm.size()));
    }
    return audio;
}

SdlAudio::~SdlAudio() {
    Mix_HaltChannel(-1);
    for (auto& [name, clip] : clips_) {
        if (clip.chunk) Mix_FreeChunk(clip.chunk);
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudio::Find(const std::string& name) {
    auto it = clips_.find(name);
    if (it != clips_.end() && it->second.chunk) return it->second.chunk;
    if (!reportedMissing_[name]) {
        reportedMissing_[name] = true;
        LogWarning("audio: no clip named '" + name + "' in the sound recipes");
    }
    return nullptr;
}

void SdlAudio::PlayOneShot(AudioChannel channel, const AudioClip& clip) {
    Mix_Chunk* chunk = Find(clip.name);
    if (!chunk) return;
    if (channel == AudioChannel::Music) {
        Mix_PlayChannel(kMusicChannel, chunk, 0);
        return;
    }
    const int played = Mix_PlayChannel(-1, chunk, 0);
    // All effect channels busy: the oldest effect gives way.
    if (played < 0) {
        const int oldest = Mix_GroupOldest(kEffectGroup);
        if (oldest > kMusicChannel) Mix_PlayChannel(oldest, chunk, 0);
    } else {
        Mix_Volume(played, volume_[0]);
    }
}

void SdlAudio::Play(AudioChannel channel, const AudioClip& clip, bool loop) {
    Mix_Chunk* chunk = Find(clip.name);
    if (channel == AudioChannel::Music) {
        Mix_HaltChannel(kMusicChannel);
        if (chunk) Mix_PlayChannel(kMusicChannel, chunk, loop ? -1 : 0);
        return;
    }
    Stop(AudioChannel::Effects);
    if (chunk) {
        const int played = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        if (played >= 0) Mix_Volume(played, volume_[0]);
    }
}

void SdlAudio::Stop(AudioChannel channel) {
    if (channel == AudioChannel::Music) {
        Mix_HaltChannel(kMusicChannel);
        return;
    }
    for (int c = 1; c <= kEffectChannels; ++c) Mix_HaltChannel(c);
}

void SdlAudio::SetVolume(AudioChannel channel, float volume) {
    const int v = static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    if (channel == AudioChannel::Music) {
        volume_[1] = v;
        Mix_Volume(kMusicChannel, v);
        return;
    }
    volume_[0] = v;
    for (int c = 1; c <= kEffectChannels; ++c) Mix_Volume(c, v);
}

bool SdlAudio::IsPlaying(AudioChannel channel) const {
    if (channel == AudioChannel::Music) return Mix_Playing(kMusicChannel) != 0;
    for (int c = 1; c <= kEffectChannels; ++c) {
        if (Mix_Playing(c)) return true;
    }
    return false;
}

}  // namespace engine
