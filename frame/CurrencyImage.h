#pragma once
// Currency pictures by CurrencyId, for prices and rewards. Designer data from the
// "CurrencyImage" section of data/icons.json; rows are searched in order.
#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/DataLoader.h"
#include "engine/ui/Widgets.h"
#include "frame/CurrencyId.h"

struct CurrencyProperty {
    CurrencyId Id = CurrencyId::Diamonds;
    engine::Sprite IconCurrency;
};

class CurrencyImage {
public:
    // The icon of the first row with that id; null when none matches.
    const engine::Sprite* GetIconCurrency(CurrencyId id) const;

    // Loads the section from data/icons.json under the data root.
    static CurrencyImage Load();
    // Throws engine::DataError naming the file and field when the section is missing,
    // empty or malformed, or a row names an unknown currency.
    static CurrencyImage LoadFile(const std::filesystem::path& file);
    static CurrencyImage Parse(const nlohmann::json& object, const engine::DataContext& at);

    // The id of a currency name ("Diamonds", "Coca", "Cash", "Ads", "Lock"); throws
    // engine::DataError at `at` for any other text.
    static CurrencyId ParseId(const nlohmann::json& value, const engine::DataContext& at);

    std::vector<CurrencyProperty> _CurrencyProperties;
};
