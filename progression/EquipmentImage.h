#pragma once
// The icon of each ability's upgrade row, from the "EquipmentImage" section of
// data/shop.json; read-only once loaded.
#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/DataLoader.h"
#include "engine/ui/Widgets.h"
#include "income/EquipmentData.h"

struct EquipmentImageProperty {
    int id = 0;  // an AbilityId value
    engine::Sprite Texture;
};

class EquipmentImage {
public:
    // The first row's sprite for that ability; null when none matches.
    const engine::Sprite* GetIcon(AbilityId id) const;

    static EquipmentImage Load();
    // Throws engine::DataError naming the file and field for a missing section or a row
    // naming an unknown ability.
    static EquipmentImage LoadFile(const std::filesystem::path& file);
    static EquipmentImage Parse(const nlohmann::json& object, const engine::DataContext& at);

    std::vector<EquipmentImageProperty> _Equipment;
};
