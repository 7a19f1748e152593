// Lap payout texts stay readable: short amounts, under the HUD's top bar, and stacked
// instead of piled up when cars finish their laps together.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "board/FXCoin.h"
#include "board/GameManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "frame/PoolEnums.h"
#include "income/EarningManager.h"
#include "income/GameMovingManager.h"
#include "state/PlayerData.h"
#include "tests/harness/GameHarness.h"
#include "ui/UIGameManager.h"

namespace {

using carmerge::testing::GameHarness;
using carmerge::testing::HarnessOptions;
using engine::Vector3;
using Rising = GameMovingManager::RisingText;

// Holds the placement limits the cases below are worked out against. A text starts at a centre
// height, rises 1 unit in 0.5 s and is 0.5 tall, so its centre must start no higher than 6 - 1 -
// 0.25 = 4.75 and no lower than 1.5 + 0.25 = 1.75. Changing a value here shifts the expected
// heights in the table.
GameMovingManager::PayoutRoom Room() {
    GameMovingManager::PayoutRoom room;
    room.top = 6;
    room.bottom = 1.5f;
    room.lineHeight = 0.5f;
    room.width = 1.6f;
    room.rise = 1;
    room.riseSeconds = 0.5f;
    return room;
}

struct PlaceCase {
    const char* name;
    Vector3 wanted;
    std::vector<Rising> rising;  // shown at the given time; "now" is 10 s
    float expectedY;
};

TEST(PayoutTextRuleTest, TextsStayUnderTheTopAndStackBelowTextsTheyWouldRunInto) {
    const double now = 10;
    // Where two rules clash the floor wins: in the last case a full line below 2 would be 1.5,
    // which would put the lower edge at 1.25, so the text stays at 1.75 and accepts some overlap.
    // Texts 2 apart sideways are wider apart than the 1.6 width and ignore each other.
    const PlaceCase cases[] = {
        {"alone and low enough: where asked", {0, 3, 0}, {}, 3},
        {"near the top: its rise ends under it", {0, 5.5f, 0}, {}, 6 - 1 - 0.25f},
        {"shown at the same moment and place: a line below", {0, 3, 0}, {{{0.2f, 3, 0}, now}}, 2.5f},
        {"third of a bunch: below both", {0, 3, 0}, {{{0, 3, 0}, now}, {{0.1f, 2.5f, 0}, now}}, 2},
        {"beside the other: unmoved", {0, 3, 0}, {{{2, 3, 0}, now}}, 3},
        // Half-way up the other eased most of its rise, but the new one would still
        // catch up with it before it ends: it starts 0.25 below where asked.
        {"other half-way up: still caught up with", {0, 3, 0}, {{{0, 3, 0}, now - 0.25}}, 2.75f},
        {"other nearly done: unmoved", {0, 3, 0}, {{{0, 3, 0}, now - 0.4}}, 3},
        {"other gone: unmoved", {0, 3, 0}, {{{0, 3, 0}, now - 0.6}}, 3},
        {"a line above the other as it is now: unmoved", {0, 3.9f, 0}, {{{0, 3, 0}, now - 0.1}}, 3.9f},
        {"never below the floor", {0, 2, 0}, {{{0, 2, 0}, now}}, 1.75f},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Vector3 at = GameMovingManager::PlacePayoutText(c.wanted, now, c.rising, Room());
        EXPECT_NEAR(at.y, c.expectedY, 1e-4);
        // Only the height may change; stacking never moves a text sideways.
        EXPECT_FLOAT_EQ(at.x, c.wanted.x);
    }
}

TEST(PayoutTextRuleTest, AmountsTakeTheShortFormWithTheGamesSuffixes) {
    GameHarness game;
    struct Case {
        double value;
        int unit;
        const char* expected;
    };
    // The unit counts steps of a thousand, so 42826 with unit 2 is 42826 million, or 42.8B.
    // Rounding can carry into the next suffix: 999.6 would round to 1000 and so becomes 1.00K,
    // while 999.4 stays 999. From a thousand up, three digits are kept.
    const Case cases[] = {
        {40.4, 0, "$40"},         {999.4, 0, "$999"},       {999.6, 0, "$1.00K"},
        {5400, 0, "$5.40K"},      {1000000, 0, "$1.00M"},   {42826, 2, "$42.8B"},
        {523412, 1, "$523M"},     {1234, 1, "$1.23M"},      {999999, 4, "$1.00ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(EarningManager::ShortCashText(c.value, c.unit), c.expected);
    }
}

// Level-1 cars lap in 3 s; the player is high enough to run many at once.
HarnessOptions BunchedCars() {
    HarnessOptions options;
    options.completeFirstTutorial = true;
    options.preparePlayer = [] { PlayerData::Level = 20; };
    options.editData = [](carmerge::SceneData& data) {
        for (ItemNodeData& entry : data.catalogue._ItemNodeDatas) {
            // Only the level-1 entries change, as the test places no other level.
            if (entry.Level != 1) continue;
            entry.PerCircleTime = 3;
            entry.ProfitPerSec = 10;
            entry.ProfitPerSecUnit = 0;
        }
    };
    return options;
}

std::vector<engine::WorldRect> LapTexts(GameHarness& game) {
    std::vector<engine::WorldRect> texts;
    for (const auto& object : game.World().objects()) {
        // Objects without this component give null and are skipped, as are inactive ones and
        // effects from other pools.
        const FXCoin* fx = object->GetComponent<FXCoin>();
        if (fx && object->activeInHierarchy() && fx->_PoolId == static_cast<std::int32_t>(PoolEnums::PoolId::FxRaiseGold))
            texts.push_back(engine::DrawnArea(*object));
    }
    return texts;
}

// The comparisons are strict, so texts whose edges just touch do not overlap. Stacking exactly one
// line apart therefore passes.
bool Overlap(const engine::WorldRect& a, const engine::WorldRect& b) {
    return a.xMin < b.xMax && b.xMin < a.xMax && a.yMin < b.yMax && b.yMin < a.yMax;
}

TEST(PayoutTextSceneTest, LapTextsOfBunchedCarsNeitherPileUpNorSlideUnderTheHud) {
    GameHarness game(BunchedCars());
    // With a lower limit the fifth car would be refused and the bunch would be too small.
    ASSERT_GE(game.Board()->_MaxBaseActive, 5);
    // Five cars sent one right after the other run nose to tail and finish together.
    for (int column = 0; column < 4; ++column) game.PlaceCar(1, 0, column);
    game.PlaceCar(1, 1, 0);
    for (int column = 0; column < 4; ++column) game.DragTo(game.CellPoint(0, column), game.TrackPoint(), 1);
    game.DragTo(game.CellPoint(1, 0), game.TrackPoint(), 1);
    ASSERT_EQ(game.Track()->GetMovingCount(), 5);

    const engine::GameObject* bar = engine::GameObject::Find(std::string(UIGameManager::kTopBar));
    ASSERT_NE(bar, nullptr);
    const float hudBottom = engine::DrawnArea(*bar).yMin;

    std::size_t mostAtOnce = 0;
    // 4 * 3 * 60 is 720 frames: four laps of 3 s at 60 frames a second. Checking after every
    // single frame catches an overlap that lasts only a moment during the rise.
    for (int frame = 0; frame < 4 * 3 * 60; ++frame) {
        game.RunFrames(1);
        const std::vector<engine::WorldRect> texts = LapTexts(game);
        mostAtOnce = std::max(mostAtOnce, texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            ASSERT_LE(texts[i].yMax, hudBottom + 1e-3f) << "frame " << frame;
            for (std::size_t j = i + 1; j < texts.size(); ++j)
                ASSERT_FALSE(Overlap(texts[i], texts[j])) << "frame " << frame << ": texts " << i << " and " << j;
        }
    }
    // Without this the test could pass with no texts on screen, since the checks in the loop say
    // nothing about an empty list.
    EXPECT_GE(mostAtOnce, 3u) << "the laps did come together";
}

}  // namespace
