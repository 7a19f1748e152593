#pragma once
// The small dollar bonus paid into the online account at a level-up and at a new car
// level: a range per level, drawn uniformly and kept to whole cents. Designer data from
// data/levelup.json (one table per occasion); read-only once loaded.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/DataLoader.h"

struct DollarBonusRange {
    int FromLevel = 0;  // both ends inclusive
    int ToLevel = 0;
    float Min = 0;      // dollars, both ends inclusive
    float Max = 0;
};

class DollarBonus {
public:
    // The first row covering the level; {level, level, 0, 0} when none does.
    DollarBonusRange GetRange(int level) const;
    // A bonus for the level drawn with the engine's random source.
    double Draw(int level) const;
    // The bonus for a draw u in [0, 1] over [min, max], floored to whole cents.
    static double Pick(float min, float max, float u);
    // Whole cents, floored; values a hair below a cent (binary fractions) count as it.
    static double KeepCents(double value);
    // "$" followed by the amount in the shortest form ("$0.28", "$1.5", "$0").
    static std::string Text(double dollars);

    // Loads the table of that section of data/levelup.json.
    static DollarBonus Load(std::string_view section);
    // Throws engine::DataError naming the file and field when the section is missing,
    // a range runs backwards or a bonus is negative.
    static DollarBonus LoadFile(const std::filesystem::path& file, std::string_view section);
    static DollarBonus Parse(const nlohmann::json& object, const engine::DataContext& at);

    std::vector<DollarBonusRange> _Ranges;
};
