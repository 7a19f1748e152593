/*
 * Turns the equipment JSON into checked records and looks them up by ability or position. The Load
 * functions pick the default file, the LoadFile ones read the document, and Parse validates it,
 * carrying a DataContext that is narrowed at each level so that an error names the exact field.
 */
#include "income/EquipmentData.h"

#include <algorithm>

namespace {

constexpr int kLastCurrencyId = 4;  // Lock

}  // namespace

std::string_view EquipmentEnums::GetKey(AbilityId id) {
    // A negative id becomes a huge unsigned number, so one comparison rejects both ends of the
    // range.
    auto index = static_cast<std::size_t>(id);
    return index < EquipmentKey.size() ? EquipmentKey[index] : std::string_view{};
}

int EquipmentEnums::GetId(std::string_view key) {
    auto found = std::find(EquipmentKey.begin(), EquipmentKey.end(), key);
    // An unknown key gives 0, the same as "none", so callers cannot tell the two apart.
    return found == EquipmentKey.end() ? 0 : static_cast<int>(found - EquipmentKey.begin());
}

EquipmentData EquipmentData::Parse(const nlohmann::json& row, const engine::DataContext& at) {
    EquipmentData data;
    data.Name = engine::Require<std::string>(row, "Name", at);
    int ability = engine::Require<int>(row, "AbilityId", at);
    // Checked before the cast, so the enum holds only values that have a key. The range in the
    // message is fixed text and must follow the table's length.
    if (ability < 0 || ability >= EquipmentEnums::GetLength())
        at.Field("AbilityId").Fail("not an ability id (0 to 6)");
    data.AbilityId = static_cast<::AbilityId>(ability);
    data.CurrencyId = engine::Require<int>(row, "CurrencyId", at);
    if (data.CurrencyId < 0 || data.CurrencyId > kLastCurrencyId)
        at.Field("CurrencyId").Fail("not a currency id (0 to 4)");
    data.UpgradeCoefficient = engine::Require<float>(row, "UpgradeCoefficient", at);
    data.Price = engine::Require<float>(row, "Price", at);
    data.PriceUnit = engine::Require<int>(row, "PriceUnit", at);
    if (data.PriceUnit < 0) at.Field("PriceUnit").Fail("a unit cannot be negative");
    data.PriceCoefficient = engine::Require<float>(row, "PriceCoefficient", at);
    data.UpgradeFromLevel = engine::Require<int>(row, "UpgradeFromLevel", at);
    data.MaxLevel = engine::Require<int>(row, "MaxLevel", at);
    return data;
}

EquipmentData EquipmentData::LoadMultiRewardData() {
    return LoadMultiRewardDataFile(engine::DataPath("equipment.json"));
}

EquipmentData EquipmentData::LoadMultiRewardDataFile(const std::filesystem::path& file) {
    engine::DataContext at = engine::DataContext::ForFile(file);
    nlohmann::json document = engine::LoadJsonFile(file);
    // Parse copies what it needs, so the record does not depend on the local document.
    return Parse(engine::RequireObject(document, "MultiRewardData", at), at.Field("MultiRewardData"));
}

const EquipmentData* EquipmentGroupData::GetData(AbilityId id) const {
    for (const EquipmentData& data : _EquipmentData)
        if (data.AbilityId == id) return &data;
    return nullptr;
}

const EquipmentData* EquipmentGroupData::GetData(int index) const {
    if (index < 0 || index >= GetSize()) return nullptr;
    return &_EquipmentData[static_cast<std::size_t>(index)];
}

EquipmentGroupData EquipmentGroupData::Load() { return LoadFile(engine::DataPath("equipment.json")); }

EquipmentGroupData EquipmentGroupData::LoadFile(const std::filesystem::path& file) {
    return Parse(engine::LoadJsonFile(file), engine::DataContext::ForFile(file));
}

EquipmentGroupData EquipmentGroupData::Parse(const nlohmann::json& document, const engine::DataContext& at) {
    const nlohmann::json& rows = engine::RequireArray(document, "_EquipmentData", at);
    engine::DataContext table = at.Field("_EquipmentData");
    // An empty table is refused here, so a loaded group has at least one row.
    if (rows.empty()) table.Fail("the equipment table is empty");

    EquipmentGroupData group;
    group._EquipmentData.reserve(rows.size());
    // The row's index goes into the context, so a bad field is reported with its row.
    for (std::size_t i = 0; i < rows.size(); ++i) group._EquipmentData.push_back(EquipmentData::Parse(rows[i], table.Index(i)));
    return group;
}
