// The HUD's pure rules and what it needs of its layout file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "engine/data/DataLoader.h"
#include "ui/Layout.h"
#include "ui/TopSafeArea.h"
#include "ui/UIGameManager.h"

namespace {

TEST(UIGameManagerTest, DiscountStartsAtTheFirstUpgrade) {
    // Never upgraded: no discount, although 1.5^0 = 1 would read as 1 %.
    EXPECT_DOUBLE_EQ(UIGameManager::GetDiscountBuy(1.5, 0), 0);
    // The result is a fraction of the price, the first argument raised to the upgrade count and
    // divided by 100. So 1.5^1 gives 0.015, and 2^3 = 8 gives 0.08 below.
    EXPECT_DOUBLE_EQ(UIGameManager::GetDiscountBuy(1.5, 1), 0.015);
    EXPECT_DOUBLE_EQ(UIGameManager::GetDiscountBuy(2, 3), 0.08);
}

TEST(UIGameManagerTest, PriceGrowsWithEachCarBoughtAndStaysInNormalForm) {
    struct Case {
        double base;
        int unit;
        double discount;
        double coefficient;
        int bought;
        double price;
        int priceUnit;
    };
    // Growth and discount multiply: 100 * 1.1^3 = 133.1, and 100 * 1.1 * (1 - 0.08) = 101.2. One
    // unit is a factor of 1000, so 999000 * 1.1 = 1098900 comes back as 1098.9 in unit 1. The last
    // row shows that a value above 1000 may keep its unit: 2473.6 is not carried on to unit 2.
    const Case cases[] = {
        {100, 0, 0, 1.1, 0, 100, 0},
        {100, 0, 0, 1.1, 3, 133.1, 0},
        {100, 0, 0.08, 1.1, 1, 101.2, 0},
        {999000, 0, 0, 1.1, 1, 1098.9, 1},  // crosses into the next unit
        {2473.6, 1, 0, 1.0, 5, 2473.6, 1},
    };
    for (const Case& c : cases) {
        double price = 0;
        int unit = 0;
        UIGameManager::GetPriceBuy(c.base, c.unit, c.discount, c.coefficient, c.bought, price, unit);
        // 1.1 has no exact binary form, so its powers are compared with a tolerance, while the
        // unit must match exactly.
        EXPECT_NEAR(price, c.price, 1e-6) << c.base << " bought " << c.bought;
        EXPECT_EQ(unit, c.priceUnit) << c.base << " bought " << c.bought;
    }
}

TEST(TopSafeAreaTest, InsetIsTheGapAboveTheSafeArea) {
    EXPECT_FLOAT_EQ(TopSafeArea::GetInset(960, 960, 0), 0);
    // 960 - (900 + 20) = 40. In the next case 960 - 1000 = -40, which must come back as 40.
    EXPECT_FLOAT_EQ(TopSafeArea::GetInset(960, 900, 20), 40);
    EXPECT_FLOAT_EQ(TopSafeArea::GetInset(960, 1000, 0), 40);  // taller than the screen: still a distance
}

TEST(HudLayoutTest, BrokenHudLayoutsNameTheFieldTheHudNeeds) {
    const std::filesystem::path file = Layout::PathOf("hud");
    const nlohmann::json good = engine::LoadJsonFile(file);
    // The untouched layout has to parse first, otherwise a rejected copy below would prove nothing
    // about its edit.
    ASSERT_NO_THROW(Layout::Parse(good, engine::DataContext::ForFile(file), UIGameManager::Schema()));
    // The explicit reference return lets an edit change the document itself; a plain auto would
    // return a copy. An unknown name throws outside the try block below, so a renamed element
    // fails the test instead of leaving a case without its edit.
    auto row = [](nlohmann::json& d, const char* name) -> nlohmann::json& {
        for (nlohmann::json& element : d["Elements"])
            if (element["Name"] == name) return element;
        throw std::logic_error(name);
    };
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> edit;
        std::string problem;
    };
    const Case cases[] = {
        {"a counter missing", [&](nlohmann::json& d) { row(d, "QuickBuyPrice")["Name"] = "Price"; },
         "required Text 'QuickBuyPrice' is missing"},
        {"a counter drawn as a picture",
         [&](nlohmann::json& d) {
             nlohmann::json& coins = row(d, "Coins");
             coins["Kind"] = "Picture";
             // The text fields go with the kind, so that no leftover field can be what the parser
             // objects to.
             coins.erase("FontSize");
             coins.erase("Box");
         },
         "'Coins' is a Text of this panel"},
        {"a button bound to no HUD operation", [&](nlohmann::json& d) { row(d, "Shop")["Click"] = "OpenGarage"; },
         "no operation 'OpenGarage'"},
        {"the car shop reachable from no button", [&](nlohmann::json& d) { row(d, "Shop").erase("Click"); },
         "operation 'OpenKittyShop'"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps the edits from adding up.
        nlohmann::json document = good;
        c.edit(document);
        try {
            Layout::Parse(document, engine::DataContext::ForFile(file), UIGameManager::Schema());
            // Reached only when Parse threw nothing. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const engine::DataError& error) {
            EXPECT_NE(std::string(error.File()).find("hud.json"), std::string::npos) << c.what;
            EXPECT_NE(std::string(error.what()).find(c.problem), std::string::npos) << c.what << ": " << error.what();
        }
    }
}

}  // namespace
