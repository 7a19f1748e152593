/*
 * Reads the table of gift-box pictures from JSON and finds a picture by box kind. Load names the
 * file, LoadFile reads it and Parse checks it row by row, narrowing the DataContext from file to
 * table to row so that a failure can name its place. One bad row fails the whole table.
 */
#include "board/BoxData.h"

#include <array>
#include <string>
#include <string_view>

namespace {

// In the order of the BoxId values, because ParseBoxId casts the index: "ShopBox" is found at 2,
// which is BoxId::ShopBox.
constexpr std::array<std::string_view, 3> kBoxNames = {"RandomBox", "RewardBox", "ShopBox"};

BoxId ParseBoxId(const nlohmann::json& row, const engine::DataContext& at) {
    const std::string name = engine::Require<std::string>(row, "BoxId", at);
    for (std::size_t i = 0; i < kBoxNames.size(); ++i)
        if (kBoxNames[i] == name) return static_cast<BoxId>(i);
    at.Field("BoxId").Fail("unknown box id \"" + name + "\" (RandomBox, RewardBox or ShopBox)");
}

}  // namespace

// The pointer leads into _BoxProperties and holds only while that vector is unchanged.
const engine::Sprite* BoxData::GetIcon(BoxId id) const {
    for (const BoxProperty& row : _BoxProperties)
        if (row.BoxId == id) return &row.Icon;
    return nullptr;
}

BoxData BoxData::Load() { return LoadFile(engine::DataPath("boxes.json")); }

BoxData BoxData::LoadFile(const std::filesystem::path& file) {
    engine::DataContext at = engine::DataContext::ForFile(file);
    nlohmann::json document = engine::LoadJsonFile(file);
    return Parse(document, at);
}

BoxData BoxData::Parse(const nlohmann::json& document, const engine::DataContext& at) {
    const nlohmann::json& rows = engine::RequireArray(document, "_BoxProperties", at);
    engine::DataContext table = at.Field("_BoxProperties");
    if (rows.empty()) table.Fail("the box pictures are empty");

    BoxData data;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        engine::DataContext rowAt = table.Index(i);
        BoxProperty row;
        row.BoxId = ParseBoxId(rows[i], rowAt);
        row.Icon.name = engine::Require<std::string>(rows[i], "Icon", rowAt);
        if (row.Icon.name.empty()) rowAt.Field("Icon").Fail("a box needs a picture");
        data._BoxProperties.push_back(std::move(row));
    }
    return data;
}
