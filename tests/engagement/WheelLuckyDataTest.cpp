// The lucky wheel's draw, its lookups and target angles, and the start-up checks that
// keep a broken data/wheel.json out of the game.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/SceneData.h"
#include "engagement/WheelLuckyData.h"
#include "engagement/WheelLuckyManager.h"
#include "engine/core/Random.h"
#include "engine/data/DataLoader.h"

namespace {

using nlohmann::json;

WheelLuckyData Wheel(std::vector<WheelLuckyProperty> slices) {
    WheelLuckyData data;
    data._WheelLuckyProperties = std::move(slices);
    return data;
}

// The braces fill the property in its declared order: id, quantity, weight, picture. The draw
// tests leave the icon out, since only the lookups read it.
WheelLuckyProperty Slice(RewardId id, int quantity, int weight, const char* icon = "") {
    return {id, quantity, weight, engine::Sprite{icon}};
}

TEST(WheelLuckyDataTest, TheFirstSliceAtLeastTheDrawWinsAndSoTakesZeroToo) {
    const WheelLuckyData wheel = Wheel({Slice(RewardId::Diamonds, 1, 10), Slice(RewardId::SpeedUp, 1, 20),
                                        Slice(RewardId::Box, 1, 70)});
    engine::RandomSource random(7);
    std::vector<bool> seen(100, false);
    for (int i = 0; i < 5000; ++i) {
        // Copying the generator copies its state, so drawing from the copy tells the next number
        // without moving the real one on. The copy is taken afresh for each spin, so the two
        // cannot drift apart.
        engine::RandomSource peek = random;  // the same state: the r the wheel will draw
        const int r = peek.Range(0, 100);
        seen[static_cast<std::size_t>(r)] = true;
        // The bounds are running sums of the weights: 10, then 10 + 20 = 30, and the rest up to
        // 99. A draw of 10 still pays Diamonds and 11 is the first to pay SpeedUp, so the slices
        // get 11, 20 and 69 of the 100 numbers.
        const RewardId expected = r <= 10 ? RewardId::Diamonds : r <= 30 ? RewardId::SpeedUp : RewardId::Box;
        ASSERT_EQ(wheel.GetRandomReward(random), expected) << "r = " << r;
    }
    // Makes sure the draws really reached both sides of each bound; otherwise an off-by-one in the
    // comparison could pass unnoticed.
    for (int edge : {0, 10, 11, 30, 31, 99}) EXPECT_TRUE(seen[static_cast<std::size_t>(edge)]) << edge;
}

// 100,000 spins at a fixed seed against the counts the rule gives: the first slice has
// one chance more than its weight, the last one less. The critical value of the
// chi-square distribution at the 0.1 % level is 16.266 with 3 degrees of freedom and
// 13.816 with 2; a draw with the first-slice chance missing lands far above either.
TEST(WheelLuckyDataTest, OneHundredThousandSpinsFollowTheWeights) {
    struct Case {
        const char* name;
        std::vector<int> weights;
        double critical;
    };
    const std::vector<Case> cases = {
        {"ten, twenty, seventy", {10, 20, 70}, 13.816},
        {"the shipped shape", {30, 12, 33, 25}, 16.266},
    };
    // Must follow the numeric order of RewardId from 0, because the count below uses the drawn
    // reward's value as the index of its slice.
    const RewardId ids[] = {RewardId::X5RewardCoins, RewardId::Diamonds, RewardId::SpeedUp, RewardId::Box};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<WheelLuckyProperty> slices;
        int total = 0;
        for (std::size_t i = 0; i < c.weights.size(); ++i) {
            slices.push_back(Slice(ids[i], 1, c.weights[i]));
            total += c.weights[i];
        }
        const WheelLuckyData wheel = Wheel(slices);
        constexpr int kSpins = 100000;
        std::vector<int> counts(c.weights.size(), 0);
        engine::RandomSource random(20240314);
        for (int i = 0; i < kSpins; ++i) ++counts[static_cast<std::size_t>(wheel.GetRandomReward(random))];
        double chiSquare = 0;
        for (std::size_t i = 0; i < c.weights.size(); ++i) {
            // For 10, 20, 70 the chances become 11, 20 and 69, so 11,000, 20,000 and 69,000 spins
            // are expected. The one added and the one taken cancel out, which keeps the sum at the
            // total.
            int chances = c.weights[i];
            if (i == 0) ++chances;
            if (i + 1 == c.weights.size()) --chances;
            const double expected = static_cast<double>(kSpins) * chances / total;
            const double d = counts[i] - expected;
            // If the first slice won only 10,000 times instead of 11,000, it alone would add 1000
            // * 1000 / 11000, about 90.9, against a limit of 13.816.
            chiSquare += d * d / expected;
        }
        EXPECT_LT(chiSquare, c.critical);
    }
}

