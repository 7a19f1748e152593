#pragma once
// The tutorials and their keys: the first-run script and the single pointer steps it is
// made of (also the idle hints). A tutorial's key names it in the analytics.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace TutorialEnums {

enum class TutorialId : std::int32_t {
    None = 0,
    HowToPlayGame = 1,           // the whole first-run script
    HowToTouchBox = 2,           // the quick-buy button
    HowToMerge = 3,              // one car onto an equal car
    HowToEarningCoins = 4,       // a parked car onto the track
    HowToTouchItemBack = 5,      // the slot of a car out on the track
    HowToSpeedUp = 6,            // the speed-up button, then its diamond button
    HowToUpgradeEquipments = 7,  // nothing to point at
    HowToUpgradeItems = 8,       // the shop button, then the shop's upgrade button
    HowToSpin = 9,               // nothing to point at
};

inline constexpr std::size_t kTutorialCount = 10;

// Key of each tutorial, indexed by its TutorialId value.
inline constexpr std::array<std::string_view, kTutorialCount> TutorialString = {
    "none",
    "how_to_play_game",
    "how_to_touch_box",
    "how_to_merge",
    "how_to_earning_coins",
    "how_to_touch_item_back",
    "how_to_speed_up",
    "how_to_upgrade_equipments",
    "how_to_upgrade_items",
    "how_to_spin",
};

// The key of `id`; empty for a value outside the table.
std::string GetTutorialKey(int id);
std::string GetTutorialKey(TutorialId id);
// The length of the key table (10).
int GetSizeTutorial();

}  // namespace TutorialEnums

using TutorialEnums::TutorialId;
