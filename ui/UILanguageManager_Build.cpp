// The language panel's scene objects, built from its layouts: data/layouts/language.json
// (a dimmed backdrop that swallows taps, the board with its title, the close button and
// the group the buttons stack in) and language_row.json (one language's button: its
// flag, its own name and the mark of the language in use).
#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "ui/LayoutBuilder.h"
#include "ui/UILanguageManager.h"

namespace {

using Kind = LayoutKind;

constexpr LayoutSchema::Widget kWidgets[] = {
    {"LabelLanguage", Kind::Text},
    {"GroupButtonLanguage", Kind::Group},
};
constexpr LayoutSchema::Operation kOperations[] = {{"Close"}};
constexpr LayoutSchema kSchema{kWidgets, kOperations};

constexpr LayoutSchema::Widget kRowWidgets[] = {
    {"Flag", Kind::Picture},
    {"LabelName", Kind::Text},
    {"Selected", Kind::Picture},
};
constexpr LayoutSchema::Operation kRowOperations[] = {{"ChangeLanguage"}};
constexpr LayoutSchema kRowSchema{kRowWidgets, kRowOperations};

}  // namespace

const LayoutSchema& UILanguageManager::Schema() { return kSchema; }
const LayoutSchema& UILanguageManager::RowSchema() { return kRowSchema; }

UILanguageManager* UILanguageManager::Build(engine::Transform* parent, const Layout& layout, const Layout& row,
                                            const LanguageIcon* flags) {
    engine::GameObject* root = engine::GameObject::Create("UILanguageManager", parent);
    // Hidden from the start, so its buttons never take a tap before it opens.
    engine::GameObject* shown = engine::GameObject::Create("LanguagePanel", root->transform(), false);
    BuiltLayout built(layout, shown);

    auto* manager = root->AddComponent<UILanguageManager>();
    manager->_LanguageIcon = flags;
    manager->_TransformHub = shown;
    manager->_GroupButtonLanguage = built.Object("GroupButtonLanguage");
    manager->_TransformButtonLanguage = &row;
    manager->_LabelLanguage = built.Widget<engine::Text>("LabelLanguage");
    manager->_ButtonClose = built.Bound("Close");
    return manager;
}
