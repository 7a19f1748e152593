#pragma once
// Equipment: upgradeable abilities bought in the upgrade shop, and the coin multiplier
// record (MultiRewardData). Designer data from data/equipment.json; read-only once
// loaded. The upgrade rules live with the earning and shop code.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/DataLoader.h"

enum class AbilityId : std::int32_t {
    None = 0,
    IncreaseEarnCoins = 1,     // earnings bonus in percent
    DiscountBuy = 2,           // discount on car prices
    MultiRewardCoins = 3,      // tags the refresh when the coin multiplier changes
    DiscountUpgradeItems = 4,  // discount on car upgrade prices
    DiscountUpgradeFood = 5,
    IncreaseEarnFood = 6,
};

// The key of each ability, indexed by its AbilityId value.
class EquipmentEnums {
public:
    EquipmentEnums() = delete;

    static constexpr std::array<std::string_view, 7> EquipmentKey = {
        "none",
        "increase_earn_coins",
        "discount_buy",
        "multi_reward_coins",
        "discount_upgrade_items",
        "discount_upgrade_food",
        "increase_earn_food",
    };

    // The key of id; empty for a value outside the table.
    static std::string_view GetKey(AbilityId id);
    static int GetLength() { return static_cast<int>(EquipmentKey.size()); }
    // The AbilityId value of key; 0 when absent.
    static int GetId(std::string_view key);
};

struct EquipmentData {
    std::string Name;                           // display name
    ::AbilityId AbilityId = ::AbilityId::None;  // which ability this row upgrades
    int CurrencyId = 2;                         // what an upgrade costs (Cash)
    float UpgradeCoefficient = 1;               // base of the ability's effect
    float Price = 0;                            // price of the first upgrade
    int PriceUnit = 0;
    float PriceCoefficient = 1;                 // price growth per upgrade
    int UpgradeFromLevel = 0;                   // player level needed to upgrade
    int MaxLevel = 0;                           // highest upgrade level; 0 or less: none

    // Throws engine::DataError at `at` for a missing field, an unknown ability or
    // currency, or a negative unit.
    static EquipmentData Parse(const nlohmann::json& row, const engine::DataContext& at);
    // The coin multiplier's record ("MultiRewardData" of data/equipment.json): an
    // equipment row of its own, not one of the shop's.
    static EquipmentData LoadMultiRewardData();
    static EquipmentData LoadMultiRewardDataFile(const std::filesystem::path& file);
};

class EquipmentGroupData {
public:
    // The first row of that ability; null when absent.
    const EquipmentData* GetData(AbilityId id) const;
    // The row at index; null past the end.
    const EquipmentData* GetData(int index) const;
    int GetSize() const { return static_cast<int>(_EquipmentData.size()); }

    // Loads the "_EquipmentData" rows of data/equipment.json under the data root.
    static EquipmentGroupData Load();
    // Throws engine::DataError naming the file and field when the file is missing or
    // malformed, the table is empty or a row is refused by EquipmentData::Parse.
    static EquipmentGroupData LoadFile(const std::filesystem::path& file);
    static EquipmentGroupData Parse(const nlohmann::json& document, const engine::DataContext& at);

    std::vector<EquipmentData> _EquipmentData;  // display order
};
