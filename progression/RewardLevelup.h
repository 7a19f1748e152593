#pragma once
// The reward row shown on the level-up panel for each player level (gems and a coin
// amount, display only). Designer data from the "RewardLevelup" section of
// data/levelup.json; read-only once loaded.
#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/DataLoader.h"

struct RewardLevelUpProperty {
    int Level = 0;
    int diamond_reward = 0;
    float coins_reward = 0;     // amount value
    int coins_unit_reward = 0;  // amount unit
};

class RewardLevelup {
public:
    // A copy of the first row of that level, else of the last row (a default row when
    // the table is empty).
    RewardLevelUpProperty GetReward(int level) const;

    static RewardLevelup Load();
    // Throws engine::DataError naming the file and field when the section is missing or
    // empty, or a reward is negative.
    static RewardLevelup LoadFile(const std::filesystem::path& file);
    static RewardLevelup Parse(const nlohmann::json& object, const engine::DataContext& at);

    std::vector<RewardLevelUpProperty> RewardLevelUpProperties;
};
