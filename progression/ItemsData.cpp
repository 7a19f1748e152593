/*
 * Keeps a set of pictures read from one named section of shop.json, to be fetched by id or drawn
 * at random. Both lookups return pointers into ItemIcon, so they hold only while the set lives and
 * its rows stay unchanged.
 */
#include "progression/ItemsData.h"

#include <string>

#include "engine/core/World.h"

const engine::Sprite* ItemsData::GetIcon(int id) const {
    for (const ItemsProperty& row : ItemIcon)
        if (row.id == id) return &row.item_icon;
    return nullptr;
}

const ItemsProperty* ItemsData::GetRandom() const {
    // An empty table answers without a world; a draw needs the world's random numbers.
    engine::World* world = engine::World::CurrentOrNull();
    if (ItemIcon.empty() || !world) return nullptr;
    return GetRandom(world->random());
}

// Taking the random source as a parameter lets a caller repeat a draw with a source of its own.
const ItemsProperty* ItemsData::GetRandom(engine::RandomSource& random) const {
    if (ItemIcon.empty()) return nullptr;
    // Relies on Range leaving out its upper bound: with 4 rows the index must be 0 to 3. The empty
    // case is handled above because it has no valid index.
    return &ItemIcon[static_cast<std::size_t>(random.Range(0, static_cast<int>(ItemIcon.size())))];
}

ItemsData ItemsData::Load(std::string_view name) { return LoadFile(engine::DataPath("shop.json"), name); }

ItemsData ItemsData::LoadFile(const std::filesystem::path& file, std::string_view name) {
    engine::DataContext at = engine::DataContext::ForFile(file);
    nlohmann::json document = engine::LoadJsonFile(file);
    return Parse(engine::RequireObject(document, name, at), at.Field(name));
}

// An empty table is accepted. A repeated id is too: GetIcon sees only its first row, but a random
// draw can land on each of them.
ItemsData ItemsData::Parse(const nlohmann::json& object, const engine::DataContext& at) {
    const nlohmann::json& rows = engine::RequireArray(object, "ItemIcon", at);
    engine::DataContext table = at.Field("ItemIcon");
    ItemsData data;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        engine::DataContext rowAt = table.Index(i);
        ItemsProperty row;
        row.id = engine::Require<int>(rows[i], "id", rowAt);
        row.item_icon.name = engine::Require<std::string>(rows[i], "item_icon", rowAt);
        data.ItemIcon.push_back(std::move(row));
    }
    return data;
}
