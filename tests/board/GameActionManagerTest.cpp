/*
 * Checks how rewards reach the player: coin and diamond flights, bursts and floating texts,
 * experience, and the timed coin multiplier. A test calls an action on the fixture's manager, runs
 * frames until pieces land, then compares the live balance in PlayerData with what the store
 * holds, since crediting and saving happen at different moments. Pool counts show how many objects
 * left and came back. PlayerData, Contains and GameConfig are static and shared, so tests depend
 * on the reset in the fixture's SetUp.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "board/GameActionManager.h"
#include "engine/ui/Widgets.h"
#include "frame/ActionEventDispatcher.h"
#include "frame/Contains.h"
#include "frame/GameConfig.h"
#include "frame/PoolExtension.h"
#include "state/Helper.h"
#include "state/PlayerData.h"
#include "tests/board/GameActionTestFixture.h"

namespace {

using actiontest::ActionSceneTest;
using PoolEnums::PoolId;

const engine::Vector3 kStart{0, -2, 0};

// An amount with its unit, then the expected piece count and the value and unit of one piece. One
// unit step is a factor of 1000.
struct SplitCase {
    double coins;
    int unit;
    int pieces;
    double pieceValue;
    int pieceUnit;
};

// For 5 at unit 1 the amount becomes 5000 at unit 0, so six pieces carry about 833.33 each. For
// 3000 at unit 2 it becomes 3,000,000 at unit 1, or 500,000 per piece.
TEST(GameActionManagerSplitTest, SplitsCoinsIntoAtMostSixLoweredPieces) {
    const SplitCase cases[] = {
        {3.7, 0, 3, 3.7 / 3, 0},           // fewer than six coins: one piece per whole coin
        {0.6, 0, 0, 0, 0},                 // under one coin: nothing flies
        {6, 0, 6, 1, 0},
        {600, 0, 6, 100, 0},
        {5, 1, 6, 5000.0 / 6, 0},          // a higher unit always flies six pieces, lowered
        {3000, 2, 6, 500000, 1},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.coins) + " at unit " + std::to_string(c.unit));
        const int pieces = GameActionManager::CoinPieces(c.coins, c.unit);
        EXPECT_EQ(pieces, c.pieces);
        // The value of a piece is the amount divided by the piece count, so it is asked for only
        // when there is at least one piece.
        if (pieces == 0) continue;
        double value = 0;
        int unit = 0;
        GameActionManager::CoinPieceAmount(c.coins, c.unit, pieces, value, unit);
        EXPECT_NEAR(value, c.pieceValue, 1e-9);
        EXPECT_EQ(unit, c.pieceUnit);
    }
}

TEST_F(ActionSceneTest, CoinFlightCreditsEachPieceOnLandingAndSavesWithTheLast) {
    BuildScene();
    int refreshes = 0;
    ActionEventDispatcher::Instance()->RegisterEvent(
        ActionEnums::ActionID::RefreshUICoins, ActionCallback::Tagged(this, 1, [&](const ActionParam&) { ++refreshes; }));

    // 3.7 coins fly as three pieces of about 1.233 each, so the fraction is shared out and not
    // lost.
    actions_->InstanceFxCoins(kStart, actions_->GetPositionHubCoins(), 3.7, 0);
    EXPECT_DOUBLE_EQ(PlayerData::Coins, 0) << "nothing is credited before a piece lands";

    // Piece 0 lands after 0.1 s grow + 0.1 s pause + 0.5 s flight; the others follow 1/15 s apart.
    RunSeconds(0.72);
    // At 0.72 s only piece 0 has landed, at 0.7 s; piece 1 follows at about 0.767 s.
    EXPECT_NEAR(PlayerData::Coins, 3.7 / 3, 1e-9);
    EXPECT_EQ(refreshes, 1);
    EXPECT_DOUBLE_EQ(StoredCoins(), 0) << "only the last piece saves";

    // The last of the three lands at about 0.833 s, well before the 1.22 s reached here.
    RunSeconds(0.5);
    EXPECT_NEAR(PlayerData::Coins, 3.7, 1e-9);
    EXPECT_EQ(refreshes, 3);
    EXPECT_NEAR(StoredCoins(), 3.7, 1e-9) << "the last piece saves the balance";
    EXPECT_EQ(PoolManager::Instance()->PooledCount(static_cast<int>(PoolId::FxItem_Coins)), 6u)
        << "every piece went back to its pool";
}

TEST_F(ActionSceneTest, CoinFlightUnderOneCoinCreditsNothing) {
    BuildScene();
    // The fraction is dropped: no piece flies, so there is no landing that could credit it.
    actions_->InstanceFxCoins(kStart, actions_->GetPositionHubCoins(), 0.9, 0);
    RunSeconds(2);
    EXPECT_DOUBLE_EQ(PlayerData::Coins, 0);
}

TEST_F(ActionSceneTest, MissingPiecesAreNotCreditedAndAMissingLastPieceDoesNotSave) {
    // With two pieces and no expansion the pool cannot supply the six that 60 coins ask for.
    BuildScene(/*coinPieces=*/2, /*diamondPieces=*/10, /*expand=*/false);
    actions_->InstanceFxCoins(kStart, actions_->GetPositionHubCoins(), 60.0, 0);
    RunSeconds(2);
    EXPECT_NEAR(PlayerData::Coins, 20, 1e-9) << "two of six pieces of 10 flew";
    // Saving belongs to the sixth piece, which never flew, so the live balance of 20 stays out of
    // the store.
    EXPECT_DOUBLE_EQ(StoredCoins(), 0);
}

