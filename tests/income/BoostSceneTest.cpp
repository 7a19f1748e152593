// Time jumps: the payout rule, and the boost panel in the game scene played through
// the HUD's boost button and a row's real buy button: it pays the income of the jump's
// seconds at once for its diamond price, refuses without the diamonds, and is closed
// to players below its level.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "board/GameManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"
#include "frame/GameConfig.h"
#include "income/BoostData.h"
#include "income/BoostManager.h"
#include "income/BoostProperty.h"
#include "income/EarningManager.h"
#include "income/EquipmentData.h"
#include "state/PlayerData.h"
#include "tests/harness/GameHarness.h"
#include "ui/ApplicationLanguage.h"
#include "ui/UIGameManager.h"

namespace {

using carmerge::testing::GameHarness;
using carmerge::testing::HarnessOptions;

// World position of an object, used as the point to tap.
engine::Vector3 At(const engine::GameObject* object) { return object->transform()->position(); }

// The payout is max(rate, one coin) x seconds, then brought to a unit. For 2,000 a second over a
// day that is 2,000 x 86,400 = 172,800,000, written as 172,800 at unit 1.
TEST(BoostPayoutTest, AJumpPaysTheIncomeOfItsSecondsAndAtLeastOneCoinASecond) {
    struct Case {
        const char* name;
        double rate;
        int rateUnit;
        int jump;
        double payout;
        int payoutUnit;
    };
    // A value moves up a unit only once it is large enough: 1.5 x 604,800 = 907,200 stays at unit
    // 0, while 3K x 2,592,000 = 7,776,000 at unit 1 becomes 7,776 at unit 2. The unknown jump
    // expects 0, so the minimum of one coin applies to each second and not to the payout as a
    // whole.
    const std::vector<Case> cases = {
        {"0.4 coins a second count as one", 0.4, 0, static_cast<int>(TimeJumpId::OneDay), 86'400, 0},
        {"no income yet", 0, 0, static_cast<int>(TimeJumpId::OneDay), 86'400, 0},
        {"2,000 a second for a day", 2'000, 0, static_cast<int>(TimeJumpId::OneDay), 172'800, 1},
        {"1.5 a second for a week", 1.5, 0, static_cast<int>(TimeJumpId::SevenDay), 907'200, 0},
        {"0.5K a second for fourteen days", 0.5, 1, static_cast<int>(TimeJumpId::FourteenDay), 604'800, 1},
        {"3K a second for thirty days", 3, 1, static_cast<int>(TimeJumpId::ThirtyDay), 7'776, 2},
        {"an unknown jump pays nothing", 2'000, 0, 9, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from -1 makes a result that is never written fail, even in the case that
        // expects 0.
        double payout = -1;
        int unit = -1;
        BoostProperty::GetPayout(c.rate, c.rateUnit, TimeJump::GetSeconds(c.jump), payout, unit);
        EXPECT_DOUBLE_EQ(payout, c.payout);
        EXPECT_EQ(unit, c.payoutUnit);
    }
}

// A player at `level` holding `diamonds` with one car on the track earning exactly
// `profit` coins a second: the earnings bonus is taken out of the data, and the lap is
// so long that no lap pays while the test runs.
HarnessOptions Player(int level, int diamonds, float profit) {
    HarnessOptions options;
    options.completeFirstTutorial = true;
    options.editData = [profit](carmerge::SceneData& data) {
        for (ItemNodeData& entry : data.catalogue._ItemNodeDatas) {
            if (entry.Level != 1) continue;
            // At 10,000 s a lap cannot end within the few seconds a test plays, so a change in the
            // coin total comes from the jump alone.
            entry.PerCircleTime = 10'000;
            entry.ProfitPerSec = profit;
            entry.ProfitPerSecUnit = 0;
        }
        // Without the row the bonus is 0. With it, even equipment level 0 would add a percentage
        // and the income would no longer equal `profit`.
        std::erase_if(data.equipment._EquipmentData,
                      [](const EquipmentData& row) { return row.AbilityId == AbilityId::IncreaseEarnCoins; });
    };
    options.preparePlayer = [level, diamonds] {
        // Both the fields and their stored copies are written, so they agree whichever of them the
        // game reads at its start.
        PlayerData::Level = level;
        PlayerData::Diamonds = diamonds;
        PlayerData::SaveLevel();
        PlayerData::SaveDiamonds();
    };
    return options;
}

// Plays the game up to the point where a car is earning, then offers the steps a player takes:
// open the panel, find a row, buy it.
class BoostScene {
public:
    // The car must be on the track before the panel opens, because the payouts follow the income
    // at opening. The half second lets the car start its run and count towards that income.
    explicit BoostScene(HarnessOptions options) : game(std::move(options)) {
        game.PlaceCar(1, 0, 0);
        game.DragTo(game.CellPoint(0, 0), game.TrackPoint());
        game.RunSeconds(0.5);
    }
    BoostManager* Panel() const { return BoostManager::Instance(); }
    // Taps the HUD button whether or not the panel will open, so callers check IsOpen()
    // themselves. A failed ASSERT here leaves only this method, and the calling test goes on.
    void Open() {
        engine::GameObject* button = nullptr;
        // Only direct children of the UI manager are searched, so the button has to stay directly
        // below it under this exact name.
        for (engine::Transform* child : UIGameManager::Instance()->transform()->children())
            if (child->gameObject()->name() == "Boost") button = child->gameObject();
        ASSERT_NE(button, nullptr);
        game.Tap(At(button));
        game.RunFrames(1);
    }
    // Returns null when no row carries the jump, and skips empty slots in the list. Callers must
    // test the result before they pass it to Buy().
    BoostProperty* Row(TimeJumpId jump) const {
        for (const engine::Ref<BoostProperty>& row : Panel()->boost_properties)
            if (row && row->time_jump_id == static_cast<int>(jump)) return row.get();
        return nullptr;
    }
    void Buy(BoostProperty* row) {
        // Taps at the button's position instead of calling its handler, so the panel must be open
        // and the row not null.
        game.Tap(At(row->button_buy->gameObject()));
        game.RunSeconds(2);  // the coins fly to the counter
    }

    GameHarness game;
};

TEST(BoostSceneTest, ADayJumpAt2000CoinsASecondPays172800KAndCanBeBoughtAgain) {
    const int price = BoostData::Load().GetBoost(0)->price_diamonds;
    // Twice the price covers exactly two purchases, which leaves 0 diamonds at the end.
    BoostScene scene(Player(3, 2 * price, 2'000));
    ASSERT_DOUBLE_EQ(scene.game.Earning()->ProfitPerSec(), 2'000);
    scene.Open();
    ASSERT_TRUE(scene.Panel()->IsOpen());
    // The board takes no touches while the panel is open, so taps meant for a row cannot move
    // cars.
    EXPECT_FALSE(scene.game.Board()->_IsTouchReady);
    BoostProperty* day = scene.Row(TimeJumpId::OneDay);
    ASSERT_NE(day, nullptr);
    EXPECT_DOUBLE_EQ(day->profit, 172'800);
    EXPECT_EQ(day->profit_unit, 1);
    EXPECT_EQ(day->label_price_buy->text(), std::to_string(price));
    EXPECT_EQ(day->description_jump_time->text(), ApplicationLanguage::Text_description_time_jump_1_day);
    EXPECT_NE(day->description_value_coins->text().find("172800"), std::string::npos)
        << day->description_value_coins->text();

    // The total is compared as a difference, so coins held before the purchase do not matter.
    // 172,800 at unit 1 is 172,800,000 coins.
    const double before = scene.game.CoinsTotal();
    scene.Buy(day);
    EXPECT_DOUBLE_EQ(scene.game.CoinsTotal() - before, 172'800'000);
    EXPECT_EQ(scene.game.Diamonds(), price);
    EXPECT_EQ(UIGameManager::Instance()->_TextDiamonds->text(), std::to_string(price));
    EXPECT_TRUE(scene.Panel()->IsOpen());

    // The panel stayed open, so the same row can be tapped again without another Open().
    scene.Buy(day);
    EXPECT_DOUBLE_EQ(scene.game.CoinsTotal() - before, 2 * 172'800'000.0);
    EXPECT_EQ(scene.game.Diamonds(), 0);
}

TEST(BoostSceneTest, WithoutEnoughDiamondsAJumpAlertsAndPaysNothing) {
    const BoostData data = BoostData::Load();
    for (int i = 0; i < data.GetSize(); ++i) {
        const BoostRow& offered = *data.GetBoost(i);
        SCOPED_TRACE(offered.time_jump_id);
        // Each offer gets a fresh game with one diamond less than its price, the closest balance
        // that must still be refused.
        BoostScene scene(Player(3, offered.price_diamonds - 1, 2'000));
        scene.Open();
        BoostProperty* row = scene.Row(static_cast<TimeJumpId>(offered.time_jump_id));
        ASSERT_NE(row, nullptr);
        const double before = scene.game.CoinsTotal();
        // Capturing starts after the panel is open, so the message found below can only come from
        // the purchase.
        engine::LogCapture log;
        scene.Buy(row);
        EXPECT_TRUE(log.Contains("[Message] " + ApplicationLanguage::Text_description_not_enough_diamonds));
        EXPECT_EQ(scene.game.CoinsTotal(), before);
        EXPECT_EQ(scene.game.Diamonds(), offered.price_diamonds - 1);
    }
}

TEST(BoostSceneTest, ThePanelOpensFromItsLevelOnAndItsPayoutFollowsTheIncomeAtOpening) {
    // These levels are written out, while the accepted one further down comes from GameConfig. If
    // UnlockBoosterLevel changes, this list has to follow, and so does the level 3 used by the
    // other scene tests.
    for (int level : {1, 2}) {
        SCOPED_TRACE(level);
        BoostScene scene(Player(level, 100, 2'000));
        engine::LogCapture log;
        scene.Open();
        EXPECT_FALSE(scene.Panel()->IsOpen());
        EXPECT_TRUE(scene.game.Board()->_IsTouchReady);
        EXPECT_TRUE(log.Contains("[Message] "));
    }
    // With 0 diamonds the panel still opens, since only the level gates it. The income of 0.4
    // counts as one coin a second: 86,400 for a day, and 2,592,000 for thirty days, shown as 2,592
    // at unit 1.
    BoostScene scene(Player(GameConfig::UnlockBoosterLevel, 0, 0.4f));
    scene.Open();
    ASSERT_TRUE(scene.Panel()->IsOpen());
    EXPECT_DOUBLE_EQ(scene.Row(TimeJumpId::OneDay)->profit, 86'400);
    EXPECT_DOUBLE_EQ(scene.Row(TimeJumpId::ThirtyDay)->profit, 2'592);
    EXPECT_EQ(scene.Row(TimeJumpId::ThirtyDay)->profit_unit, 1);
    // The native-ad slot shows the network's ad with its call to action.
    scene.game.RunFrames(3);
    EXPECT_TRUE(scene.Panel()->_IsInitialize);
    EXPECT_TRUE(scene.Panel()->ad->activeSelf());
    EXPECT_EQ(scene.Panel()->install->text(), scene.game.Ads().nativeCallToAction);
}

}  // namespace
