/*
 * Draws a bonus for a level from a table of level ranges and formats it as dollars. Draw finds the
 * range, takes one random number and leaves the arithmetic to Pick, which is static and therefore
 * repeatable with a chosen draw. Both ends and the drawn value pass through KeepCents, so a result
 * is whole cents. Load, LoadFile and Parse fill the table.
 */
#include "progression/DollarBonus.h"

#include <charconv>
#include <cmath>

#include "engine/core/Random.h"

// Where ranges overlap, the earlier row wins. A level in no row gets a 0 to 0 range, so Draw then
// pays 0 without a special case.
DollarBonusRange DollarBonus::GetRange(int level) const {
    for (const DollarBonusRange& range : _Ranges)
        if (level >= range.FromLevel && level <= range.ToLevel) return range;
    return {level, level, 0, 0};
}

double DollarBonus::Draw(int level) const {
    DollarBonusRange range = GetRange(level);
    return Pick(range.Min, range.Max, engine::Random::value());
}

double DollarBonus::Pick(float min, float max, float u) {
    // The ends are designer decimals (0.28, 0.70); going through float would put them a
    // hair below the cent and floor them away, so they are read back as decimals first.
    double a = std::round(static_cast<double>(min) * 1e6) / 1e6;
    double b = std::round(static_cast<double>(max) * 1e6) / 1e6;
    // The ends are returned directly, which also clamps a draw outside 0 to 1. Between them, 0.28
    // to 0.70 with u = 0.5 gives 0.28 + 0.42 * 0.5 = 0.49.
    if (u <= 0) return KeepCents(a);
    if (u >= 1) return KeepCents(b);
    return KeepCents(a + (b - a) * static_cast<double>(u));
}

double DollarBonus::KeepCents(double value) {
    // Written negated so that NaN also becomes 0.
    if (!(value > 0)) return 0;
    // In binary 0.29 * 100 comes out just under 29; the added 1e-6 lifts it over, while 1.999
    // still floors to 1.99.
    return std::floor(value * 100 + 1e-6) / 100;
}

std::string DollarBonus::Text(double dollars) {
    char digits[64];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, dollars, std::chars_format::fixed);
    // Fixed notation of a huge amount can outgrow the 64 characters; to_chars then reports an
    // error.
    if (error != std::errc()) return "$0";
    return "$" + std::string(digits, end);
}

DollarBonus DollarBonus::Load(std::string_view section) {
    return LoadFile(engine::DataPath("levelup.json"), section);
}

DollarBonus DollarBonus::LoadFile(const std::filesystem::path& file, std::string_view section) {
    engine::DataContext at = engine::DataContext::ForFile(file);
    nlohmann::json document = engine::LoadJsonFile(file);
    std::string name(section);
    return Parse(engine::RequireObject(document, name, at), at.Field(name));
}

DollarBonus DollarBonus::Parse(const nlohmann::json& object, const engine::DataContext& at) {
    const nlohmann::json& rows = engine::RequireArray(object, "_Ranges", at);
    engine::DataContext table = at.Field("_Ranges");
    DollarBonus bonus;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        engine::DataContext rowAt = table.Index(i);
        DollarBonusRange range;
        range.FromLevel = engine::Require<int>(rows[i], "FromLevel", rowAt);
        range.ToLevel = engine::Require<int>(rows[i], "ToLevel", rowAt);
        range.Min = engine::Require<float>(rows[i], "Min", rowAt);
        range.Max = engine::Require<float>(rows[i], "Max", rowAt);
        if (range.ToLevel < range.FromLevel) rowAt.Field("ToLevel").Fail("the range ends before it starts");
        // A negative bonus would take money from the player's account.
        if (!(range.Min >= 0)) rowAt.Field("Min").Fail("a bonus is never negative");
        // Equal ends pass and give a fixed bonus.
        if (!(range.Max >= range.Min)) rowAt.Field("Max").Fail("the largest bonus is below the smallest");
        bonus._Ranges.push_back(range);
    }
    return bonus;
}
