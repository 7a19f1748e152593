#pragma once
// Sound clips made from short recipes (data/sound/recipes.json) instead of recorded
// files: each clip is a sum of voices, a voice being one tone, chirp, noise burst or
// a sequence of notes, shaped by an attack / release envelope.
//
//   "merge": {"voices": [{"wave": "square", "from": 523, "to": 1047, "length": 0.2}]}
//   "loop":  {"length": 4, "voices": [{"wave": "triangle", "notes": "C4 E4 G4 -", "step": 0.5}]}
//
// Voice fields: wave (sine, square, triangle, saw, noise), from / to (Hz; a chirp
// glides from one to the other; for noise `from` is a low-pass cut-off, 0 for none),
// start and length (seconds), gain (0..1), attack and release (seconds), notes (note
// names like "C4", "F#3", "Bb2", "-" for a rest; each lasts `step` seconds and replaces
// from / to). A clip lasts its `length`, or until its last voice ends.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class Wave { Sine, Square, Triangle, Saw, Noise };

struct SoundVoice {
    Wave wave = Wave::Sine;
    float from = 440, to = 440;  // Hz
    float start = 0, length = 0.2f;  // seconds
    float gain = 0.5f;
    float attack = 0.005f, release = 0.05f;  // seconds
    std::vector<float> notes;  // Hz per step, 0 for a rest; empty for a single tone
    float step = 0.25f;  // seconds per note
};

struct SoundRecipe {
    std::string name;
    float length = 0;  // seconds; 0 means until the last voice ends
    std::vector<SoundVoice> voices;

    float Duration() const;
};

// Frequency of a note name ("A4" = 440 Hz); 0 for "-". Throws std::invalid_argument
// on a name it cannot read.
float NoteFrequency(std::string_view name);

// Every recipe of the file, by name order; throws engine::DataError naming the file
// and field on a malformed entry.
std::vector<SoundRecipe> LoadSoundRecipes(const std::filesystem::path& file);

// Mono samples of the recipe at the given rate, in the full 16-bit range at most.
// Noise is seeded from the clip's name, so a recipe always sounds the same.
std::vector<std::int16_t> Synthesize(const SoundRecipe& recipe, int sampleRate);

}  // namespace engine
