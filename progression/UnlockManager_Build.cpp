// The unlock panel's scene objects, built from its layout (data/layouts/unlock.json): a
// dimmed backdrop that swallows taps, the car with its name and two bars, the dollar
// bonus and the two buttons.
#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "progression/UIUnlockManager.h"
#include "progression/UnlockManager.h"
#include "ui/LayoutBuilder.h"

namespace {

using engine::GameObject;
using Kind = LayoutKind;

// Build looks these names up again as strings, so a rename must be made in both places. The kind
// has to suit the type asked for there: a Bar is fetched as an Image, a Picture as a
// SpriteRenderer. Board is listed but not fetched.
constexpr LayoutSchema::Widget kWidgets[] = {
    {"Board", Kind::Picture},         {"LabelUnlocked", Kind::Text},    {"NameItem", Kind::Text},
    {"LabelLevel", Kind::Text},       {"Icon", Kind::Picture},          {"LabelSpeed", Kind::Text},
    {"BarSpeedFill", Kind::Bar},      {"LabelEarning", Kind::Text},     {"BarEarningFill", Kind::Bar},
    {"LabelEarningValue", Kind::Text}, {"TextDollars", Kind::Text},     {"LabelShare", Kind::Text},
    {"LabelShareValue", Kind::Text},
};
constexpr LayoutSchema::Operation kOperations[] = {{"Close"}, {"Double"}};
constexpr LayoutSchema kSchema{kWidgets, kOperations};

}  // namespace

// The schema has static storage, so the returned reference stays valid for the whole run.
const LayoutSchema& UnlockManager::Schema() { return kSchema; }

UnlockManager* UnlockManager::Build(engine::Transform* canvas, const Layout& layout, const ItemShopDetail* detail,
                                    const DollarBonus* dollarBonus) {
    // Two objects are needed: root stays active and carries both components, so the view's routine
    // can run while hud, created inactive, is hidden.
    GameObject* root = GameObject::Create("Unlock", canvas);
    GameObject* hud = GameObject::Create("UnlockPanel", root->transform(), false);
    BuiltLayout built(layout, hud);

    auto* view = root->AddComponent<UIUnlockManager>();
    view->_TransformUnlockHud = hud;
    view->_ProcessBarEarning = built.Widget<engine::Image>("BarEarningFill");
    view->_ProcessBarSpeed = built.Widget<engine::Image>("BarSpeedFill");
    view->_NameItem = built.Widget<engine::Text>("NameItem");
    view->label_level = built.Widget<engine::Text>("LabelLevel");
    view->label_earning_coin_value = built.Widget<engine::Text>("LabelEarningValue");
    view->label_value_share = built.Widget<engine::Text>("LabelShareValue");
    view->_LabelUnlocked = built.Widget<engine::Text>("LabelUnlocked");
    view->_LabelSpeed = built.Widget<engine::Text>("LabelSpeed");
    view->_LabelEarning = built.Widget<engine::Text>("LabelEarning");
    view->label_share = built.Widget<engine::Text>("LabelShare");
    view->image_icon = built.Widget<engine::SpriteRenderer>("Icon");
    // The view connects its buttons to its own operations.
    view->_ButtonClose = built.Bound("Close");
    // Both buttons must be set before the view's Start runs, because Start attaches handlers only
    // to the buttons it finds then.
    view->_ButtonDouble = built.Bound("Double");

    auto* manager = root->AddComponent<UnlockManager>();
    manager->_UiUnlockManager = view;
    // The assets are kept as plain pointers and not owned. The catalogue and picture pointers stay
    // null, so the manager falls back to GameData's.
    manager->_ItemShopDetail = detail;
    manager->_DollarBonus = dollarBonus;
    // This text goes to the manager and not to the view, because UnlockItemLevel writes the drawn
    // bonus itself.
    manager->my = built.Widget<engine::Text>("TextDollars");
    return manager;
}
