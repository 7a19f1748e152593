#pragma once
// Diamond prices of the car levels the shop sells for diamonds (the two newest the
// player reached). Designer data from the "ItemDiamondPrices" section of
// data/shop.json; read-only once loaded.
#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/DataLoader.h"

struct ItemDiamondPrice {
    int Level = 0;
    int Price = 0;  // diamonds
};

class ItemDiamondPrices {
public:
    // The first price of that level; -1 when none.
    int GetPrice(int level) const;

    static ItemDiamondPrices Load();
    // Throws engine::DataError naming the file and field when the section is missing or
    // empty, or a price is not positive.
    static ItemDiamondPrices LoadFile(const std::filesystem::path& file);
    static ItemDiamondPrices Parse(const nlohmann::json& object, const engine::DataContext& at);

    std::vector<ItemDiamondPrice> _Prices;
};
