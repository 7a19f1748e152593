/*
 * Holds the per-level car figures from shop.json and answers questions about one level at a time.
 * The getters share Find, a linear search that returns the first matching row or null, and each
 * turns null into its own fallback. Parse checks the bar fills while loading, so the getters hand
 * them out unchecked.
 */
#include "progression/ItemShopDetail.h"

namespace {

float RequireFill(const nlohmann::json& row, std::string_view field, const engine::DataContext& at) {
    const float fill = engine::Require<float>(row, field, at);
    // Both ends pass, so an empty and a full bar are allowed; the negated test also rejects NaN.
    if (!(fill >= 0 && fill <= 1)) at.Field(field).Fail("a bar fill lies between 0 and 1");
    return fill;
}

}  // namespace

// The pointer leads into the vector and must not be kept across a change to the rows.
const ItemShopProperty* ItemShopDetail::Find(int level) const {
    for (const ItemShopProperty& row : _ItemShopProperties)
        if (row.Level == level) return &row;
    return nullptr;
}

ItemShopProperty ItemShopDetail::GetItem(int level) const {
    const ItemShopProperty* row = Find(level);
    // The default row has Level -1, so a caller can tell a missing level from one whose bars are
    // empty.
    return row ? *row : ItemShopProperty{};
}

float ItemShopDetail::GetSpeed(int level) const {
    const ItemShopProperty* row = Find(level);
    return row ? row->Speed : 0;
}

float ItemShopDetail::GetEarning(int level) const {
    const ItemShopProperty* row = Find(level);
    return row ? row->Earning : 0;
}

std::string ItemShopDetail::GetName(int level) const {
    const ItemShopProperty* row = Find(level);
    return row ? row->Name : std::string();
}

ItemShopDetail ItemShopDetail::Load() { return LoadFile(engine::DataPath("shop.json")); }

ItemShopDetail ItemShopDetail::LoadFile(const std::filesystem::path& file) {
    engine::DataContext at = engine::DataContext::ForFile(file);
    nlohmann::json document = engine::LoadJsonFile(file);
    return Parse(engine::RequireObject(document, "ItemShopDetail", at), at.Field("ItemShopDetail"));
}

ItemShopDetail ItemShopDetail::Parse(const nlohmann::json& object, const engine::DataContext& at) {
    const nlohmann::json& rows = engine::RequireArray(object, "_ItemShopProperties", at);
    engine::DataContext table = at.Field("_ItemShopProperties");
    // An empty table stops the load here instead of leaving each level on its fallback values.
    if (rows.empty()) table.Fail("the shop figures are empty");

    ItemShopDetail detail;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        engine::DataContext rowAt = table.Index(i);
        ItemShopProperty row;
        row.Level = engine::Require<int>(rows[i], "Level", rowAt);
        row.Name = engine::Require<std::string>(rows[i], "Name", rowAt);
        row.Speed = RequireFill(rows[i], "Speed", rowAt);
        row.Earning = RequireFill(rows[i], "Earning", rowAt);
        detail._ItemShopProperties.push_back(std::move(row));
    }
    return detail;
}
