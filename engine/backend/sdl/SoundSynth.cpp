/*
 * Turns recipe JSON into PCM in two stages. LoadSoundRecipes parses and validates voices,
 * resolving note names to frequencies, so that Synthesize can divide by lengths, steps and
 * frequencies without checking them again. Synthesize then adds every voice into one float buffer
 * through AddTone and converts the sum to 16-bit at the end. A single noise seed runs through all
 * voices of a clip, so reordering voices or notes can change how its noise sounds.
 */
#include "engine/backend/sdl/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <stdexcept>

#include "engine/data/DataLoader.h"

namespace engine {

namespace {

Wave ReadWave(const std::string& name, const DataContext& at) {
    if (name == "sine") return Wave::Sine;
    if (name == "square") return Wave::Square;
    if (name == "triangle") return Wave::Triangle;
    if (name == "saw") return Wave::Saw;
    if (name == "noise") return Wave::Noise;
    at.Fail("unknown wave '" + name + "' (sine, square, triangle, saw, noise)");
}

SoundVoice ReadVoice(const nlohmann::json& v, const DataContext& at) {
    SoundVoice voice;
    voice.wave = ReadWave(Require<std::string>(v, "wave", at), at.Field("wave"));
    voice.from = Optional<float>(v, "from", voice.from, at);
    // Falls back to the value just read for `from`, so a voice giving only `from` holds a steady
    // pitch instead of gliding to 440 Hz.
    voice.to = Optional<float>(v, "to", voice.from, at);
    voice.start = Optional<float>(v, "start", 0.0f, at);
    voice.gain = Optional<float>(v, "gain", voice.gain, at);
    voice.attack = Optional<float>(v, "attack", voice.attack, at);
    voice.release = Optional<float>(v, "release", voice.release, at);
    voice.step = Optional<float>(v, "step", voice.step, at);
    const std::string notes = Optional<std::string>(v, "notes", {}, at);
    std::istringstream words(notes);
    for (std::string word; words >> word;) {
        try {
            voice.notes.push_back(NoteFrequency(word));
        } catch (const std::invalid_argument&) {
            at.Field("notes").Fail("unknown note '" + word + "'");
        }
    }
    // Without its own length a sequence plays through once: four notes of 0.5 s give 2 s.
    const float defaultLength = voice.notes.empty() ? voice.length : voice.step * voice.notes.size();
    voice.length = Optional<float>(v, "length", defaultLength, at);
    // AddTone divides by the length and Synthesize by the step, so neither may be zero.
    if (voice.length <= 0) at.Field("length").Fail("must be above 0");
    if (voice.step <= 0) at.Field("step").Fail("must be above 0");
    if (voice.gain < 0 || voice.gain > 1) at.Field("gain").Fail("must be within 0..1");
    // The start becomes an unsigned sample index, which a negative value could not express.
    if (voice.start < 0) at.Field("start").Fail("must not be negative");
    if (voice.attack < 0 || voice.release < 0) at.Fail("attack and release must not be negative");
    if (voice.wave != Wave::Noise && (voice.from <= 0 || voice.to <= 0)) at.Fail("a tone needs from / to above 0 Hz");
    return voice;
}

// Gain of the attack / release envelope at t seconds into a note of `length`.
float Envelope(float t, float length, float attack, float release) {
    float g = 1;
    if (attack > 0 && t < attack) g = t / attack;
    const float left = length - t;
    // Where the ramps overlap the lower one wins, so a short note may never reach full gain: with
    // length 0.2, attack 0.1 and release 0.2, t = 0.1 is past the attack but has only 0.1 / 0.2 =
    // 0.5 left.
    if (release > 0 && left < release) g = std::min(g, std::max(0.0f, left / release));
    return g;
}

float Oscillator(Wave wave, double phase) {
    // Only the fraction of the phase counts, one whole unit being one cycle.
    const double p = phase - std::floor(phase);
    switch (wave) {
        case Wave::Sine: return static_cast<float>(std::sin(2 * std::numbers::pi * p));
        case Wave::Square: return p < 0.5 ? 0.6f : -0.6f;  // squares sound louder; keep them in line
        case Wave::Triangle: return static_cast<float>(p < 0.5 ? 4 * p - 1 : 3 - 4 * p);
        case Wave::Saw: return static_cast<float>(2 * p - 1) * 0.7f;
        case Wave::Noise: return 0;
    }
    return 0;
}

// Adds one tone or chirp of `length` seconds starting at sample `first`.
void AddTone(std::vector<float>& mix, const SoundVoice& v, std::size_t first, float length, float from, float to,
             int rate, std::uint32_t& seed) {
    const std::size_t count = static_cast<std::size_t>(length * rate);
    double phase = 0;
    // Filter state for noise, carried from sample to sample.
    float low = 0;
    // One-pole low-pass coefficient for filtered noise.
    const float alpha = v.wave == Wave::Noise && from > 0
                            ? static_cast<float>(1 - std::exp(-2 * std::numbers::pi * from / rate))
                            : 1.0f;
    // Stops at the end of the mix, which cuts off a voice that outlasts the clip's explicit
    // length.
    for (std::size_t i = 0; i < count && first + i < mix.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        float sample;
        if (v.wave == Wave::Noise) {
            seed = seed * 1664525u + 1013904223u;
            // The top 24 bits, 0 to 2^24 - 1, scaled to -1 up to just under 1.
            const float white = static_cast<float>(seed >> 8) / static_cast<float>(1u << 23) - 1.0f;
            low += alpha * (white - low);
            sample = low;
        } else {
            // Exponential glide: equal musical steps per unit of time.
            const double f = from * std::pow(static_cast<double>(to) / from, t / length);
            // Accumulating the phase keeps the waveform continuous while the frequency changes.
            // Halfway from 523 to 1047 Hz, f is about 740 Hz, the geometric mean.
            phase += f / rate;
            sample = Oscillator(v.wave, phase);
        }
        mix[first + i] += sample * v.gain * Envelope(t, length, v.attack, v.release);
    }
}

}  // namespace

float SoundRecipe::Duration() const {
    // An explicit length wins even when voices end earlier (silence follows) or later (they are
    // cut).
    if (length > 0) return length;
    float end = 0;
    for (const SoundVoice& v : voices) end = std::max(end, v.start + v.length);
    return end;
}

float NoteFrequency(std::string_view name) {
    if (name == "-") return 0;
    if (name.size() < 2) throw std::invalid_argument("note");
    static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    const char letter = name[0];
    if (letter < 'A' || letter > 'G') throw std::invalid_argument("note");
    int semitone = kSemitone[letter - 'A'];
    std::size_t at = 1;
    // An accidental may cross the octave: "Cb4" gives semitone -1 and so the same pitch as "B3".
    if (name[at] == '#') { ++semitone; ++at; }
    else if (name[at] == 'b') { --semitone; ++at; }
    // Exactly one octave digit must remain; the size test comes first so that "C#" is rejected
    // before reading past its end.
    if (at + 1 != name.size() || name[at] < '0' || name[at] > '8') throw std::invalid_argument("note");
    const int octave = name[at] - '0';
    // "Bb2" is semitone 10 in octave 2: 3 * 12 + 10 = 46, 23 semitones below A4 (69), about 116.5
    // Hz.
    const int midi = (octave + 1) * 12 + semitone;
    return static_cast<float>(440.0 * std::pow(2.0, (midi - 69) / 12.0));
}

std::vector<SoundRecipe> LoadSoundRecipes(const std::filesystem::path& file) {
    const DataContext context = DataContext::ForFile(file);
    const nlohmann::json doc = LoadJsonFile(file);
    const nlohmann::json& clips = RequireObject(doc, "clips", context);
    std::vector<SoundRecipe> recipes;
    for (const auto& [name, clip] : clips.items()) {
        const DataContext at = context.Field("clips").Field(name);
        SoundRecipe recipe;
        recipe.name = name;
        recipe.length = Optional<float>(clip, "length", 0.0f, at);
        const nlohmann::json& voices = RequireArray(clip, "voices", at);
        if (voices.empty()) at.Field("voices").Fail("needs at least one voice");
        for (std::size_t i = 0; i < voices.size(); ++i) recipe.voices.push_back(ReadVoice(voices[i], at.Field("voices").Index(i)));
        recipes.push_back(std::move(recipe));
    }
    return recipes;
}

std::vector<std::int16_t> Synthesize(const SoundRecipe& recipe, int sampleRate) {
    std::vector<float> mix(static_cast<std::size_t>(recipe.Duration() * sampleRate), 0.0f);
    std::uint32_t seed = 2166136261u;
    // FNV-1a hash of the name.
    for (char c : recipe.name) seed = (seed ^ static_cast<unsigned char>(c)) * 16777619u;
    for (const SoundVoice& v : recipe.voices) {
        const std::size_t first = static_cast<std::size_t>(v.start * sampleRate);
        if (v.notes.empty()) {
            AddTone(mix, v, first, v.length, v.from, v.to, sampleRate, seed);
            continue;
        }
        // Notes repeat until the voice's length is filled.
        const std::size_t steps = static_cast<std::size_t>(std::lround(v.length / v.step));
        for (std::size_t s = 0; s < steps; ++s) {
            const float f = v.notes[s % v.notes.size()];
            // A rest adds nothing, but its step still passes because each start is computed from
            // `s`.
            if (f <= 0) continue;
            // Each note is a separate tone with its own envelope and a phase restarting at 0. For
            // a noise voice the note's frequency acts as the low-pass cut-off.
            AddTone(mix, v, first + static_cast<std::size_t>(s * v.step * sampleRate), v.step, f, f, sampleRate, seed);
        }
    }
    std::vector<std::int16_t> out(mix.size());
    for (std::size_t i = 0; i < mix.size(); ++i) {
        // Overlapping voices can sum beyond 1, so the mix is clamped before the cast, which is
        // undefined for values outside the 16-bit range.
        out[i] = static_cast<std::int16_t>(std::clamp(mix[i], -1.0f, 1.0f) * 32000.0f);
    }
    return out;
}

}  // namespace engine
