// The shop's visible panels in the game scene: what each element of the car panel and
// of the upgrade rows shows, driven through the HUD's buttons and the panels' own
// buttons with the real pointer; and the layout file's checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/GameManager.h"
#include "engine/core/GameObject.h"
#include "engine/data/DataLoader.h"
#include "engine/ui/Widgets.h"
#include "frame/ActionManagerExtension.h"
#include "frame/ApplicationManager.h"
#include "frame/GameData.h"
#include "income/UIEquipmentView.h"
#include "progression/ItemShopDetail.h"
#include "progression/EquipmentImage.h"
#include "progression/ShopViews.h"
#include "state/PlayerData.h"
#include "tests/progression/ShopSceneSetup.h"
#include "ui/ApplicationLanguage.h"
#include "ui/StringExtensions.h"
#include "ui/UIGameManager.h"

namespace {

using shoptest::ShopScene;

// The static is filled on the first call and shared by later ones, so the layout files are read
// once and the returned reference stays valid between tests. If Load throws, the static stays
// unset and the next caller tries again.
const ShopLayouts& Layouts() {
    static const ShopLayouts layouts = ShopLayouts::Load();
    return layouts;
}

// The scene builder makes the shop with its panels from data/layouts/shop_*.json.
carmerge::testing::HarnessOptions Options(std::function<void()> preparePlayer = {}) {
    return shoptest::Options(std::move(preparePlayer));
}

// Builds options whose callback writes the given progress and purse into PlayerData. The lambda
// captures by copy, so it can run after this function has returned. `highest` goes into both level
// fields, and diamonds are written even when left out, as 0.
auto Player(int highest, double coins, int coinUnit, int diamonds = 0) {
    return Options([=] {
        PlayerData::LastLevelUnlocked = highest;
        PlayerData::Level = highest;
        PlayerData::Coins = coins;
        PlayerData::CoinUnit = coinUnit;
        PlayerData::Diamonds = diamonds;
    });
}

// Neither overload checks for null, so a widget that may be absent has to be asserted before its
// position is taken.
engine::Vector3 At(const engine::Component* widget) { return widget->transform()->position(); }
engine::Vector3 At(const engine::GameObject* object) { return object->transform()->position(); }

// Reports a missing widget as a failure and returns an empty string, so the caller's comparison
// still runs instead of dereferencing null. An ASSERT macro can't be used here, because it returns
// void from the enclosing function.
std::string Shown(const engine::Ref<engine::Text>& text) {
    EXPECT_TRUE(text) << "missing text widget";
    return text ? text.get()->text() : std::string();
}

// A null reference counts as not visible, so EXPECT_FALSE(Visible(...)) also passes for an object
// that does not exist. The check uses the hierarchy's state, so an object whose parent is hidden
// is hidden too.
bool Visible(const engine::Ref<engine::GameObject>& object) { return object && object.get()->activeInHierarchy(); }
bool Visible(const engine::Component* widget) { return widget && widget->gameObject()->activeInHierarchy(); }

// Dereferences the lookup's result directly, so the id must have an icon in GameData. Callers use
// this only after building a ShopScene.
const engine::Sprite& CurrencyIcon(CurrencyId id) { return *GameData::Instance()->CurrencyIcon.GetIconCurrency(id); }

// Formats an amount for comparison with a label. The callers pass the panel's own price and unit,
// so such a check proves that text and panel state agree, not that the price itself is right.
std::string Cash(double value, int unit, int decimals) {
    return ApplicationManager::Instance()->AppendFromCashUnit(value, unit, decimals);
}

// Opens the car panel with the HUD's shop button.
UIItemView* OpenCarPanel(ShopScene& scene) {
    // The panel is returned only after the tap and one more frame. EXPECT_NE records a missing HUD
    // but does not stop the function, since ASSERT macros do not work in a function that returns a
    // value.
    UIGameManager* hud = UIGameManager::Instance();
    EXPECT_NE(hud, nullptr);
    scene.game.Tap(At(hud->transform_shop_button.get()));
    scene.game.RunFrames(1);
    return scene.Panel();
}

// Browses to `level` with the panel's arrows.
void BrowseTo(ShopScene& scene, UIItemView* panel, int level) {
    while (panel->level < level) scene.game.Tap(At(panel->interact_next.get()));
    while (panel->level > level) scene.game.Tap(At(panel->interact_previous.get()));
}

TEST(ShopViewsTest, TheHudShopButtonShowsTheCarPanelOverTheGameAndItsCloseButtonHidesIt) {
    ShopScene scene(Player(7, 500, 2));
    ShopManager* shop = scene.Shop();
    // Checked before the tap, so that the visibility seen afterwards is known to come from the
    // button.
    EXPECT_FALSE(Visible(shop->shop_transform)) << "hidden until opened";

    UIItemView* panel = OpenCarPanel(scene);
    ASSERT_TRUE(shop->IsOpen());
    EXPECT_TRUE(Visible(shop->item_transform));
    EXPECT_FALSE(Visible(shop->upgrade_transform));
    EXPECT_TRUE(Visible(panel->sprite_renderer.get()));
    EXPECT_EQ(Shown(panel->label_shop), ApplicationLanguage::Text_label_shop);
    EXPECT_EQ(Shown(panel->label_upgrade), ApplicationLanguage::Text_label_upgrade);
    EXPECT_EQ(Shown(panel->label_buy), ApplicationLanguage::Text_label_buy);
    EXPECT_EQ(Shown(panel->label_speed), ApplicationLanguage::Text_label_speed);
    EXPECT_EQ(Shown(panel->label_earning), ApplicationLanguage::Text_label_earning);
    // The label checks above would also pass if the widget and the language text were both blank.
    // This rules that out for the shop label.
    EXPECT_FALSE(ApplicationLanguage::Text_label_shop.empty());

    // The shade takes taps meant for the HUD while the shop is open.
    const double coins = scene.game.CoinsTotal();
    scene.game.Tap(At(UIGameManager::Instance()->transform_box.get()));
    EXPECT_DOUBLE_EQ(scene.game.CoinsTotal(), coins);
    EXPECT_TRUE(scene.Boxes().empty());

    scene.game.Tap(At(panel->interact_close.get()));
    EXPECT_FALSE(shop->IsOpen());
    EXPECT_FALSE(Visible(shop->shop_transform));
    // The flag is read only after closing, so this pins the state the board is left in, not what
    // it was while the shop was open.
    EXPECT_TRUE(scene.Board()->_IsTouchReady);
}

TEST(ShopViewsTest, ACoinSaleShowsEveryFigureOfTheLevel) {
    ShopScene scene(Player(7, 500, 2));
    // Saved before the panel opens, so its first drawing already has the count. The 2 appears in
    // the level label below and becomes 3 after the upgrade at the end of the test.
    PlayerData::SaveItemUpgradeProfitCoefficient(3, 2);
    UIItemView* panel = OpenCarPanel(scene);
    // BrowseTo reads the panel's level before each tap and can go either way, so the test does not
    // depend on the level the panel opens at.
    BrowseTo(scene, panel, 3);
    ASSERT_EQ(panel->level, 3);
    // The price checks below hold only for a coin sale. With 7 as the highest level, level 3 is
    // sold for coins, while level 6 is sold for diamonds in the next test.
    ASSERT_FALSE(panel->is_use_diamond);

    // Loaded separately from the panel, so the two bars are compared with the data rather than
    // with values the panel reports about itself.
    const ItemShopDetail detail = ItemShopDetail::Load();
    EXPECT_EQ(Shown(panel->item_level), "3");
    EXPECT_EQ(Shown(panel->label_total_items), "3/30");
    EXPECT_EQ(Shown(panel->label_item_name), ApplicationLanguage::GetItemName(3));
    EXPECT_EQ(Shown(panel->label_earning_items),
              StringExtensions::Format(ApplicationLanguage::Text_description_earning_each_sec,
                                       Cash(panel->price_earning, panel->price_earning_unit, 2)));
    EXPECT_EQ(Shown(panel->label_upgrade_level), StringExtensions::Format(ApplicationLanguage::Text_description_lv, "2"));
    EXPECT_EQ(Shown(panel->label_price_buy), Cash(panel->price, panel->price_unit, 0));
    EXPECT_EQ(Shown(panel->label_price_upgrade), Cash(panel->price_upgrade, panel->price_upgrade_unit, 0));
    // The comparison above uses the same formatter on both sides and would not notice a lost
    // currency sign, so the first character is checked on its own.
    EXPECT_EQ(Shown(panel->label_price_buy).front(), '$');

    const engine::SpriteRenderer* picture = panel->sprite_renderer.get();
    EXPECT_EQ(picture->sprite, *GameData::Instance()->ItemNodeIdleImage.GetIcon(3));
    // White leaves the picture's own colours unchanged. A locked level uses the same renderer with
    // black instead.
    EXPECT_EQ(picture->color, (engine::Color{1, 1, 1, 1}));
    EXPECT_EQ(panel->currency_icon_renderer.get()->sprite, CurrencyIcon(CurrencyId::Cash));
    EXPECT_FLOAT_EQ(panel->speed_process.get()->fillAmount, detail.GetSpeed(3));
    EXPECT_FLOAT_EQ(panel->earning_process.get()->fillAmount, detail.GetEarning(3));
    EXPECT_FALSE(Visible(panel->banner_discount_buy)) << "no discount equipment bought";
    EXPECT_FALSE(Visible(panel->banner_discount_upgrade));
    EXPECT_TRUE(panel->interact_buy_items.get()->interactable);
    EXPECT_TRUE(panel->interact_upgrade_items.get()->interactable);

    // Buying with the panel's button redraws the price at once.
    const std::string before = Shown(panel->label_price_buy);
    scene.game.Tap(At(panel->interact_buy_items.get()));
    ASSERT_EQ(scene.Boxes().size(), 1u);
    // The two checks need each other: the first shows that the text changed, the second that it
    // changed to the panel's current price. A stale label with a stale price would pass the second
    // alone.
    EXPECT_NE(Shown(panel->label_price_buy), before);
    EXPECT_EQ(Shown(panel->label_price_buy), Cash(panel->price, panel->price_unit, 0));

    // An upgrade redraws its count, its price and the earning.
    const std::string earning = Shown(panel->label_earning_items);
    scene.game.Tap(At(panel->interact_upgrade_items.get()));
    EXPECT_EQ(Shown(panel->label_upgrade_level), StringExtensions::Format(ApplicationLanguage::Text_description_lv, "3"));
    EXPECT_NE(Shown(panel->label_earning_items), earning);
    EXPECT_EQ(Shown(panel->label_price_upgrade), Cash(panel->price_upgrade, panel->price_upgrade_unit, 0));
}

TEST(ShopViewsTest, TheTwoNewestLevelsShowTheirDiamondPriceAndTheDiamondIcon) {
    ShopScene scene(Player(7, 500, 2, 1000));
    UIItemView* panel = OpenCarPanel(scene);
    BrowseTo(scene, panel, 6);
    ASSERT_TRUE(panel->is_use_diamond);
    // A price of 0 would let the purse check below pass without anything being paid.
    ASSERT_GT(panel->price_diamonds, 0);
    // Diamond prices are shown as plain integers, without the cash formatter and its '$'.
    EXPECT_EQ(Shown(panel->label_price_buy), std::to_string(panel->price_diamonds));
    EXPECT_EQ(panel->currency_icon_renderer.get()->sprite, CurrencyIcon(CurrencyId::Diamonds));
    EXPECT_TRUE(panel->interact_buy_items.get()->interactable);
    // The upgrade is still sold for coins.
    EXPECT_EQ(Shown(panel->label_price_upgrade), Cash(panel->price_upgrade, panel->price_upgrade_unit, 0));

    scene.game.Tap(At(panel->interact_buy_items.get()));
    // The price is read after the purchase, so this holds only while buying leaves the diamond
    // price unchanged. The purse starts at 1000, so a price of 40, for example, would have to
    // leave 960.
    EXPECT_EQ(PlayerData::Diamonds, 1000 - panel->price_diamonds);
    ASSERT_EQ(scene.Boxes().size(), 1u);
    EXPECT_EQ(scene.Boxes().front()->GetLevel(), 6);

    // Back to a coin level: the cash icon returns.
    scene.game.Tap(At(panel->interact_previous.get()));
    // Level 5 is the other side of the boundary: with 7 as the highest level, 6 is sold for
    // diamonds and 5 for coins.
    EXPECT_EQ(panel->level, 5);
    EXPECT_EQ(panel->currency_icon_renderer.get()->sprite, CurrencyIcon(CurrencyId::Cash));
    EXPECT_EQ(Shown(panel->label_price_buy), Cash(panel->price, panel->price_unit, 0));
}

TEST(ShopViewsTest, ALockedLevelHidesItsFiguresButKeepsItsNumbers) {
    ShopScene scene(Player(7, 500, 2, 1000));
    UIItemView* panel = OpenCarPanel(scene);
    BrowseTo(scene, panel, 8);
    // Level 8 is one above the highest level of 7, so it is the first locked one.
    ASSERT_FALSE(panel->is_unlock);
    // The list holds pointers to the panel's references, so each label is read in place and none
    // is copied.
    for (const engine::Ref<engine::Text>* text : {&panel->label_item_name, &panel->label_earning_items,
                                                  &panel->label_upgrade_level, &panel->label_price_buy,
                                                  &panel->label_price_upgrade})
        EXPECT_EQ(Shown(*text), "????");
    EXPECT_EQ(Shown(panel->item_level), "8");
    EXPECT_EQ(Shown(panel->label_total_items), "8/30");
    EXPECT_EQ(panel->sprite_renderer.get()->color, (engine::Color{0, 0, 0, 1}));
    EXPECT_FALSE(panel->sprite_renderer.get()->sprite.empty()) << "the car's outline stays, painted black";
    EXPECT_EQ(panel->speed_process.get()->fillAmount, 0);
    EXPECT_EQ(panel->earning_process.get()->fillAmount, 0);
    EXPECT_FALSE(Visible(panel->banner_discount_buy));
    EXPECT_FALSE(Visible(panel->banner_discount_upgrade));
    // The purse is the same as in the diamond sale test, where the buy button was enabled, so what
    // disables the buttons here is the lock and not a lack of money.
    EXPECT_FALSE(panel->interact_buy_items.get()->interactable);
    EXPECT_FALSE(panel->interact_upgrade_items.get()->interactable);

    // Pressing the disabled buttons does nothing.
    scene.game.Tap(At(panel->interact_buy_items.get()));
    scene.game.Tap(At(panel->interact_upgrade_items.get()));
    EXPECT_TRUE(scene.Boxes().empty());
    EXPECT_EQ(PlayerData::Diamonds, 1000);
    EXPECT_TRUE(scene.Shop()->IsOpen()) << "the shade swallowed the taps";
}

TEST(ShopViewsTest, DiscountBannersShowTheDiscountOnlyForUnlockedLevels) {
    ShopScene scene(Player(7, 500, 2));
    // The second argument is the number of upgrades owned, and the same 2 goes into
    // ComputeDiscount below. It is saved before the panel opens so that the first drawing includes
    // it.
    PlayerData::SaveEquipmentUpgrade(static_cast<int>(AbilityId::DiscountBuy), 2);
    const EquipmentData* discount = GameData::Instance()->EquipmentData.GetData(AbilityId::DiscountBuy);
    ASSERT_NE(discount, nullptr);
    UIItemView* panel = OpenCarPanel(scene);
    BrowseTo(scene, panel, 2);

    EXPECT_TRUE(Visible(panel->banner_discount_buy));
    EXPECT_TRUE(Visible(panel->label_buy_discount.get()));
    // The expected text comes from the view's own static functions, fed with the data's
    // coefficient and the saved count. It checks that the banner uses the right inputs, not the
    // discount arithmetic.
    EXPECT_EQ(Shown(panel->label_buy_discount),
              UIItemView::FormatDiscount(UIItemView::ComputeDiscount(discount->UpgradeCoefficient, 2)));
    EXPECT_FALSE(Visible(panel->banner_discount_upgrade)) << "no upgrade discount bought";

    // The discount is still owned here. Only the level has changed, from 2 to 8, which is above
    // the highest level of 7.
    BrowseTo(scene, panel, 8);
    EXPECT_FALSE(Visible(panel->banner_discount_buy)) << "locked level";
}

TEST(ShopViewsTest, CoinChangesWhileOpenOnlyRefreshTheButtons) {
    ShopScene scene(Player(7, 0, 0));
    UIItemView* panel = OpenCarPanel(scene);
    BrowseTo(scene, panel, 2);
    ASSERT_FALSE(panel->is_use_diamond);
    EXPECT_FALSE(panel->interact_buy_items.get()->interactable);
    EXPECT_FALSE(panel->interact_upgrade_items.get()->interactable);

    // A count changed behind the panel's back is not redrawn by a coin refresh.
    const std::string level = Shown(panel->label_upgrade_level);
    // Written straight to PlayerData, which does not redraw the panel. If the coin refresh redrew
    // everything, the label would show 5 and the comparison with the saved text would fail.
    PlayerData::SaveItemUpgradeProfitCoefficient(2, 5);
    PlayerData::Coins = 500;
    PlayerData::CoinUnit = 2;
    // The purse fields were assigned directly, so the event is posted by hand. No frame runs
    // before the checks, which means the panel has to react during the post itself.
    ActionManagerExtension::PostActionEvent(scene.Board(), ActionEnums::ActionID::RefreshUICoins);
    EXPECT_TRUE(panel->interact_buy_items.get()->interactable);
    EXPECT_TRUE(panel->interact_upgrade_items.get()->interactable);
    EXPECT_EQ(Shown(panel->label_upgrade_level), level);

    // A browse step redraws everything.
    scene.game.Tap(At(panel->interact_next.get()));
    // One step forward and one back ends on level 2 again, the level whose count was changed, now
    // drawn from the saved 5.
    scene.game.Tap(At(panel->interact_previous.get()));
    EXPECT_EQ(Shown(panel->label_upgrade_level), StringExtensions::Format(ApplicationLanguage::Text_description_lv, "5"));
}

TEST(ShopViewsTest, BrowsingStopsAtTheFirstAndLastLevel) {
    ShopScene scene(Player(30, 500, 2));
    UIItemView* panel = OpenCarPanel(scene);
    BrowseTo(scene, panel, 1);
    scene.game.Tap(At(panel->interact_previous.get()));
    EXPECT_EQ(Shown(panel->label_total_items), "1/30");
    const int last = scene.game.Data()->ItemDataGroup.GetMaxLevel();
    // BrowseTo returns only when the panel reports the requested level, so a level past the end
    // would keep it looping. The step beyond the last level is therefore a single tap, not another
    // BrowseTo.
    BrowseTo(scene, panel, last);
    scene.game.Tap(At(panel->interact_next.get()));
    EXPECT_EQ(Shown(panel->item_level), std::to_string(last));
}

// Returns the rows in the order of equipment_view_list, which matters because tests index them by
// equipment number. The pointers are borrowed from the scene and must not be used after it is
// destroyed.
std::vector<UIEquipmentView*> OpenUpgradePanel(ShopScene& scene) {
    scene.game.Tap(At(UIGameManager::Instance()->transform_equipments_button.get()));
    scene.game.RunFrames(1);
    std::vector<UIEquipmentView*> rows;
    for (const engine::Ref<UIEquipmentView>& row : scene.Shop()->equipment_view_list) rows.push_back(row.get());
    return rows;
}

// The object of that name under `root` (depth first), or null.
engine::GameObject* FindNamed(engine::Transform* root, std::string_view name) {
    // The root itself is tested before its children, and the first match wins when several objects
    // share the name.
    if (root->gameObject()->name() == name) return root->gameObject();
    for (engine::Transform* child : root->children())
        if (engine::GameObject* found = FindNamed(child, name)) return found;
    // Null from a subtree lets the caller's loop go on to the next sibling. Only null from the
    // outermost call means that the name is absent.
    return nullptr;
}

TEST(ShopViewsTest, UpgradeRowsShowLevelEffectPriceAndIconsOneBelowTheOther) {
    ShopScene scene(Player(10, 500, 2, 1000));
    const std::vector<UIEquipmentView*> rows = OpenUpgradePanel(scene);
    ASSERT_TRUE(scene.Shop()->IsOpen());
    EXPECT_TRUE(Visible(scene.Shop()->upgrade_transform));
    EXPECT_FALSE(Visible(scene.Shop()->item_transform));
    const EquipmentGroupData& equipment = GameData::Instance()->EquipmentData;
    ASSERT_EQ(static_cast<int>(rows.size()), equipment.GetSize());

    // Collects each row's y. A set drops duplicates, so two rows at the same height leave it one
    // short of the equipment count. Only identical heights are caught, not rows that partly
    // overlap.
    std::set<float> heights;
    for (int i = 0; i < equipment.GetSize(); ++i) {
        const UIEquipmentView* row = rows[i];
        const EquipmentData& data = *equipment.GetData(i);
        SCOPED_TRACE(data.Name);
        // Compares addresses, not contents: row i must point at element i of GameData's own group.
        // A separately loaded copy of the same data would fail here.
        ASSERT_EQ(row->_EquipmentData, &data);
        ASSERT_TRUE(Visible(row));
        heights.insert(At(row).y);
        EXPECT_EQ(Shown(row->_TextLevel), StringExtensions::Format(ApplicationLanguage::Text_description_lv, "0"));
        EXPECT_EQ(Shown(row->_TextDescription), row->text_description);
        EXPECT_EQ(Shown(row->_TextPrice), "$" + ApplicationManager::Instance()->AppendFromUnit(row->price_value,
                                                                                                row->price_unit, 0));
        // Compares with the row's own flag, so the check works for rows the player can afford as
        // well as for those that are out of reach.
        EXPECT_EQ(row->_ButtonUpgrade.get()->interactable, row->is_interactable);
        const auto* icons = row->GetComponent<UIEquipmentRowView>();
        ASSERT_NE(icons, nullptr);
        // The expected icon comes from the test's own load of the layouts, so the sprites are
        // compared by value, not by address.
        EXPECT_EQ(icons->icon_equipment.get()->sprite, *Layouts().equipmentImage.GetIcon(data.AbilityId));
        EXPECT_EQ(icons->icon_currency.get()->sprite, CurrencyIcon(static_cast<CurrencyId>(data.CurrencyId)));
        // The data names each ability by its language key; the row shows the text.
        EXPECT_EQ(Shown(icons->label_name), ApplicationLanguage::GetText(data.Name));
        // Needed next to the check above, which would also pass if the language lookup simply
        // handed back the key.
        EXPECT_NE(Shown(icons->label_name), data.Name);
    }
    EXPECT_EQ(static_cast<int>(heights.size()), equipment.GetSize()) << "rows drawn on top of each other";

    // The earnings row: its effect is in the description, an upgrade by tap redraws it.
    UIEquipmentView* earning = nullptr;
    // The row is found by its ability rather than by position, so reordering the equipment data
    // does not break this part.
    for (UIEquipmentView* row : rows)
        if (row->_EquipmentData->AbilityId == AbilityId::IncreaseEarnCoins) earning = row;
    ASSERT_NE(earning, nullptr);
    const std::string effect = ApplicationManager::Instance()->AppendFromUnit(earning->effect_value, earning->effect_unit, 2);
    EXPECT_EQ(Shown(earning->_TextDescription),
              StringExtensions::Format(ApplicationLanguage::Text_description_equip_earning, effect));
    const std::string price = Shown(earning->_TextPrice);
    // Stops the test here if the button is disabled, because the tap and the checks after it would
    // then say nothing about an upgrade.
    ASSERT_TRUE(earning->_ButtonUpgrade.get()->interactable);
    scene.game.Tap(At(earning->_ButtonUpgrade.get()));
    EXPECT_EQ(PlayerData::GetEquipmentUpgrade(static_cast<int>(AbilityId::IncreaseEarnCoins)), 1);
    EXPECT_EQ(Shown(earning->_TextLevel), StringExtensions::Format(ApplicationLanguage::Text_description_lv, "1"));
    EXPECT_NE(Shown(earning->_TextPrice), price);

    // Its close button closes the shop.
    engine::GameObject* close = FindNamed(scene.Shop()->upgrade_transform.get()->transform(), "interact_close");
    ASSERT_NE(close, nullptr);
    scene.game.Tap(At(close));
    EXPECT_FALSE(scene.Shop()->IsOpen());
}

TEST(ShopViewsTest, ARowButtonFollowsTheCoinsWhileTheUpgradePanelIsOpen) {
    ShopScene scene(Player(10, 0, 0));
    const std::vector<UIEquipmentView*> rows = OpenUpgradePanel(scene);
    UIEquipmentView* cash = nullptr;
    // Picks a row paid in cash whose starting level the player, at level 10, has reached, so that
    // coins are what its button waits for. There is no break, so the last matching row is used.
    for (UIEquipmentView* row : rows)
        if (row->_EquipmentData->CurrencyId == static_cast<int>(CurrencyId::Cash) &&
            row->_EquipmentData->UpgradeFromLevel <= 10)
            cash = row;
    ASSERT_NE(cash, nullptr);
    EXPECT_FALSE(cash->_ButtonUpgrade.get()->interactable);

    PlayerData::Coins = 500;
    PlayerData::CoinUnit = 2;
    // Assigning the purse fields does not notify the rows. The posted event does, and the button
    // must be enabled as soon as the call returns.
    ActionManagerExtension::PostActionEvent(scene.Board(), ActionEnums::ActionID::RefreshUICoins);
    EXPECT_TRUE(cash->_ButtonUpgrade.get()->interactable);
    scene.game.Tap(At(cash->_ButtonUpgrade.get()));
    EXPECT_EQ(PlayerData::GetEquipmentUpgrade(static_cast<int>(cash->_EquipmentData->AbilityId)), 1);
}

TEST(ShopViewsTest, ARowAtItsMaximumLevelShowsTheMaxLabelAndADisabledButton) {
    // Loaded directly because the row has to be known before the scene exists: its ability and
    // maximum go into the player setup. The index is used on the scene's rows later, so both must
    // follow the same data order.
    const EquipmentGroupData equipment = EquipmentGroupData::Load();
    int capped = -1;
    for (int i = 0; i < equipment.GetSize(); ++i)
        if (equipment.GetData(i)->MaxLevel > 0) capped = i;
    // Without a capped upgrade in the data, the index would stay -1 and be used to read the rows.
    ASSERT_GE(capped, 0);
    // A copy, which the setup lambda captures by value, so the callback does not depend on this
    // function's group object.
    const EquipmentData top = *equipment.GetData(capped);
    ShopScene scene(Options([top] {
        // The level and both purses are set high so that the cap, not the price or the player's
        // level, is what disables the button.
        PlayerData::Level = 30;
        PlayerData::Coins = 500;
        PlayerData::CoinUnit = 5;
        PlayerData::Diamonds = 100000;
        PlayerData::SaveEquipmentUpgrade(static_cast<int>(top.AbilityId), top.MaxLevel);
    }));
    const std::vector<UIEquipmentView*> rows = OpenUpgradePanel(scene);
    const UIEquipmentView* row = rows[capped];
    EXPECT_EQ(Shown(row->_TextPrice), ApplicationLanguage::Text_label_max);
    EXPECT_EQ(Shown(row->_TextLevel),
              StringExtensions::Format(ApplicationLanguage::Text_description_lv, std::to_string(top.MaxLevel)));
    EXPECT_FALSE(row->_ButtonUpgrade.get()->interactable);
    // The tap on the disabled button must leave the saved count at MaxLevel, not raise it to
    // MaxLevel + 1.
    scene.game.Tap(At(row->_ButtonUpgrade.get()));
    EXPECT_EQ(PlayerData::GetEquipmentUpgrade(static_cast<int>(top.AbilityId)), top.MaxLevel);
}

TEST(ShopLayoutTest, EveryPictureTheShippedLayoutsNameExistsAndEveryAbilityHasItsIcon) {
    const ShopLayouts& layouts = Layouts();
    std::vector<std::string> sprites;
    for (const Layout* layout : {&layouts.items, &layouts.upgrades, &layouts.row})
        for (const LayoutElement& element : layout->elements)
            if (!element.sprite.empty()) sprites.push_back(element.sprite);
    for (const EquipmentImageProperty& icon : layouts.equipmentImage._Equipment) sprites.push_back(icon.Texture.name);
    // With an empty list the loop below would pass without checking a single file.
    ASSERT_FALSE(sprites.empty());
    for (const std::string& sprite : sprites)
        EXPECT_TRUE(std::filesystem::exists(engine::DataPath("art/" + sprite + ".svg"))) << sprite;
    const EquipmentGroupData equipment = EquipmentGroupData::Load();
    // The other direction: the loop above starts from the icons that are listed, while this one
    // starts from the abilities and finds any without an icon.
    for (int i = 0; i < equipment.GetSize(); ++i)
        EXPECT_NE(layouts.equipmentImage.GetIcon(equipment.GetData(i)->AbilityId), nullptr)
            << equipment.GetData(i)->Name;
}

// Each broken copy of a shipped shop file names the file and the field.
TEST(ShopLayoutTest, BrokenShopFilesNameTheFileAndField) {
    // One way to break a file. `edit` changes the parsed JSON in memory, while `field` and
    // `problem` are the parts that the error's field path and message must contain.
    struct Case {
        const char* what;
        const char* layout;  // a layout name, or "" for data/shop.json's icons
        std::function<void(nlohmann::json&)> edit;
        const char* field;
        const char* problem;
    };
    // Removes the first row with that name and returns at once, since erasing invalidates the
    // iterator. If no row matches, the JSON stays intact and the case ends as "accepted".
    const auto erase = [](nlohmann::json& rows, const char* name) {
        for (auto it = rows.begin(); it != rows.end(); ++it)
            if ((*it)["Name"] == name) {
                rows.erase(it);
                return;
            }
    };
    const Case cases[] = {
        {"a row without its price", "shop_row", [&](nlohmann::json& d) { erase(d["Elements"], "price_upgrade_equipment"); },
         "Elements", "'price_upgrade_equipment' is missing"},
        {"no button browses forward", "shop_items",
         [](nlohmann::json& d) {
             // Uses value() with a default because not every row needs a Click. Indexing a missing
             // key with [] would insert a null into that row and change more than intended.
             for (auto& row : d["Elements"])
                 if (row.value("Click", "") == "Next") row.erase("Click");
         },
         "Elements", "operation 'Next'"},
        {"the rows' grid drawn as a picture", "shop_upgrades",
         [](nlohmann::json& d) {
             for (auto& row : d["Elements"])
                 if (row["Name"] == "grid_upgrade") {
                     // Spacing is removed together with the change of kind. The case expects the
                     // error on Kind, so a complaint about a left-over Spacing would not satisfy
                     // it.
                     row["Kind"] = "Picture";
                     row.erase("Spacing");
                 }
         },
         "Kind", "is a Group of this panel"},
        {"unknown ability", "", [](nlohmann::json& d) { d["EquipmentImage"]["_Equipment"][0]["id"] = 42; },
         "EquipmentImage._Equipment[0].id", "not an ability id"},
    };
    // Pairs each layout name with the schema it is parsed against. A case whose name matches none
    // of them would parse nothing and fail as accepted.
    const std::pair<const char*, const LayoutSchema*> schemas[] = {
        {"shop_items", &ShopViews::ItemSchema()},
        {"shop_upgrades", &ShopViews::UpgradeSchema()},
        {"shop_row", &ShopViews::RowSchema()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = c.layout;
        const std::filesystem::path file = name.empty() ? engine::DataPath("shop.json") : Layout::PathOf(name);
        // Read again for every case, so one case's edit cannot leak into the next. The file on
        // disk is never written.
        nlohmann::json broken = engine::LoadJsonFile(file);
        c.edit(broken);
        // The context carries the shipped file's path although the JSON was edited in memory,
        // which is what lets the error name that file.
        const engine::DataContext at = engine::DataContext::ForFile(file);
        try {
            if (name.empty()) EquipmentImage::Parse(broken["EquipmentImage"], at.Field("EquipmentImage"));
            for (const auto& [layout, schema] : schemas)
                if (name == layout) Layout::Parse(broken, at, *schema);
            // Reached only when no parser threw. An exception of another type is not caught below
            // and fails the test as well.
            ADD_FAILURE() << "accepted";
        } catch (const engine::DataError& error) {
            const std::string message = error.what();
            // Only the last part of the path is compared, so it does not matter which directory
            // the data was loaded from.
            EXPECT_EQ(std::filesystem::path(error.File()).filename(), file.filename()) << message;
            // A substring match, so a case need not spell out the row's index: "Kind" is found in
            // a path such as "Elements[4].Kind".
            EXPECT_NE(error.Field().find(c.field), std::string::npos) << message;
            EXPECT_NE(message.find(c.problem), std::string::npos) << message;
        }
    }
}

}  // namespace
