// The tutorial's scene objects, built from its layout (data/layouts/tutorial.json): the
// message layer (a dark mask that swallows taps, the character and the speech bubble
// with its wrapped text) and the hand pointer, whose picture is placed so that the
// fingertip lies on the hand object's position.
#include "engagement/TutorialManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "ui/LayoutBuilder.h"

namespace {

using Kind = LayoutKind;

constexpr LayoutSchema::Widget kWidgets[] = {
    {"BoardMessage", Kind::Group}, {"Mask", Kind::Button},  {"Character", Kind::Picture}, {"Bubble", Kind::Picture},
    {"TextMessage", Kind::Text},   {"Hand", Kind::Group}, {"HandPicture", Kind::Picture},
};
constexpr LayoutSchema kSchema{kWidgets, {}};

constexpr float kHandClipSeconds = 0.6f;

}  // namespace

const LayoutSchema& TutorialManager::Schema() { return kSchema; }

TutorialManager* TutorialManager::Build(engine::Transform* parent, const Layout& layout) {
    // Inactive until the caller has set the scene values, so Awake and Start read them.
    engine::GameObject* root = engine::GameObject::Create("TutorialManager", parent, false);
    BuiltLayout built(layout, root);

    auto* manager = root->AddComponent<TutorialManager>();
    manager->_TransformBoardMessage = built.Object("BoardMessage");
    if (engine::GameObject* mask = built.Object("Mask")) {
        auto* group = mask->AddComponent<engine::CanvasGroup>();
        group->alpha = 0;
        manager->_PanelMaskMessage = group;
    }
    manager->_TransformCars = built.Object("Character");
    manager->_TransformMessagePanel = built.Object("Bubble");
    manager->_TextMessageDisplay = built.Widget<engine::Text>("TextMessage");
    manager->_TransformHand = built.Object("Hand");
    manager->_HandPicture = built.Object("HandPicture");
    if (engine::GameObject* picture = built.Object("HandPicture"))
        manager->hand_picture_offset_ = picture->transform()->localPosition();
    if (engine::GameObject* hand = built.Object("Hand")) {
        auto* animation = hand->AddComponent<engine::ClipAnimation>();
        animation->length = kHandClipSeconds;
        manager->_AnimationHand = animation;
    }
    return manager;
}
