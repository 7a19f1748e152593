// Earnings as the player sees them in the game scene: taps, the idle trickle, laps and
// the income per second.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "board/FXCoin.h"
#include "board/ItemNodeData.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "frame/ApplicationManager.h"
#include "frame/GameData.h"
#include "income/EarningManager.h"
#include "income/EquipmentData.h"
#include "state/PlayerData.h"
#include "tests/harness/GameHarness.h"

namespace {

using carmerge::testing::GameHarness;
using carmerge::testing::HarnessOptions;

// Level-1 cars: `profit` coins a second, a 4 s lap (idle payouts every 2 s).
HarnessOptions LevelOneCars(float profit) {
    HarnessOptions options;
    options.completeFirstTutorial = true;
    options.editData = [profit](carmerge::SceneData& data) {
        for (ItemNodeData& entry : data.catalogue._ItemNodeDatas) {
            if (entry.Level != 1) continue;
            entry.PerCircleTime = 4;
            entry.ProfitPerSec = profit;
            entry.ProfitPerSecUnit = 0;
        }
    };
    return options;
}

double StoredCoins() { return std::stod(PlayerData::LoadPref(PlayerData::KeyCoins, std::string("0"))); }

// The floating texts of pool `id` now shown.
std::vector<std::string> ShownTexts(GameHarness& game, PoolEnums::PoolId id) {
    std::vector<std::string> texts;
    for (const auto& object : game.World().objects()) {
        const FXCoin* fx = object->GetComponent<FXCoin>();
        if (fx && object->activeInHierarchy() && fx->_PoolId == static_cast<std::int32_t>(id))
            texts.push_back(fx->_TextCoins->text());
    }
    return texts;
}

TEST(EarningSceneTest, ATapOnASlowCarStillPaysOneCoinWhenItLands) {
    GameHarness game(LevelOneCars(1));  // a tap is worth 1 x 4 x 0.05 = 0.2 coins
    ASSERT_NE(game.PlaceCar(1, 0, 0), nullptr);
    game.Tap(game.CellPoint(0, 0));
    EXPECT_EQ(game.CoinsTotal(), 0) << "credited when the coin lands, not before";
    EXPECT_EQ(ShownTexts(game, PoolEnums::PoolId::FxUIRaiseGold), std::vector<std::string>{"+$1"});
    game.RunSeconds(0.8);
    EXPECT_DOUBLE_EQ(game.CoinsTotal(), 1);
    EXPECT_DOUBLE_EQ(StoredCoins(), 1);
}

TEST(EarningSceneTest, ATapWorthTwelveCoinsIsCreditedInSixPiecesOfTwo) {
    GameHarness game(LevelOneCars(60));  // tap: 60 x 4 x 0.05 = 12 coins
    ASSERT_NE(game.PlaceCar(1, 0, 0), nullptr);
    game.Tap(game.CellPoint(0, 0));
    std::vector<double> steps;
    double last = game.CoinsTotal();
    for (int frame = 0; frame < 70; ++frame) {  // the idle payouts start after 2 s at the earliest
        game.RunFrames(1);
        if (game.CoinsTotal() != last) steps.push_back(game.CoinsTotal() - last);
        last = game.CoinsTotal();
    }
    EXPECT_EQ(steps, std::vector<double>(6, 2.0));
    EXPECT_DOUBLE_EQ(StoredCoins(), 12);
}

TEST(EarningSceneTest, AParkedCarTricklesAtLeastOneCoinEveryHalfLapWithoutSavingIt) {
    GameHarness game(LevelOneCars(1));  // idle payout: 1 x 4 x 0.1 = 0.4, paid as 1 coin
    ASSERT_NE(game.PlaceCar(1, 0, 0), nullptr);
    const double placed = game.World().time().time;
    game.RunSeconds(1.9);
    EXPECT_EQ(game.CoinsTotal(), 0);
    // First payout after a random delay under 1 s and one 2 s period, then every 2 s:
    // five by 11.5 s, the sixth comes after 12 s.
    bool textShown = false;
    while (game.World().time().time < placed + 11.5) {
        game.RunFrames(1);
        const std::vector<std::string> texts = ShownTexts(game, PoolEnums::PoolId::FxRaiseGold);
        textShown = textShown || (texts.size() == 1 && texts.front() == "$1");
    }
    EXPECT_DOUBLE_EQ(game.CoinsTotal(), 5);
    EXPECT_TRUE(textShown) << "each idle payout shows its amount above the car";
    EXPECT_DOUBLE_EQ(StoredCoins(), 0) << "the idle trickle waits for the next save of coins";

    // The next tap's landing saves the balance with the trickle in it.
    game.Tap(game.CellPoint(0, 0));
    ASSERT_TRUE(game.RunUntil([] { return StoredCoins() > 0; }, 1));
    EXPECT_GE(StoredCoins(), 6);
    EXPECT_DOUBLE_EQ(StoredCoins(), game.CoinsTotal());
}

TEST(EarningSceneTest, ACarOnTheTrackEarnsOnlyFromLaps) {
    GameHarness game(LevelOneCars(1));
    ASSERT_NE(game.PlaceCar(1, 0, 0), nullptr);
    game.DragTo(game.CellPoint(0, 0), game.TrackPoint());
    game.RunSeconds(3.3);  // before the first lap: no idle payout of the hidden car
    EXPECT_EQ(game.CoinsTotal(), 0);
}

TEST(EarningSceneTest, TheLapPaysTheEquipmentBonusAndIsSaved) {
    HarnessOptions options = LevelOneCars(10);
    options.preparePlayer = [] {
        PlayerData::SaveEquipmentUpgrade(static_cast<int>(AbilityId::IncreaseEarnCoins), 2);
    };
    GameHarness game(options);
    const EquipmentData* turbo = game.Data()->EquipmentData.GetData(AbilityId::IncreaseEarnCoins);
    ASSERT_NE(turbo, nullptr);
    const double bonus = std::pow(static_cast<double>(turbo->UpgradeCoefficient), 2);  // percent
    ASSERT_NE(game.PlaceCar(1, 0, 0), nullptr);
    game.DragTo(game.CellPoint(0, 0), game.TrackPoint());
    ASSERT_TRUE(game.RunUntil([&] { return game.CoinsTotal() > 0; }, 5));
    EXPECT_NEAR(game.CoinsTotal(), 40 * (1 + bonus / 100), 1e-6);
    game.Restart();
    EXPECT_NEAR(game.CoinsTotal(), 40 * (1 + bonus / 100), 1e-6);
}

TEST(EarningSceneTest, RecallingOneOfTwoRunningCarsTakesExactlyOneCarsProfitOffTheIncome) {
    GameHarness game(LevelOneCars(10));
    ASSERT_NE(game.Earning(), nullptr);
    EXPECT_EQ(game.Earning()->GetProfitPerSec(), "$0.00");
    for (int column = 0; column < 2; ++column) {
        ASSERT_NE(game.PlaceCar(1, 0, column), nullptr);
        game.DragTo(game.CellPoint(0, column), game.TrackPoint());
        game.RunSeconds(0.3);
    }
    EXPECT_DOUBLE_EQ(game.Earning()->_ProfitPerSec, 20);
    EXPECT_NEAR(game.Earning()->ProfitPerSec(), 20.2, 1e-9) << "1 percent bonus at equipment level 0";
    EXPECT_EQ(game.Earning()->GetProfitPerSec(), "$20.20");

    game.Tap(game.CellPoint(0, 0));  // the busy car calls its twin home
    game.RunSeconds(0.5);
    EXPECT_DOUBLE_EQ(game.Earning()->_ProfitPerSec, 10);
    EXPECT_NEAR(game.Earning()->ProfitPerSec(), 10.1, 1e-9);
    EXPECT_EQ(game.Earning()->GetProfitPerSec(), "$10.10");
}

}  // namespace
