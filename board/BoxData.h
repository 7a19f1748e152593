#pragma once
// Gift-box pictures by kind. Designer data from data/boxes.json; read-only once loaded.
#include <cstdint>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/data/DataLoader.h"
#include "engine/ui/Widgets.h"

// Which picture a box shows; the three kinds differ in nothing else.
enum class BoxId : std::int32_t {
    RandomBox = 0,  // free box from the free-car offer
    RewardBox = 1,  // missions and the lucky wheel
    ShopBox = 2,    // bought in the shop or with the quick-buy button
};

struct BoxProperty {
    ::BoxId BoxId = ::BoxId::ShopBox;
    engine::Sprite Icon;
};

class BoxData {
public:
    // The icon of the first row with that id; null when none matches.
    const engine::Sprite* GetIcon(BoxId id) const;

    // Loads data/boxes.json under the data root.
    static BoxData Load();
    // Throws engine::DataError naming the file and field when the table is missing or
    // empty, or a row has an unknown box id or no picture.
    static BoxData LoadFile(const std::filesystem::path& file);
    static BoxData Parse(const nlohmann::json& document, const engine::DataContext& at);

    std::vector<BoxProperty> _BoxProperties;
};
