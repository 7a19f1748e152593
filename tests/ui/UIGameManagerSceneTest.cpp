// The HUD in the game scene, driven through its real buttons: quick-buy, the locked
// panels, the counters and the fly-in targets.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "board/GameManager.h"
#include "engagement/UIMissionManager.h"
#include "engagement/WheelLuckyManager.h"
#include "engagement/MessageManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/services/Services.h"
#include "engine/ui/Widgets.h"
#include "frame/ActionManagerExtension.h"
#include "frame/ApplicationManager.h"
#include "frame/Contains.h"
#include "frame/GameData.h"
#include "income/EarningManager.h"
#include "income/EquipmentData.h"
#include "state/PlayerData.h"
#include "tests/harness/GameHarness.h"
#include "tests/progression/ShopSceneSetup.h"
#include "ui/ApplicationLanguage.h"
#include "ui/Layout.h"
#include "ui/StringExtensions.h"
#include "ui/TopSafeArea.h"
#include "ui/UIGameManager.h"

namespace {

using carmerge::testing::GameHarness;
using carmerge::testing::HarnessOptions;
using ActionEnums::ActionID;

// The shop objects and the HUD, each only when the scene builder does not make it.
void AddHud(const carmerge::SceneData& data) {
    // This comes before the early return, so the shop objects are requested whether or not the
    // scene already has a HUD.
    shoptest::AddShopObjects(data);
    if (UIGameManager::Instance()) return;
    // The built HUD registers itself as the instance the tests look up. Its running-car text still
    // has to be handed to the board, which otherwise would not write to this HUD's counter.
    UIGameManager* hud = UIGameManager::Build(engine::GameObject::Create("Hud")->transform(),
                                              Layout::Load("hud", UIGameManager::Schema()));
    // The running-car counter is the HUD's.
    if (GameManager* board = GameManager::Instance()) board->_TextBaseActive = hud->_TextBaseActive;
}

// The player is past the first tutorial so that the HUD takes touches. An empty preparePlayer is
// allowed and is what HudScene passes by default; AddHud then fills in the scene.
HarnessOptions Options(std::function<void()> preparePlayer) {
    HarnessOptions options;
    options.completeFirstTutorial = true;
    options.preparePlayer = std::move(preparePlayer);
    options.extendScene = AddHud;
    return options;
}

// A running game scene with a HUD, plus the readings the tests compare: alerts, button sounds,
// boxes and positions. Taps go through the harness pointer at the place where an object stands, so
// a test exercises the button itself and not just its handler.
class HudScene {
public:
    explicit HudScene(std::function<void()> preparePlayer = {}) : game(Options(std::move(preparePlayer))) {}

    // Looked up on every call, so it gives the current HUD after game.Restart(). A reference taken
    // before a restart must not be used after it.
    UIGameManager& Hud() const { return *UIGameManager::Instance(); }
    engine::Vector3 At(const engine::Ref<engine::GameObject>& object) const { return object->transform()->position(); }
    // The name must exist in the scene, because the result of Find is used without a check. Use it
    // only for names that occur once: "Shop", for instance, is both a HUD button and the shop's
    // own object.
    engine::Vector3 At(const char* name) const { return engine::GameObject::Find(name)->transform()->position(); }
    void TapQuickBuy() { game.Tap(At(Hud().transform_box)); }

