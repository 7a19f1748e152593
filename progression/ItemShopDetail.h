#pragma once
// The shop's per-level figures: the car's name and the fill of its speed and earning
// bars (0 to 1), shown by the car panel and the unlock dialog. Designer data from the
// "ItemShopDetail" section of data/shop.json; read-only once loaded.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/DataLoader.h"

struct ItemShopProperty {
    int Level = -1;
    std::string Name = "????";
    float Speed = 0;    // bar fill, 0 to 1
    float Earning = 0;  // bar fill, 0 to 1
};

class ItemShopDetail {
public:
    // The first row of that level, or {-1, "????", 0, 0}.
    ItemShopProperty GetItem(int level) const;
    // That row's field; 0 (empty for the name) when there is no row.
    float GetSpeed(int level) const;
    float GetEarning(int level) const;
    std::string GetName(int level) const;

    static ItemShopDetail Load();
    // Throws engine::DataError naming the file and field when the section is missing or
    // empty, or a bar fill lies outside 0 to 1.
    static ItemShopDetail LoadFile(const std::filesystem::path& file);
    static ItemShopDetail Parse(const nlohmann::json& object, const engine::DataContext& at);

    std::vector<ItemShopProperty> _ItemShopProperties;

private:
    const ItemShopProperty* Find(int level) const;
};
