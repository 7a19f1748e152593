// The shop's price rules: growth per purchase, discounts, upgrade prices, the sale
// state of each level.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "progression/UIItemView.h"

namespace {

// Checks the static price rules of UIItemView without building a scene. An amount is a value with
// a unit, each unit standing for a factor of 1000, and the price methods write both through
// reference parameters. Car fills in just the fields the car price needs, while discounts are
// passed as fractions, 0.04 being 4 %.
ItemNodeData Car(float prices, float coefficient) {
    ItemNodeData data;
    data.Level = 1;
    data.Prices = prices;
    data.PricesCoefficient = coefficient;
    return data;
}

double Plain(double value, int unit) {
    for (int i = 0; i < unit; ++i) value *= 1000;
    return value;
}

}  // namespace

TEST(ShopPriceTest, PriceGrowsByTheCoefficientPerCarBought) {
    const ItemNodeData car = Car(100, 1.2f);
    double value = 0;
    // Neither start value is a valid answer, so the checks prove that GetCarPrice writes both.
    int unit = -1;
    UIItemView::GetCarPrice(car, 3, 0, value, unit);
    // 100 x 1.2^3 = 172.8; the tolerance is there because the coefficient is a float.
    EXPECT_NEAR(value, 172.8, 1e-4);
    EXPECT_EQ(unit, 0);
    UIItemView::GetCarPrice(car, 4, 0, value, unit);
    EXPECT_NEAR(value, 207.36, 1e-4);
    UIItemView::GetCarPrice(car, 0, 0, value, unit);
    EXPECT_NEAR(value, 100, 1e-9);
}

TEST(ShopPriceTest, DiscountTakesAPercentageOffAndShowsOnTheBanner) {
    // DiscountBuy at level 2 with coefficient 2: 2^2 / 100.
    const double discount = UIItemView::ComputeDiscount(2, 2);
    EXPECT_DOUBLE_EQ(discount, 0.04);
    double value = 0;
    int unit = 0;
    UIItemView::GetCarPrice(Car(100, 1.2f), 3, discount, value, unit);
    // The discount comes off the grown price: 172.8 x 0.96 = 165.888.
    EXPECT_NEAR(value, 165.888, 1e-4);
    EXPECT_EQ(UIItemView::FormatDiscount(discount), "-4.00%");
    EXPECT_EQ(UIItemView::FormatDiscount(0.201), "-20.10%");
}

TEST(ShopPriceTest, NoDiscountBeforeTheFirstUpgrade) {
    // coefficient^0 is 1, which would read as a 1 % discount.
    EXPECT_EQ(UIItemView::ComputeDiscount(1.35f, 0), 0);
    EXPECT_NEAR(UIItemView::ComputeDiscount(1.35f, 1), 0.0135, 1e-7);
}

TEST(ShopPriceTest, PricesStayInNormalForm) {
    ItemNodeData car = Car(900, 1.5f);
    car.PricesUnit = 1;  // 900K
    double value = 0;
    int unit = 0;
    // 900K x 1.5^20 = 2.99 billion: past a million of the unit, so one unit up.
    UIItemView::GetCarPrice(car, 20, 0, value, unit);
    EXPECT_EQ(unit, 2);
    EXPECT_LT(value, 1e6);
    // The unit moved, so both sides are compared as plain coins: about 2992.7 of unit 2 is 2.99
    // billion.
    EXPECT_NEAR(Plain(value, unit) / (900e3 * std::pow(1.5, 20)), 1, 1e-9);
}

TEST(ShopPriceTest, UpgradePriceAndShownEarningGrowPerUpgrade) {
    ItemNodeData car;
    car.PricesUpgrade = 250;
    car.PriceUpgradeCoefficient = 1.6f;
    car.ProfitPerSec = 2;
    car.ProfitPerUpgradeCoefficient = 1.25f;
    double value = 0;
    int unit = 0;
    UIItemView::GetUpgradePrice(car, 2, 0.1, value, unit);
    // Two upgrades at 10 % off: 250 x 0.9 x 2.56 = 576.
    EXPECT_NEAR(value, 250 * 0.9 * 1.6 * 1.6, 1e-3);
    UIItemView::GetShownEarning(car, 3, value, unit);
    EXPECT_NEAR(value, 2 * 1.25 * 1.25 * 1.25, 1e-5);
}

TEST(ShopPriceTest, TheTwoNewestLevelsSellForDiamondsAndLaterOnesAreLocked) {
    using State = UIItemView::SaleState;
    struct Case {
        int level, highest;
        State expected;
    };
    // With highest level 7, levels 6 and 7 cost diamonds. With highest 1 or 2 there is no coin
    // level yet; level 1 becomes one at highest 3.
    const std::vector<Case> cases = {
        {1, 7, State::Coins},    {5, 7, State::Coins},  {6, 7, State::Diamonds}, {7, 7, State::Diamonds},
        {8, 7, State::Locked},   {30, 7, State::Locked}, {1, 1, State::Diamonds}, {1, 2, State::Diamonds},
        {2, 1, State::Locked},   {1, 3, State::Coins},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UIItemView::GetSaleState(c.level, c.highest), c.expected) << "level " << c.level << " of " << c.highest;
}
