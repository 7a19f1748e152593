#pragma once
// The events of the mission bus and their keys.
#include <array>
#include <cstdint>
#include <string_view>

enum class MissionId : std::int32_t {
    None = 0,
    Merge = 1,        // two equal cars start merging (null)
    GetBonus = 2,     // a bonus offer paid after its video (null)
    Tutorial = 3,     // posted by nobody
    ReachLevel = 4,   // player level-up (null)
    Spin = 5,         // a lucky-wheel spin (null)
    ReachCats = 6,    // first car of a new level (int level)
    UpgradeItem = 7,  // an upgrade bought in the shop (null)
    BuyItem = 8,      // a car bought from the shop list (null)
    TapOnItem = 9,    // a tap on a car that pays its tap earning (null)
    TapOnBox = 10,    // a car bought with the HUD's quick-buy (null)
};

namespace MissionEnums {

inline constexpr std::array<std::string_view, 11> MissionKey = {
    "none",  "merge",      "get_bonus",    "tutorial", "reach_level", "spin",
    "reach_cats", "upgrade_item", "buy_item", "tap_item", "tap_box",
};

// The key of `id`; empty for a value outside the table.
std::string_view GetKey(MissionId id);
inline constexpr int GetSize() { return static_cast<int>(MissionKey.size()); }

}  // namespace MissionEnums
