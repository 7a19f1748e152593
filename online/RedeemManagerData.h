#pragma once
// The cash-out's payout tiers in list order (label, price in gems, kind "cash" or
// "card") and how the list lays them out: the scale of an entry and a grid of
// `Columns` entries a row, `Step` apart (world units, x to the next column, y to the
// next row). Designer data from data/redeem.json; read-only once loaded.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/DataLoader.h"
#include "engine/math/Vector3.h"

struct RedeemTier {
    std::string Label;  // "$5"
    int Price = 0;      // gems
    std::string Kind;   // "cash" or "card"
};

class RedeemManagerData {
public:
    static constexpr int kGemsPerDollar = 30000;

    static RedeemManagerData Load();
    // Throws engine::DataError naming the file and field for: no tiers, an empty label,
    // a price not above 0, a kind other than "cash" or "card", a scale not above 0 or
    // fewer than one column.
    static RedeemManagerData LoadFile(const std::filesystem::path& file);
    static RedeemManagerData Parse(const nlohmann::json& document, const engine::DataContext& at);

    // Local position of entry `index` under the list.
    engine::Vector3 PositionOf(int index) const;

    std::vector<RedeemTier> Tiers;
    float Scale = 1.4f;
    int Columns = 3;
    engine::Vector3 Step{2.65f, -1.6f, 0};
};
