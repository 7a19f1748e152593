// The item-level draw of gift boxes and the shipped odds tables.
#include <gtest/gtest.h>

#include <set>

#include "board/BoxData.h"
#include "board/RandomReward.h"
#include "engine/core/Random.h"

namespace {

// Checks how a player's level picks a row of weighted item levels, how a draw picks one entry of
// that row, and what happens when no row fits. Small tables built here fix the expected answers,
// and seeded random sources make each run repeat. The last two tests turn to the shipped odds and
// to the box pictures, including the error for a bad entry.
RandomReward Table(std::vector<RandomRewardProperty> rows) {
    RandomReward reward;
    reward._RewardProperties = std::move(rows);
    return reward;
}

}  // namespace

TEST(RandomRewardTest, RunningSumMapsEachDrawToItsLevel) {
    // The weights sum to 100, so draws run from 0 to 99: 0 to 69 give level 1, and 70 to 99 give
    // level 2.
    const RandomReward reward = Table({{4, {{1, 70}, {2, 30}}}});
    engine::RandomSource random(11);
    std::set<int> drawsSeen;
    for (int i = 0; i < 3000; ++i) {
        // Drawing from a copy leaves the real source untouched, so the table then gets the same
        // number.
        engine::RandomSource peek = random;  // the same state: the draw the table will make
        const int r = peek.Range(0, 100);
        drawsSeen.insert(r);
        EXPECT_EQ(reward.GetRandomItemLevel(4, random), r < 70 ? 1 : 2) << "draw " << r;
    }
    // Both edges of the boundary were exercised.
    EXPECT_TRUE(drawsSeen.count(69) && drawsSeen.count(70) && drawsSeen.count(0) && drawsSeen.count(99));
}

TEST(RandomRewardTest, PlayerBeyondTheTableDrawsFromItsLastRow) {
    const RandomReward reward = Table({{1, {{1, 1}}}, {2, {{1, 1}}}, {3, {{2, 1}}}, {4, {{3, 1}}}, {5, {{4, 1}}}});
    engine::RandomSource random(3);
    // Level 7 has no row and lies past the last one, 5, so that row's item level 4 is used.
    EXPECT_EQ(reward.GetRandomItemLevel(7, random), 4);
    EXPECT_EQ(reward.GetRandomItemLevel(5, random), 4);
}

TEST(RandomRewardTest, PlayerMissingBelowTheTableGetsLevelOne) {
    std::vector<RandomRewardProperty> rows;
    for (int level = 3; level <= 10; ++level) rows.push_back({level, {{level, 1}}});
    const RandomReward reward = Table(rows);
    engine::RandomSource random(3);
    // Level 2 has no row either, but the last row is for level 10, so the fallback to it does not
    // apply.
    EXPECT_EQ(reward.GetRandomItemLevel(2, random), 1);
    EXPECT_EQ(reward.GetRandomItemLevel(6, random), 6);
}

TEST(RandomRewardTest, AnEmptyRowIsPassedOver) {
    // The first row for level 4 has a total weight of 0 and cannot be drawn from; the search goes
    // on to the second.
    const RandomReward reward = Table({{4, {{9, 0}}}, {4, {{5, 10}}}, {6, {{8, 1}}}});
    engine::RandomSource random(3);
    EXPECT_EQ(reward.GetRandomItemLevel(4, random), 5);
    // The last row's own level is at least the player's: no draw from it.
    const RandomReward zeros = Table({{2, {{3, 0}}}, {3, {{4, 0}}}});
    EXPECT_EQ(zeros.GetRandomItemLevel(2, random), 1);
    EXPECT_EQ(zeros.GetRandomItemLevel(9, random), 1);  // the last row gives nothing
}

TEST(RandomRewardTest, ShippedOddsGiveCarsTheShopKnows) {
    for (const char* name : {"RandomReward", "RandomTouchBox"}) {
        const RandomReward reward = RandomReward::Load(name);
        engine::RandomSource random(5);
        // The range covers each highest level up to 30, with 50 draws apiece, as a single draw
        // could miss a bad entry.
        for (int highest = 1; highest <= 30; ++highest) {
            for (int i = 0; i < 50; ++i) {
                const int level = reward.GetRandomItemLevel(highest, random);
                EXPECT_GE(level, 1) << name;
                EXPECT_LE(level, highest) << name << ": a box above the player's best car";
            }
        }
    }
}

TEST(BoxDataTest, PicturesByKindAndLoadingErrors) {
    const BoxData shipped = BoxData::Load();
    // Stops the test at a null picture, because the names are read through these pointers next.
    for (BoxId id : {BoxId::RandomBox, BoxId::RewardBox, BoxId::ShopBox})
        ASSERT_NE(shipped.GetIcon(id), nullptr) << static_cast<int>(id);
    EXPECT_NE(shipped.GetIcon(BoxId::ShopBox)->name, shipped.GetIcon(BoxId::RewardBox)->name);

    BoxData partial;
    partial._BoxProperties = {{BoxId::ShopBox, {"boxes/box_3"}}};
    EXPECT_EQ(partial.GetIcon(BoxId::RandomBox), nullptr);

    try {
        BoxData::Parse(nlohmann::json::parse(R"({"_BoxProperties": [{"BoxId": "GoldBox", "Icon": "x"}]})"),
                       engine::DataContext("boxes.json"));
        // Without this the test would pass if parsing accepted the entry and threw nothing.
        ADD_FAILURE() << "an unknown box id was accepted";
    } catch (const engine::DataError& error) {
        const std::string message = error.what();
        // The message must name both the file and the field, so that a faulty data file can be
        // found from it.
        EXPECT_NE(message.find("boxes.json"), std::string::npos) << message;
        EXPECT_NE(message.find("BoxId"), std::string::npos) << message;
    }
}
