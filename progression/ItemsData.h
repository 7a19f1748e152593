#pragma once
// A set of pictures by id (the game keeps two: heads and faces). Designer data from
// data/shop.json ("ItemHeadData", "ItemFaceData"); read-only once loaded.
#include <filesystem>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Random.h"
#include "engine/data/DataLoader.h"
#include "engine/ui/Widgets.h"

struct ItemsProperty {
    int id = 0;
    engine::Sprite item_icon;
};

class ItemsData {
public:
    // The picture of the first row with that id; null when none.
    const engine::Sprite* GetIcon(int id) const;
    // A uniformly random row (the current world's random numbers); null when empty or
    // when there is no world to draw with.
    const ItemsProperty* GetRandom() const;
    const ItemsProperty* GetRandom(engine::RandomSource& random) const;

    // Loads the set `name` from data/shop.json.
    static ItemsData Load(std::string_view name);
    // Throws engine::DataError naming the file and field when the set is missing or
    // malformed.
    static ItemsData LoadFile(const std::filesystem::path& file, std::string_view name);
    static ItemsData Parse(const nlohmann::json& object, const engine::DataContext& at);

    std::vector<ItemsProperty> ItemIcon;
};
