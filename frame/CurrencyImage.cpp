/*
 * Builds the table of currency icons from JSON, rejecting bad data while loading so that a lookup
 * afterwards is a plain search.
 */
#include "frame/CurrencyImage.h"

#include <array>
#include <string>
#include <utility>

namespace {

// Names match exactly, including case, so "diamonds" is rejected. A new currency needs a row here
// and a mention in the error text of ParseId.
constexpr std::array<std::pair<const char*, CurrencyId>, 5> kNames = {{
    {"Diamonds", CurrencyId::Diamonds},
    {"Coca", CurrencyId::Coca},
    {"Cash", CurrencyId::Cash},
    {"Ads", CurrencyId::Ads},
    {"Lock", CurrencyId::Lock},
}};

}  // namespace

const engine::Sprite* CurrencyImage::GetIconCurrency(CurrencyId id) const {
    // With duplicate ids the earlier row wins. The pointer leads into the vector, so it is valid
    // only while this object lives and its rows are not changed.
    for (const CurrencyProperty& row : _CurrencyProperties)
        if (row.Id == id) return &row.IconCurrency;
    return nullptr;
}

CurrencyImage CurrencyImage::Load() { return LoadFile(engine::DataPath("icons.json")); }

CurrencyImage CurrencyImage::LoadFile(const std::filesystem::path& file) {
    engine::DataContext at = engine::DataContext::ForFile(file);
    nlohmann::json document = engine::LoadJsonFile(file);
    return Parse(engine::RequireObject(document, "CurrencyImage", at), at.Field("CurrencyImage"));
}

CurrencyImage CurrencyImage::Parse(const nlohmann::json& object, const engine::DataContext& at) {
    const nlohmann::json& rows = engine::RequireArray(object, "_CurrencyProperties", at);
    engine::DataContext table = at.Field("_CurrencyProperties");
    // Fail throws, so an empty table stops the load instead of leaving every lookup null.
    if (rows.empty()) table.Fail("the currency icon table is empty");

    CurrencyImage icons;
    icons._CurrencyProperties.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Carries the row's index into error messages; a bad third row is reported with index 2.
        engine::DataContext row = table.Index(i);
        CurrencyProperty property;
        property.Id = ParseId(engine::RequireMember(rows[i], "Id", row), row.Field("Id"));
        property.IconCurrency.name = engine::Require<std::string>(rows[i], "IconCurrency", row);
        icons._CurrencyProperties.push_back(std::move(property));
    }
    return icons;
}

CurrencyId CurrencyImage::ParseId(const nlohmann::json& value, const engine::DataContext& at) {
    const std::string name = engine::As<std::string>(value, at);
    for (const auto& [text, id] : kNames)
        if (name == text) return id;
    // Ends the function by throwing, which is why no return follows.
    at.Fail("unknown currency '" + name + "' (expected Diamonds, Coca, Cash, Ads or Lock)");
}
