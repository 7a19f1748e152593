/*
 * Turns diamonds.json into a DiamondsData, checking values as they are read, so a caller gets
 * complete data or an error. Load supplies the path, LoadFile opens the document and Parse hands
 * each section to its own reader. A DataContext travels beside the JSON and is narrowed with Field
 * on the way down, which lets a failure name its place.
 */
#include "progression/DiamondsData.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/ApplicationLanguage.h"

namespace {

// The caller passes a context already narrowed to the field, so the failure points at the key
// itself.
void RequireKnownKey(const std::string& key, const engine::DataContext& at) {
    const std::vector<std::string_view> keys = ApplicationLanguage::SingleKeys();
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) at.Fail("no language text '" + key + "'");
}

engine::Color ReadRgb(const nlohmann::json& object, std::string_view field, const engine::DataContext& at) {
    const std::vector<float> rgb = engine::Require<std::vector<float>>(object, field, at);
    // The size is checked first because the return below indexes three channels; the file carries
    // no alpha, so it is fixed at 1.
    if (rgb.size() != 3) at.Field(field).Fail("expected [r, g, b]");
    for (float channel : rgb)
        if (!(channel >= 0 && channel <= 1)) at.Field(field).Fail("each channel lies in 0..1");
    return {rgb[0], rgb[1], rgb[2], 1};
}

FreeDiamondsOffer ParseOffer(const nlohmann::json& object, const engine::DataContext& at) {
    FreeDiamondsOffer offer;
    offer.Diamonds = engine::Require<int>(object, "Diamonds", at);
    if (offer.Diamonds < 1) at.Field("Diamonds").Fail("the offer pays at least 1 diamond");
    offer.CaptionKey = engine::Require<std::string>(object, "CaptionKey", at);
    RequireKnownKey(offer.CaptionKey, at.Field("CaptionKey"));
    offer.SaleKey = engine::Require<std::string>(object, "SaleKey", at);
    // An empty sale key means no label and skips the lookup, while the caption key is looked up
    // whatever it holds.
    if (!offer.SaleKey.empty()) RequireKnownKey(offer.SaleKey, at.Field("SaleKey"));
    offer.WaitSeconds = engine::Require<int>(object, "WaitSeconds", at);
    // Without a wait the offer would pay for every video in a row.
    if (offer.WaitSeconds < 1) at.Field("WaitSeconds").Fail("the wait is at least 1 second");
    return offer;
}

CocaExchangeData ParseExchange(const nlohmann::json& object, const engine::DataContext& at) {
    CocaExchangeData exchange;
    exchange.CoinsPerCoca = engine::Require<double>(object, "CoinsPerCoca", at);
    // The rate is an amount at unit 0, so it must be in that unit's normal range.
    if (!(exchange.CoinsPerCoca > 0) || exchange.CoinsPerCoca > 1000000)
        at.Field("CoinsPerCoca").Fail("must be above 0 and at most 1,000,000");
    exchange.AffordableColor = ReadRgb(object, "AffordableColor", at);
    exchange.UnaffordableColor = ReadRgb(object, "UnaffordableColor", at);
    return exchange;
}

}  // namespace

DiamondsData DiamondsData::Load() { return LoadFile(engine::DataPath("diamonds.json")); }

DiamondsData DiamondsData::LoadFile(const std::filesystem::path& file) {
    return Parse(engine::LoadJsonFile(file), engine::DataContext::ForFile(file));
}

DiamondsData DiamondsData::Parse(const nlohmann::json& document, const engine::DataContext& at) {
    DiamondsData data;
    // The section is fetched with the outer context and read with the narrowed one, so errors
    // inside it carry the section's name.
    data.FreeDiamonds = ParseOffer(engine::RequireObject(document, "FreeDiamonds", at), at.Field("FreeDiamonds"));
    data.CocaExchange = ParseExchange(engine::RequireObject(document, "CocaExchange", at), at.Field("CocaExchange"));
    return data;
}
