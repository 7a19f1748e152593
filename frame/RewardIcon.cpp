/*
 * Turns the reward icon section of a JSON file into a list of rows and looks icons up in it. Load
 * picks the file, LoadFile opens the section and Parse builds the rows, with a data context passed
 * down so that a failure can name the exact row and field.
 */
#include "frame/RewardIcon.h"

#include <array>
#include <string>
#include <utility>

namespace {

// Names are compared exactly, case included. The failure text in ParseId repeats them by hand, so
// a new reward needs a change in both places.
constexpr std::array<std::pair<const char*, RewardId>, 5> kNames = {{
    {"X5RewardCoins", RewardId::X5RewardCoins},
    {"Diamonds", RewardId::Diamonds},
    {"SpeedUp", RewardId::SpeedUp},
    {"Box", RewardId::Box},
    {"Cash", RewardId::Cash},
}};

}  // namespace

// The pointer leads into the row vector: it is valid only while this object lives and its rows are
// not added to or removed.
const engine::Sprite* RewardIcon::GetIcon(RewardId id) const {
    for (const RewardIconProperty& row : _RewardIconProperties)
        if (row.Id == id) return &row.Icon;
    return nullptr;
}

RewardIcon RewardIcon::Load() { return LoadFile(engine::DataPath("icons.json")); }

RewardIcon RewardIcon::LoadFile(const std::filesystem::path& file) {
    engine::DataContext at = engine::DataContext::ForFile(file);
    nlohmann::json document = engine::LoadJsonFile(file);
    return Parse(engine::RequireObject(document, "RewardIcon", at), at.Field("RewardIcon"));
}

RewardIcon RewardIcon::Parse(const nlohmann::json& object, const engine::DataContext& at) {
    const nlohmann::json& rows = engine::RequireArray(object, "_RewardIconProperties", at);
    engine::DataContext table = at.Field("_RewardIconProperties");
    if (rows.empty()) table.Fail("the reward icon table is empty");

    RewardIcon icons;
    icons._RewardIconProperties.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        engine::DataContext row = table.Index(i);
        RewardIconProperty property;
        property.Id = ParseId(engine::RequireMember(rows[i], "Id", row), row.Field("Id"));
        property.Icon.name = engine::Require<std::string>(rows[i], "Icon", row);
        icons._RewardIconProperties.push_back(std::move(property));
    }
    return icons;
}

RewardId RewardIcon::ParseId(const nlohmann::json& value, const engine::DataContext& at) {
    const std::string name = engine::As<std::string>(value, at);
    for (const auto& [text, id] : kNames)
        if (name == text) return id;
    // Fail has to throw, because no return follows it and the function would otherwise end without
    // a value.
    at.Fail("unknown reward '" + name + "' (expected X5RewardCoins, Diamonds, SpeedUp, Box or Cash)");
}
