#pragma once
// Level badges of the board cells: one picture per number. Designer data from the
// "NumberIcon" section of data/icons.json.
#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/DataLoader.h"
#include "engine/ui/Widgets.h"

struct NumberProperty {
    int id = 0;
    engine::Sprite icon;
};

class NumberIcon {
public:
    // The icon of the first row with that id; null when none matches.
    const engine::Sprite* GetIcon(int id) const;

    // Loads the section from data/icons.json under the data root.
    static NumberIcon Load();
    // Throws engine::DataError naming the file and field when the section is missing,
    // empty or malformed.
    static NumberIcon LoadFile(const std::filesystem::path& file);
    static NumberIcon Parse(const nlohmann::json& object, const engine::DataContext& at);

    std::vector<NumberProperty> number_properties;
};
