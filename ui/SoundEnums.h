#pragma once
// Ids of the sound effects and music the game plays. Clips are registered for an id
// by the scene's SoundRegister components; an id may have several clips.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace SoundEnums {

enum class SoundId : std::int32_t {
    None = 0,
    ExploseGold = 1,
    MergeCompleted = 2,
    TapOnCraft = 3,             // HUD quick buy
    BoxOpen = 4,
    BoxAppear = 5,
    TapOnButton = 6,
    Backward = 7,               // dragged car put down, moved or deleted
    Diamonds = 8,               // flying diamond reaches the HUD
    Coins = 9,                  // flying coin reaches the HUD
    Stars = 10,                 // merge experience reaches the HUD
    LuckyRewardAppear = 11,
    PopUpAppear = 12,
    ChatBoxAppear = 13,
    TapOnItem = 14,
    PutItemsEarning = 15,       // car sent to the track
    PutItemsBack = 16,          // car back from the track
    ItemTouchTalk = 17,         // car chatter, tutorial messages
    DialogAppear = 18,
    WelcomeBackDialog = 19,
    BalloonClick = 20,
    UpgradeLevelUp = 21,
    PlayerLevelUp = 22,
    ClickSpin = 23,
    OfflineGetCoins = 24,
    NoticeMissionCompleted = 25,
    ClaimReward = 26,
    NewItems = 27,
};

enum class MusicId : std::int32_t {
    None = 0,
    Background = 1,
    Background_SpeedUp = 2,
};

inline constexpr std::size_t kSoundCount = 28;
inline constexpr std::size_t kMusicCount = 3;

// Names of the ids as designer data writes them, indexed by value.
inline constexpr std::array<std::string_view, kSoundCount> SoundName = {
    "None", "ExploseGold", "MergeCompleted", "TapOnCraft", "BoxOpen", "BoxAppear", "TapOnButton",
    "Backward", "Diamonds", "Coins", "Stars", "LuckyRewardAppear", "PopUpAppear", "ChatBoxAppear",
    "TapOnItem", "PutItemsEarning", "PutItemsBack", "ItemTouchTalk", "DialogAppear", "WelcomeBackDialog",
    "BalloonClick", "UpgradeLevelUp", "PlayerLevelUp", "ClickSpin", "OfflineGetCoins",
    "NoticeMissionCompleted", "ClaimReward", "NewItems",
};
inline constexpr std::array<std::string_view, kMusicCount> MusicName = {"None", "Background", "Background_SpeedUp"};

}  // namespace SoundEnums

// The game names the ids without their holder at most call sites.
using SoundEnums::MusicId;
using SoundEnums::SoundId;
