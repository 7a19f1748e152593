/*
 * Builds the shop's objects from three layouts and connects them to the views and to ShopManager.
 * The schemas name the widgets and operations of each layout, and the connecting code fetches them
 * by the same strings, so a rename must be made in both places. Build creates the two panels,
 * fills the manager's fields, then stocks the pool with one finished row per equipment entry. It
 * has to run before ShopManager::Start, which creates bare panels for unset fields and takes the
 * rows out of the pool. The two small views at the end write the pictures and texts that the main
 * views leave alone.
 */
#include "progression/ShopViews.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "frame/CurrencyId.h"
#include "frame/GameData.h"
#include "frame/PoolEnums.h"
#include "frame/PoolExtension.h"
#include "frame/PoolManager.h"
#include "income/UIEquipmentView.h"
#include "progression/ShopManager.h"
#include "progression/UIItemView.h"
#include "ui/ApplicationLanguage.h"
#include "ui/LayoutBuilder.h"
#include "ui/LayoutWidgets.h"

namespace {

using engine::GameObject;
using Kind = LayoutKind;

// The car panel: one element per widget of its view; its buttons by what they do.
constexpr LayoutSchema::Widget kItemWidgets[] = {
    {"label_shop", Kind::Text},          {"label_upgrade", Kind::Text},
    {"label_buy", Kind::Text},           {"label_speed", Kind::Text},
    {"label_earning", Kind::Text},       {"item_level", Kind::Text},
    {"label_item_name", Kind::Text},     {"sprite_renderer", Kind::Picture},
    {"earning_process", Kind::Bar},      {"speed_process", Kind::Bar},
    {"label_earning_items", Kind::Text}, {"label_upgrade_level", Kind::Text},
    {"label_price_buy", Kind::Text},     {"currency_icon", Kind::Picture},
    {"label_price_upgrade", Kind::Text}, {"label_buy_discount", Kind::Text},
    {"label_upgrade_discount", Kind::Text}, {"banner_discount_buy", Kind::Picture},
    {"banner_discount_upgrade", Kind::Picture}, {"label_total_items", Kind::Text},
};
// These names are the keys for the Bound calls in ConnectItemView; the handlers themselves are
// attached by UIItemView.
constexpr LayoutSchema::Operation kItemOperations[] = {{"Buy"}, {"Upgrade"}, {"Next"}, {"Previous"}, {"Close"}};

constexpr LayoutSchema::Widget kUpgradeWidgets[] = {
    {"label_title", Kind::Text},
    {"grid_upgrade", Kind::Group},
};
// Bound to ShopManager::DisableHud in Build, since the upgrade panel's own view handles no
// buttons.
constexpr LayoutSchema::Operation kUpgradeOperations[] = {{"Close"}};

// Two components share these widgets: UIEquipmentView takes the description, level, price and the
// icon's object, while UIEquipmentRowView takes both pictures and label_name.
constexpr LayoutSchema::Widget kRowWidgets[] = {
    {"icon_equipment", Kind::Picture},       {"icon_currency", Kind::Picture},
    {"label_name", Kind::Text, false},       {"level_equipment", Kind::Text},
    {"description_equipment", Kind::Text},   {"price_upgrade_equipment", Kind::Text},
};
constexpr LayoutSchema::Operation kRowOperations[] = {{"Upgrade"}};

// The schemas live at namespace scope, so the references handed out by ItemSchema, UpgradeSchema
// and RowSchema stay valid for the whole run.
constexpr LayoutSchema kItemSchema{kItemWidgets, kItemOperations};
constexpr LayoutSchema kUpgradeSchema{kUpgradeWidgets, kUpgradeOperations};
constexpr LayoutSchema kRowSchema{kRowWidgets, kRowOperations};

// The car panel's widgets, one per element of the same name.
void ConnectItemView(UIItemView& view, const BuiltLayout& panel) {
    view.label_shop = panel.Widget<engine::Text>("label_shop");
    view.label_upgrade = panel.Widget<engine::Text>("label_upgrade");
    view.label_buy = panel.Widget<engine::Text>("label_buy");
    view.label_speed = panel.Widget<engine::Text>("label_speed");
    view.label_earning = panel.Widget<engine::Text>("label_earning");
    view.item_level = panel.Widget<engine::Text>("item_level");
    view.label_item_name = panel.Widget<engine::Text>("label_item_name");
    view.label_earning_items = panel.Widget<engine::Text>("label_earning_items");
    view.label_upgrade_level = panel.Widget<engine::Text>("label_upgrade_level");
    view.label_price_buy = panel.Widget<engine::Text>("label_price_buy");
    view.label_price_upgrade = panel.Widget<engine::Text>("label_price_upgrade");
    view.label_buy_discount = panel.Widget<engine::Text>("label_buy_discount");
    view.label_upgrade_discount = panel.Widget<engine::Text>("label_upgrade_discount");
    view.label_total_items = panel.Widget<engine::Text>("label_total_items");
    view.sprite_renderer = panel.Widget<engine::SpriteRenderer>("sprite_renderer");
    // The element is called currency_icon while the field is currency_icon_renderer; the other
    // widgets here share one name with their field.
    view.currency_icon_renderer = panel.Widget<engine::SpriteRenderer>("currency_icon");
    // Elements of kind Bar are fetched as engine::Image, those of kind Picture as SpriteRenderer.
    view.earning_process = panel.Widget<engine::Image>("earning_process");
    view.speed_process = panel.Widget<engine::Image>("speed_process");
    // The banners are pictures in the schema but are fetched as whole objects, so the view can
    // show and hide them.
    view.banner_discount_buy = panel.Object("banner_discount_buy");
    view.banner_discount_upgrade = panel.Object("banner_discount_upgrade");
    // The view connects its buttons to its own operations.
    view.interact_buy_items = panel.Bound("Buy");
    view.interact_upgrade_items = panel.Bound("Upgrade");
    view.interact_next = panel.Bound("Next");
    view.interact_previous = panel.Bound("Previous");
    view.interact_close = panel.Bound("Close");
}

}  // namespace

