// The coin-to-coca exchange played the way a player does: the HUD's coca counter opens
// it and its buttons are pressed with the real pointer. The field shows the coca amount
// chosen in blue while the coins cover it and in red when they do not; an exchange pays
// exactly its amount for exactly its coins, or is refused with a reason on screen.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "board/GameManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"
#include "frame/ApplicationManager.h"
#include "progression/CocaManager.h"
#include "progression/UICocaManager.h"
#include "state/PlayerData.h"
#include "tests/harness/GameHarness.h"
#include "ui/ApplicationLanguage.h"
#include "ui/UIGameManager.h"

namespace {

using carmerge::testing::GameHarness;
using carmerge::testing::HarnessOptions;

engine::Vector3 At(const engine::GameObject* object) { return object->transform()->position(); }

// Both helpers dereference the scene's instances, so they may be called only while a game with the
// exchange in it is running.
CocaManager& Exchange() { return *CocaManager::Instance(); }
UICocaManager& View() { return *Exchange()._UiCocaManager; }

// A failed assertion here leaves just this helper; the calling test goes on with its next line.
void OpenFromHud(GameHarness& game) {
    engine::GameObject* counter = engine::GameObject::Find("CocaBox");
    ASSERT_NE(counter, nullptr);
    game.Tap(At(counter));
    ASSERT_TRUE(Exchange().IsOpen()) << "the coca counter did not open the exchange";
}

// The view's button for a press of the player, by the operation it is bound to.
engine::Button* ButtonFor(const std::string& press) {
    UICocaManager& view = View();
    if (press == "Min") return view._ButtonMin.get();
    if (press == "Minus") return view._ButtonMinus.get();
    if (press == "Plus") return view._ButtonPlus.get();
    if (press == "Max") return view._ButtonMax.get();
    if (press == "Exchange") return view._ButtonExchange.get();
    if (press == "Close") return view._ButtonClose.get();
    // An unknown name gives null, which `Press` turns into a failure naming the press.
    return nullptr;
}

void Press(GameHarness& game, const std::string& press) {
    engine::Button* button = ButtonFor(press);
    ASSERT_NE(button, nullptr) << press;
    game.Tap(At(button->gameObject()));
}

std::string FieldText() { return View()._IPValueExchange->text(); }
// Compares with the view's own colour and leaves alpha out, so a fade does not change the answer.
bool FieldIsBlue() {
    const engine::Color c = View()._IPValueExchange->color;
    const engine::Color blue = View()._ColorAffordable;
    return c.r == blue.r && c.g == blue.g && c.b == blue.b;
}
bool FieldIsRed() {
    const engine::Color c = View()._IPValueExchange->color;
    const engine::Color red = View()._ColorUnaffordable;
    return c.r == red.r && c.g == red.g && c.b == red.b;
}

// Picks the on-screen messages out of the captured log by their mark and keeps the text after it,
// in order; lines without the mark are skipped.
std::vector<std::string> AlertsShown(const engine::LogCapture& log) {
    static const std::string kMark = "[Message] ";
    std::vector<std::string> alerts;
    for (const std::string& line : log.Lines())
        if (std::size_t at = line.find(kMark); at != std::string::npos) alerts.push_back(line.substr(at + kMark.size()));
    return alerts;
}

// value x 1000^unit as a plain number.
double Plain(double value, int unit) {
    // For example, 123456.789 with unit 1 becomes 123,456,789.
    for (int i = 0; i < unit; ++i) value *= 1000;
    return value;
}

// The amounts are captured by value, because the lambda is run after this function has returned.
HarnessOptions Holding(double coins, int unit, double coca = 0) {
    HarnessOptions options;
    options.preparePlayer = [=] {
        PlayerData::Coins = coins;
        PlayerData::CoinUnit = unit;
        PlayerData::Coca = coca;
        PlayerData::CocaUnit = 0;
        // Setting the fields changes memory only; saving puts the same balances into the store.
        PlayerData::SaveCoins();
        PlayerData::SaveCoca();
    };
    return options;
}

// A player's presses on the open exchange and what the field and the balances show.
struct Case {
    const char* name;
    double coins;
    int coinUnit;
    std::vector<std::string> presses;  // before the exchange is pressed
    double amount;                     // the coca amount chosen, plain
    std::string shown;                 // the field's text
    bool affordable;
    bool exchanges;                    // pressing Exchange pays
};

// One coca costs 10,000 coins, and the field rounds while the amount keeps its fraction: 9,999
// coins give 0.9999, shown as "1". The opening amount is one coca, or nothing if the coins do not
// cover one. In the last row 4321.987654 x 1000^4 coins make 432,198,765,400 coca, shown as
// "432199M".
std::vector<Case> Cases() {
    return {
        {"max of 25,000 coins", 25000, 0, {"Max"}, 2.5, "2", true, true},
        {"9,999 coins open at nothing", 9999, 0, {}, 0, "0", true, false},
        {"9,999 coins, max", 9999, 0, {"Max"}, 0.9999, "1", true, true},
        {"exactly one coca's coins", 10000, 0, {}, 1, "1", true, true},
        {"plus past what the coins cover", 15000, 0, {"Plus"}, 2, "2", false, false},
        {"plus, then minus back", 15000, 0, {"Plus", "Minus"}, 1, "1", true, true},
        {"minus never goes below nothing", 10000, 0, {"Minus", "Minus"}, 0, "0", true, false},
        {"max, then min", 80000, 0, {"Max", "Min"}, 1, "1", true, true},
        {"max of a balance in millions", 123456.789, 1, {"Max"}, 12345.6789, "12346", true, true},
        {"max of a balance in trillions", 4321.987654, 4, {"Max"}, 4321.987654e8, "432199M", true, true},
    };
}

TEST(CocaExchangeSceneTest, TheFieldShowsTheAmountAndWhetherTheCoinsCoverIt) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        GameHarness game(Holding(c.coins, c.coinUnit));
        OpenFromHud(game);
        for (const std::string& press : c.presses) Press(game, press);

