#include "progression/ShopViews.h"

#include <map>
#include <string>
#include <string_view>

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

namespace {

using engine::GameObject;

// The objects of one built section by element name.
class BuiltPanel {
public:
    GameObject* Object(std::string_view name) const {
        auto found = objects_.find(name);
        return found == objects_.end() ? nullptr : found->second.object;
    }
    template <class T>
    T* Widget(std::string_view name) const {
        GameObject* object = Object(name);
        return object ? object->GetComponent<T>() : nullptr;
    }

    // Creates the section's elements under `root`; a top-level element draws at
    // `baseOrder` + 1 and every child one above its parent.
    void Build(const ShopPanelLayout& layout, GameObject* root, int baseOrder, engine::Color disabledTint) {
        for (const ShopElement& element : layout.elements) {
            engine::Transform* parent = root->transform();
            int order = baseOrder + 1;
            if (auto found = objects_.find(element.parent); !element.parent.empty() && found != objects_.end()) {
                parent = found->second.object->transform();
                order = found->second.order + 1;
            }
            GameObject* object = GameObject::Create(element.name, parent);
            object->transform()->SetLocalPosition(element.position);
            objects_.emplace(element.name, Built{object, order});
            AddWidgets(element, object, order, disabledTint);
        }
    }

private:
    struct Built {
        GameObject* object;
        int order;
    };

    static engine::SpriteRenderer* AddPicture(const ShopElement& element, GameObject* object, int order) {
        auto* picture = object->AddComponent<engine::SpriteRenderer>();
        picture->sprite.name = element.sprite;
        picture->color = element.color;
        picture->size = element.size;
        picture->sortingOrder = order;
        picture->flipX = element.flipX;
        return picture;
    }

    static void AddWidgets(const ShopElement& element, GameObject* object, int order, engine::Color disabledTint) {
        switch (element.kind) {
            case ShopKind::Picture:
            case ShopKind::Banner:
            case ShopKind::Decor: AddPicture(element, object, order); break;
            case ShopKind::Button: {
                engine::SpriteRenderer* picture = AddPicture(element, object, order);
                auto* button = object->AddComponent<engine::Button>();
                button->size = element.size;
                button->sortingOrder = order;
                auto* tint = object->AddComponent<UIButtonTint>();
                tint->button = button;
                tint->picture = picture;
                tint->enabled_color = element.color;
                tint->disabled_color = {element.color.r * disabledTint.r, element.color.g * disabledTint.g,
                                        element.color.b * disabledTint.b, element.color.a * disabledTint.a};
                break;
            }
            case ShopKind::Text: {
                auto* text = object->AddComponent<engine::Text>();
                text->fontSize = element.fontSize;
                text->color = element.color;
                text->align = element.align;
                text->sortingOrder = order;
                break;
            }
            case ShopKind::Bar: {
                auto* bar = object->AddComponent<engine::Image>();
                bar->sprite.name = element.sprite;
                bar->color = element.color;
                bar->size = element.size;
                bar->filled = true;
                bar->fillAmount = 0;
                bar->sortingOrder = order;
                break;
            }
            case ShopKind::Group: break;
        }
    }

    std::map<std::string, Built, std::less<>> objects_;
};

// The car panel's widgets, one per element of the same name.
void ConnectItemView(UIItemView& view, const BuiltPanel& panel) {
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
    view.currency_icon_renderer = panel.Widget<engine::SpriteRenderer>("currency_icon");
    view.earning_process = panel.Widget<engine::Image>("earning_process");
    view.speed_process = panel.Widget<engine::Image>("speed_process");
    view.banner_discount_buy = panel.Object("banner_discount_buy");
    view.banner_discount_upgrade = panel.Object("banner_discount_upgrade");
    view.interact_buy_items = panel.Widget<engine::Button>("interact_buy_items");
    view.interact_upgrade_items = panel.Widget<engine::Button>("interact_upgrade_items");
    view.interact_next = panel.Widget<engine::Button>("interact_next");
    view.interact_previous = panel.Widget<engine::Button>("interact_previous");
    view.interact_close = panel.Widget<engine::Button>("interact_close");
}

void CloseShopOnClick(engine::Button* button, ShopManager& shop) {
    if (!button) return;
    engine::Ref<ShopManager> owner(&shop);
    button->onClick = [owner] {
        if (ShopManager* target = owner.get()) target->DisableHud();
    };
}

}  // namespace

