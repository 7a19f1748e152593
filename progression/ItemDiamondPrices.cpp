/*
 * Looks up what a car level costs in diamonds, from rows read out of shop.json. Parse lets no
 * price below 1 through, which keeps GetPrice's -1 free to mean that the level has no price.
 */
#include "progression/ItemDiamondPrices.h"

int ItemDiamondPrices::GetPrice(int level) const {
    for (const ItemDiamondPrice& row : _Prices)
        if (row.Level == level) return row.Price;
    // Callers must test for -1 before charging, since it is a marker and not an amount.
    return -1;
}

ItemDiamondPrices ItemDiamondPrices::Load() { return LoadFile(engine::DataPath("shop.json")); }

ItemDiamondPrices ItemDiamondPrices::LoadFile(const std::filesystem::path& file) {
    engine::DataContext at = engine::DataContext::ForFile(file);
    nlohmann::json document = engine::LoadJsonFile(file);
    return Parse(engine::RequireObject(document, "ItemDiamondPrices", at), at.Field("ItemDiamondPrices"));
}

ItemDiamondPrices ItemDiamondPrices::Parse(const nlohmann::json& object, const engine::DataContext& at) {
    const nlohmann::json& rows = engine::RequireArray(object, "_Prices", at);
    engine::DataContext table = at.Field("_Prices");
    if (rows.empty()) table.Fail("the diamond prices are empty");

    ItemDiamondPrices prices;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        engine::DataContext rowAt = table.Index(i);
        ItemDiamondPrice row;
        // Levels may come in any order; if one is repeated, the earlier row answers in GetPrice.
        row.Level = engine::Require<int>(rows[i], "Level", rowAt);
        row.Price = engine::Require<int>(rows[i], "Price", rowAt);
        // A free or negative price would give cars away or add diamonds.
        if (row.Price <= 0) rowAt.Field("Price").Fail("a diamond price is at least 1");
        prices._Prices.push_back(row);
    }
    return prices;
}
