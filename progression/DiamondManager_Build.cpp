// The diamond shop's scene objects, built from its layout (data/layouts/diamond_shop.json):
// a dimmed backdrop that swallows taps, the board with its title, the free offer's card
// (caption, diamonds, optional sale label, the button with its count-down line) and the
// close button.
#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "progression/DiamondItemView.h"
#include "progression/DiamondManager.h"
#include "progression/UIDiamondManager.h"
#include "ui/LayoutBuilder.h"

namespace {

using engine::GameObject;
using Kind = LayoutKind;

constexpr LayoutSchema::Widget kWidgets[] = {
    {"LabelDiamondShop", Kind::Text}, {"ItemFree", Kind::Picture},       {"TextPrices", Kind::Text},
    {"TextValue", Kind::Text},        {"TextNextTime", Kind::Text},      {"Sale", Kind::Picture, false},
    {"TextSale", Kind::Text, false},
};
constexpr LayoutSchema::Operation kOperations[] = {{"Close"}, {"TakeFree"}};
constexpr LayoutSchema kSchema{kWidgets, kOperations};

}  // namespace

const LayoutSchema& DiamondManager::Schema() { return kSchema; }

DiamondManager* DiamondManager::Build(engine::Transform* canvas, const Layout& layout, const FreeDiamondsOffer& offer) {
    GameObject* root = GameObject::Create("DiamondShop", canvas);
    // Hidden from the start, so its buttons never take a tap before it opens.
    GameObject* hud = GameObject::Create("DiamondShopPanel", root->transform(), false);
    BuiltLayout built(layout, hud);

    auto* item = built.Object("ItemFree")->AddComponent<DiamondItemView>();
    item->_TextPrices = built.Widget<engine::Text>("TextPrices");
    item->_TextValue = built.Widget<engine::Text>("TextValue");
    item->_TextSalePercents = built.Widget<engine::Text>("TextSale");
    item->_TransformSale = built.Object("Sale");
    item->_ButtonBuy = built.Bound("TakeFree");

    auto* view = root->AddComponent<UIDiamondManager>();
    view->_TransformHud = hud;
    view->_ItemViewFree = item;
    view->_TextNextTimeViewFree = built.Widget<engine::Text>("TextNextTime");
    view->_LabelDiamondShop = built.Widget<engine::Text>("LabelDiamondShop");
    view->_ButtonClose = built.Bound("Close");

    auto* manager = root->AddComponent<DiamondManager>();
    manager->_UiDiamondManager = view;
    manager->_Offer = offer;
    return manager;
}
