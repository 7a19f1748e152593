// The bonus offers' rules on their own: the weighted draw's walk, the cash an offer pays
// at an income (with the one-coin-a-second floor), the strict tap rectangle, and the
// offer file refused at start-up when it is broken.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/SceneData.h"
#include "engagement/BonusData.h"
#include "engagement/BonusManager.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/data/DataLoader.h"

namespace {

// The order of the entries matters, because the draw walks them from the front. Their quantities
// differ (10 and 3), so a looked-up quantity shows which entry answered.
BonusData TwoOffers(int first, int second) {
    BonusData data;
    data._BonusProperties = {{BonusId::FreeCash, 10, {"fx/coin"}, first}, {BonusId::FreeDiamonds, 3, {"fx/diamond"}, second}};
    return data;
}

// With weights 50 and 50, r = 50 stops at the first entry because its total of 50 reaches 50. For
// r = 51 the walk goes on to a total of 100 and takes the second. As r = 0 also stops at the first
// entry, that entry is hit by one value more than its weight: with weights 1 and 99, both 0 and 1
// choose it.
TEST(BonusDrawTest, TheWalkStopsAtTheFirstRunningTotalThatReachesTheDraw) {
    struct Case {
        int first, second, r;
        BonusId expected;
    };
    const Case cases[] = {
        {50, 50, 0, BonusId::FreeCash},      {50, 50, 1, BonusId::FreeCash},
        {50, 50, 49, BonusId::FreeCash},     {50, 50, 50, BonusId::FreeCash},
        {50, 50, 51, BonusId::FreeDiamonds}, {50, 50, 99, BonusId::FreeDiamonds},
        {1, 99, 1, BonusId::FreeCash},       {1, 99, 2, BonusId::FreeDiamonds},
        {90, 10, 90, BonusId::FreeCash},     {90, 10, 91, BonusId::FreeDiamonds},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TwoOffers(c.first, c.second).PickBonus(c.r), c.expected)
            << c.first << "/" << c.second << " with r = " << c.r;
    }
}

TEST(BonusDrawTest, DrawsFollowTheWeightsAndQuantitiesFollowTheirOffer) {
    engine::World world;  // the draws use the world's random numbers
    // Declared after the world it refers to, so it is destroyed first.
    engine::HeadlessBackend backend{world};
    // A fixed seed gives the same sequence in each run, so the statistical check below cannot fail
    // by chance now and then.
    engine::Random::InitState(7);
    const BonusData data = TwoOffers(50, 50);
    int cash = 0;
    const int draws = 20000;
    // The comparison adds 1 for a cash draw and 0 otherwise. This checks the overall shares; the
    // exact edge between the entries is pinned by the walk test above.
    for (int i = 0; i < draws; ++i) cash += data.GetRandomBonus() == BonusId::FreeCash;
    // 51 of the 100 draws go to the first entry (0 to 50); 4 sigma is about 0.014.
    EXPECT_NEAR(static_cast<double>(cash) / draws, 0.51, 0.015);

    EXPECT_EQ(data.GetQuantity(BonusId::FreeCash), 10);
    EXPECT_EQ(data.GetQuantity(BonusId::FreeDiamonds), 3);
    ASSERT_NE(data.GetIcon(BonusId::FreeDiamonds), nullptr);
    EXPECT_EQ(data.GetIcon(BonusId::FreeDiamonds)->name, "fx/diamond");
    // A missing offer has no icon, whereas its quantity falls back to the table, so callers must
    // check the icon for null.
    EXPECT_EQ(data.GetIcon(BonusId::X5Cash), nullptr);
    // An offer the table lacks takes the quantity of one of its entries.
    for (int i = 0; i < 20; ++i) {
        // Either entry may supply the fallback, so the call is repeated and both quantities are
        // accepted.
        const int quantity = data.GetQuantity(BonusId::X5Cash);
        EXPECT_TRUE(quantity == 10 || quantity == 3) << quantity;
    }
}

// The income is raised to at least one coin when its unit is 0, then multiplied by the offer's
// seconds: 0.3 becomes 1, and 1 * 10 pays 10. With unit 1 the value 0.5 already means 500 coins,
// so it is not raised and pays 5 with unit 1. In the last case 400000 * 10 is 4,000,000 with unit
// 1, returned as 4000 with unit 2.
TEST(BonusCashTest, AnOfferPaysItsSecondsOfIncomeWithAtLeastOneCoinASecond) {
    struct Case {
        double p;
        int u, quantity;
        double value;
        int unit;
    };
    const Case cases[] = {
        {0.3, 0, 10, 10, 0},     // below one coin a second: one coin a second
        {0, 0, 50, 50, 0},       // no car on the track yet
        {1, 0, 10, 10, 0},
        {60, 0, 50, 3000, 0},
        {0.5, 1, 10, 5, 1},      // the floor is for unit 0 alone
        {400000, 1, 10, 4000, 2},  // 4B: brought to normal form
    };
    for (const Case& c : cases) {
        // No case expects a negative result, so an output that CashReward failed to write would
        // show up as a mismatch.
        double value = -1;
        int unit = -1;
        BonusManager::CashReward(c.p, c.u, c.quantity, value, unit);
        EXPECT_DOUBLE_EQ(value, c.value) << c.p << "@" << c.u << " x " << c.quantity;
        EXPECT_EQ(unit, c.unit) << c.p << "@" << c.u << " x " << c.quantity;
    }
}

