#pragma once
// The events of the action bus and their keys. Keys are only compared with each
// other, so two of them keep their historic spelling.
#include <array>
#include <cstdint>
#include <string_view>

namespace ActionEnums {

enum class ActionID : std::int32_t {
    None = 0,
    SpeedUp = 1,                    // bool: true while a speed-up runs
    UpdateEarningCoins = 2,         // null
    RefreshUICoins = 3,             // null
    RefreshUICoca = 4,              // null
    RefreshUIDiamonds = 5,          // null
    RefreshRunLineOffer = 6,
    AdLoadingCompleted = 7,
    UpdateDiscountBuy = 8,          // null
    UpdateIncreaseRewardCoins = 9,
    SetStateInteractUI = 10,        // bool: false locks the HUD
    SetStateInteractGame = 11,      // bool: false locks the board
    RefreshUIEquipments = 12,       // string: equipment key
    RefreshLanguage = 13,           // null
    RefreshLayoutMission = 14,      // int mission id, or null
    RefreshUICompleteMission = 15,  // null
    UpdateMissionValue = 16,        // int mission id whose counter changed
    RefreshUpgradeItems = 17,       // null
    RefreshEquipmentData = 18,
    MoreCash = 19,                  // bool: true while the more-cash bonus runs
};

inline constexpr std::size_t kActionCount = 20;

// Bus key of each event, indexed by its ActionID value.
inline constexpr std::array<std::string_view, kActionCount> ActionString = {
    "None",
    "speed_up",
    "update_earning_coins",
    "refresh_ui_coins",
    "refresh_ui_coca",
    "refresh_ui_diamonds",
    "refresh_run_line_offer",
    "ad_loading_completed",
    "update_discount_buy",
    "update_increase_reward_coins",
    "set_state_interact_ui",
    "set_state_interact_Game",
    "refresh_ui_equipments",
    "refresh_language",
    "refresh_layout_mission",
    "refresh_ui_complete_mission",
    "update_mission_value",
    "refresh_upgrade_cat",
    "refresh_equipment_data",
    "more_cash",
};

// The bus key of `id`; an empty key for a value outside the table.
std::string_view GetActionString(ActionID id);

}  // namespace ActionEnums
