/*
 * Turns the catalogue document into a list of car levels and answers lookups in it. Load picks the
 * path, LoadFile reads the JSON, and Parse builds each row with ParseItem and then checks its
 * level against its position, so in a parsed catalogue index i holds level i + 1. Errors are
 * reported through a DataContext that is narrowed step by step from the file to the table, row and
 * field. The lookups return pointers into the list, which hold only while the list is neither
 * changed nor destroyed.
 */
#include "board/ItemNodeGroupData.h"

#include <algorithm>
#include <string>

namespace {

constexpr int kFirstCurrencyId = 0;  // Diamonds
constexpr int kLastCurrencyId = 4;   // Lock

// Amount units count powers of 1000 and are never negative.
int RequireUnit(const nlohmann::json& row, const char* field, const engine::DataContext& at) {
    // A value of 1.5 with unit 2 stands for 1.5 x 1000^2 = 1,500,000; unit 0 leaves the value as
    // it is.
    int unit = engine::Require<int>(row, field, at);
    if (unit < 0) at.Field(field).Fail("a unit cannot be negative");
    return unit;
}

// Each field is required, so the defaults in ItemNodeData never fill a gap in a row. Only the
// currency, the lap time and the units are range-checked here; the level is left to Parse, which
// knows the row's position.
ItemNodeData ParseItem(const nlohmann::json& row, const engine::DataContext& at) {
    ItemNodeData item;
    item.Name = engine::Require<std::string>(row, "Name", at);
    item.CurrencyId = engine::Require<int>(row, "CurrencyId", at);
    if (item.CurrencyId < kFirstCurrencyId || item.CurrencyId > kLastCurrencyId)
        at.Field("CurrencyId").Fail("not a currency id (0 to 4)");
    item.Level = engine::Require<int>(row, "Level", at);
    item.PerCircleTime = engine::Require<float>(row, "PerCircleTime", at);
    // The lap time is also the idle-earning period: zero would pay every frame.
    if (!(item.PerCircleTime > 0)) at.Field("PerCircleTime").Fail("a lap must take some time");
    item.ProfitPerSec = engine::Require<float>(row, "ProfitPerSec", at);
    item.ProfitPerSecUnit = RequireUnit(row, "ProfitPerSecUnit", at);
    item.Exp = engine::Require<int>(row, "Exp", at);
    item.Prices = engine::Require<float>(row, "Prices", at);
    item.PricesUnit = RequireUnit(row, "PricesUnit", at);
    item.PricesUpgrade = engine::Require<float>(row, "PricesUpgrade", at);
    item.PricesUnitUpgrade = RequireUnit(row, "PricesUnitUpgrade", at);
    item.PricesCoefficient = engine::Require<float>(row, "PricesCoefficient", at);
    item.PriceUpgradeCoefficient = engine::Require<float>(row, "PriceUpgradeCoefficient", at);
    item.ProfitPerUpgradeCoefficient = engine::Require<float>(row, "ProfitPerUpgradeCoefficient", at);
    item.BuyFromLevel = engine::Require<int>(row, "BuyFromLevel", at);
    return item;
}

}  // namespace

// Scans the whole list instead of taking the last entry, so the result also holds for a list
// filled in another order.
int ItemNodeGroupData::GetMaxLevel() const {
    int maxLevel = 0;
    for (const ItemNodeData& item : _ItemNodeDatas) maxLevel = std::max(maxLevel, item.Level);
    return maxLevel;
}

const ItemNodeData* ItemNodeGroupData::GetDataItemWithLevel(int level) const {
    if (_ItemNodeDatas.empty()) return nullptr;
    for (const ItemNodeData& item : _ItemNodeDatas)
        if (item.Level == level) return &item;
    // An unknown level gives the first car, not null: with levels 1 to 30, both 31 and 0 return
    // level 1. A caller that must notice the end of the catalogue has to compare with GetMaxLevel.
    return &_ItemNodeDatas.front();
}

const ItemNodeData* ItemNodeGroupData::GetDataWithIndex(int index) const {
    // The negative test has to come before the cast, which would turn -1 into a huge unsigned
    // index.
    if (index < 0 || index >= GetSize()) return nullptr;
    return &_ItemNodeDatas[static_cast<std::size_t>(index)];
}

ItemNodeGroupData ItemNodeGroupData::Load() { return LoadFile(engine::DataPath("catalogue.json")); }

ItemNodeGroupData ItemNodeGroupData::LoadFile(const std::filesystem::path& file) {
    return Parse(engine::LoadJsonFile(file), engine::DataContext::ForFile(file));
}

ItemNodeGroupData ItemNodeGroupData::Parse(const nlohmann::json& document, const engine::DataContext& at) {
    const nlohmann::json& rows = engine::RequireArray(document, "_ItemNodeDatas", at);
    engine::DataContext table = at.Field("_ItemNodeDatas");
    if (rows.empty()) table.Fail("the catalogue is empty");

    ItemNodeGroupData group;
    group._ItemNodeDatas.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        engine::DataContext row = table.Index(i);
        ItemNodeData item = ParseItem(rows[i], row);
        // The board and the shop step through levels 1, 2, 3 ... by index.
        int expected = static_cast<int>(i) + 1;
        if (item.Level != expected)
            row.Field("Level").Fail("expected level " + std::to_string(expected) +
                                    " (levels run from 1 in order)");
        group._ItemNodeDatas.push_back(std::move(item));
    }
    return group;
}
