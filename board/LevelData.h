#pragma once
// The player-level table: experience to the next level, usable board cells and cars
// allowed on the track, one row per player level 1 to N in order. Designer data from
// data/levels.json; read-only once loaded.
#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/DataLoader.h"

struct LevelProperty {
    int Level = 0;
    int LevelUpExp = 0;     // experience needed to leave this level
    int MaxItem = 0;        // usable board cells
    int MaxItemInPlay = 0;  // cars that may run on the track at once
};

class LevelData {
public:
    // The largest Level; 0 when the table is empty.
    int GetMaxLevel() const;
    // LevelUpExp of the first row of that level; -1 when no row matches (the top is
    // passed).
    int GetExpWithLevel(int level) const;
    // MaxItem / MaxItemInPlay of the first row of that level; when none matches, that
    // of the last row; 0 when the table is empty.
    int GetMaxItemWithLevel(int level) const;
    int GetMaxItemInPlayWithLevel(int level) const;
    int GetSize() const { return static_cast<int>(_LevelProperties.size()); }

    // Loads data/levels.json under the data root.
    static LevelData Load();
    // Throws engine::DataError naming the file and field when the file is missing or
    // malformed, the table is empty, a count is negative or the levels are not 1 to N
    // in order.
    static LevelData LoadFile(const std::filesystem::path& file);
    static LevelData Parse(const nlohmann::json& document, const engine::DataContext& at);

    std::vector<LevelProperty> _LevelProperties;

private:
    const LevelProperty* FindOrLast(int level) const;
};
