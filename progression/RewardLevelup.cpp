/*
 * Loads the reward table from JSON and answers lookups by level. Parse refuses an empty table or a
 * negative amount before any row can be looked up, and rows stay in file order, which GetReward
 * relies on for its fallback.
 */
#include "progression/RewardLevelup.h"

// The fallback is the last row in the file, not the nearest level: with rows for levels 2, 3 and
// 5, both level 4 and level 9 get the row of level 5.
RewardLevelUpProperty RewardLevelup::GetReward(int level) const {
    for (const RewardLevelUpProperty& row : RewardLevelUpProperties)
        if (row.Level == level) return row;
    // Calling back() on an empty vector is undefined, so this test must come first. A parsed table
    // never reaches it.
    if (RewardLevelUpProperties.empty()) return {};
    return RewardLevelUpProperties.back();
}

RewardLevelup RewardLevelup::Load() { return LoadFile(engine::DataPath("levelup.json")); }

RewardLevelup RewardLevelup::LoadFile(const std::filesystem::path& file) {
    engine::DataContext at = engine::DataContext::ForFile(file);
    nlohmann::json document = engine::LoadJsonFile(file);
    return Parse(engine::RequireObject(document, "RewardLevelup", at), at.Field("RewardLevelup"));
}

RewardLevelup RewardLevelup::Parse(const nlohmann::json& object, const engine::DataContext& at) {
    const nlohmann::json& rows = engine::RequireArray(object, "RewardLevelUpProperties", at);
    engine::DataContext table = at.Field("RewardLevelUpProperties");
    if (rows.empty()) table.Fail("the level-up rewards are empty");
    RewardLevelup rewards;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        engine::DataContext rowAt = table.Index(i);
        RewardLevelUpProperty row;
        row.Level = engine::Require<int>(rows[i], "Level", rowAt);
        row.diamond_reward = engine::Require<int>(rows[i], "diamond_reward", rowAt);
        row.coins_reward = engine::Require<float>(rows[i], "coins_reward", rowAt);
        row.coins_unit_reward = engine::Require<int>(rows[i], "coins_unit_reward", rowAt);
        if (row.diamond_reward < 0) rowAt.Field("diamond_reward").Fail("a reward is never negative");
        // Written as a negated comparison so that a NaN amount fails as well. Zero passes.
        if (!(row.coins_reward >= 0)) rowAt.Field("coins_reward").Fail("a reward is never negative");
        if (row.coins_unit_reward < 0) rowAt.Field("coins_unit_reward").Fail("a unit is never negative");
        rewards.RewardLevelUpProperties.push_back(row);
    }
    return rewards;
}