    // The alert on screen (the latest wins), empty when none shows; and how many were raised.
    std::string LastAlert() const {
        const MessageManager* messages = MessageManager::Instance();
        return messages ? messages->ShownMessage() : std::string();
    }
    // Counts alerts through their log lines, so one that has been replaced or has run out of time
    // still counts. That makes zero a stronger check than an empty LastAlert().
    std::size_t AlertCount() const { return log_.Count("[Message] "); }
    int ButtonSounds() const {
        int count = 0;
        // The comparison adds 1 for each effect clip named "button" and 0 for any other.
        for (const std::string& clip : game.Audio().Issued(engine::AudioChannel::Effects)) count += clip == "button";
        return count;
    }
    // Counts the cells whose item is still boxed. Empty cells and cars already out of their box
    // are left out, so after a quick-buy this is the number of undelivered purchases on the board.
    int Boxes() const {
        int count = 0;
        GameManager* board = game.Board();
        for (int row = 0; row < board->_Row; ++row)
            for (int column = 0; column < board->_Column; ++column)
                if (auto* item = game.ItemAt(row, column); item && !item->IsUnbox()) ++count;
        return count;
    }
    // Puts a level 1 car on each usable cell that is still empty and leaves existing items alone.
    // Mind the argument order: IsUsableCell takes column then row, while ItemAt and PlaceCar take
    // row then column.
    void FillBoard() {
        GameManager* board = game.Board();
        for (int row = 0; row < board->_Row; ++row)
            for (int column = 0; column < board->_Column; ++column)
                if (board->IsUsableCell(column, row) && !game.ItemAt(row, column)) game.PlaceCar(1, row, column);
    }

