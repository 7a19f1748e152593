// The free-car panel's scene objects, built from its layout (data/layouts/free_car.json):
// a dimmed backdrop that swallows taps, the board with the car on offer, its name and
// level, the watch-video button and the close button.
#include "board/FreeCarManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "ui/LayoutBuilder.h"

namespace {

using Kind = LayoutKind;

constexpr LayoutSchema::Widget kWidgets[] = {
    {"Car", Kind::Picture},
    {"TextName", Kind::Text},
    {"TextLevel", Kind::Text},
};
constexpr LayoutSchema::Operation kOperations[] = {{"Close"}, {"WatchVideo"}};
constexpr LayoutSchema kSchema{kWidgets, kOperations};

}  // namespace

const LayoutSchema& FreeCarManager::Schema() { return kSchema; }

FreeCarManager* FreeCarManager::Build(engine::Transform* parent, const Layout& layout) {
    engine::GameObject* root = engine::GameObject::Create("FreeCarManager", parent);
    // Hidden from the start, so its buttons never take a tap before it opens.
    engine::GameObject* shown = engine::GameObject::Create("FreeCarPanel", root->transform(), false);
    BuiltLayout built(layout, shown);

    auto* manager = root->AddComponent<FreeCarManager>();
    manager->panel = shown;
    // The manager connects its buttons to its own operations.
    manager->_ButtonWatch = built.Bound("WatchVideo");
    manager->_ButtonClose = built.Bound("Close");
    manager->_IconCar = built.Widget<engine::SpriteRenderer>("Car");
    manager->_TextName = built.Widget<engine::Text>("TextName");
    manager->_TextLevel = built.Widget<engine::Text>("TextLevel");
    return manager;
}
