/*
 * Maps ability ids to the sprites named in shop.json. Parse rejects ids outside the ability range
 * and keeps the rows in file order; GetIcon then searches them one by one.
 */
#include "progression/EquipmentImage.h"

#include <string>
#include <utility>

// The pointer leads into _Equipment, so it is valid only while this object lives and its rows are
// not changed.
const engine::Sprite* EquipmentImage::GetIcon(AbilityId id) const {
    for (const EquipmentImageProperty& row : _Equipment)
        if (row.id == static_cast<int>(id)) return &row.Texture;
    return nullptr;
}

EquipmentImage EquipmentImage::Load() { return LoadFile(engine::DataPath("shop.json")); }

EquipmentImage EquipmentImage::LoadFile(const std::filesystem::path& file) {
    const engine::DataContext at = engine::DataContext::ForFile(file);
    const nlohmann::json document = engine::LoadJsonFile(file);
    return Parse(engine::RequireObject(document, "EquipmentImage", at), at.Field("EquipmentImage"));
}

EquipmentImage EquipmentImage::Parse(const nlohmann::json& object, const engine::DataContext& at) {
    // An empty array is accepted; GetIcon then answers null for each ability.
    const nlohmann::json& rows = engine::RequireArray(object, "_Equipment", at);
    const engine::DataContext rowsAt = at.Field("_Equipment");
    EquipmentImage icons;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const engine::DataContext rowAt = rowsAt.Index(i);
        EquipmentImageProperty property;
        property.id = engine::Require<int>(rows[i], "id", rowAt);
        // The length itself is already out of range: with a length of 5, ids 0 to 4 pass and 5
        // fails.
        if (property.id < 0 || property.id >= EquipmentEnums::GetLength())
            rowAt.Field("id").Fail("not an ability id (0 to " + std::to_string(EquipmentEnums::GetLength() - 1) + ")");
        property.Texture.name = engine::Require<std::string>(rows[i], "Texture", rowAt);
        icons._Equipment.push_back(std::move(property));
    }
    return icons;
}
