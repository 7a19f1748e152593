/*
 * Reads the player-level table and answers what a level needs and allows. Load, LoadFile and Parse
 * run in turn, and Parse refuses a row whose level does not match its position or whose counts are
 * negative. The lookups treat an unknown level in two ways: the experience query reports -1, while
 * both item limits go through FindOrLast and use the last row.
 */
#include "board/LevelData.h"

#include <algorithm>
#include <string>

namespace {

int RequireCount(const nlohmann::json& row, const char* field, const engine::DataContext& at) {
    int count = engine::Require<int>(row, field, at);
    if (count < 0) at.Field(field).Fail("cannot be negative");
    return count;
}

}  // namespace

int LevelData::GetMaxLevel() const {
    int maxLevel = 0;
    for (const LevelProperty& row : _LevelProperties) maxLevel = std::max(maxLevel, row.Level);
    return maxLevel;
}

int LevelData::GetExpWithLevel(int level) const {
    for (const LevelProperty& row : _LevelProperties)
        if (row.Level == level) return row.LevelUpExp;
    // Parse admits no negative LevelUpExp, so -1 cannot be mistaken for a real amount. Callers
    // have to test for it before comparing, since an experience of 0 already exceeds it.
    return -1;
}

// With rows 1 to 50, level 60 gets row 50, so a player past the table keeps the top limits. An
// unmatched level below the table, such as 0, gets that row too.
const LevelProperty* LevelData::FindOrLast(int level) const {
    if (_LevelProperties.empty()) return nullptr;
    for (const LevelProperty& row : _LevelProperties)
        if (row.Level == level) return &row;
    return &_LevelProperties.back();
}

int LevelData::GetMaxItemWithLevel(int level) const {
    const LevelProperty* row = FindOrLast(level);
    return row ? row->MaxItem : 0;
}

int LevelData::GetMaxItemInPlayWithLevel(int level) const {
    const LevelProperty* row = FindOrLast(level);
    return row ? row->MaxItemInPlay : 0;
}

LevelData LevelData::Load() { return LoadFile(engine::DataPath("levels.json")); }

LevelData LevelData::LoadFile(const std::filesystem::path& file) {
    return Parse(engine::LoadJsonFile(file), engine::DataContext::ForFile(file));
}

LevelData LevelData::Parse(const nlohmann::json& document, const engine::DataContext& at) {
    const nlohmann::json& rows = engine::RequireArray(document, "_LevelProperties", at);
    engine::DataContext table = at.Field("_LevelProperties");
    if (rows.empty()) table.Fail("the level table is empty");

    LevelData data;
    data._LevelProperties.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        engine::DataContext row = table.Index(i);
        LevelProperty property;
        property.Level = engine::Require<int>(rows[i], "Level", row);
        // Row 0 has to be level 1, row 1 level 2 and so on. This rules out gaps and duplicates and
        // puts the highest level in the last row, where FindOrLast falls back to.
        int expected = static_cast<int>(i) + 1;
        if (property.Level != expected)
            row.Field("Level").Fail("expected level " + std::to_string(expected) +
                                    " (levels run from 1 in order)");
        property.LevelUpExp = RequireCount(rows[i], "LevelUpExp", row);
        property.MaxItem = RequireCount(rows[i], "MaxItem", row);
        property.MaxItemInPlay = RequireCount(rows[i], "MaxItemInPlay", row);
        data._LevelProperties.push_back(property);
    }
    return data;
}