// One missing layout is enough for false, because Load reads all three. The ability icons, which
// Load reads as well, are not part of this test.
bool ShopLayouts::Exists() {
    return Layout::Exists("shop_items") && Layout::Exists("shop_upgrades") && Layout::Exists("shop_row");
}

ShopLayouts ShopLayouts::Load() {
    // The values fill the members in declaration order: items, upgrades, row, equipmentImage.
    return {Layout::Load("shop_items", ShopViews::ItemSchema()), Layout::Load("shop_upgrades", ShopViews::UpgradeSchema()),
            Layout::Load("shop_row", ShopViews::RowSchema()), EquipmentImage::Load()};
}

const LayoutSchema& ShopViews::ItemSchema() { return kItemSchema; }
const LayoutSchema& ShopViews::UpgradeSchema() { return kUpgradeSchema; }
const LayoutSchema& ShopViews::RowSchema() { return kRowSchema; }

// Returns the root of the new tree. Both panels hang under it, so ShopManager can show or hide the
// whole shop through shop_transform alone.
GameObject* ShopViews::Build(ShopManager& shop, const ShopLayouts& layouts) {
    GameObject* root = GameObject::Create("ShopView", shop.transform());

    GameObject* items = GameObject::Create("ItemShop", root->transform());
    BuiltLayout itemPanel(layouts.items, items);
    auto* itemView = items->AddComponent<UIItemView>();
    // Needs both the built panel and the added view, so it comes after them.
    ConnectItemView(*itemView, itemPanel);

    GameObject* upgrades = GameObject::Create("UpgradeShop", root->transform());
    BuiltLayout upgradePanel(layouts.upgrades, upgrades);
    // The button's handler keeps a Ref instead of a plain reference, so a tap after the manager is
    // gone finds null and does nothing.
    engine::Ref<ShopManager> owner(&shop);
    upgradePanel.Bind("Close", [owner] {
        if (ShopManager* target = owner.get()) target->DisableHud();
    });
    auto* upgradeView = upgrades->AddComponent<UIUpgradePanelView>();
    upgradeView->label_title = upgradePanel.Widget<engine::Text>("label_title");
    upgradeView->grid_upgrade = upgradePanel.Object("grid_upgrade");

    // With these fields set, EnsurePanel in ShopManager::Start finds its panels and creates none,
    // and the connected UIItemView is used instead of a bare one.
    shop.shop_transform = root;
    shop.item_transform = items;
    shop.upgrade_transform = upgrades;
    shop.grid_upgrade = upgradePanel.Object("grid_upgrade");
    shop.cat_shop_view = itemView;

    // The shop takes its rows from the pool, oldest first: these come before any copy
    // the pool's own template makes.
    const GameData* data = GameData::Instance();
    // Without GameData no rows are stocked; ShopManager::BuildRows makes none in that case either.
    const int rows = data ? data->EquipmentData.GetSize() : 0;
    // There is nowhere to store the rows, so BuildRows falls back to objects with just a
    // UIEquipmentView and no widgets. The panels are still usable, hence the root is returned.
    if (rows > 0 && !PoolManager::Instance()) {
        engine::Log().warn("ShopViews: no pool manager, the upgrade rows stay bare");
        return root;
    }
    // BuildRows takes one row per equipment entry, so the counts match: 4 entries put 4 rows in
    // the pool and 4 are taken. The rows have no parent here; BuildRows moves them into the grid.
    for (int i = 0; i < rows; ++i)
        PoolExtension::SetPool(PoolEnums::PoolId::InteractEquipmentView, CreateEquipmentRow(nullptr, layouts));
    return root;
}

