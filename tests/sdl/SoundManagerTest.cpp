/*
 * Checks how SoundManager turns sound and music ids into calls on the audio service, with
 * NullAudio recording the calls instead of playing them. Clips come in through direct registration
 * or a SoundRegister component; a test then asks for a sound, runs frames or seconds so that the
 * fades advance, and reads the recorded calls and channel volumes. Services and on/off flags are
 * shared by the whole process, so they are reset around each test. Full volume is 1 for effects
 * and 0.7 for music, and a fade lasts about half a second, which is why waits of 0.6 s cover one
 * fade and 1.2 s a fade out and in.
 */
#include "ui/SoundManager.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/data/DataLoader.h"
#include "engine/services/Audio.h"
#include "engine/services/Services.h"
#include "frame/Contains.h"
#include "frame/ProcessState.h"
#include "ui/SoundManagerExtension.h"
#include "ui/SoundRegister.h"

namespace {

using engine::AudioChannel;
using engine::AudioClip;
using engine::NullAudio;

// A scene with the audio output recorded and the settings flags in a memory store.
class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessState();
        engine::Services::Install(std::make_unique<engine::Settings>(
            std::map<std::string, std::string>{{"store_key", "h4nq8rvw2yjc6tpx"}, {"store_iv", "Wp3kRt9mQx2bLv7N"}},
            nullptr));
        // Kept in memory, so flags set through Contains don't reach the disk and each test starts
        // with an empty store.
        engine::Services::Install(std::make_unique<engine::MemoryStorage>());
        // The services own the object; audio_ only points at it and is valid while that service
        // stays installed.
        audio_ = engine::Services::Install(std::make_unique<NullAudio>());
        // A fixed seed makes the random choice among clips the same on every run.
        world_.random().Seed(7);
    }
    // The order matters: the manager is destroyed and a frame is run to carry that out while the
    // services still stand, and only then is the shared state reset. A test that never asked for a
    // manager passes null here.
    void TearDown() override {
        engine::GameObject::Destroy(manager_ ? manager_->gameObject() : nullptr);
        backend_.RunFrame();
        ResetProcessState();
    }

    // Created on first use, so a test can set the flags before the manager starts, or do without a
    // manager altogether.
    SoundManager& Manager() {
        if (!manager_) manager_ = engine::GameObject::Create("Sound")->AddComponent<SoundManager>();
        return *manager_;
    }
    // Counts starts of either kind, looped or one-shot; stops and volume changes are recorded too
    // but left out.
    int Plays(AudioChannel channel) const {
        return static_cast<int>(std::count_if(audio_->calls.begin(), audio_->calls.end(), [&](const NullAudio::Call& c) {
            return c.channel == channel && (c.kind == NullAudio::Kind::Play || c.kind == NullAudio::Kind::PlayOneShot);
        }));
    }

    // Must stay above backend_, which is built with a reference to it: members are constructed in
    // the order of declaration.
    engine::World world_;
    engine::HeadlessBackend backend_{world_};
    NullAudio* audio_ = nullptr;
    SoundManager* manager_ = nullptr;
};

TEST_F(SoundManagerTest, IdWithoutClipIsSilentAndSeveralClipsArePickedAtRandom) {
    SoundManager& sound = Manager();
    backend_.RunFrame();
    sound.PlaySound(SoundId::Coins);
    SoundManagerExtension::PlayAudioSound(nullptr, SoundId::MergeCompleted);
    EXPECT_EQ(Plays(AudioChannel::Effects), 0);

    // The second registration for the same id adds to the first and doesn't replace it.
    sound.RegisterSound(SoundId::ItemTouchTalk, {"talk_a"});
    sound.RegisterSound(SoundId::ItemTouchTalk, {"talk_b"});
    for (int i = 0; i < 40; ++i) sound.PlaySound(SoundId::ItemTouchTalk);
    const std::vector<std::string> issued = audio_->Issued(AudioChannel::Effects);
    // One clip for each request. With 40 requests, an even choice between two clips would
    // practically never leave one of them out.
    EXPECT_EQ(issued.size(), 40u);
    EXPECT_EQ(std::set<std::string>(issued.begin(), issued.end()), (std::set<std::string>{"talk_a", "talk_b"}));
}

TEST_F(SoundManagerTest, ExtensionDoesNothingWithoutAManager) {
    SoundManagerExtension::PlayAudioSound(nullptr, SoundId::Coins);
    SoundManagerExtension::PlayAudioMusic(nullptr, MusicId::Background, true, false);
    SoundManagerExtension::SetStateMusic(false);
    SoundManagerExtension::SetStateSound(false);
    EXPECT_TRUE(audio_->calls.empty());
}