TEST_F(ActionSceneTest, DiamondFlightOfTwentyFiveCreditsTheRemainderAtOnceThenTwoPerPiece) {
    BuildScene();
    actions_->InstanceFxDiamonds(kStart, actions_->GetPositionHubDiamonds(), 25);
    // 25 splits into ten pieces of 2 and a remainder of 5. The remainder is credited inside the
    // call, before any frame runs.
    EXPECT_EQ(PlayerData::Diamonds, 5);

    // Piece i lands at i/15 + 0.2 + 0.2 + 1 s.
    std::vector<int> seen;
    for (int frame = 0; frame < 150; ++frame) {
        backend_->RunFrame();
        // Records the balance only when it changes. Landings are 1/15 s apart, so two of them
        // never share a frame and each change should be exactly one piece.
        if (seen.empty() || seen.back() != PlayerData::Diamonds) seen.push_back(PlayerData::Diamonds);
    }
    // Without at least two values the loop below would compare nothing and pass.
    ASSERT_GE(seen.size(), 2u);
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_EQ(seen[i] - seen[i - 1], 2) << "the counter rises by 2 with each landing";
    EXPECT_EQ(PlayerData::Diamonds, 25);
    EXPECT_EQ(StoredDiamonds(), 25);
}

TEST_F(ActionSceneTest, DiamondFlightOfSevenFliesSevenSinglePieces) {
    BuildScene();
    const std::size_t before = PoolManager::Instance()->PooledCount(static_cast<int>(PoolId::FxItem_Diamond));
    actions_->InstanceFxDiamonds(kStart, actions_->GetPositionHubDiamonds(), 7);
    EXPECT_EQ(PlayerData::Diamonds, 0);
    // All seven pieces leave the pool during the call, although they land one after another.
    EXPECT_EQ(PoolManager::Instance()->PooledCount(static_cast<int>(PoolId::FxItem_Diamond)), before - 7);
    // Piece 0 lands at 1.4 s and piece 1 at about 1.467 s, so 1.45 s falls between them. The
    // seventh lands at 1.8 s.
    RunSeconds(1.45);
    EXPECT_EQ(PlayerData::Diamonds, 1) << "the first piece landed alone";
    RunSeconds(1);
    EXPECT_EQ(PlayerData::Diamonds, 7);
}

TEST_F(ActionSceneTest, VisualFlightsCreditNothingAndCompleteOnceWhenTheLastPieceLands) {
    // Ten pieces are pooled so that the count of six comes from the flight's own limit and not
    // from an exhausted pool.
    BuildScene(/*coinPieces=*/10);
    int completed = 0;
    const std::size_t before = PoolManager::Instance()->PooledCount(static_cast<int>(PoolId::FxItem_Coins));
    actions_->InstanceFxCoins(kStart, actions_->GetPositionHubCoins(), 20, [&] { ++completed; });
    EXPECT_EQ(PoolManager::Instance()->PooledCount(static_cast<int>(PoolId::FxItem_Coins)), before - 6)
        << "a visual coin flight is capped at six pieces";
    RunSeconds(0.75);
    EXPECT_EQ(completed, 0);
    RunSeconds(1);
    // The callback runs once for the whole flight, not once for each of the six pieces.
    EXPECT_EQ(completed, 1);
    EXPECT_DOUBLE_EQ(PlayerData::Coins, 0);

    actions_->InstanceFxDiamonds(kStart, actions_->GetPositionHubDiamonds(), 3, [&] { ++completed; });
    RunSeconds(2.5);
    // The counter is shared by both flights, so 2 means one more completion for the three
    // diamonds.
    EXPECT_EQ(completed, 2);
    EXPECT_EQ(PlayerData::Diamonds, 0);
}

TEST_F(ActionSceneTest, BurstIsPlacedAndActivatedAndSkippedWhenThePoolIsMissing) {
    BuildScene();
    actions_->InstanceFxTapCoins(1, 2, 0);
    // No frame has run since the call, so the burst is still active and can be found.
    auto* active = world_->FindObjectOfType<PoolComponent>();  // active objects only
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->poolID, static_cast<int>(PoolId::FxTapCoins));
    engine::GameObject* burst = active->gameObject();
    EXPECT_FLOAT_EQ(burst->transform()->position().x, 1);
    EXPECT_FLOAT_EQ(burst->transform()->position().y, 2);
    // No FxTapBox pool in this scene: nothing happens and nothing throws.
    actions_->InstanceFxTapBox(1, 2, 0);
}

