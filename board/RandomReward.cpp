/*
 * Draws a car level at random from the odds row of a player level. Parse checks item levels and
 * weights, so that DrawFromRow can add the weights up as plain ints. GetRandomItemLevel chooses
 * the row and turns to the last row or to level 1 when no matching row gives a result. A draw
 * leaves the table unchanged and only uses the random source.
 */
#include "board/RandomReward.h"

#include <climits>
#include <optional>

#include "engine/core/World.h"

namespace {

constexpr int kFallbackLevel = 1;

// A weighted pick from one row; nothing when its weights add up to 0.
std::optional<int> DrawFromRow(const RandomRewardProperty& row, engine::RandomSource& random) {
    // Weights are relative and need not add up to 100: 1 and 3 give the same odds as 25 and 75.
    int total = 0;
    for (const RandomRewardDetails& detail : row.Details) total += detail.Percent;
    if (total <= 0) return std::nullopt;
    // With weights 70 and 30, a roll of 69 takes the first entry, since 70 > 69, and a roll of 70
    // takes the second, since 100 > 70. An entry of weight 0 does not raise the sum and is never
    // taken.
    int r = random.Range(0, total);
    int sum = 0;
    for (const RandomRewardDetails& detail : row.Details) {
        sum += detail.Percent;
        if (sum > r) return detail.ItemLevel;
    }
    return std::nullopt;
}

}  // namespace

int RandomReward::GetRandomItemLevel(int level) const {
    // Draws from the current world's random source; the other overload lets the caller supply one,
    // for instance to get a repeatable sequence.
    return GetRandomItemLevel(level, engine::World::Current().random());
}

int RandomReward::GetRandomItemLevel(int level, engine::RandomSource& random) const {
    for (const RandomRewardProperty& row : _RewardProperties) {
        if (row.Level != level) continue;
        // A matching row without weights does not end the search, as a later row of the same level
        // may still give a result.
        if (std::optional<int> drawn = DrawFromRow(row, random)) return *drawn;
    }
    if (_RewardProperties.empty()) return kFallbackLevel;
    // A player past the end of the table draws from its last row; one whose level is
    // missing below the end gets the first car.
    const RandomRewardProperty& last = _RewardProperties.back();
    // If the last row is for level 10, level 12 goes on to draw from it, while a missing level 7
    // gets level 1. Last means last in the file: Parse does not check the order of the rows.
    if (last.Level >= level) return kFallbackLevel;
    return DrawFromRow(last, random).value_or(kFallbackLevel);
}

RandomReward RandomReward::Load(std::string_view name) {
    return LoadFile(engine::DataPath("rewards.json"), name);
}

RandomReward RandomReward::LoadFile(const std::filesystem::path& file, std::string_view name) {
    engine::DataContext at = engine::DataContext::ForFile(file);
    nlohmann::json document = engine::LoadJsonFile(file);
    return Parse(engine::RequireObject(document, name, at), at.Field(name));
}

RandomReward RandomReward::Parse(const nlohmann::json& object, const engine::DataContext& at) {
    const nlohmann::json& rows = engine::RequireArray(object, "_RewardProperties", at);
    engine::DataContext table = at.Field("_RewardProperties");
    if (rows.empty()) table.Fail("the odds table is empty");

    RandomReward reward;
    reward._RewardProperties.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        engine::DataContext rowAt = table.Index(i);
        RandomRewardProperty row;
        row.Level = engine::Require<int>(rows[i], "Level", rowAt);
        const nlohmann::json& details = engine::RequireArray(rows[i], "Details", rowAt);
        engine::DataContext detailsAt = rowAt.Field("Details");
        // Wider than int so that the sum can pass INT_MAX and be caught; in an int it would
        // overflow before the test.
        long long total = 0;
        for (std::size_t k = 0; k < details.size(); ++k) {
            engine::DataContext detailAt = detailsAt.Index(k);
            RandomRewardDetails detail;
            detail.ItemLevel = engine::Require<int>(details[k], "ItemLevel", detailAt);
            if (detail.ItemLevel < 1) detailAt.Field("ItemLevel").Fail("car levels start at 1");
            detail.Percent = engine::Require<int>(details[k], "Percent", detailAt);
            // The draw walks a running sum that must only grow and fit an int.
            if (detail.Percent < 0) detailAt.Field("Percent").Fail("a weight cannot be negative");
            total += detail.Percent;
            if (total > INT_MAX) detailAt.Field("Percent").Fail("the row's weights add up past the int range");
            row.Details.push_back(detail);
        }
        reward._RewardProperties.push_back(std::move(row));
    }
    return reward;
}
