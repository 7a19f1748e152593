#pragma once
// The unit-suffix table: the text printed after an amount's value for each unit.
// Element 0 is the suffix of unit 1 (thousands), element 1 that of unit 2, and so on.
// Designer data from data/units.json; read-only once loaded.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/DataLoader.h"

struct UnitProperty {
    int Id = 0;             // the record's number (not read by the game)
    std::string Extension;  // the suffix text, e.g. "K"
};

// A unit's suffix packed for the amount texts: its characters in memory order in one
// word, zeros after them, so a text takes it with one load and one store.
struct PackedSuffix {
    static constexpr std::size_t kMaxSize = 7;  // leaves a zero byte to end the text

    std::uint64_t text = 0;
    std::uint64_t size = 0;
};

// The table's rows, with every unit's suffix also kept packed. Rows are only added or
// replaced as a whole (there is no writable access to a row), so the packed copies
// always match the rows.
class UnitPropertyList {
public:
    using const_iterator = std::vector<UnitProperty>::const_iterator;

    UnitPropertyList() { Repack(); }
    UnitPropertyList(std::initializer_list<UnitProperty> rows) : rows_(rows) { Repack(); }
    UnitPropertyList(const UnitPropertyList&) = default;
    UnitPropertyList& operator=(const UnitPropertyList&) = default;
    // A list moved from keeps no packed unit, as it keeps no row.
    UnitPropertyList(UnitPropertyList&& other) noexcept
        : rows_(std::move(other.rows_)),
          packed_(std::move(other.packed_)),
          packedUnits_(std::exchange(other.packedUnits_, 0)) {}
    UnitPropertyList& operator=(UnitPropertyList&& other) noexcept {
        if (this != &other) {
            rows_ = std::move(other.rows_);
            packed_ = std::move(other.packed_);
            packedUnits_ = std::exchange(other.packedUnits_, 0);
        }
        return *this;
    }
    UnitPropertyList& operator=(std::initializer_list<UnitProperty> rows) {
        rows_ = rows;
        Repack();
        return *this;
    }

    void push_back(UnitProperty row);
    void reserve(std::size_t count) { rows_.reserve(count); }

    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    const UnitProperty& operator[](std::size_t index) const { return rows_[index]; }
    const_iterator begin() const { return rows_.begin(); }
    const_iterator end() const { return rows_.end(); }

    // True when `unit` has a packed suffix: units 0 (none), 1, 2, ... up to the last row
    // or to the first suffix longer than PackedSuffix::kMaxSize. Any other unit (a
    // negative one, one past the rows, one from that suffix on) prints its row's text.
    bool IsPacked(int unit) const {
        return static_cast<unsigned>(unit) < packedUnits_;  // a negative unit wraps past the end
    }
    // The packed suffix of a unit for which IsPacked holds.
    const PackedSuffix& PackedSuffixOfUnit(int unit) const {
        return packed_.data()[static_cast<unsigned>(unit)];
    }

private:
    void Repack();
    // Packs the suffix of the unit after the packed ones, if it has a row and fits.
    bool PackNext();

    std::vector<UnitProperty> rows_;
    std::vector<PackedSuffix> packed_;  // units 0, 1, ... while their suffixes fit
    unsigned packedUnits_ = 0;          // packed_.size(), read without a subtraction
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

    // True when unit `unit` (not an element: unit 0 prints no suffix) has its suffix
    // packed, for the amount texts; they read any other from GetExtensionWithIndex.
    bool HasPackedSuffix(int unit) const { return _UnitProperties.IsPacked(unit); }
    // The packed suffix of a unit for which HasPackedSuffix holds.
    const PackedSuffix& GetPackedSuffix(int unit) const { return _UnitProperties.PackedSuffixOfUnit(unit); }

    // Loads the table from data/units.json under the data root.
    static Unit Load();
    // Loads the table from a file; throws engine::DataError naming the file and field
    // when the file is missing or malformed, or the table is empty.
    static Unit LoadFile(const std::filesystem::path& file);
    // Reads the table from a parsed document.
    static Unit Parse(const nlohmann::json& document, const engine::DataContext& file);

    UnitPropertyList _UnitProperties;

private:
    static const std::string& NoSuffix();
};