TEST(BonusTapTest, OnlyPointsStrictlyInsideTheRectangleCount) {
    const engine::Vector3 centre{1, 5, 0};
    // These sizes put all four edges on values a float holds exactly, so the cases on an edge test
    // the strict comparison and not rounding. For example, 1 - 1.5 / 2 is exactly 0.25.
    const float width = 1.5f, height = 1.25f;  // edges at 0.25 / 1.75 and 4.375 / 5.625
    struct Case {
        float x, y;
        bool inside;
    };
    const Case cases[] = {
        {1, 5, true},          {0.26f, 5, true},       {1.74f, 5, true},   {1, 4.38f, true},
        {1, 5.62f, true},      {0.25f, 5, false},      {1.75f, 5, false},  {1, 4.375f, false},
        {1, 5.625f, false},    {0.25f, 4.375f, false}, {3, 5, false},      {1, 7, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BonusManager::IsInsideTapArea(centre, width, height, c.x, c.y), c.inside) << c.x << ", " << c.y;
}

// Reads the file again at each call, so an edit made for one case cannot leak into the next. It
// follows the current data root, so call it before the root is moved to a damaged copy.
nlohmann::json ShippedDocument() { return engine::LoadJsonFile(engine::DataPath("bonus.json")); }

// The edited documents go straight to BonusData::Parse without touching the disk.
TEST(BonusDataTest, TheShippedTableLoadsAndABrokenOneIsRefusedNamingTheField) {
    const BonusData shipped = BonusData::Load();
    // Stops here on an empty table, because the edits below index into its entries.
    ASSERT_FALSE(shipped._BonusProperties.empty());
    EXPECT_GT(shipped.item.width_bonus_currency, 0);

    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> edit;
        const char* field;
    };
    // Each edit breaks one thing, and the reported field must equal the expected path exactly,
    // index included.
    const Case cases[] = {
        {"unknown id", [](nlohmann::json& d) { d["_BonusProperties"][0]["BonusId"] = "GoldRain"; },
         "_BonusProperties[0].BonusId"},
        {"an id the item does not offer", [](nlohmann::json& d) { d["_BonusProperties"][1]["BonusId"] = "None"; },
         "_BonusProperties[1].BonusId"},
        {"zero weight", [](nlohmann::json& d) { d["_BonusProperties"][1]["Percents"] = 0; },
         "_BonusProperties[1].Percents"},
        {"negative weight", [](nlohmann::json& d) { d["_BonusProperties"][0]["Percents"] = -5; },
         "_BonusProperties[0].Percents"},
        {"no offers", [](nlohmann::json& d) { d["_BonusProperties"] = nlohmann::json::array(); }, "_BonusProperties"},
        {"zero quantity", [](nlohmann::json& d) { d["_BonusProperties"][0]["quantity"] = 0; },
         "_BonusProperties[0].quantity"},
        {"negative quantity", [](nlohmann::json& d) { d["_BonusProperties"][2]["quantity"] = -3; },
         "_BonusProperties[2].quantity"},
        {"zero tap width", [](nlohmann::json& d) { d["Item"]["TapSize"] = {0, 1.2}; }, "Item.TapSize"},
        {"negative tap height", [](nlohmann::json& d) { d["Item"]["TapSize"] = {1.5, -1}; }, "Item.TapSize"},
        {"no drift", [](nlohmann::json& d) { d["Item"]["Drift"]["End"] = d["Item"]["Drift"]["Start"]; },
         "Item.Drift.End"},
        {"missing weight", [](nlohmann::json& d) { d["_BonusProperties"][0].erase("Percents"); },
         "_BonusProperties[0].Percents"},
    };
    for (const Case& c : cases) {
        nlohmann::json document = ShippedDocument();
        c.edit(document);
        try {
            // The context only supplies the name that errors report, which is why File() is
            // compared with this same text.
            BonusData::Parse(document, engine::DataContext("data/bonus.json"));
            // ADD_FAILURE records the failure without returning, so the remaining cases still run.
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const engine::DataError& error) {
            EXPECT_EQ(error.File(), "data/bonus.json") << c.name;
            EXPECT_EQ(error.Field(), c.field) << c.name << ": " << error.what();
        }
    }
}

// The scene's loader reads the file before any object exists: a broken copy of the
// data folder stops the start-up with the file and the field.
TEST(BonusDataTest, StartUpRefusesABrokenOfferFile) {
    const std::filesystem::path shipped = engine::DataPath("bonus.json").parent_path();
    // The process id keeps test processes running at the same time out of each other's folders.
    const std::filesystem::path copy =
        std::filesystem::temp_directory_path() / ("bonus-data-" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left; copying onto existing files
    // would otherwise throw.
    std::filesystem::remove_all(copy);
    std::filesystem::copy(shipped, copy, std::filesystem::copy_options::recursive);
    nlohmann::json document = ShippedDocument();
    document["_BonusProperties"][0]["Percents"] = 0;
    std::ofstream(copy / "bonus.json") << document.dump(2);

    engine::SetDataRoot(copy);
    try {
        (void)carmerge::SceneData::Load();
        ADD_FAILURE() << "a zero weight was accepted at start-up";
    } catch (const engine::DataError& error) {
        EXPECT_NE(error.File().find("bonus.json"), std::string::npos) << error.what();
        EXPECT_EQ(error.Field(), "_BonusProperties[0].Percents") << error.what();
    }
    // There is no fixture here to clean up, so the root is reset by hand before its folder is
    // removed. Nothing above may return early, which is why failures are recorded without an
    // ASSERT.
    engine::SetDataRoot({});
    std::filesystem::remove_all(copy);
}

}  // namespace
