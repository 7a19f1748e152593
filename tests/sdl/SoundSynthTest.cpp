/*
 * Checks the sound synthesizer by measuring the samples it returns: recipes are built in memory,
 * rendered at one fixed rate, and judged by how often the signal changes sign and how loud it gets
 * in chosen time windows. Other tests load recipes from JSON, both the shipped set, which has to
 * cover the clips named in the sound register, and broken texts that must be refused with the
 * field named. The last test opens the mixer on SDL's dummy driver and checks that music and
 * effects play and stop independently.
 */
#include "engine/backend/sdl/SoundSynth.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <stdexcept>

#include "engine/backend/sdl/SdlAudio.h"
#include "engine/data/DataLoader.h"
#include "ui/SoundRegister.h"

namespace {

using engine::SoundRecipe;
using engine::SoundVoice;
using engine::Wave;

// Used both to render and to turn seconds into sample indexes, so the two have to stay the same
// number for the windows to land where the tests say.
constexpr int kRate = 44100;

// Sign changes per second within [from, to) seconds: twice the frequency of a tone.
double Crossings(const std::vector<std::int16_t>& s, double from, double to) {
    // Zero counts as positive here, so pure silence has no crossings. The caller keeps the window
    // inside the samples, as the index is not checked. A 440 Hz tone over 0.3 s changes sign about
    // 264 times, and 264 / 0.3 is 880.
    int count = 0;
    const auto a = static_cast<std::size_t>(from * kRate), b = static_cast<std::size_t>(to * kRate);
    for (std::size_t i = a + 1; i < b; ++i) count += (s[i - 1] < 0) != (s[i] < 0);
    return count / (to - from);
}

double Peak(const std::vector<std::int16_t>& s, double from, double to) {
    int peak = 0;
    for (auto i = static_cast<std::size_t>(from * kRate); i < static_cast<std::size_t>(to * kRate); ++i)
        peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    return peak;
}

TEST(SoundSynthTest, NoteNames) {
    const std::pair<const char*, float> table[] = {{"A4", 440.0f}, {"C4", 261.63f}, {"A#4", 466.16f},
                                                   {"Bb4", 466.16f}, {"C8", 4186.0f}, {"-", 0.0f}};
    for (auto [name, hz] : table) EXPECT_NEAR(engine::NoteFrequency(name), hz, 0.05f) << name;
    // In turn: an unknown letter, a missing octave with and without a sharp, an octave above the
    // accepted C8, a lower-case letter, and a digit too many.
    for (const char* bad : {"H4", "C", "C#", "C9", "c4", "A44"}) {
        EXPECT_THROW(engine::NoteFrequency(bad), std::invalid_argument) << bad;
    }
}

TEST(SoundSynthTest, ToneChirpAndSilenceWhereTheRecipePutsThem) {
    SoundRecipe recipe;
    recipe.name = "test";
    SoundVoice tone;
    tone.wave = Wave::Sine;
    tone.from = tone.to = 440;
    tone.length = 0.5f;
    // Copying the tone keeps the sine wave; pitch, start and length are then replaced.
    SoundVoice chirp = tone;
    chirp.from = 200;
    chirp.to = 800;
    chirp.start = 1.0f;
    chirp.length = 1.0f;
    recipe.voices = {tone, chirp};
    const auto samples = engine::Synthesize(recipe, kRate);

    // The recipe sets no length of its own, so the end of the last voice decides it: 1.0 + 1.0
    // seconds, or 88200 samples.
    EXPECT_EQ(samples.size(), static_cast<std::size_t>(2.0 * kRate));
    EXPECT_NEAR(Crossings(samples, 0.1, 0.4), 880, 10);
    EXPECT_EQ(Peak(samples, 0.55, 0.95), 0);  // the gap between the voices
    // The chirp glides by equal musical steps: 200 Hz * 4^t, so 400 Hz (not 500) halfway.
    EXPECT_NEAR(Crossings(samples, 1.0, 1.1), 2 * 214.4, 12);
    EXPECT_NEAR(Crossings(samples, 1.45, 1.55), 2 * 400.0, 15);
    // The mean pitch over the last tenth is about 747 Hz. A straight-line glide would average 770
    // Hz, or 1540 crossings, well outside the 25 allowed.
    EXPECT_NEAR(Crossings(samples, 1.9, 2.0), 2 * 747.0, 25);
}

TEST(SoundSynthTest, LoudVoicesAreClippedAndNoiseRepeatsPerName) {
    SoundRecipe loud;
    loud.name = "loud";
    SoundVoice v;
    v.wave = Wave::Square;
    v.gain = 1;
    v.length = 0.2f;
    loud.voices = {v, v, v};
    const auto clipped = engine::Synthesize(loud, kRate);
    // Three equal full-gain voices add up sample by sample, so the sum has to be held at a ceiling
    // below the 16-bit limit of 32767 while still coming close to it.
    EXPECT_LE(Peak(clipped, 0, 0.2), 32000);
    EXPECT_GE(Peak(clipped, 0, 0.2), 31000);

    SoundRecipe noise;
    noise.name = "hiss";
    v.wave = Wave::Noise;
    v.from = 0;
    v.gain = 0.5f;
    noise.voices = {v};
    const auto a = engine::Synthesize(noise, kRate), b = engine::Synthesize(noise, kRate);
    EXPECT_EQ(a, b);
    EXPECT_GT(Peak(a, 0.05, 0.15), 5000);
    // Only the name differs from the recipe rendered above, so a different result shows that the
    // name feeds the noise.
    noise.name = "other";
    EXPECT_NE(engine::Synthesize(noise, kRate), a);
}

TEST(SoundSynthTest, NotesRepeatToFillTheVoice) {
    SoundRecipe recipe;
    recipe.name = "loop";
    recipe.length = 2;
    SoundVoice v;
    v.wave = Wave::Triangle;
    v.notes = {engine::NoteFrequency("A4"), 0};  // a note then a rest, again and again
    v.step = 0.25f;
    v.length = 2;
    recipe.voices = {v};
    const auto s = engine::Synthesize(recipe, kRate);
    ASSERT_EQ(s.size(), static_cast<std::size_t>(2 * kRate));
    // Two steps of 0.25 s make one round of note and rest, so the 2 s voice plays it four times:
    // even steps sound, odd ones are silent. The windows stay clear of the step edges.
    for (int step = 0; step < 8; ++step) {
        const double t = step * 0.25;
        if (step % 2 == 0) {
            EXPECT_NEAR(Crossings(s, t + 0.02, t + 0.2), 880, 25) << step;
        } else {
            EXPECT_EQ(Peak(s, t + 0.01, t + 0.24), 0) << step;
        }
    }
}

TEST(SoundSynthTest, ShippedRecipesLoadAndCoverEveryRegisteredClip) {
    const auto recipes = engine::LoadSoundRecipes(engine::DataPath("sound/recipes.json"));
    std::set<std::string> names;
    for (const SoundRecipe& r : recipes) {
        names.insert(r.name);
        EXPECT_GT(r.Duration(), 0.02f) << r.name;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test: names beginning with "music" may last up to 12 s, others 1.5 s.
        EXPECT_LT(r.Duration(), r.name.rfind("music", 0) == 0 ? 12.0f : 1.5f) << r.name;
    }
    SoundRegister reg;
    reg.LoadItems(engine::DataPath("sound/register.json"));
    for (const SoundProperties& p : reg.soundItems) EXPECT_EQ(names.count(p._AudioClip.name), 1u) << p._AudioClip.name;
    for (const MusicProperties& p : reg.musicItems) EXPECT_EQ(names.count(p._AudioClip.name), 1u) << p._AudioClip.name;
}

TEST(SoundSynthTest, BrokenRecipeIsRefusedNamingFileAndField) {
    // The process id keeps test processes running at the same time from overwriting each other's
    // file.
    const auto file = std::filesystem::temp_directory_path() / ("recipes-" + std::to_string(::getpid()) + ".json");
    const std::pair<const char*, const char*> cases[] = {
        {R"({"clips": {"a": {"voices": [{"wave": "organ"}]}}})", "clips.a.voices[0].wave"},
        {R"({"clips": {"a": {"voices": [{"wave": "sine", "notes": "C4 X9"}]}}})", "clips.a.voices[0].notes"},
        {R"({"clips": {"a": {"voices": []}}})", "clips.a.voices"},
        {R"({"clips": {"a": {"voices": [{"wave": "sine", "length": -1}]}}})", "clips.a.voices[0].length"},
        {R"({"clips": {"a": {"voices": [{"wave": "sine", "gain": "loud"}]}}})", "clips.a.voices[0].gain"},
    };
    for (auto [text, field] : cases) {
        {
            // The inner block closes the stream, so the text is on disk before the loader opens
            // it. Opening also empties the file, so nothing of the previous case remains.
            std::ofstream out(file);
            out << text;
        }
        try {
            engine::LoadSoundRecipes(file);
            ADD_FAILURE() << "accepted " << text;
        } catch (const engine::DataError& e) {
            EXPECT_EQ(e.Field(), field) << e.what();
            EXPECT_NE(std::string(e.what()).find(file.filename().string()), std::string::npos) << e.what();
        }
    }
    std::filesystem::remove(file);
}

TEST(SdlAudioTest, DummyDeviceKeepsMusicApartFromEffects) {
    // Has to come before Open, because SDL picks its audio driver when audio is initialised. The
    // dummy driver needs no sound hardware.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto audio = engine::SdlAudio::Open(engine::DataPath("sound/recipes.json"));
    ASSERT_NE(audio, nullptr);
    EXPECT_TRUE(audio->HasClip("coin"));
    EXPECT_TRUE(audio->HasClip("music_main"));
    audio->Play(engine::AudioChannel::Music, {"music_main"}, true);
    EXPECT_TRUE(audio->IsPlaying(engine::AudioChannel::Music));
    audio->PlayOneShot(engine::AudioChannel::Effects, {"coin"});
    EXPECT_TRUE(audio->IsPlaying(engine::AudioChannel::Effects));
    // Many effects at once: the oldest gives way, the music keeps playing.
    for (int i = 0; i < 3 * engine::SdlAudio::kEffectChannels; ++i) {
        audio->PlayOneShot(engine::AudioChannel::Effects, {"merge"});
    }
    EXPECT_TRUE(audio->IsPlaying(engine::AudioChannel::Music));
    audio->Stop(engine::AudioChannel::Music);
    EXPECT_FALSE(audio->IsPlaying(engine::AudioChannel::Music));
    EXPECT_TRUE(audio->IsPlaying(engine::AudioChannel::Effects));
    audio->PlayOneShot(engine::AudioChannel::Effects, {"no_such_clip"});  // logged, nothing else
}

}  // namespace
