#pragma once
// Car pictures by item level. Several sets exist (cars on the board, on the track, in
// the shop and panels); each user holds its own. Designer data from the "ItemNodeImage"
// section of data/icons.json.
#include <filesystem>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/DataLoader.h"
#include "engine/ui/Widgets.h"

struct ItemProperties {
    int Level = 0;
    engine::Sprite Icon;
};

class ItemNodeImage {
public:
    // The icon of the first row with that level; null when none matches.
    const engine::Sprite* GetIcon(int level) const;

    // Loads the set `name` ("board", "moving", "idle") from data/icons.json.
    static ItemNodeImage Load(std::string_view name);
    // Throws engine::DataError naming the file and field when the set is missing,
    // empty or malformed.
    static ItemNodeImage LoadFile(const std::filesystem::path& file, std::string_view name);
    static ItemNodeImage Parse(const nlohmann::json& object, const engine::DataContext& at);

    std::vector<ItemProperties> _Item;
};
