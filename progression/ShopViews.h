#pragma once
// The shop's visible objects: the car panel and the upgrade panel (each over its own
// shade that swallows taps around it) and the upgrade rows, built from their layouts
// (data/layouts/shop_items.json, shop_upgrades.json, shop_row.json) and handed to the
// shop's rule components (UIItemView for the car panel, UIEquipmentView for each row)
// through their widget fields. The rules decide every text, picture, fill and button
// state; these objects only carry them to the screen.
//
// Talks to: ShopManager (panel fields, closing), UIItemView / UIEquipmentView (widget
// fields), GameData (equipment rows, currency icons), the pools (rows of the upgrade
// panel), ApplicationLanguage (the upgrade panel's title).
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Widgets.h"
#include "progression/EquipmentImage.h"
#include "ui/Layout.h"

class ShopManager;

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// The shop's three layouts and the icons of its rows.
struct ShopLayouts {
    Layout items;                   // the car panel
    Layout upgrades;                // the upgrade panel; its "grid_upgrade" holds the rows
    Layout row;                     // one upgrade row
    EquipmentImage equipmentImage;  // data/shop.json

    // Whether the three layout files are shipped.
    static bool Exists();
    static ShopLayouts Load();
};

class ShopViews {
public:
    ShopViews() = delete;

    // What each panel needs of its layout.
    static const LayoutSchema& ItemSchema();
    static const LayoutSchema& UpgradeSchema();
    static const LayoutSchema& RowSchema();

    // Builds the shop's objects under the shop's own object and sets its fields
    // (shop_transform, item_transform, upgrade_transform, grid_upgrade, cat_shop_view);
    // puts one prepared upgrade row per equipment into pool InteractEquipmentView, so
    // the shop takes those when it creates its rows. Call it in the scene builder after
    // the shop component is added and before the first frame (its Start reads the
    // fields). Returns the shop's root view (shop_transform).
    static engine::GameObject* Build(ShopManager& shop, const ShopLayouts& layouts);
    // One upgrade row (inactive) with its UIEquipmentView and widgets: usable as the
    // template of pool InteractEquipmentView.
    static engine::GameObject* CreateEquipmentRow(engine::Transform* parent, const ShopLayouts& layouts);
};

// The parts of an upgrade row that follow from its ability alone: the ability's icon,
// the currency icon and the name. Shown each time the row is shown, once the shop has
// handed the row its ability.
class UIEquipmentRowView : public engine::Component {
public:
    void OnEnable() override { Show(); }
    void Show();

    EquipmentImage _EquipmentImage;  // the abilities' icons (a copy: the row outlives no layout)
    engine::Ref<engine::SpriteRenderer> icon_equipment;
    engine::Ref<engine::SpriteRenderer> icon_currency;
    engine::Ref<engine::Text> label_name;  // optional
};

// The upgrade panel: writes its title and stacks the rows of its grid each time it is
// shown (the shop adds the rows at its creation).
class UIUpgradePanelView : public engine::Component {
public:
    void OnEnable() override { Refresh(); }
    void Refresh();

    engine::Ref<engine::Text> label_title;
    engine::Ref<engine::GameObject> grid_upgrade;  // stacks its rows (a layout group with a spacing)
};
