#pragma once
// Analytics event families and parameter names, with the names the analytics client
// receives.
#include <array>
#include <cstdint>
#include <string_view>

namespace AnalyticsEnums {

enum class AnalyticsID : std::int32_t {
    Tutorials = 0,
    TouchButton = 1,
    Missions = 2,
    BuyItems = 3,
    Upgrade = 4,
    ShareFb = 5,
    LevelUp = 6,
};

enum class AnalyticsParam : std::int32_t {
    Name = 0,
    Level = 1,
};

// Event name of each family, indexed by its AnalyticsID value.
inline constexpr std::array<std::string_view, 7> AnalyticsCmd = {
    "completed_tutorial", "touch_button", "completed_mission", "buy_items",
    "upgrade_equipments", "share_fb",     "level_up",
};

// Parameter name of each AnalyticsParam value.
inline constexpr std::array<std::string_view, 2> AnalyticsParamName = {"name", "level"};

// The event name of `id`; empty for a value outside the table.
std::string_view GetAnalyticsCmd(AnalyticsID id);
// The parameter name of `id`; empty for a value outside the table.
std::string_view GetAnalyticsParam(AnalyticsParam id);

}  // namespace AnalyticsEnums