    GameHarness game;

private:
    // Declared after game, so it is constructed once the scene is up; alerts logged during
    // start-up are not part of AlertCount().
    engine::LogCapture log_;
};

// The level must be in the catalogue, since the lookup result is dereferenced unchecked.
const ItemNodeData& Car(int level) { return *GameData::Instance()->ItemDataGroup.GetDataItemWithLevel(level); }

TEST(UIGameManagerSceneTest, QuickBuyChargesTheGrowingPriceAndDropsABox) {
    HudScene scene([] { PlayerData::Coins = 100000; });
    UIGameManager& hud = scene.Hud();
    const ItemNodeData& car = Car(1);
    ASSERT_EQ(hud.level_buying, 1);
    EXPECT_DOUBLE_EQ(hud.price, car.Prices);
    EXPECT_EQ(hud.item_price_buy->text(), scene.game.Application()->AppendFromCashUnit(car.Prices, car.PricesUnit));
    EXPECT_EQ(hud.item_icon->sprite, *GameData::Instance()->ItemNodeIdleImage.GetIcon(1));

    double spent = 0;
    for (int i = 0; i < 3; ++i) {
        // The price has to be read before the tap, because the purchase itself raises it for the
        // next one.
        spent += hud.price;
        scene.TapQuickBuy();
    }
    EXPECT_NEAR(scene.game.CoinsTotal(), 100000 - spent, 1e-6);
    EXPECT_EQ(scene.Boxes(), 3);
    EXPECT_EQ(PlayerData::GetNumberBuyItemProfitCoefficient(1), 3);
    // The price is the base price times the coefficient to the power of the purchases made. With a
    // base of 100 and a coefficient of 1.1, three purchases would give 100 * 1.331 = 133.1.
    const double expected = car.Prices * std::pow(car.PricesCoefficient, 3);
    // The tolerance is a millionth of the value, so it scales with whatever price the catalogue
    // holds.
    EXPECT_NEAR(hud.price, expected, expected * 1e-6);
    EXPECT_EQ(hud.item_price_buy->text(), scene.game.Application()->AppendFromCashUnit(hud.price, hud.price_unit));
    // The purchase posts the coin refresh; the counter shows the new balance.
    EXPECT_EQ(hud._TextCoins->text(),
              scene.game.Application()->AppendFromCashUnit(PlayerData::Coins, PlayerData::CoinUnit));

    // A new process reads the count back: the price keeps growing from where it was.
    scene.game.Restart();
    EXPECT_NEAR(scene.Hud().price, expected, expected * 1e-6);
}

TEST(UIGameManagerSceneTest, CarPanelChoosesTheLevelTheButtonSells) {
    HudScene scene([] { PlayerData::Coins = 100000; });
    UIGameManager& hud = scene.Hud();
    // The choice is made in the shop, yet the HUD's level, price and icon are checked straight
    // away, with no frame run in between.
    ShopManager::Instance()->SetQuickBuyLevel(3);
    EXPECT_EQ(hud.level_buying, 3);
    EXPECT_DOUBLE_EQ(hud.price, Car(3).Prices);
    EXPECT_EQ(hud.item_icon->sprite, *GameData::Instance()->ItemNodeIdleImage.GetIcon(3));
    scene.TapQuickBuy();
    // Purchases are counted per level, so buying at level 3 must leave the level 1 count, and with
    // it the level 1 price, unchanged.
    EXPECT_EQ(PlayerData::GetNumberBuyItemProfitCoefficient(3), 1);
    EXPECT_EQ(PlayerData::GetNumberBuyItemProfitCoefficient(1), 0);

    // A level outside the catalogue keeps the button as it was; 0 means 1.
    hud.InitDataBuy(1000);
    EXPECT_EQ(hud.level_buying, 3);
    hud.InitDataBuy(0);
    EXPECT_EQ(hud.level_buying, 1);
}

TEST(UIGameManagerSceneTest, QuickBuyOnAFullBoardAlertsAndChargesNothing) {
    // There are plenty of coins, so the full board is the only thing that can refuse the purchase.
    HudScene scene([] { PlayerData::Coins = 100000; });
    scene.FillBoard();
    const double price = scene.Hud().price;
    scene.TapQuickBuy();
    EXPECT_EQ(scene.LastAlert(), ApplicationLanguage::Text_description_no_more_park);
    EXPECT_DOUBLE_EQ(scene.game.CoinsTotal(), 100000);
    EXPECT_EQ(PlayerData::GetNumberBuyItemProfitCoefficient(1), 0);
    EXPECT_DOUBLE_EQ(scene.Hud().price, price);
    // The free-car offer answers a lack of coins; a full board gets the alert alone.
    EXPECT_FALSE(FreeCarManager::Instance()->IsOpen());
}

TEST(UIGameManagerSceneTest, QuickBuyShortOfCoinsOpensTheFreeCarOffer) {
    // One coin is less than the level 1 car costs, and the board has room, so the coins are what
    // stops the purchase.
    HudScene scene([] { PlayerData::Coins = 1; });
    scene.TapQuickBuy();
    EXPECT_TRUE(FreeCarManager::Instance()->IsOpen());
    EXPECT_EQ(scene.AlertCount(), 0u);
    EXPECT_DOUBLE_EQ(scene.game.CoinsTotal(), 1);
    EXPECT_EQ(scene.Boxes(), 0);
}

TEST(UIGameManagerSceneTest, DiscountEquipmentLowersTheQuickBuyPrice) {
    // The upgrade is stored at level 2 before the HUD works out its first price, so no refresh is
    // needed in the test.
    HudScene scene([] { PlayerData::SaveEquipmentUpgrade(static_cast<int>(AbilityId::DiscountBuy), 2); });
    const EquipmentData* discount = GameData::Instance()->EquipmentData.GetData(AbilityId::DiscountBuy);
    ASSERT_NE(discount, nullptr);
    // The discount in percent is the coefficient to the power of the upgrade level, and dividing
    // by 100 makes it a fraction. A coefficient of 3 at level 2 would give 9 / 100 = 0.09, so the
    // button would ask 91% of the base price.
    const double d = std::pow(discount->UpgradeCoefficient, 2) / 100;
    EXPECT_NEAR(scene.Hud().discount_prices, d, 1e-9);
    EXPECT_NEAR(scene.Hud().price, Car(1).Prices * (1 - d), 1e-6);
}

TEST(UIGameManagerSceneTest, LockedPanelsNameTheLevelTheyNeed) {
    HudScene scene([] { PlayerData::Level = 1; });
    scene.game.Tap(scene.At(scene.Hud().transform_icon_lucky_wheel));
    EXPECT_EQ(scene.LastAlert(), "Reach level 2 to unlock this!");
    scene.game.Tap(scene.At("Mission"));
    EXPECT_EQ(scene.LastAlert(), "Reach level 3 to unlock this!");
    scene.game.Tap(scene.At("Boost"));
    EXPECT_EQ(scene.LastAlert(), "Reach level 3 to unlock this!");
    // A refused button still plays its click: three taps, three sounds.
    EXPECT_EQ(scene.ButtonSounds(), 3);

    // At level 3 the level no longer stops them: each opens its panel.
    PlayerData::Level = 3;
    // The level was written straight to PlayerData with no event posted, so this passes only if
    // the button reads the level at the moment of the tap.
    scene.game.Tap(scene.At(scene.Hud().transform_icon_lucky_wheel));
    ASSERT_NE(WheelLuckyManager::Instance(), nullptr);
    EXPECT_TRUE(WheelLuckyManager::Instance()->IsOpen());
    // The wheel panel is closed first so that the Mission button is tapped with no other panel
    // open.
    WheelLuckyManager::Instance()->DisableWheelLuckyManager();
    scene.game.Tap(scene.At("Mission"));
    ASSERT_NE(UIMissionManager::Instance(), nullptr);
    EXPECT_TRUE(UIMissionManager::Instance()->IsOpen());
}

TEST(UIGameManagerSceneTest, LockedHudIgnoresPanelButtonsButStillSellsCars) {
    // At level 1 an unlocked HUD would answer the wheel button with a level alert, which is what
    // gives the zero alert count below its meaning. The coins let the quick-buy go through.
    HudScene scene([] {
        PlayerData::Level = 1;
        PlayerData::Coins = 100000;
    });
    ActionManagerExtension::PostActionEvent(nullptr, ActionID::SetStateInteractUI, false);
    EXPECT_FALSE(scene.Hud().IsInteractReady());
    scene.game.Tap(scene.At(scene.Hud().transform_icon_lucky_wheel));
    scene.game.Tap(scene.At(scene.Hud().transform_shop_button));
    // The lock comes before the level check and the click sound: a tap on a locked HUD leaves no
    // trace at all.
    EXPECT_EQ(scene.AlertCount(), 0u);
    EXPECT_EQ(scene.ButtonSounds(), 0);
    EXPECT_FALSE(ShopManager::Instance()->IsOpen());
    scene.TapQuickBuy();
    EXPECT_EQ(scene.Boxes(), 1);

    // The same shop button is tapped again after unlocking, which shows that the lock, not a
    // missed position, kept the panel shut before.
    ActionManagerExtension::PostActionEvent(nullptr, ActionID::SetStateInteractUI, true);
    scene.game.Tap(scene.At(scene.Hud().transform_shop_button));
    EXPECT_TRUE(ShopManager::Instance()->IsOpen());
}

TEST(UIGameManagerSceneTest, ShopAndUpgradeButtonsOpenTheirPanelsAndClearTheirBadge) {
    // These flags are static and belong to no scene object, so they are put in a known state
    // first; the checks below then show that the taps set them.
    ShopManager::IsEnabledItemShop = false;
    ShopManager::IsEnableEquipmentShop = false;
    HudScene scene;
    UIGameManager& hud = scene.Hud();
    hud.SetStateNoticeShop(true);
    hud.SetStateNoticeEquipments(true);
    EXPECT_TRUE(hud.transform_notice_shop->activeSelf());
    scene.game.Tap(scene.At(hud.transform_shop_button));
    EXPECT_TRUE(ShopManager::IsEnabledItemShop);
    EXPECT_FALSE(hud.transform_notice_shop->activeSelf());
    // Each button clears its own badge only.
    EXPECT_TRUE(hud.transform_notice_equipments->activeSelf());
    // The shop is closed and given a frame before the next tap, so that the upgrade button is not
    // pressed with the shop still open.
    ShopManager::Instance()->DisableHud();
    scene.game.RunFrames(1);
    scene.game.Tap(scene.At(hud.transform_equipments_button));
    EXPECT_TRUE(ShopManager::IsEnableEquipmentShop);
    EXPECT_FALSE(hud.transform_notice_equipments->activeSelf());
}

TEST(UIGameManagerSceneTest, CountersChangeOnlyWhenTheirEventIsPosted) {
    HudScene scene([] {
        PlayerData::Coins = 0;
        PlayerData::Diamonds = 7;
    });
    UIGameManager& hud = scene.Hud();
    EXPECT_EQ(hud._TextCoins->text(), "0");
    EXPECT_EQ(hud._TextDiamonds->text(), "7");

    PlayerData::Coins = 2500;
    PlayerData::Diamonds = 12;
    // Two frames are enough to expose a counter that polls PlayerData instead of waiting for its
    // event.
    scene.game.RunFrames(2);
    EXPECT_EQ(hud._TextCoins->text(), "0");
    EXPECT_EQ(hud._TextDiamonds->text(), "7");

    // Posting runs the listeners at once, so the texts are checked without running another frame.
    ActionManagerExtension::PostActionEvent(nullptr, ActionID::RefreshUICoins);
    ActionManagerExtension::PostActionEvent(nullptr, ActionID::RefreshUIDiamonds);
    EXPECT_EQ(hud._TextCoins->text(), scene.game.Application()->AppendFromCashUnit(2500, 0));
    EXPECT_EQ(hud._TextDiamonds->text(), "12");
}

TEST(UIGameManagerSceneTest, CoinCounterFollowsTheCoinsACarEarnsOnTheTrack) {
    HudScene scene([] { PlayerData::Coins = 0; });
    scene.game.PlaceCar(3, 0, 0);
    // Dragging a parked car from its cell to the track sends it out to earn.
    scene.game.DragTo(scene.game.CellPoint(0, 0), scene.game.TrackPoint());
    const std::string before = scene.Hud()._TextCoins->text();
    // Income arrives only after some driving, so the test waits for the text itself to change and
    // fails if the limit passes first.
    ASSERT_TRUE(scene.game.RunUntil([&] { return scene.Hud()._TextCoins->text() != before; }, 60));
    EXPECT_GT(scene.game.CoinsTotal(), 0);
    EXPECT_EQ(scene.Hud()._TextCoins->text(),
              scene.game.Application()->AppendFromCashUnit(PlayerData::Coins, PlayerData::CoinUnit));
}

TEST(UIGameManagerSceneTest, ProfitLineAndRunningCarCounterFollowTheTrack) {
    HudScene scene;
    UIGameManager& hud = scene.Hud();
    const int limit = scene.game.Board()->_MaxBaseActive;
    // Two cars are sent below, so the track must have room for both.
    ASSERT_GE(limit, 2);
    // The line as the earning controller's income makes it now; only sends and recalls
    // happen below, so the HUD must follow them by itself.
    auto expected = [&] {
        // Computed afresh on each call from the current income, so a HUD line that was not
        // refreshed after a send or recall differs from it.
        return StringExtensions::Format(ApplicationLanguage::Text_description_earning_each_sec,
                                        scene.game.Earning()->GetProfitPerSec());
    };
    const std::string idle = hud._TextProfitPerSec->text();
    EXPECT_EQ(idle, expected());

    scene.game.PlaceCar(3, 0, 0);
    scene.game.PlaceCar(2, 0, 1);
    scene.game.DragTo(scene.game.CellPoint(0, 0), scene.game.TrackPoint());
    EXPECT_EQ(hud._TextBaseActive->text(), "1/" + std::to_string(limit));
    const std::string oneCar = hud._TextProfitPerSec->text();
    EXPECT_EQ(oneCar, expected());
    // Without this check, a line that never changed could still match expected() if the income
    // never changed either.
    EXPECT_NE(oneCar, idle);

    scene.game.DragTo(scene.game.CellPoint(0, 1), scene.game.TrackPoint());
    EXPECT_EQ(hud._TextBaseActive->text(), "2/" + std::to_string(limit));
    EXPECT_EQ(hud._TextProfitPerSec->text(), expected());
    EXPECT_NE(hud._TextProfitPerSec->text(), oneCar);

    // Recalling every car brings the line back to no income.
    scene.game.RunSeconds(0.5);
    // Tapping the cell of a car that is on the track calls it back. The level 2 car goes first, so
    // the line must return exactly to the text recorded with the level 3 car alone.
    scene.game.Tap(scene.game.CellPoint(0, 1));
    scene.game.RunSeconds(0.5);
    EXPECT_EQ(hud._TextProfitPerSec->text(), oneCar);
    scene.game.Tap(scene.game.CellPoint(0, 0));
    scene.game.RunSeconds(0.5);
    EXPECT_EQ(hud._TextBaseActive->text(), "0/" + std::to_string(limit));
    EXPECT_EQ(hud._TextProfitPerSec->text(), idle);
}

TEST(UIGameManagerSceneTest, ExperienceBarFillsAndShowsMaxAtTheTop) {
    HudScene scene([] { PlayerData::Exp = 0; });
    UIGameManager& hud = scene.Hud();
    // The half below is an integer division: a need of 1 would give 0 and leave the bar empty,
    // while a need of 100 gives "50/100" and a fill of 0.5.
    ASSERT_GT(Contains::ExpNeedReach, 1);
    PlayerData::Exp = Contains::ExpNeedReach / 2;
    hud.UpdateTextExp();
    EXPECT_EQ(hud._TextExp->text(),
              std::to_string(PlayerData::Exp) + "/" + std::to_string(Contains::ExpNeedReach));
    // The text changes at once but the bar slides, so its fill is read only after the slide time
    // plus a small margin.
    scene.game.RunSeconds(UIGameManager::kExpFillSeconds + 0.05);
    EXPECT_NEAR(hud._LevelProcess->fillAmount,
                static_cast<float>(PlayerData::Exp) / static_cast<float>(Contains::ExpNeedReach), 1e-4);

    // A need of zero stands for the top level: the text becomes the maxed label and the bar is
    // full immediately, with no slide to wait for.
    Contains::ExpNeedReach = 0;
    hud.UpdateTextExp();
    EXPECT_EQ(hud._TextExp->text(), ApplicationLanguage::Text_label_maxed);
    EXPECT_FALSE(ApplicationLanguage::Text_label_maxed.empty());
    EXPECT_FLOAT_EQ(hud._LevelProcess->fillAmount, 1);
}

TEST(UIGameManagerSceneTest, RunningBonusEventsPlayAndStopTheirEffects) {
    HudScene scene;
    UIGameManager& hud = scene.Hud();
    ActionManagerExtension::PostActionEvent(nullptr, ActionID::SpeedUp, true);
    ActionManagerExtension::PostActionEvent(nullptr, ActionID::MoreCash, true);
    EXPECT_TRUE(hud.FxSpeedUp->isPlaying());
    EXPECT_TRUE(hud.FxMultiCoins->isPlaying());
    scene.game.RunSeconds(3);  // looping: still on
    EXPECT_TRUE(hud.FxSpeedUp->isPlaying());
    ActionManagerExtension::PostActionEvent(nullptr, ActionID::SpeedUp, false);
    ActionManagerExtension::PostActionEvent(nullptr, ActionID::MoreCash, false);
    EXPECT_FALSE(hud.FxSpeedUp->isPlaying());
    EXPECT_FALSE(hud.FxMultiCoins->isPlaying());
}

TEST(UIGameManagerSceneTest, LuckyWheelIconSpinsWhileASpinWaitsAndRestsUpright) {
    HudScene scene;
    UIGameManager& hud = scene.Hud();
    hud.EnableLuckyWheel();
    EXPECT_TRUE(hud.animation_control_icon_lucky_wheel->isPlaying());
    EXPECT_EQ(hud.animation_control_icon_lucky_wheel->clip, hud.animation_clip_icon_lucky_wheel);
    // Leaves the icon tilted as if the spin were cut off midway. No frame runs before the stop, so
    // the animation cannot change the angle, and only DisableLuckyWheel can set it upright.
    hud.transform_icon_lucky_wheel->transform()->SetLocalEulerAngles({0, 0, 37});
    hud.DisableLuckyWheel();
    EXPECT_FALSE(hud.animation_control_icon_lucky_wheel->isPlaying());
    EXPECT_FLOAT_EQ(hud.transform_icon_lucky_wheel->transform()->localEulerAngles().z, 0);
}

TEST(UIGameManagerSceneTest, FlyInTargetsAreTheCountersAndFollowTheSafeArea) {
    HudScene scene;
    UIGameManager& hud = scene.Hud();
    // Kept as a copy from before the cut-out is applied, to measure the shift against.
    const engine::Vector3 coins = hud.GetPositionHubCoins();
    EXPECT_EQ(coins, hud._TextCoins->transform()->position());
    EXPECT_EQ(hud.GetPositionHubDiamonds(), hud._TextDiamonds->transform()->position());
    EXPECT_EQ(hud.GetPositionHubExp(), hud._TextLevel->transform()->position());
    EXPECT_EQ(hud.GetPositionTouchBox(), hud.item_icon->transform()->position());

    // A 48-pixel cut-out on the 960-pixel screen (16 world units high): 0.8 units down.
    auto* area = engine::GameObject::Find("TopBar")->GetComponent<TopSafeArea>();
    ASSERT_NE(area, nullptr);
    // The safe height becomes 912. One pixel is 16 / 960 world units, so the 48 lost pixels make
    // 48 * 16 / 960 = 0.8.
    area->safe_area_height = 960 - 48;
    // The new height takes effect when the component is enabled, hence the switch off and on.
    area->gameObject()->SetActive(false);
    area->gameObject()->SetActive(true);
    EXPECT_NEAR(hud.GetPositionHubCoins().y, coins.y - 0.8f, 1e-4);
    EXPECT_NEAR(hud.GetPositionHubCoins().x, coins.x, 1e-6);
    // Enabling again does not move it further.
    area->gameObject()->SetActive(false);
    // The shift is taken from the bar's original place: a second enable must again give 0.8, not
    // 1.6.
    area->gameObject()->SetActive(true);
    EXPECT_NEAR(hud.GetPositionHubCoins().y, coins.y - 0.8f, 1e-4);
    // The quick-buy button (not on the top bar) stays put.
    EXPECT_EQ(hud.GetPositionTouchBox(), hud.item_icon->transform()->position());
}

}  // namespace

