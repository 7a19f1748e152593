// The speed-up dialog's scene objects, built from its layout (data/layouts/speed_up.json):
// a dimmed backdrop that swallows taps, the board with its title, the bar and text of
// the time left, the ad and diamond buttons with their captions, and the close button.
#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "income/SpeedUpManager.h"
#include "ui/LayoutBuilder.h"

namespace {

using Kind = LayoutKind;

constexpr LayoutSchema::Widget kWidgets[] = {
    {"TextFree", Kind::Text, false},
    {"TextDiamonds", Kind::Text},
    {"TextDescription", Kind::Text, false},
    {"ImageProcessTime", Kind::Bar},
    {"TextProcessTime", Kind::Text},
    {"DescriptionAddSeconds", Kind::Text},
    {"LabelSpeedUp", Kind::Text},
    {"LabelFree", Kind::Text, false},
    {"DescriptionSpeedIn", Kind::Text},
};
constexpr LayoutSchema::Operation kOperations[] = {{"Close"}, {"FreeSpeedUp"}, {"BuySpeedUpDiamonds"}};
constexpr LayoutSchema kSchema{kWidgets, kOperations};

}  // namespace

const LayoutSchema& SpeedUpManager::Schema() { return kSchema; }

SpeedUpManager* SpeedUpManager::Build(engine::Transform* parent, const Layout& layout) {
    engine::GameObject* root = engine::GameObject::Create("SpeedUpManager", parent);
    // Hidden from the start, so its buttons never take a tap before it opens.
    engine::GameObject* shown = engine::GameObject::Create("SpeedUpPanel", root->transform(), false);
    BuiltLayout built(layout, shown);

    auto* view = root->AddComponent<UISpeedUpManager>();
    view->_TransformSpeedUpHud = shown;
    view->_TextFree = built.Widget<engine::Text>("TextFree");
    view->_TextDiamonds = built.Widget<engine::Text>("TextDiamonds");
    view->_TextDescription = built.Widget<engine::Text>("TextDescription");
    view->_ImageProcessTime = built.Widget<engine::Image>("ImageProcessTime");
    view->_TextProcessTime = built.Widget<engine::Text>("TextProcessTime");
    view->_DescriptionAddSeconds = built.Widget<engine::Text>("DescriptionAddSeconds");
    view->_LabelSpeedUp = built.Widget<engine::Text>("LabelSpeedUp");
    view->_LabelFree = built.Widget<engine::Text>("LabelFree");
    view->_DescriptionSpeedIn = built.Widget<engine::Text>("DescriptionSpeedIn");

    auto* manager = root->AddComponent<SpeedUpManager>();
    manager->_UiSpeedUpManager = view;
    // The manager connects its buttons to its own operations.
    manager->_ButtonFree = built.Bound("FreeSpeedUp");
    manager->_ButtonDiamonds = built.Bound("BuySpeedUpDiamonds");
    manager->_ButtonClose = built.Bound("Close");
    return manager;
}
