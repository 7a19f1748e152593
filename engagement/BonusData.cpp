/*
 * Turns the bonus JSON into a checked offer table plus the look and path of the drifting item, and
 * answers weighted draws and lookups on that table. Parse reads the rows first and the item
 * second, and the first bad value ends the load with an error naming its field. A draw goes from
 * GetRandomBonus through TotalPercents to PickBonus; GetQuantity and GetIcon then look up the
 * drawn id, where the first matching row wins.
 */
#include "engagement/BonusData.h"

#include <array>
#include <cmath>
#include <utility>

#include "engine/core/Random.h"

namespace {

// ParseId and Name both read this table, so a new BonusId needs a row here, and the array length
// raised, before the file can use it.
constexpr std::array<std::pair<const char*, BonusId>, 6> kNames = {{
    {"None", BonusId::None},
    {"X5RewardCoins", BonusId::X5RewardCoins},
    {"RandomBox", BonusId::RandomBox},
    {"FreeDiamonds", BonusId::FreeDiamonds},
    {"FreeCash", BonusId::FreeCash},
    {"X5Cash", BonusId::X5Cash},
}};

// Parse relies on None being refused here: that is how a misspelt name, which ParseId turns into
// None, ends in an error.
bool IsOffered(BonusId id) { return id == BonusId::FreeDiamonds || id == BonusId::FreeCash || id == BonusId::X5Cash; }

engine::Vector3 ReadPoint(const nlohmann::json& object, std::string_view field, const engine::DataContext& at) {
    std::vector<float> xy = engine::Require<std::vector<float>>(object, field, at);
    // The length is tested before the elements are read, so a short array fails instead of being
    // indexed past its end.
    if (xy.size() != 2 || !std::isfinite(xy[0]) || !std::isfinite(xy[1])) at.Field(field).Fail("expected [x, y]");
    return {xy[0], xy[1], 0};
}

engine::Vector2 ReadSize(const nlohmann::json& object, std::string_view field, const engine::DataContext& at) {
    std::vector<float> size = engine::Require<std::vector<float>>(object, field, at);
    // Written as !(x > 0) so that a NaN, for which x > 0 is false, is refused along with 0 and
    // negatives.
    if (size.size() != 2 || !(size[0] > 0) || !(size[1] > 0) || !std::isfinite(size[0]) || !std::isfinite(size[1]))
        at.Field(field).Fail("expected [width, height] above 0");
    return {size[0], size[1]};
}

BonusItemPicture ReadPicture(const nlohmann::json& object, std::string_view field, const engine::DataContext& at) {
    const nlohmann::json& picture = engine::RequireObject(object, field, at);
    engine::DataContext here = at.Field(field);
    return {ReadPoint(picture, "Position", here), ReadSize(picture, "Size", here)};
}

float ReadSpread(const nlohmann::json& object, std::string_view field, const engine::DataContext& at) {
    const float value = engine::Require<float>(object, field, at);
    if (!(value >= 0) || !std::isfinite(value)) at.Field(field).Fail("cannot be negative");
    return value;
}

BonusItemLayout ParseItem(const nlohmann::json& item, const engine::DataContext& at) {
    BonusItemLayout layout;
    layout.sprite.name = engine::Require<std::string>(item, "Sprite", at);
    if (layout.sprite.empty()) at.Field("Sprite").Fail("the item needs a picture");
    layout.size = ReadSize(item, "Size", at);
    layout.sortingOrder = engine::Require<int>(item, "SortingOrder", at);
    const engine::Vector2 tap = ReadSize(item, "TapSize", at);
    layout.width_bonus_currency = tap.x;
    layout.height_bonus_currency = tap.y;
    layout.rewardIcon = ReadPicture(item, "RewardIcon", at);
    layout.currencyIcon = ReadPicture(item, "CurrencyIcon", at);

    const nlohmann::json& drift = engine::RequireObject(item, "Drift", at);
    engine::DataContext driftAt = at.Field("Drift");
    layout.driftStart = ReadPoint(drift, "Start", driftAt);
    // Start may lie to the right of End, since only the distance across counts: from x = 3 to -3
    // passes, from 1 to 1.4 is refused.
    layout.driftEnd = ReadPoint(drift, "End", driftAt);
    // A pass between two equal x would end every frame and re-roll the offer each time.
    if (std::abs(layout.driftEnd.x - layout.driftStart.x) < 0.5f)
        driftAt.Field("End").Fail("less than 0.5 units from Start across: the item would not drift");
    // Distances from the path, not coordinates: at y = 4, Up 1 and Down 0.5 give heights within
    // [3.5, 5].
    layout.driftUp = ReadSpread(drift, "Up", driftAt);
    layout.driftDown = ReadSpread(drift, "Down", driftAt);
    return layout;
}

}  // namespace