namespace {

// Starts from the layout data, not from known button names: it finds the HUD element bound to each
// operation, taps the object of that name, and checks which half of the shop appears.
TEST(UIGameManagerSceneTest, EachShopOperationHasAButtonOnTheHudThatOpensTheShop) {
    struct Case {
        const char* operation;
        bool carPanel;      // the car panel shows
        bool upgradePanel;  // the upgrade panel shows
    };
    // The whole shop reopens on the panel shown last: the upgrade panel at first.
    const Case cases[] = {
        {"OpenShop", false, true},
        {"OpenKittyShop", true, false},
        {"OpenUpgradeShop", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        // A new scene for each case, because the shop remembers the panel shown last and
        // "OpenShop" depends on that memory being fresh.
        HudScene scene;
        const LayoutElement* bound = nullptr;
        for (const LayoutElement& element : scene.game.SceneValues().hud->elements)
            if (element.click == c.operation) bound = &element;
        // Must hold before the search below, which reads the name through this pointer.
        ASSERT_NE(bound, nullptr) << "no HUD button is bound to " << c.operation;
        // Found under the HUD: the shop's own object is called "Shop" too.
        const std::function<engine::GameObject*(engine::Transform*)> find = [&](engine::Transform* node) {
            // Depth first, the node before its children, so the first match from the HUD's root
            // downwards wins. The std::function lets the lambda call itself.
            if (node->gameObject()->name() == bound->name) return node->gameObject();
            for (engine::Transform* child : node->children())
                if (engine::GameObject* found = find(child)) return found;
            // The cast gives this return the same type as the others, which the lambda's deduced
            // return type requires.
            return static_cast<engine::GameObject*>(nullptr);
        };
        engine::GameObject* button = find(scene.Hud().transform());
        ASSERT_NE(button, nullptr);
        scene.game.Tap(button->transform()->position());
        ShopManager* shop = ShopManager::Instance();
        ASSERT_TRUE(shop->IsOpen());
        EXPECT_EQ(scene.game.Application()->CurrentDialog(), shop);
        // Checked in the hierarchy, so a panel that is switched on under an inactive parent does
        // not count as showing.
        EXPECT_EQ(shop->item_transform->activeInHierarchy(), c.carPanel);
        EXPECT_EQ(shop->upgrade_transform->activeInHierarchy(), c.upgradePanel);
    }
}

}  // namespace
