/*
 * Loads the number pictures and finds one by its number. Parse accepts ids in any order and with
 * gaps, and GetIcon searches from the front, so of two rows with the same id the earlier one
 * counts. A returned pointer refers into the table and is valid no longer than its rows.
 */
#include "board/NumberIcon.h"

#include <string>

const engine::Sprite* NumberIcon::GetIcon(int id) const {
    for (const NumberProperty& row : number_properties)
        if (row.id == id) return &row.icon;
    return nullptr;
}

NumberIcon NumberIcon::Load() { return LoadFile(engine::DataPath("icons.json")); }

NumberIcon NumberIcon::LoadFile(const std::filesystem::path& file) {
    engine::DataContext at = engine::DataContext::ForFile(file);
    // Named so that it outlives the call to Parse, which works on a reference into it.
    nlohmann::json document = engine::LoadJsonFile(file);
    return Parse(engine::RequireObject(document, "NumberIcon", at), at.Field("NumberIcon"));
}

NumberIcon NumberIcon::Parse(const nlohmann::json& object, const engine::DataContext& at) {
    const nlohmann::json& rows = engine::RequireArray(object, "number_properties", at);
    engine::DataContext table = at.Field("number_properties");
    if (rows.empty()) table.Fail("the badge table is empty");

    NumberIcon icons;
    icons.number_properties.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        engine::DataContext row = table.Index(i);
        NumberProperty property;
        property.id = engine::Require<int>(rows[i], "id", row);
        // Only the picture's name is stored; whether such a picture exists is not checked here.
        property.icon.name = engine::Require<std::string>(rows[i], "icon", row);
        icons.number_properties.push_back(std::move(property));
    }
    return icons;
}