        const CocaManager& exchange = Exchange();
        // The tolerance is relative to the amount, so where nothing is chosen it is zero and the
        // result has to be exactly 0.
        EXPECT_NEAR(Plain(exchange.ExchangeAmount(), exchange.ExchangeUnit()), c.amount, c.amount * 1e-9);
        // The same relative precision as above: one part in 10^9 of amount x 10,000 is amount x
        // 1e-5.
        EXPECT_NEAR(Plain(exchange.CoinCost(), exchange.CoinCostUnit()), c.amount * 10000, c.amount * 1e-5);
        EXPECT_EQ(FieldText(), c.shown);
        EXPECT_EQ(FieldIsBlue(), c.affordable);
        // Red is checked separately, since a field that is merely not blue could have some third
        // colour.
        EXPECT_EQ(FieldIsRed(), !c.affordable);
    }
}

// Plays the same cases on to the Exchange button. Choosing nothing is refused just as choosing too
// much is, although the field is blue at 0.
TEST(CocaExchangeSceneTest, AnExchangePaysItsAmountForItsCoinsOrSaysWhyItCannot) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        GameHarness game(Holding(c.coins, c.coinUnit));
        const double coinsBefore = game.CoinsTotal();
        OpenFromHud(game);
        for (const std::string& press : c.presses) Press(game, press);
        // Capturing starts after the preparing presses, so the alerts found belong to the Exchange
        // press.
        engine::LogCapture log;
        Press(game, "Exchange");

        const double coinsNow = game.CoinsTotal();
        const double cocaNow = Plain(PlayerData::Coca, PlayerData::CocaUnit);
        if (c.exchanges) {
            // The tolerance follows the balance before the exchange: after Max the expected
            // remainder is about zero, and a tolerance relative to that would allow no rounding
            // error.
            EXPECT_NEAR(coinsNow, coinsBefore - c.amount * 10000, coinsBefore * 1e-9);
            EXPECT_NEAR(cocaNow, c.amount, c.amount * 1e-9);
            EXPECT_TRUE(AlertsShown(log).empty());
            // The counters were refreshed to the new balances; the amount starts over.
            EXPECT_EQ(UIGameManager::Instance()->_TextCoca->text(),
                      game.Application()->GetPlayerCocaText(PlayerData::Coca, PlayerData::CocaUnit));
            EXPECT_EQ(UIGameManager::Instance()->_TextCoins->text(),
                      game.Application()->GetPlayerCoinsText(PlayerData::Coins, PlayerData::CoinUnit));
            EXPECT_TRUE(FieldIsBlue());
        } else {
            // Exact comparison, as a refused exchange must not touch either balance.
            EXPECT_EQ(coinsNow, coinsBefore);
            EXPECT_EQ(cocaNow, 0);
            EXPECT_EQ(AlertsShown(log), std::vector<std::string>{ApplicationLanguage::Text_description_not_enough_cash});
        }
        // The panel stays open after a payment as well as after a refusal.
        EXPECT_TRUE(Exchange().IsOpen());
    }
}

