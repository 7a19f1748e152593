#pragma once
// The unit-suffix table: the text printed after an amount's value for each unit.
// Element 0 is the suffix of unit 1 (thousands), element 1 that of unit 2, and so on.
// Designer data from data/units.json; read-only once loaded.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/DataLoader.h"

struct UnitProperty {
    int Id = 0;             // the record's number (not read by the game)
    std::string Extension;  // the suffix text, e.g. "K"
};

class Unit {
public:
    // The suffix of element id; an id at or past the end reads the last element, so
    // units beyond the table print with the last suffix. A negative id (unit 0 asks
    // for element -1) or an empty table gives "".
    // Inline: every amount text asks for it.
    const std::string& GetExtensionWithIndex(int id) const {
        if (id < 0 || _UnitProperties.empty()) return NoSuffix();
        const auto index = static_cast<std::size_t>(id);
        return _UnitProperties[index < _UnitProperties.size() ? index : _UnitProperties.size() - 1]
            .Extension;
    }

    // Loads the table from data/units.json under the data root.
    static Unit Load();
    // Loads the table from a file; throws engine::DataError naming the file and field
    // when the file is missing or malformed, or the table is empty.
    static Unit LoadFile(const std::filesystem::path& file);
    // Reads the table from a parsed document.
    static Unit Parse(const nlohmann::json& document, const engine::DataContext& file);

    std::vector<UnitProperty> _UnitProperties;

private:
    static const std::string& NoSuffix();
};
