/*
 * Checks the tables that map currency and reward ids to icons, first with small inline JSON and
 * then with the shipped data file. Parse turns a JSON object into a table, and the lookup returns
 * a pointer to an icon, or null when the id has no row. Broken input raises a DataError whose file
 * and field come from the DataContext passed to Parse.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/data/DataLoader.h"
#include "frame/CurrencyImage.h"
#include "frame/RewardIcon.h"

namespace {

// Supplies the file name and the leading part of the field path in errors: a bad id in the first
// row is reported as CurrencyImage._CurrencyProperties[0].Id.
const engine::DataContext kAt("data/icons.json", "CurrencyImage");

TEST(IconTablesTest, FirstMatchingRowWinsAndAMissingIdHasNoIcon) {
    // Cash appears twice with different icons, so the lookup shows which row is used.
    const CurrencyImage currencies = CurrencyImage::Parse(nlohmann::json::parse(R"({"_CurrencyProperties": [
        {"Id": "Cash", "IconCurrency": "coin"},
        {"Id": "Diamonds", "IconCurrency": "diamond"},
        {"Id": "Cash", "IconCurrency": "second_coin"}]})"),
                                                          kAt);
    // Stops the test on null, because the next line dereferences the result.
    ASSERT_NE(currencies.GetIconCurrency(CurrencyId::Cash), nullptr);
    EXPECT_EQ(currencies.GetIconCurrency(CurrencyId::Cash)->name, "coin");
    EXPECT_EQ(currencies.GetIconCurrency(CurrencyId::Diamonds)->name, "diamond");
    EXPECT_EQ(currencies.GetIconCurrency(CurrencyId::Lock), nullptr);

    const RewardIcon rewards = RewardIcon::Parse(nlohmann::json::parse(R"({"_RewardIconProperties": [
        {"Id": "Box", "Icon": "box"}, {"Id": "SpeedUp", "Icon": "speed"}]})"),
                                                 engine::DataContext("data/icons.json", "RewardIcon"));
    EXPECT_EQ(rewards.GetIcon(RewardId::SpeedUp)->name, "speed");
    EXPECT_EQ(rewards.GetIcon(RewardId::X5RewardCoins), nullptr);
}

TEST(IconTablesTest, BrokenTablesAreRefusedNamingFileAndField) {
    struct Case {
        const char* json;
        const char* field;
    };
    // A missing table and an empty one are both refused. An id must be a known name: the number 2
    // is rejected just like the unknown name Gold.
    const Case cases[] = {
        {R"({})", "CurrencyImage._CurrencyProperties"},
        {R"({"_CurrencyProperties": []})", "CurrencyImage._CurrencyProperties"},
        {R"({"_CurrencyProperties": [{"Id": "Gold", "IconCurrency": "x"}]})", "CurrencyImage._CurrencyProperties[0].Id"},
        {R"({"_CurrencyProperties": [{"Id": 2, "IconCurrency": "x"}]})", "CurrencyImage._CurrencyProperties[0].Id"},
        {R"({"_CurrencyProperties": [{"Id": "Cash"}]})", "CurrencyImage._CurrencyProperties[0].IconCurrency"},
    };
    for (const Case& c : cases) {
        try {
            CurrencyImage::Parse(nlohmann::json::parse(c.json), kAt);
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const engine::DataError& error) {
            EXPECT_EQ(error.File(), "data/icons.json") << c.json;
            EXPECT_EQ(error.Field(), c.field) << c.json;
        }
    }
    EXPECT_THROW(RewardIcon::Parse(nlohmann::json::parse(R"({"_RewardIconProperties": [{"Id": "Gems", "Icon": "g"}]})"),
                                   engine::DataContext("data/icons.json", "RewardIcon")),
                 engine::DataError);
}

TEST(IconTablesTest, ShippedIconsCoverEveryCurrencyAndReward) {
    const auto file = std::filesystem::path(CARMERGE_SOURCE_DIR) / "data/icons.json";
    const CurrencyImage currencies = CurrencyImage::LoadFile(file);
    // The ids are listed by hand, so a new currency is covered only once it is added here; the
    // reward list below works the same way.
    for (CurrencyId id : {CurrencyId::Diamonds, CurrencyId::Coca, CurrencyId::Cash, CurrencyId::Ads, CurrencyId::Lock})
        EXPECT_NE(currencies.GetIconCurrency(id), nullptr) << static_cast<int>(id);
    const RewardIcon rewards = RewardIcon::LoadFile(file);
    for (RewardId id : {RewardId::X5RewardCoins, RewardId::Diamonds, RewardId::SpeedUp, RewardId::Box, RewardId::Cash})
        EXPECT_NE(rewards.GetIcon(id), nullptr) << static_cast<int>(id);
}

}  // namespace
