// The boost panel's scene objects, built from its layout (data/layouts/boost.json): a
// dimmed backdrop that swallows taps, the board with its title and description, the
// group that stacks the rows, the native-ad slot (hidden until an ad fills it) and
// the close button.
#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "income/BoostManager.h"
#include "ui/LayoutBuilder.h"

namespace {

using Kind = LayoutKind;

constexpr LayoutSchema::Widget kWidgets[] = {
    {"transform_grid_content", Kind::Group},
    {"ad", Kind::Picture, false},
    {"image", Kind::Picture, false},
    {"install", Kind::Text, false},
};
constexpr LayoutSchema::Operation kOperations[] = {{"Close"}};
constexpr LayoutSchema kSchema{kWidgets, kOperations};

}  // namespace

const LayoutSchema& BoostManager::Schema() { return kSchema; }

BoostManager* BoostManager::Build(engine::Transform* parent, const Layout& layout, const BoostData* data) {
    engine::GameObject* root = engine::GameObject::Create("BoostManager", parent);
    // Hidden from the start, so its buttons never take a tap before it opens.
    engine::GameObject* shown = engine::GameObject::Create("BoostPanel", root->transform(), false);
    BuiltLayout built(layout, shown);

    auto* manager = root->AddComponent<BoostManager>();
    manager->_BoostData = data;
    manager->transform_hub = shown;
    manager->transform_grid_content = built.Object("transform_grid_content");
    manager->ad = built.Object("ad");
    manager->image = built.Widget<engine::SpriteRenderer>("image");
    manager->install = built.Widget<engine::Text>("install");
    manager->_ButtonClose = built.Bound("Close");
    return manager;
}
