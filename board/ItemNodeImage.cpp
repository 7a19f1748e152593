/*
 * Reads one named picture set from the icon file and finds a car's icon by level. LoadFile steps
 * down from the file to the set, and Parse turns its rows into pairs of level and sprite name.
 * GetIcon returns a pointer into the rows, so it is valid no longer than they are.
 */
#include "board/ItemNodeImage.h"

#include <string>

const engine::Sprite* ItemNodeImage::GetIcon(int level) const {
    for (const ItemProperties& row : _Item)
        if (row.Level == level) return &row.Icon;
    return nullptr;
}

ItemNodeImage ItemNodeImage::Load(std::string_view name) {
    return LoadFile(engine::DataPath("icons.json"), name);
}

ItemNodeImage ItemNodeImage::LoadFile(const std::filesystem::path& file, std::string_view name) {
    engine::DataContext at = engine::DataContext::ForFile(file);
    // Kept in a local because sets refers into it, and Parse still reads from it.
    nlohmann::json document = engine::LoadJsonFile(file);
    const nlohmann::json& sets = engine::RequireObject(document, "ItemNodeImage", at);
    engine::DataContext setsAt = at.Field("ItemNodeImage");
    return Parse(engine::RequireObject(sets, name, setsAt), setsAt.Field(name));
}

ItemNodeImage ItemNodeImage::Parse(const nlohmann::json& object, const engine::DataContext& at) {
    const nlohmann::json& rows = engine::RequireArray(object, "_Item", at);
    engine::DataContext table = at.Field("_Item");
    if (rows.empty()) table.Fail("the picture set is empty");

    ItemNodeImage image;
    image._Item.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        engine::DataContext row = table.Index(i);
        ItemProperties property;
        // Order and uniqueness are not checked here; of two rows with the same level, GetIcon
        // takes the earlier.
        property.Level = engine::Require<int>(rows[i], "Level", row);
        property.Icon.name = engine::Require<std::string>(rows[i], "Icon", row);
        image._Item.push_back(std::move(property));
    }
    return image;
}