// The match is exact, case included: "freecash" gives None.
BonusId BonusData::ParseId(const std::string& name) {
    for (const auto& [text, id] : kNames)
        if (name == text) return id;
    return BonusId::None;
}

const char* BonusData::Name(BonusId id) {
    for (const auto& [text, value] : kNames)
        if (value == id) return text;
    return "None";
}

// The weights need not add up to 100; they count relative to this sum.
int BonusData::TotalPercents() const {
    int sum = 0;
    for (const BonusProperty& row : _BonusProperties) sum += row.Percents;
    return sum;
}

BonusId BonusData::GetRandomBonus() const {
    const int sum = TotalPercents();
    return PickBonus(sum > 0 ? engine::Random::Range(0, sum) : 0);
}

BonusId BonusData::PickBonus(int r) const {
    if (_BonusProperties.empty()) return BonusId::None;
    int running = 0;
    // With weights 50, 30 and 20 the running totals are 50, 80 and 100, so r from 0 to 50 gives
    // the first row, 51 to 80 the second and 81 to 99 the third.
    for (const BonusProperty& row : _BonusProperties) {
        running += row.Percents;
        if (running >= r) return row._BonusId;
    }
    // Reached when r is above the sum of the weights, which GetRandomBonus does not pass for a
    // loaded table.
    const int index = engine::Random::Range(0, static_cast<int>(_BonusProperties.size()));
    return _BonusProperties[static_cast<std::size_t>(index)]._BonusId;
}

int BonusData::GetQuantity(BonusId id) const {
    if (_BonusProperties.empty()) return 0;
    for (const BonusProperty& row : _BonusProperties)
        if (row._BonusId == id) return row.quantity;
    // An id without a row takes a random row's quantity, so two calls with it may differ.
    const int index = engine::Random::Range(0, static_cast<int>(_BonusProperties.size()));
    return _BonusProperties[static_cast<std::size_t>(index)].quantity;
}

// The pointer leads into _BonusProperties, so it holds only while that vector is neither changed
// nor destroyed; copy the sprite to keep it.
const engine::Sprite* BonusData::GetIcon(BonusId id) const {
    for (const BonusProperty& row : _BonusProperties)
        if (row._BonusId == id) return &row.Icon;
    return nullptr;
}

BonusData BonusData::Load() { return LoadFile(engine::DataPath("bonus.json")); }

BonusData BonusData::LoadFile(const std::filesystem::path& file) {
    return Parse(engine::LoadJsonFile(file), engine::DataContext::ForFile(file));
}

BonusData BonusData::Parse(const nlohmann::json& document, const engine::DataContext& at) {
    const nlohmann::json& rows = engine::RequireArray(document, "_BonusProperties", at);
    engine::DataContext table = at.Field("_BonusProperties");
    if (rows.empty()) table.Fail("the offer table is empty");

    BonusData data;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        engine::DataContext rowAt = table.Index(i);
        BonusProperty row;
        const std::string name = engine::Require<std::string>(rows[i], "BonusId", rowAt);
        row._BonusId = ParseId(name);
        if (!IsOffered(row._BonusId))
            rowAt.Field("BonusId").Fail("unknown offer '" + name + "' (expected FreeDiamonds, FreeCash or X5Cash)");
        row.quantity = engine::Require<int>(rows[i], "quantity", rowAt);
        if (row.quantity <= 0) rowAt.Field("quantity").Fail("must be at least 1");
        row.Icon.name = engine::Require<std::string>(rows[i], "Icon", rowAt);
        if (row.Icon.empty()) rowAt.Field("Icon").Fail("the offer needs a picture");
        row.Percents = engine::Require<int>(rows[i], "Percents", rowAt);
        // A zero weight is never drawn by the walk's rule except at r = 0, where it
        // would steal the first draw: every row must weigh something.
        if (row.Percents <= 0) rowAt.Field("Percents").Fail("a weight must be at least 1");
        data._BonusProperties.push_back(std::move(row));
    }
    data.item = ParseItem(engine::RequireObject(document, "Item", at), at.Field("Item"));
    return data;
}
