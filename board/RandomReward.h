#pragma once
// Odds of the item level put into a gift box, by the player's highest car level.
// The game holds two: reward boxes (missions, wheel) and free-car boxes. Designer data
// from data/rewards.json; read-only once loaded.
#include <filesystem>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Random.h"
#include "engine/data/DataLoader.h"

struct RandomRewardDetails {
    int ItemLevel = 1;
    int Percent = 0;  // weight of this level in the draw
};

struct RandomRewardProperty {
    int Level = 0;  // compared with PlayerData.LastLevelUnlocked
    std::vector<RandomRewardDetails> Details;
};

class RandomReward {
public:
    // Draws an item level for a player whose highest car level is `level`: from the
    // first matching row that gives one; else from the last row when the player is
    // beyond it; else 1. Uses the current world's random numbers.
    int GetRandomItemLevel(int level) const;
    // The same draw from a given random source.
    int GetRandomItemLevel(int level, engine::RandomSource& random) const;

    // Loads the asset `name` ("RandomReward" or "RandomTouchBox") from data/rewards.json.
    static RandomReward Load(std::string_view name);
    // Throws engine::DataError naming the file and field when the asset is missing or
    // malformed, has no rows, or holds a negative weight, an item level below 1 or a row
    // whose weights overflow.
    static RandomReward LoadFile(const std::filesystem::path& file, std::string_view name);
    static RandomReward Parse(const nlohmann::json& object, const engine::DataContext& at);

    std::vector<RandomRewardProperty> _RewardProperties;
};