GameObject* ShopViews::CreateEquipmentRow(engine::Transform* parent, const ShopLayouts& layouts) {
    // Built inactive: the row starts listening to the coins only once the shop shows it.
    GameObject* row = GameObject::Create("EquipmentRow", parent, false);
    BuiltLayout built(layouts.row, row);

    auto* view = row->AddComponent<UIEquipmentView>();
    view->_TextDescription = built.Widget<engine::Text>("description_equipment");
    view->_TextLevel = built.Widget<engine::Text>("level_equipment");
    view->_TextPrice = built.Widget<engine::Text>("price_upgrade_equipment");
    view->_ButtonUpgrade = built.Bound("Upgrade");
    // The view gets the icon's object, while the renderer on it goes to UIEquipmentRowView, which
    // picks the sprite.
    view->_Icon = built.Object("icon_equipment");

    // Must sit on the same object as UIEquipmentView, because Show finds the equipment data
    // through GetComponent.
    auto* pictures = row->AddComponent<UIEquipmentRowView>();
    // The row keeps its own copy of the icon table, so it does not depend on the layouts staying
    // alive after the build.
    pictures->_EquipmentImage = layouts.equipmentImage;
    pictures->icon_equipment = built.Widget<engine::SpriteRenderer>("icon_equipment");
    pictures->icon_currency = built.Widget<engine::SpriteRenderer>("icon_currency");
    pictures->label_name = built.Widget<engine::Text>("label_name");
    return row;
}

// Draws from the data held by the neighbouring UIEquipmentView. A row without data yet is left
// unchanged.
void UIEquipmentRowView::Show() {
    const UIEquipmentView* row = GetComponent<UIEquipmentView>();
    const EquipmentData* data = row ? row->_EquipmentData : nullptr;
    if (!data) return;
    if (engine::SpriteRenderer* icon = icon_equipment.get()) {
        const engine::Sprite* sprite = _EquipmentImage.GetIcon(data->AbilityId);
        // An ability without an icon gets an empty sprite, so no picture from earlier data stays
        // on the row.
        icon->sprite = sprite ? *sprite : engine::Sprite{};
    }
    if (engine::SpriteRenderer* icon = icon_currency.get()) {
        const GameData* game = GameData::Instance();
        const engine::Sprite* sprite =
            game ? game->CurrencyIcon.GetIconCurrency(static_cast<CurrencyId>(data->CurrencyId)) : nullptr;
        // The same rule as for the ability icon: without GameData or a matching currency the
        // picture is cleared.
        icon->sprite = sprite ? *sprite : engine::Sprite{};
    }
    if (engine::Text* name = label_name.get()) name->SetText(ApplicationLanguage::GetText(data->Name));
}

// The rows join the grid in ShopManager::BuildRows, after this panel was built, so their places
// are worked out again here. A grid without a UILayoutStack is left as it is.
void UIUpgradePanelView::Refresh() {
    if (engine::Text* title = label_title.get()) title->SetText(ApplicationLanguage::Text_label_upgrade);
    if (GameObject* grid = grid_upgrade.get())
        if (auto* stack = grid->GetComponent<UILayoutStack>()) stack->Arrange();
}
