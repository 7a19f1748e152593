#include "state/Unit.h"

#include <cstring>

namespace {
const std::string kNoSuffix;
}  // namespace

void UnitPropertyList::push_back(UnitProperty row) {
    rows_.push_back(std::move(row));
    if (packedUnits_ == 0) {
        Repack();  // a list moved from
    } else {
        PackNext();
    }
}

void UnitPropertyList::Repack() {
    packed_.assign(1, PackedSuffix{});  // unit 0 prints no suffix
    packedUnits_ = 1;
    while (PackNext()) {
    }
}

bool UnitPropertyList::PackNext() {
    // Unit u prints row u - 1; a gap would shift every later unit, so packing stops at
    // the first suffix too long to pack.
    if (packedUnits_ > rows_.size()) return false;
    const std::string& suffix = rows_[packedUnits_ - 1].Extension;
    if (suffix.size() > PackedSuffix::kMaxSize) return false;
    PackedSuffix packed;
    std::memcpy(&packed.text, suffix.data(), suffix.size());
    packed.size = suffix.size();
    packed_.push_back(packed);
    ++packedUnits_;
    return true;
}

const std::string& Unit::NoSuffix() { return kNoSuffix; }

Unit Unit::Load() { return LoadFile(engine::DataPath("units.json")); }

Unit Unit::LoadFile(const std::filesystem::path& file) {
    return Parse(engine::LoadJsonFile(file), engine::DataContext::ForFile(file));
}

Unit Unit::Parse(const nlohmann::json& document, const engine::DataContext& file) {
    const nlohmann::json& rows = engine::RequireArray(document, "_UnitProperties", file);
    engine::DataContext table = file.Field("_UnitProperties");
    // Every amount past unit 0 prints a suffix from this table, so it cannot be empty.
    if (rows.empty()) table.Fail("the table is empty");

    Unit unit;
    unit._UnitProperties.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        engine::DataContext row = table.Index(i);
        UnitProperty property;
        property.Id = engine::Optional<int>(rows[i], "Id", static_cast<int>(i), row);
        property.Extension = engine::Require<std::string>(rows[i], "Extension", row);
        unit._UnitProperties.push_back(std::move(property));
    }
    return unit;
}