GameObject* ShopViews::Build(ShopManager& shop, const ShopLayout& layout) {
    GameObject* root = GameObject::Create("ShopView", shop.transform());
    BuiltPanel shade;
    shade.Build(layout.shop, root, layout.sortingOrder - 1, layout.disabledTint);
    // The shade only swallows taps around the panels.
    if (auto* button = shade.Widget<engine::Button>("Shade")) button->onClick = [] {};

    GameObject* items = GameObject::Create("ItemShop", root->transform());
    BuiltPanel itemPanel;
    itemPanel.Build(layout.itemShop, items, layout.sortingOrder, layout.disabledTint);
    auto* itemView = items->AddComponent<UIItemView>();
    ConnectItemView(*itemView, itemPanel);

    GameObject* upgrades = GameObject::Create("UpgradeShop", root->transform());
    BuiltPanel upgradePanel;
    upgradePanel.Build(layout.upgradeShop, upgrades, layout.sortingOrder, layout.disabledTint);
    CloseShopOnClick(upgradePanel.Widget<engine::Button>("interact_close"), shop);
    auto* upgradeView = upgrades->AddComponent<UIUpgradePanelView>();
    upgradeView->label_title = upgradePanel.Widget<engine::Text>("label_title");
    upgradeView->grid_upgrade = upgradePanel.Object("grid_upgrade");
    upgradeView->row_spacing = layout.rowSpacing;

    shop.shop_transform = root;
    shop.item_transform = items;
    shop.upgrade_transform = upgrades;
    shop.grid_upgrade = upgradePanel.Object("grid_upgrade");
    shop.cat_shop_view = itemView;

    // The shop takes its rows from the pool, oldest first: these come before any copy
    // the pool's own template makes.
    const GameData* data = GameData::Instance();
    const int rows = data ? data->EquipmentData.GetSize() : 0;
    if (rows > 0 && !PoolManager::Instance()) {
        engine::Log().warn("ShopViews: no pool manager, the upgrade rows stay bare");
        return root;
    }
    for (int i = 0; i < rows; ++i)
        PoolExtension::SetPool(PoolEnums::PoolId::InteractEquipmentView, CreateEquipmentRow(nullptr, layout));
    return root;
}

GameObject* ShopViews::CreateEquipmentRow(engine::Transform* parent, const ShopLayout& layout) {
    // Built inactive: the row starts listening to the coins only once the shop shows it.
    GameObject* row = GameObject::Create("EquipmentRow", parent, false);
    BuiltPanel built;
    // Rows lie on the upgrade panel's board, which draws one above the panel's base.
    built.Build(layout.equipmentRow, row, layout.sortingOrder + 2, layout.disabledTint);

    auto* view = row->AddComponent<UIEquipmentView>();
    view->_TextDescription = built.Widget<engine::Text>("description_equipment");
    view->_TextLevel = built.Widget<engine::Text>("level_equipment");
    view->_TextPrice = built.Widget<engine::Text>("price_upgrade_equipment");
    view->_ButtonUpgrade = built.Widget<engine::Button>("interact_upgrade");
    view->_Icon = built.Object("icon_equipment");

    auto* pictures = row->AddComponent<UIEquipmentRowView>();
    pictures->_EquipmentImage = layout.equipmentImage;
    pictures->icon_equipment = built.Widget<engine::SpriteRenderer>("icon_equipment");
    pictures->icon_currency = built.Widget<engine::SpriteRenderer>("icon_currency");
    pictures->label_name = built.Widget<engine::Text>("label_name");
    return row;
}

void UIEquipmentRowView::Show() {
    const UIEquipmentView* row = GetComponent<UIEquipmentView>();
    const EquipmentData* data = row ? row->_EquipmentData : nullptr;
    if (!data) return;
    if (engine::SpriteRenderer* icon = icon_equipment.get()) {
        const engine::Sprite* sprite = _EquipmentImage.GetIcon(data->AbilityId);
        icon->sprite = sprite ? *sprite : engine::Sprite{};
    }
    if (engine::SpriteRenderer* icon = icon_currency.get()) {
        const GameData* game = GameData::Instance();
        const engine::Sprite* sprite =
            game ? game->CurrencyIcon.GetIconCurrency(static_cast<CurrencyId>(data->CurrencyId)) : nullptr;
        icon->sprite = sprite ? *sprite : engine::Sprite{};
    }
    if (engine::Text* name = label_name.get()) name->SetText(data->Name);
}

void UIUpgradePanelView::Refresh() {
    if (engine::Text* title = label_title.get()) title->SetText(ApplicationLanguage::Text_label_upgrade);
    GameObject* grid = grid_upgrade.get();
    if (!grid) return;
    int index = 0;
    for (engine::Transform* child : grid->transform()->children())
        child->SetLocalPosition({0, -row_spacing * static_cast<float>(index++), 0});
}
