#include "state/Unit.h"

namespace {
const std::string kNoSuffix;
}  // namespace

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
