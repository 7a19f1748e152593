/*
 * Loads the wheel's settings and slices from wheel.json, checks them, and answers lookups by
 * reward id or by slice position. Load, LoadFile and Parse chain into one result, and the row
 * order in the file becomes the slice index. The checks in Parse keep the later sums and angle
 * steps valid, so code that fills the table another way has to keep the same limits.
 */
#include "engagement/WheelLuckyData.h"

#include <string>

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "frame/RewardIcon.h"

namespace {

// Percent is a weight and the sum is not held to 100: slices of 5, 10 and 25 give 40.
int TotalWeight(const std::vector<WheelLuckyProperty>& slices) {
    int total = 0;
    for (const WheelLuckyProperty& slice : slices) total += slice.Percent;
    return total;
}

}  // namespace

RewardId WheelLuckyData::GetRandomReward() const { return GetRandomReward(engine::World::Current().random()); }

RewardId WheelLuckyData::GetRandomReward(engine::RandomSource& random) const {
    // Parse refuses an empty table, so this answers for an object that was not loaded.
    if (_WheelLuckyProperties.empty()) return RewardId::X5RewardCoins;
    const int r = random.Range(0, TotalWeight(_WheelLuckyProperties));
    int sum = 0;
    for (const WheelLuckyProperty& slice : _WheelLuckyProperties) {
        sum += slice.Percent;
        if (sum >= r) return slice.Id;
    }
    return _WheelLuckyProperties[static_cast<std::size_t>(random.Range(0, GetSize()))].Id;
}

// A result of 0 means either the first slice or an id that is not listed; the caller cannot tell
// them apart.
int WheelLuckyData::GetIndexReward(RewardId id) const {
    for (int i = 0; i < GetSize(); ++i)
        if (_WheelLuckyProperties[static_cast<std::size_t>(i)].Id == id) return i;
    return 0;
}

// With an id listed twice, the first slice's amount counts. An unlisted id takes the amount of a
// randomly drawn slice, so repeated calls can differ; with no slices it is 0.
int WheelLuckyData::GetQuantity(RewardId id) const {
    for (const WheelLuckyProperty& slice : _WheelLuckyProperties)
        if (slice.Id == id) return slice.Quantity;
    if (_WheelLuckyProperties.empty()) return 0;
    return GetQuantity(engine::Random::Range(0, GetSize()));
}

// The pointer leads into this object's own slice list, so it holds while this object lives and the
// list is unchanged.
const engine::Sprite* WheelLuckyData::GetIcon(RewardId id) const {
    for (const WheelLuckyProperty& slice : _WheelLuckyProperties)
        if (slice.Id == id) return &slice.Icon;
    return nullptr;
}

const engine::Sprite* WheelLuckyData::GetIcon(int index) const {
    if (index < 0 || index >= GetSize()) return nullptr;
    return &_WheelLuckyProperties[static_cast<std::size_t>(index)].Icon;
}

// Out of range gives 0, an amount no parsed slice can have.
int WheelLuckyData::GetQuantity(int index) const {
    if (index < 0 || index >= GetSize()) return 0;
    return _WheelLuckyProperties[static_cast<std::size_t>(index)].Quantity;
}

WheelLuckyData WheelLuckyData::Load() { return LoadFile(engine::DataPath("wheel.json")); }

WheelLuckyData WheelLuckyData::LoadFile(const std::filesystem::path& file) {
    return Parse(engine::LoadJsonFile(file), engine::DataContext::ForFile(file));
}

WheelLuckyData WheelLuckyData::Parse(const nlohmann::json& document, const engine::DataContext& at) {
    WheelLuckyData data;
    // The range tests below run before the remainder, so it never divides by 0. 8 parts pass at 45
    // degrees each; 7 do not divide 360.
    data._MaxPartItem = engine::Require<int>(document, "_MaxPartItem", at);
    // The target angle uses whole degrees per part, so the parts must tile the circle.
    if (data._MaxPartItem < 1 || data._MaxPartItem > 360 || 360 % data._MaxPartItem != 0)
        at.Field("_MaxPartItem").Fail("must divide 360 into equal whole-degree parts (1 to 360)");
    data._MaxRoundRotation = engine::Require<int>(document, "_MaxRoundRotation", at);
    // The turn starts anywhere in the first circle; without a whole turn it could
    // already be past the target and stop at once on the wrong slice.
    if (data._MaxRoundRotation < 1) at.Field("_MaxRoundRotation").Fail("at least 1 whole turn per spin");
    data._SpeedRotation = engine::Require<float>(document, "_SpeedRotation", at);
    // The wheel stops on the first step that reaches its target, so it passes it by less than one
    // step. With 8 parts a part is 45 degrees and the speed must be under 22.5.
    const float halfPart = static_cast<float>(360 / data._MaxPartItem) / 2;
    if (!(data._SpeedRotation > 0)) at.Field("_SpeedRotation").Fail("must be above 0 degrees per frame");
    if (!(data._SpeedRotation < halfPart))
        at.Field("_SpeedRotation")
            .Fail("must stay below half a part (" + std::to_string(halfPart) + " degrees), or the last step leaves the slice");

    const nlohmann::json& rows = engine::RequireArray(document, "_WheelLuckyProperties", at);
    engine::DataContext table = at.Field("_WheelLuckyProperties");
    if (rows.empty()) table.Fail("the wheel has no slices");
    // Fewer slices than parts are accepted: 6 rows pass on a wheel of 8.
    if (static_cast<int>(rows.size()) > data._MaxPartItem)
        table.Fail(std::to_string(rows.size()) + " slices on a wheel of " + std::to_string(data._MaxPartItem) + " parts");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        engine::DataContext row = table.Index(i);
        WheelLuckyProperty slice;
        slice.Id = RewardIcon::ParseId(engine::RequireMember(rows[i], "Id", row), row.Field("Id"));
        if (slice.Id == RewardId::Cash)
            row.Field("Id").Fail("the wheel does not pay Cash (expected X5RewardCoins, Diamonds, SpeedUp or Box)");
        slice.Quantity = engine::Require<int>(rows[i], "Quantity", row);
        if (slice.Quantity <= 0) row.Field("Quantity").Fail("must be above 0");
        slice.Percent = engine::Require<int>(rows[i], "Percent", row);
        // Positive weights also keep the total passed to Range above 0.
        if (slice.Percent <= 0) row.Field("Percent").Fail("a weight must be above 0");
        slice.Icon.name = engine::Require<std::string>(rows[i], "Icon", row);
        data._WheelLuckyProperties.push_back(std::move(slice));
    }
    return data;
}
