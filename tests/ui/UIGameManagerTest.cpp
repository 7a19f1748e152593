// The HUD's pure rules and its layout file.
#include <gtest/gtest.h>

#include <string>

#include "engine/data/DataLoader.h"
#include "ui/HudLayout.h"
#include "ui/TopSafeArea.h"
#include "ui/UIGameManager.h"

namespace {

TEST(UIGameManagerTest, DiscountStartsAtTheFirstUpgrade) {
    // Never upgraded: no discount, although 1.5^0 = 1 would read as 1 %.
    EXPECT_DOUBLE_EQ(UIGameManager::GetDiscountBuy(1.5, 0), 0);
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
        EXPECT_NEAR(price, c.price, 1e-6) << c.base << " bought " << c.bought;
        EXPECT_EQ(unit, c.priceUnit) << c.base << " bought " << c.bought;
    }
}

TEST(TopSafeAreaTest, InsetIsTheGapAboveTheSafeArea) {
    EXPECT_FLOAT_EQ(TopSafeArea::GetInset(960, 960, 0), 0);
    EXPECT_FLOAT_EQ(TopSafeArea::GetInset(960, 900, 20), 40);
    EXPECT_FLOAT_EQ(TopSafeArea::GetInset(960, 1000, 0), 40);  // taller than the screen: still a distance
}

TEST(HudLayoutTest, ShippedLayoutHasEveryElementTheHudNeeds) {
    HudLayout layout = HudLayout::Load();
    for (const char* name : {"Coins", "Coca", "Diamonds", "Level", "Exp", "ExpBar", "ProfitPerSec", "QuickBuy",
                             "QuickBuyPrice", "QuickBuyIcon", "Shop", "Upgrade", "Wheel", "Mission", "NoticeShop"}) {
        EXPECT_NE(layout.Find(name), nullptr) << name;
    }
    HudKind kind{};
    ASSERT_TRUE(HudLayout::KindOf("QuickBuy", kind));
    EXPECT_EQ(kind, HudKind::Button);
}

TEST(HudLayoutTest, BrokenLayoutsNameTheField) {
    nlohmann::json good = engine::LoadJsonFile(engine::DataPath("hud.json"));
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> edit;
        std::string field;
    };
    const Case cases[] = {
        {"unknown element", [](nlohmann::json& d) { d["Elements"][0]["Name"] = "Coinz"; }, "Elements[0].Name"},
        {"element twice", [](nlohmann::json& d) { d["Elements"].push_back(d["Elements"][0]); }, "Name"},
        {"parent listed later",
         [](nlohmann::json& d) { d["Elements"][0]["Parent"] = "QuickBuy"; }, "Elements[0].Parent"},
        {"zero size", [](nlohmann::json& d) { d["Elements"][0]["Size"] = {0, 1}; }, "Elements[0].Size"},
        {"missing required",
         [](nlohmann::json& d) {
             auto& rows = d["Elements"];
             for (auto it = rows.begin(); it != rows.end(); ++it)
                 if ((*it)["Name"] == "QuickBuyPrice") {
                     rows.erase(it);
                     break;
                 }
         },
         "Elements"},
        {"no top bar", [](nlohmann::json& d) { d.erase("TopBar"); }, "TopBar"},
    };
    for (const Case& c : cases) {
        nlohmann::json document = good;
        c.edit(document);
        try {
            HudLayout::Parse(document, engine::DataContext("hud.json"));
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const engine::DataError& error) {
            EXPECT_EQ(error.File(), "hud.json") << c.what;
            EXPECT_NE(error.Field().find(c.field), std::string::npos) << c.what << ": " << error.what();
        }
    }
}

}  // namespace
