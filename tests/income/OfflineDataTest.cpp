// The offline table's two lookups and the checks that keep a broken data/offline.json
// out of the game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/DataLoader.h"
#include "income/OfflineData.h"

namespace {

// Fills the table directly, going round Parse and its checks, so the lookups can also be tried on
// an empty table, which Parse refuses. Each row reads first hour, last hour, percent.
OfflineData Table(std::vector<OfflineProperty> rows) {
    OfflineData data;
    data._OfflineProperties = std::move(rows);
    return data;
}

TEST(OfflineDataTest, TheShareComesFromTheRowTheHoursSelect) {
    // Rows with a gap (hours 2 and 3 belong to none) and an end at hour 6.
    const OfflineData data = Table({{0, 1, 100}, {4, 6, 50}});
    struct Case {
        int hours;
        float share;
    };
    // The percent comes back as a fraction, so 50 gives 0.5. A row is picked by its first hour
    // alone: hour 2 lies past the end of {0, 1} but before the start of {4, 6}, so the first row
    // still answers with 1.0.
    const std::vector<Case> cases = {
        {0, 1.0f},   // under an hour: the row of hour 0
        {1, 1.0f},   // the row's last hour
        {2, 1.0f},   // in the gap: the last row whose first hour has passed
        {4, 0.5f},   // the next row's first hour
        {6, 0.5f},
        {30, 0.5f},  // beyond every row: the last row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hours);
        EXPECT_FLOAT_EQ(data.GetPercentProfit(c.hours), c.share);
    }
    // With no row to fall back on, the share is zero rather than full pay.
    EXPECT_FLOAT_EQ(Table({}).GetPercentProfit(3), 0.0f);
}

TEST(OfflineDataTest, TheLargestLastHourOfAnyRowCapsTheTimeCounted) {
    const OfflineData data = Table({{0, 1, 100}, {2, 8, 70}});
    // The cap is the largest Max_time in seconds, here 8 * 3600 = 28800. Anything up to it passes
    // through with its fraction kept, and three days (259200 s) come back as 28800.
    EXPECT_DOUBLE_EQ(data.GetMaxSeconds(1800.5), 1800.5);
    EXPECT_DOUBLE_EQ(data.GetMaxSeconds(8 * 3600.0), 8 * 3600.0);
    EXPECT_DOUBLE_EQ(data.GetMaxSeconds(3 * 86400.0), 8 * 3600.0);
    EXPECT_DOUBLE_EQ(data.GetMaxSeconds(-60), -60) << "a clock set back stays negative, so it pays nothing";
    EXPECT_DOUBLE_EQ(Table({{0, 0, 100}}).GetMaxSeconds(5000), 0) << "a zero cap counts no time";
    EXPECT_DOUBLE_EQ(Table({}).GetMaxSeconds(5000), 0);
}

TEST(OfflineDataTest, BrokenTablesNameTheFieldAndTheProblem) {
    struct Case {
        const char* name;
        const char* document;
        // Text the error message has to contain. "[1].Min_Time" also fixes the row index: the
        // second row starts at hour 2 while the first runs to hour 4, so the second one is blamed.
        const char* field;
    };
    const std::vector<Case> cases = {
        {"no table", R"({})", "_OfflineProperties"},
        {"empty table", R"({"_OfflineProperties": []})", "_OfflineProperties"},
        {"row ending before it starts",
         R"({"_OfflineProperties": [{"Min_Time": 3, "Max_time": 2, "PercentProfit": 50}]})", "Max_time"},
        {"negative hours", R"({"_OfflineProperties": [{"Min_Time": -1, "Max_time": 2, "PercentProfit": 50}]})",
         "Min_Time"},
        {"rows out of order",
         R"({"_OfflineProperties": [{"Min_Time": 0, "Max_time": 4, "PercentProfit": 100},
                                    {"Min_Time": 2, "Max_time": 6, "PercentProfit": 50}]})",
         "[1].Min_Time"},
        {"share above the online rate",
         R"({"_OfflineProperties": [{"Min_Time": 0, "Max_time": 2, "PercentProfit": 150}]})", "PercentProfit"},
        {"negative share", R"({"_OfflineProperties": [{"Min_Time": 0, "Max_time": 2, "PercentProfit": -5}]})",
         "PercentProfit"},
        {"share not a number",
         R"({"_OfflineProperties": [{"Min_Time": 0, "Max_time": 2, "PercentProfit": "all"}]})", "PercentProfit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Every document is well-formed JSON, so the refusal has to come from
            // OfflineData::Parse. It must arrive as a DataError: a bare nlohmann exception, for
            // the share "all" say, would miss the catch below and fail the test.
            OfflineData::Parse(nlohmann::json::parse(c.document), engine::DataContext::ForFile("offline.json"));
            // Non-fatal, so the remaining cases still run after one table is wrongly accepted.
            ADD_FAILURE() << "accepted";
        } catch (const engine::DataError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find("offline.json"), std::string::npos) << message;
            EXPECT_NE(message.find(c.field), std::string::npos) << message;
        }
    }
}

TEST(OfflineDataTest, AGoodTableLoadsRowByRow) {
    // Last hours are inclusive, so a row ending at 1 followed by one starting at 2 leaves no gap
    // and no overlap.
    const OfflineData data = OfflineData::Parse(
        nlohmann::json::parse(R"({"_OfflineProperties": [{"Min_Time": 0, "Max_time": 1, "PercentProfit": 100},
                                                          {"Min_Time": 2, "Max_time": 5, "PercentProfit": 60}]})"),
        engine::DataContext::ForFile("offline.json"));
    // Fatal on purpose: the lines below index row 1.
    ASSERT_EQ(data._OfflineProperties.size(), 2u);
    EXPECT_EQ(data._OfflineProperties[1].Min_Time, 2);
    EXPECT_EQ(data._OfflineProperties[1].Max_time, 5);
    EXPECT_EQ(data._OfflineProperties[1].PercentProfit, 60);
}

}  // namespace
