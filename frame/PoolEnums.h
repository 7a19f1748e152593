#pragma once
// Pool ids of the reused scene objects. A pool's key is its id in decimal.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace PoolEnums {

enum class PoolId : std::int32_t {
    None = 0,
    BaseItemMoving = 1,         // running cars
    BaseItemGrid = 2,           // opened cars on the board
    BaseItemBox = 3,            // gift boxes
    FxRaiseGold = 4,            // floating earned amount on the board
    FxExplode_Firework = 5,
    FxSunshine = 6,             // merge sunshine
    FxItem_Diamond = 7,         // flying diamond piece
    FxStarExp = 8,              // experience stars
    FxItem_Coins = 9,           // flying coin piece
    FxUIDisplaySpeedUp = 10,
    Mission_Layout = 11,        // mission list rows
    Reward_Layout = 12,
    FxTapUpgrade = 13,
    InteractEquipmentView = 14, // equipment rows of the shop
    FxUIRaiseGold = 15,         // floating amount over the HUD
    FxTapBox = 16,
    FxTapDiamonds = 17,
    InteractBoostView = 18,     // boost rows
    FxTapCoins = 19,
    FxTapFlower = 20,
    FxLevelUp = 21,
    FxTapButton = 22,
    FxLevelUpItem = 23,
};

inline constexpr std::size_t kPoolCount = 24;

// Key of each pool, indexed by its PoolId value.
inline constexpr std::array<std::string_view, kPoolCount> PoolKey = {
    "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11",
    "12", "13", "14", "15", "16", "17", "18", "19", "20", "21", "22", "23",
};

// The key of pool `id`: the id in decimal (also for ids outside the table).
std::string GetPoolKey(std::int32_t id);
std::string GetPoolKey(PoolId id);

}  // namespace PoolEnums