TEST(WheelLuckyDataTest, LookupsTakeTheFirstSliceOfAnIdAndNothingBeyondTheLast) {
    const WheelLuckyData wheel = Wheel({Slice(RewardId::Box, 2, 5, "boxes/box_1"), Slice(RewardId::Diamonds, 3, 5, "fx/diamond"),
                                        Slice(RewardId::Box, 9, 50, "boxes/box_3")});
    // Two slices of one id: the first is where the wheel stops and what it pays.
    EXPECT_EQ(wheel.GetIndexReward(RewardId::Box), 0);
    EXPECT_EQ(wheel.GetQuantity(RewardId::Box), 2);
    EXPECT_EQ(wheel.GetIcon(RewardId::Box)->name, "boxes/box_1");
    EXPECT_EQ(wheel.GetIndexReward(RewardId::Diamonds), 1);
    // An id on no slice: index 0, no icon.
    EXPECT_EQ(wheel.GetIndexReward(RewardId::SpeedUp), 0);
    // Index 0 is also the answer for a reward on the first slice, so the null icon is what tells a
    // missing id from a found one.
    EXPECT_EQ(wheel.GetIcon(RewardId::SpeedUp), nullptr);
    EXPECT_EQ(wheel.GetIcon(2)->name, "boxes/box_3");
    EXPECT_EQ(wheel.GetQuantity(2), 9);
    EXPECT_EQ(wheel.GetIcon(3), nullptr);
    EXPECT_EQ(wheel.GetQuantity(3), 0);
    EXPECT_EQ(wheel.GetIcon(-1), nullptr);
}

TEST(WheelLuckyDataTest, TheTargetIsTheSliceCentrePlusWholeTurns) {
    struct Case {
        int index, parts, rounds;
        float angle;
    };
    // First case: 360 / 8 gives 45 degrees a part, so the centre of place 2 is 22.5 + 90 = 112.5,
    // and three turns make 1192.5. In the last case the cut to 51 gives 796.5, where exact
    // division would give about 797.14.
    const std::vector<Case> cases = {
        {2, 8, 3, 22.5f + 90 + 360 * 3},
        {0, 8, 1, 22.5f + 360},
        {3, 4, 4, 45 + 270 + 360 * 4},
        {1, 7, 2, 25.5f + 51 + 720},  // whole degrees per part: 360 / 7 is 51
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + " of " + std::to_string(c.parts));
        EXPECT_FLOAT_EQ(WheelLuckyManager::TargetAngle(c.index, c.parts, c.rounds), c.angle);
    }
}

std::filesystem::path ShippedData() { return std::filesystem::path(CARMERGE_SOURCE_DIR) / "data"; }

// A broken wheel file stops the start-up, naming the file and the field.
TEST(WheelLuckyDataTest, BrokenWheelFilesAreRefusedAtStartUp) {
    struct Case {
        const char* name;
        std::function<void(json&)> breakIt;
        const char* field;
    };
    // Each case changes one field, so one rule is tested at a time: 3 parts still divide 360 but
    // are too few for the slices, while 7 are enough and leave a remainder of 3 degrees.
    const std::vector<Case> cases = {
        {"unknown reward", [](json& d) { d["_WheelLuckyProperties"][1]["Id"] = "Coins"; }, "_WheelLuckyProperties[1].Id"},
        {"a reward the wheel does not pay", [](json& d) { d["_WheelLuckyProperties"][2]["Id"] = "Cash"; },
         "_WheelLuckyProperties[2].Id"},
        {"zero weight", [](json& d) { d["_WheelLuckyProperties"][0]["Percent"] = 0; }, "_WheelLuckyProperties[0].Percent"},
        {"negative weight", [](json& d) { d["_WheelLuckyProperties"][3]["Percent"] = -5; },
         "_WheelLuckyProperties[3].Percent"},
        {"nothing to pay", [](json& d) { d["_WheelLuckyProperties"][1]["Quantity"] = 0; },
         "_WheelLuckyProperties[1].Quantity"},
        {"no slices", [](json& d) { d["_WheelLuckyProperties"] = json::array(); }, "_WheelLuckyProperties"},
        {"more slices than parts", [](json& d) { d["_MaxPartItem"] = 3; }, "_WheelLuckyProperties"},
        {"parts that do not tile the circle", [](json& d) { d["_MaxPartItem"] = 7; }, "_MaxPartItem"},
        {"speed of half a part", [](json& d) { d["_SpeedRotation"] = 45; }, "_SpeedRotation"},
        {"speed beyond half a part", [](json& d) { d["_SpeedRotation"] = 60; }, "_SpeedRotation"},
        {"no speed", [](json& d) { d["_SpeedRotation"] = 0; }, "_SpeedRotation"},
        {"no whole turn", [](json& d) { d["_MaxRoundRotation"] = 0; }, "_MaxRoundRotation"},
    };
    // mkdtemp overwrites the X's in place with the name of the directory it makes, so this must be
    // a writable array.
    char pattern[] = "/tmp/carmerge-wheel-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path root = std::filesystem::path(pattern) / "data";
    std::filesystem::copy(ShippedData(), root, std::filesystem::copy_options::recursive);
    const std::filesystem::path file = root / "wheel.json";
    const json shipped = json::parse(std::ifstream(file));
    engine::SetDataRoot(root);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json broken = shipped;
        c.breakIt(broken);
        // The stream is a temporary that closes at the end of this statement, so the text is
        // written out before Load opens the file.
        std::ofstream(file, std::ios::trunc) << broken.dump(2);
        try {
            carmerge::SceneData::Load();
            // Reached only when Load did not throw. ADD_FAILURE records the failure and goes on,
            // so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const engine::DataError& error) {
            EXPECT_EQ(std::filesystem::path(error.File()).filename(), "wheel.json") << error.what();
            EXPECT_EQ(error.Field(), c.field) << error.what();
        }
    }
    // The data root outlives this test, so it is reset before the copy it points to is deleted.
    engine::SetDataRoot({});
    std::filesystem::remove_all(root.parent_path());
}

}  // namespace
