// data/diamonds.json: the shipped file loads, and a broken copy is refused naming the
// field, so a designer's slip cannot give diamonds away or price coca at nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/data/DataLoader.h"
#include "progression/DiamondsData.h"

namespace {

using nlohmann::json;

// Checks lower limits and not exact values, so the shipped numbers can be tuned freely while zero
// or negative ones still fail.
TEST(DiamondsDataTest, TheShippedFileLoads) {
    const DiamondsData data = DiamondsData::Load();
    EXPECT_GE(data.FreeDiamonds.Diamonds, 1);
    EXPECT_GE(data.FreeDiamonds.WaitSeconds, 1);
    EXPECT_GT(data.CocaExchange.CoinsPerCoca, 0);
}

// Every case makes one edit to a good document, so the error can be traced to that edit.
TEST(DiamondsDataTest, ABrokenCopyIsRefusedNamingTheField) {
    struct Broken {
        const char* name;
        std::function<void(json&)> breakIt;
        // Looked for as a part of the error's field path, which may carry more text around it.
        const char* field;
    };
    // The cases cover an absent block, zero amounts, unknown language keys, a rate that is too
    // large and a colour component above 1.
    const std::vector<Broken> cases = {
        {"no free offer", [](json& d) { d.erase("FreeDiamonds"); }, "FreeDiamonds"},
        {"an offer of no diamonds", [](json& d) { d["FreeDiamonds"]["Diamonds"] = 0; }, "FreeDiamonds.Diamonds"},
        {"no wait between offers", [](json& d) { d["FreeDiamonds"]["WaitSeconds"] = 0; }, "FreeDiamonds.WaitSeconds"},
        {"a caption the languages lack", [](json& d) { d["FreeDiamonds"]["CaptionKey"] = "Text_label_gratis"; },
         "FreeDiamonds.CaptionKey"},
        {"a sale label the languages lack", [](json& d) { d["FreeDiamonds"]["SaleKey"] = "Text_sale"; },
         "FreeDiamonds.SaleKey"},
        {"coca for nothing", [](json& d) { d["CocaExchange"]["CoinsPerCoca"] = 0; }, "CocaExchange.CoinsPerCoca"},
        {"a rate beyond its unit", [](json& d) { d["CocaExchange"]["CoinsPerCoca"] = 2000000; },
         "CocaExchange.CoinsPerCoca"},
        {"a colour out of range", [](json& d) { d["CocaExchange"]["UnaffordableColor"] = {1.5, 0, 0}; },
         "CocaExchange.UnaffordableColor"},
    };
    // Read once and copied for each case below; editing the shared document would let one case's
    // damage hide the next one's.
    const json shipped = engine::LoadJsonFile(engine::DataPath("diamonds.json"));
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.name);
        json document = shipped;
        c.breakIt(document);
        try {
            DiamondsData::Parse(document, engine::DataContext::ForFile("diamonds.json"));
            // Reached when Parse throws nothing. The failure is not fatal, so the remaining cases
            // still run.
            ADD_FAILURE() << "accepted";
        } catch (const engine::DataError& error) {
            // The full message is printed on a mismatch, to show which field was blamed instead.
            EXPECT_NE(error.Field().find(c.field), std::string::npos) << error.what();
        }
    }
}

}  // namespace
