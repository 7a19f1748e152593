/*
 * Turns the JSON document into checked tiers and grid settings. Load and LoadFile both end in
 * Parse, which takes a DataContext along so that an error can name the file and field. PositionOf
 * relies on the column check made there.
 */
#include "online/RedeemManagerData.h"

RedeemManagerData RedeemManagerData::Load() { return LoadFile(engine::DataPath("redeem.json")); }

RedeemManagerData RedeemManagerData::LoadFile(const std::filesystem::path& file) {
    return Parse(engine::LoadJsonFile(file), engine::DataContext::ForFile(file));
}

RedeemManagerData RedeemManagerData::Parse(const nlohmann::json& document, const engine::DataContext& at) {
    RedeemManagerData data;
    const nlohmann::json& tiers = engine::RequireArray(document, "Tiers", at);
    if (tiers.empty()) at.Field("Tiers").Fail("at least one tier");
    for (std::size_t i = 0; i < tiers.size(); ++i) {
        // Carries the entry's index, so an error points at the tier concerned.
        const engine::DataContext row = at.Field("Tiers").Index(i);
        RedeemTier tier;
        tier.Label = engine::Require<std::string>(tiers[i], "Label", row);
        if (tier.Label.empty()) row.Field("Label").Fail("must not be empty");
        tier.Price = engine::Require<int>(tiers[i], "Price", row);
        if (tier.Price <= 0) row.Field("Price").Fail("must be above 0 gems");
        tier.Kind = engine::Require<std::string>(tiers[i], "Kind", row);
        if (tier.Kind != "cash" && tier.Kind != "card") row.Field("Kind").Fail("must be \"cash\" or \"card\"");
        data.Tiers.push_back(std::move(tier));
    }
    data.Scale = engine::Require<float>(document, "Scale", at);
    // Written as a negation so that NaN is refused too; `Scale <= 0` would let it pass.
    if (!(data.Scale > 0)) at.Field("Scale").Fail("must be above 0");
    data.Columns = engine::Require<int>(document, "Columns", at);
    // PositionOf divides by this number, so 0 must not get through.
    if (data.Columns < 1) at.Field("Columns").Fail("at least 1 column");
    const nlohmann::json& step = engine::RequireArray(document, "Step", at);
    // Checked before the two elements are read by index.
    if (step.size() != 2) at.Field("Step").Fail("must be [x, y]");
    data.Step = {engine::As<float>(step[0], at.Field("Step").Index(0)), engine::As<float>(step[1], at.Field("Step").Index(1)), 0};
    return data;
}

engine::Vector3 RedeemManagerData::PositionOf(int index) const {
    // Fills row by row: with 3 columns and a step of (2.65, -1.6), index 4 is column 1, row 1, at
    // (2.65, -1.6).
    const int column = index % Columns;
    const int row = index / Columns;
    return {Step.x * static_cast<float>(column), Step.y * static_cast<float>(row), 0};
}