TEST_F(SoundManagerTest, BackgroundAgainWithoutResetKeepsPlaying) {
    SoundManager& sound = Manager();
    sound.RegisterMusic(MusicId::Background, {"music_main"});
    backend_.RunFrame();
    sound.PlayMusic(MusicId::Background, true, false);
    backend_.RunSeconds(0.25);
    EXPECT_EQ(Plays(AudioChannel::Music), 0);  // still fading the old music out
    backend_.RunSeconds(0.5);
    EXPECT_EQ(audio_->playingClip(AudioChannel::Music), "music_main");
    // 0.75 s in, the new clip has started but is still fading in; at 1.25 s it has reached full
    // volume.
    EXPECT_LT(audio_->volume(AudioChannel::Music), 0.7f);
    backend_.RunSeconds(0.5);
    EXPECT_FLOAT_EQ(audio_->volume(AudioChannel::Music), 0.7f);

    sound.PlayMusic(MusicId::Background, true, false);
    backend_.RunSeconds(1.2);
    // The wait is long enough for a fade out and in, so an unwanted restart would have shown up in
    // the count.
    EXPECT_EQ(Plays(AudioChannel::Music), 1);

    sound.PlayMusic(MusicId::Background, true, true);
    backend_.RunSeconds(1.2);
    EXPECT_EQ(Plays(AudioChannel::Music), 2);

    // Stopped music is asked for again: it starts, although the channel kept its clip.
    sound.StopMusic();
    // The wait lets the fade out finish, as the channel only stops after it.
    backend_.RunSeconds(0.6);
    EXPECT_FALSE(audio_->IsPlaying(AudioChannel::Music));
    sound.PlayMusic(MusicId::Background, true, false);
    backend_.RunSeconds(1.2);
    EXPECT_EQ(Plays(AudioChannel::Music), 3);
    EXPECT_TRUE(audio_->IsPlaying(AudioChannel::Music));
}

TEST_F(SoundManagerTest, SoundOffIssuesEffectsMutedAndTurningOnFadesIn) {
    Contains::SetIsSoundOn(false);
    SoundManager& sound = Manager();
    sound.RegisterSound(SoundId::Coins, {"coin"});
    backend_.RunSeconds(0.6);
    EXPECT_FLOAT_EQ(audio_->volume(AudioChannel::Effects), 0);
    sound.PlaySound(SoundId::Coins);
    // With sound off the effect is still issued, and the channel's volume of 0 is what keeps it
    // silent.
    EXPECT_EQ(audio_->Issued(AudioChannel::Effects), (std::vector<std::string>{"coin"}));

    Contains::SetIsSoundOn(true);
    SoundManagerExtension::SetStateSound(true);
    backend_.RunSeconds(0.25);
    // Half of the half-second fade: 0.25 / 0.5 = 0.5, with some room for the length of a frame.
    EXPECT_NEAR(audio_->volume(AudioChannel::Effects), 0.5f, 0.05f);
    backend_.RunSeconds(0.3);
    EXPECT_FLOAT_EQ(audio_->volume(AudioChannel::Effects), 1);
}

TEST_F(SoundManagerTest, SwitchFadesRunWhileGameTimeStands) {
    Manager();
    backend_.RunFrame();
    // The fades have to run on unscaled time; on game time they would stand still here and the
    // volume would never move.
    world_.time().timeScale = 0;
    Manager().SetStateMusic(false);
    backend_.RunSeconds(0.6);
    EXPECT_FLOAT_EQ(audio_->volume(AudioChannel::Music), 0);
    Manager().SetStateMusic(true);
    backend_.RunSeconds(0.6);
    EXPECT_FLOAT_EQ(audio_->volume(AudioChannel::Music), 0.7f);
}

TEST_F(SoundManagerTest, PauseFadesBothOutAndResumeFollowsTheFlags) {
    Contains::SetIsMusicOn(false);
    Manager();
    backend_.RunSeconds(0.6);
    world_.SendApplicationPause(true);
    backend_.RunSeconds(0.6);
    EXPECT_FLOAT_EQ(audio_->volume(AudioChannel::Effects), 0);
    EXPECT_FLOAT_EQ(audio_->volume(AudioChannel::Music), 0);
    world_.SendApplicationPause(false);
    // Effects return to 1 because their flag is on, while music stays at 0: resuming must not
    // simply restore full volume on both channels.
    backend_.RunSeconds(0.6);
    EXPECT_FLOAT_EQ(audio_->volume(AudioChannel::Effects), 1);
    EXPECT_FLOAT_EQ(audio_->volume(AudioChannel::Music), 0);
}

