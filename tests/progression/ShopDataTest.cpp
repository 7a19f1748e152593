// The shop's data assets: look-ups, loading errors and the shipped file.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "board/ItemNodeGroupData.h"
#include "engine/core/Random.h"
#include "engine/data/DataLoader.h"
#include "progression/ItemDiamondPrices.h"
#include "progression/ItemShopDetail.h"
#include "progression/ItemsData.h"

namespace {

// Checks the shop's data classes on small tables filled in by hand and on the assets that Load
// reads, which are compared with the car catalogue. ErrorOf turns a loading failure into text: it
// runs the parse and returns the message of the DataError, or an empty string when none is thrown.
// A parse that succeeds by mistake therefore fails the searches in the message that follow it.
std::string ErrorOf(const std::function<void()>& load) {
    try {
        load();
    } catch (const engine::DataError& error) {
        return error.what();
    }
    return {};
}

}  // namespace

TEST(ShopDataTest, ShopDetailAnswersForMissingLevels) {
    ItemShopDetail detail;
    detail._ItemShopProperties = {{3, "Runabout", 0.5f, 0.25f}, {3, "Second", 1, 1}};
    EXPECT_EQ(detail.GetName(3), "Runabout");  // the first row wins
    EXPECT_FLOAT_EQ(detail.GetSpeed(3), 0.5f);
    EXPECT_FLOAT_EQ(detail.GetEarning(3), 0.25f);

    const ItemShopProperty missing = detail.GetItem(4);
    EXPECT_EQ(missing.Level, -1);
    EXPECT_EQ(missing.Name, "????");
    EXPECT_EQ(missing.Speed, 0);
    EXPECT_EQ(missing.Earning, 0);
    EXPECT_EQ(detail.GetName(4), "");
    EXPECT_EQ(detail.GetSpeed(4), 0);
}

TEST(ShopDataTest, DiamondPriceIsMinusOneWhenAbsent) {
    ItemDiamondPrices prices;
    prices._Prices = {{6, 40}, {7, 55}};
    EXPECT_EQ(prices.GetPrice(7), 55);
    EXPECT_EQ(prices.GetPrice(8), -1);
}

TEST(ShopDataTest, BrokenRowsNameTheirField) {
    const engine::DataContext at("shop.json");
    const std::string fill = ErrorOf([&] {
        ItemShopDetail::Parse(nlohmann::json::parse(R"({"_ItemShopProperties": [{"Level": 1, "Name": "A", "Speed": 1.5, "Earning": 0}]})"), at);
    });
    EXPECT_NE(fill.find("shop.json"), std::string::npos) << fill;
    EXPECT_NE(fill.find("Speed"), std::string::npos) << fill;

    const std::string price = ErrorOf([&] {
        // The first price is valid, so the message has to point at index 1, the second row counted
        // from zero.
        ItemDiamondPrices::Parse(nlohmann::json::parse(R"({"_Prices": [{"Level": 1, "Price": 5}, {"Level": 2, "Price": 0}]})"), at);
    });
    EXPECT_NE(price.find("_Prices[1]"), std::string::npos) << price;
    EXPECT_NE(price.find("Price"), std::string::npos) << price;

    const std::string empty = ErrorOf([&] { ItemDiamondPrices::Parse(nlohmann::json::parse(R"({"_Prices": []})"), at); });
    EXPECT_NE(empty.find("_Prices"), std::string::npos) << empty;
}

TEST(ShopDataTest, RandomPictureComesFromEveryRow) {
    ItemsData heads;
    EXPECT_EQ(heads.GetRandom(), nullptr);
    heads.ItemIcon = {{1, {"a"}}, {2, {"b"}}, {3, {"c"}}};
    EXPECT_EQ(heads.GetIcon(2)->name, "b");
    EXPECT_EQ(heads.GetIcon(9), nullptr);
    engine::RandomSource random(7);
    std::set<int> seen;
    // A fair pick misses a given row 200 times with a chance of (2/3)^200, practically zero, and
    // the fixed seed repeats the same draws.
    for (int i = 0; i < 200; ++i) seen.insert(heads.GetRandom(random)->id);
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));
}

TEST(ShopDataTest, ShippedShopCoversEveryCarLevel) {
    const ItemNodeGroupData catalogue = ItemNodeGroupData::Load();
    const ItemShopDetail detail = ItemShopDetail::Load();
    const ItemDiamondPrices prices = ItemDiamondPrices::Load();
    for (const ItemNodeData& car : catalogue._ItemNodeDatas) {
        // A gap in the shop figures answers with level -1 and a gap in the prices with -1, so both
        // checks catch a missing row.
        EXPECT_EQ(detail.GetItem(car.Level).Level, car.Level) << "no shop figures for level " << car.Level;
        EXPECT_GT(prices.GetPrice(car.Level), 0) << "no diamond price for level " << car.Level;
    }
    EXPECT_FALSE(ItemsData::Load("ItemHeadData").ItemIcon.empty());
    EXPECT_FALSE(ItemsData::Load("ItemFaceData").ItemIcon.empty());
}