// 25,000 coins buy 2.5 coca and leave exactly 0, with no rounding remainder. Max then chooses 0,
// and the second exchange is refused without changing the coca.
TEST(CocaExchangeSceneTest, MaxOfAllTheCoinsLeavesNoneAndCanBePressedAgainForNothing) {
    GameHarness game(Holding(25000, 0));
    OpenFromHud(game);
    Press(game, "Max");
    Press(game, "Exchange");
    EXPECT_EQ(PlayerData::Coins, 0);
    EXPECT_DOUBLE_EQ(PlayerData::Coca, 2.5);
    EXPECT_EQ(FieldText(), "0");
    Press(game, "Max");
    engine::LogCapture log;
    Press(game, "Exchange");
    EXPECT_DOUBLE_EQ(PlayerData::Coca, 2.5);
    EXPECT_EQ(AlertsShown(log), std::vector<std::string>{ApplicationLanguage::Text_description_not_enough_cash});
}

// The amounts bought are 3, 0.5 and 0.25, giving 3, 2.5 and 1.5 in all. A store that kept whole
// coca only would lose the fractions of the last two rows.
TEST(CocaExchangeSceneTest, AnExchangeSurvivesARestartToTheLastFraction) {
    struct Row {
        const char* name;
        double coins;
        double coca;  // held before
    };
    const std::vector<Row> rows = {
        {"whole coca from nothing", 30000, 0},
        {"a fraction onto whole coca", 5000, 2},
        {"a fraction onto a fraction", 2500, 1.25},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameHarness game(Holding(row.coins, 0, row.coca));
        OpenFromHud(game);
        Press(game, "Max");
        Press(game, "Exchange");
        // Copied before the restart, because the player's fields are loaded again by it.
        const double coca = PlayerData::Coca;
        ASSERT_DOUBLE_EQ(coca, row.coca + row.coins / 10000);
        // The test saves nothing after the exchange, so the balances come back only if the
        // exchange stored them itself.
        game.Restart();
        EXPECT_DOUBLE_EQ(PlayerData::Coca, coca);
        EXPECT_EQ(PlayerData::Coins, 0);
    }
}

// With 50,000 coins the amount goes from 1 to 5 by Max and is back at 1 after reopening, so a
// choice does not outlive the panel.
TEST(CocaExchangeSceneTest, ClosingGivesTheBoardBackAndReopeningStartsOverAtTheLeast) {
    GameHarness game(Holding(50000, 0));
    OpenFromHud(game);
    // The board takes no touches while the exchange is open; closing has to give them back, or the
    // player could no longer move anything.
    EXPECT_FALSE(game.Board()->_IsTouchReady);
    Press(game, "Max");
    EXPECT_EQ(FieldText(), "5");
    Press(game, "Close");
    EXPECT_FALSE(Exchange().IsOpen());
    EXPECT_FALSE(game.Application()->IsDialogEnable);
    EXPECT_TRUE(game.Board()->_IsTouchReady);
    OpenFromHud(game);
    EXPECT_EQ(FieldText(), "1");
}

}  // namespace