TEST_F(SoundManagerTest, PauseDuringAChangeOfMusicStillStartsIt) {
    SoundManager& sound = Manager();
    sound.RegisterMusic(MusicId::Background, {"music_main"});
    backend_.RunFrame();
    sound.PlayMusic(MusicId::Background, true, false);
    backend_.RunSeconds(0.1);
    // 0.1 s into the change the old music is still fading out and the new clip hasn't started. The
    // fades for pause and resume must not drop the pending start.
    world_.SendApplicationPause(true);
    backend_.RunSeconds(0.1);
    world_.SendApplicationPause(false);
    backend_.RunSeconds(0.6);
    EXPECT_EQ(audio_->playingClip(AudioChannel::Music), "music_main");
    EXPECT_FLOAT_EQ(audio_->volume(AudioChannel::Music), 0.7f);
}

TEST_F(SoundManagerTest, RegisterWithAutomaticClearLeavesNothingBehind) {
    SoundManager& sound = Manager();
    engine::GameObject* scene = engine::GameObject::Create("Scene sounds");
    auto* own = scene->AddComponent<SoundRegister>();
    own->IsAutomaticClear = true;
    own->soundItems = {{SoundId::Coins, {"coin"}}, {SoundId::BoxOpen, {"box_open"}}};
    own->musicItems = {{MusicId::Background, {"music_main"}}};
    // The component was already enabled when it was added, before its lists were filled, so it is
    // switched off and on to register them.
    own->SetEnabled(false);
    own->SetEnabled(true);  // registers on enabling
    engine::GameObject* other = engine::GameObject::Create("Shared sounds");
    auto* shared = other->AddComponent<SoundRegister>();
    shared->soundItems = {{SoundId::Coins, {"coin"}}};
    shared->SetEnabled(false);
    shared->SetEnabled(true);
    // Both registers bring the same clip, and it is kept twice, once for each.
    EXPECT_EQ(sound.SoundClips(SoundId::Coins).size(), 2u);

    scene->SetActive(false);
    // Clearing takes out one "coin" for the one this register added, so the other register's clip
    // survives.
    EXPECT_EQ(sound.SoundClips(SoundId::Coins), (std::vector<AudioClip>{{"coin"}}));
    EXPECT_TRUE(sound.SoundClips(SoundId::BoxOpen).empty());
    EXPECT_TRUE(sound.MusicClips(MusicId::Background).empty());
    // The id itself must be gone, not left behind with an empty list.
    EXPECT_EQ(sound._SoundDictionary.count(SoundId::BoxOpen), 0u);

    other->SetActive(false);  // no automatic clear: its clip stays
    EXPECT_EQ(sound.SoundClips(SoundId::Coins).size(), 1u);
}

TEST_F(SoundManagerTest, ShippedRegisterGivesEveryIdAClip) {
    SoundRegister reg;
    reg.LoadItems(engine::DataPath("sound/register.json"));
    std::set<SoundId> sounds;
    for (const SoundProperties& p : reg.soundItems) sounds.insert(p._SoundId);
    // Starts at 1, so id 0 needs no clip.
    for (std::size_t id = 1; id < SoundEnums::kSoundCount; ++id) {
        EXPECT_EQ(sounds.count(static_cast<SoundId>(id)), 1u) << SoundEnums::SoundName[id];
    }
    // ASSERT, because front() on an empty vector is undefined.
    ASSERT_FALSE(reg.musicItems.empty());
    EXPECT_EQ(reg.musicItems.front()._MusicId, MusicId::Background);
}

TEST_F(SoundManagerTest, RegisterFileWithAnUnknownIdIsRefusedNamingIt) {
    // The process id in the name keeps test runs side by side from sharing the file.
    const auto file = std::filesystem::temp_directory_path() / ("register-" + std::to_string(::getpid()) + ".json");
    {
        // The stream lives in its own block, so it is flushed and closed before LoadItems reads
        // the file.
        std::ofstream out(file);
        out << R"({"sounds": {"Coins": ["coin"], "Honk": ["honk"]}})";
    }
    SoundRegister reg;
    try {
        reg.LoadItems(file);
        ADD_FAILURE() << "accepted an unknown id";
    } catch (const engine::DataError& e) {
        // The message must name the file and Field() the path to the bad entry, so that whoever
        // edits the data can find it. "Coins" is valid, which leaves "Honk" as the only entry to
        // blame.
        EXPECT_NE(std::string(e.what()).find(file.filename().string()), std::string::npos) << e.what();
        EXPECT_EQ(e.Field(), "sounds.Honk");
    }
    std::filesystem::remove(file);
}

}  // namespace