TEST_F(ActionSceneTest, FloatingTextRisesOneUnitThenGoesBackToItsPool) {
    BuildScene();
    const auto pool = static_cast<int>(PoolId::FxUIRaiseGold);
    const std::size_t before = PoolManager::Instance()->PooledCount(pool);
    actions_->FxDisplayGold(1, 2, 0, "+$12");
    EXPECT_EQ(PoolManager::Instance()->PooledCount(pool), before - 1);
    FXCoin* shown = world_->FindObjectOfType<FXCoin>();  // active objects only
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->_TextCoins->text(), "+$12");
    RunSeconds(0.25);
    // Halfway through, the text has left its start height of 2 and is on its way to 3.
    EXPECT_GT(shown->transform()->position().y, 2.1f);
    RunSeconds(0.3);
    EXPECT_EQ(PoolManager::Instance()->PooledCount(pool), before);
    // The pooled object is deactivated, not destroyed, so the pointer stays valid and still shows
    // the final height.
    EXPECT_NEAR(shown->transform()->position().y, 3, 1e-4);
}

// Fixes the top level at 3 and the experience need at 100, so the numbers below don't depend on
// level data. Both are set after the base SetUp, which begins by resetting process state.
class ExpTest : public ActionSceneTest {
protected:
    void SetUp() override {
        ActionSceneTest::SetUp();
        GameConfig::_MaxLevel = 3;
        Contains::ExpNeedReach = 100;
    }
};

TEST_F(ExpTest, ExperienceIsAddedAndSaved) {
    BuildScene();
    actions_->SetExp(40);
    actions_->SetExp(25);
    EXPECT_EQ(PlayerData::Exp, 65);
    EXPECT_EQ(PlayerData::Level, 1);
    // The default of -1 tells a value that was never saved from a saved 0.
    EXPECT_EQ(PlayerData::LoadPref(PlayerData::KeyExp, -1), 65);
}

TEST_F(ExpTest, ReachingTheNeedLevelsUpOnceAndKeepsTheSurplus) {
    BuildScene();
    // 250 less the need of 100 leaves 150. That is enough for another level, yet the surplus is
    // only stored.
    actions_->SetExp(250);
    EXPECT_EQ(PlayerData::Level, 2) << "at most one level per call";
    EXPECT_EQ(PlayerData::Exp, 150);
    EXPECT_EQ(PlayerData::LoadPref(PlayerData::KeyLevel, -1), 2);
    EXPECT_EQ(PlayerData::LoadPref(PlayerData::KeyExp, -1), 150);
}

TEST_F(ExpTest, NoExperienceAtTheTopLevel) {
    BuildScene();
    PlayerData::Level = 3;
    // At the top level the amount is discarded and does not pile up.
    actions_->SetExp(500);
    EXPECT_EQ(PlayerData::Exp, 0);
    EXPECT_EQ(PlayerData::Level, 3);
}

TEST_F(ActionSceneTest, MultiRewardTimeIsCappedAndDrivesTheSpeedMultiplier) {
    BuildScene();
    std::string tag;
    ActionEventDispatcher::Instance()->RegisterEvent(
        ActionEnums::ActionID::RefreshUIEquipments,
        ActionCallback::Tagged(this, 2, [&](const ActionParam& param) { tag = UnboxString(param); }));

    actions_->SetMultiRewardCoins(90);
    EXPECT_EQ(PlayerData::TotalTimeMultiRewardCoins, 90);
    EXPECT_FLOAT_EQ(Contains::MultiRewardFromSpeed, 4) << "coefficient 3 + 1";
    EXPECT_EQ(tag, "multi_reward_coins");
    const std::string stamp = PlayerData::_LastTimeMultiRewardCoins;
    EXPECT_EQ(stamp, Helper::GetUtcTimeString()) << "a new period starts from zero";

    // Moves the clock so that a start time written again by the second call would differ from the
    // first one.
    clock_->Advance(std::chrono::seconds(30));
    actions_->SetMultiRewardCoins(90);
    // Two grants of 90 make 180, or 150 without the 30 s that passed; either way the total stops
    // at 120.
    EXPECT_EQ(PlayerData::TotalTimeMultiRewardCoins, 120);
    EXPECT_EQ(PlayerData::_LastTimeMultiRewardCoins, stamp) << "a running period keeps its start";
    EXPECT_EQ(PlayerData::LoadPref(PlayerData::KeyTotalTimeMultiRewardCoins, -1), 120);

    // A large negative amount is held at 0 and ends the period; the multiplier then drops to 0,
    // not to 1.
    actions_->SetMultiRewardCoins(-500);
    EXPECT_EQ(PlayerData::TotalTimeMultiRewardCoins, 0);
    EXPECT_FLOAT_EQ(Contains::MultiRewardFromSpeed, 0);
}

}  // namespace
