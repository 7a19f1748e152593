// The lucky wheel's scene objects, built from its layout (data/layouts/wheel.json): a
// dimmed backdrop that swallows taps, the board with its title and close control, the
// turning wheel with a picture and an amount per slice ("Icon0", "Quantity0" ...), the
// fixed pointer, the turns and count-down texts, the ad and diamond spin buttons, and
// the reward card over them.
#include <array>
#include <string>

#include "engagement/WheelLuckyManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "ui/LayoutBuilder.h"

namespace {

using Kind = LayoutKind;

// Sizes both name tables and bounds the loop in Build. Raising it needs new names in both tables
// and new rows in kWidgets; a table left short would still compile, with null names at its end.
constexpr int kSlicePlaces = 8;  // the most slice places a layout may give

constexpr std::array<const char*, kSlicePlaces> kIcons = {"Icon0", "Icon1", "Icon2", "Icon3",
                                                          "Icon4", "Icon5", "Icon6", "Icon7"};
constexpr std::array<const char*, kSlicePlaces> kQuantities = {"Quantity0", "Quantity1", "Quantity2", "Quantity3",
                                                               "Quantity4", "Quantity5", "Quantity6", "Quantity7"};

// The names must match the strings Build looks up. Only the first icon and amount lack the false
// that the other seven pairs carry, which fits Build's loop: it stops at the first missing pair.
constexpr LayoutSchema::Widget kWidgets[] = {
    {"LuckyWheel", Kind::Picture},
    {"Icon0", Kind::Picture},
    {"Quantity0", Kind::Text},
    {"Icon1", Kind::Picture, false},
    {"Quantity1", Kind::Text, false},
    {"Icon2", Kind::Picture, false},
    {"Quantity2", Kind::Text, false},
    {"Icon3", Kind::Picture, false},
    {"Quantity3", Kind::Text, false},
    {"Icon4", Kind::Picture, false},
    {"Quantity4", Kind::Text, false},
    {"Icon5", Kind::Picture, false},
    {"Quantity5", Kind::Text, false},
    {"Icon6", Kind::Picture, false},
    {"Quantity6", Kind::Text, false},
    {"Icon7", Kind::Picture, false},
    {"Quantity7", Kind::Text, false},
    {"TextNextTime", Kind::Text},
    {"TextNumberSpin", Kind::Text},
    {"LabelWheelLucky", Kind::Text},
    {"LabelFree", Kind::Text},
    {"TextDiamonds", Kind::Text, false},
    {"RewardCard", Kind::Group},
    {"RewardPanel", Kind::Picture},
    {"RewardGlow", Kind::Picture},
    {"RewardPicture", Kind::Picture},
    {"LabelTapClose", Kind::Text},
    {"TextReward", Kind::Text, false},
    {"FxSpin", Kind::Effect, false},
};
// Each name here is bound to a handler at the end of Build, so the two lists have to change
// together.
constexpr LayoutSchema::Operation kOperations[] = {
    {"Close"}, {"DoSpinLuckyWheel"}, {"DoSpinLuckyGem"}, {"TapToGetReward"}};
constexpr LayoutSchema kSchema{kWidgets, kOperations};

}  // namespace

const LayoutSchema& WheelLuckyManager::Schema() { return kSchema; }

// The panel's view is filled first and the manager second, because the manager needs the view. A
// null data leaves the manager's default speeds and no slices, and DoSpin then does nothing.
WheelLuckyManager* WheelLuckyManager::Build(engine::Transform* parent, const Layout& layout,
                                            const WheelLuckyData* data) {
    // The view and the manager sit on this root, while only its child panel starts hidden.
    engine::GameObject* root = engine::GameObject::Create("WheelLuckyManager", parent);
    // Hidden from the start, so its buttons never take a tap before it opens.
    engine::GameObject* shown = engine::GameObject::Create("WheelLuckyPanel", root->transform(), false);
    BuiltLayout built(layout, shown);

    auto* view = root->AddComponent<UIWheelLucky>();
    view->_TransformWheelLuckyHud = shown;
    view->_TransformLuckyWheel = built.Object("LuckyWheel");
    // Icons and amounts are added in pairs, so both lists have equal length and share the slice
    // index. A layout with pairs 0, 1 and 3 yields two places, since the search ends at the gap.
    for (int i = 0; i < kSlicePlaces; ++i) {
        auto* icon = built.Widget<engine::SpriteRenderer>(kIcons[static_cast<std::size_t>(i)]);
        auto* quantity = built.Widget<engine::Text>(kQuantities[static_cast<std::size_t>(i)]);
        if (!icon || !quantity) break;
        view->_ImageIcons.emplace_back(icon);
        view->_TextRenderer.emplace_back(quantity);
    }
    view->_TextNextTime = built.Widget<engine::Text>("TextNextTime");
    view->_TextNumberSpin = built.Widget<engine::Text>("TextNumberSpin");
    view->_LabelWheelLucky = built.Widget<engine::Text>("LabelWheelLucky");
    view->_LabelFree = built.Widget<engine::Text>("LabelFree");
    view->_LabelTapClose = built.Widget<engine::Text>("LabelTapClose");
    view->_TextDiamonds = built.Widget<engine::Text>("TextDiamonds");
    view->_TextReward = built.Widget<engine::Text>("TextReward");
    view->_FxSpin = built.Widget<engine::ParticleEffect>("FxSpin");
    // The three buttons are fetched by the operation they carry, not by a widget name; the
    // manager's position getters read them.
    view->spin_button = built.Bound("DoSpinLuckyWheel");
    view->spin_button_gem = built.Bound("DoSpinLuckyGem");
    view->close_button = built.Bound("Close");
    view->_TransformReward = built.Object("RewardCard");
    view->_PanelImageReward = built.Widget<engine::SpriteRenderer>("RewardPanel");
    view->_FxTransformReward = built.Object("RewardGlow");
    // The same widget is kept twice, here as an object and below as the renderer that takes the
    // reward's picture.
    view->transform_sprite_reward = built.Object("RewardPicture");
    view->_SpriteReward = built.Widget<engine::SpriteRenderer>("RewardPicture");
    if (engine::Text* tap = view->_LabelTapClose.get()) view->_TransformTapCloseReward = tap->gameObject();
    // Hidden separately from the panel, otherwise opening the panel would show the card before any
    // spin.
    if (engine::GameObject* card = view->_TransformReward.get()) card->SetActive(false);

    auto* manager = root->AddComponent<WheelLuckyManager>();
    manager->_UiWheelLucky = view;
    if (data) {
        // Kept as a plain pointer and not copied, so the data must outlive the manager. The three
        // numbers below are copied, so later changes to them in the data do not reach this wheel.
        manager->_WheelLuckyData = data;
        manager->_SpeedRotation = data->_SpeedRotation;
        manager->_MaxRoundRotation = data->_MaxRoundRotation;
        manager->_MaxPartItem = data->_MaxPartItem;
    }
    // The handlers share this Ref, so a tap that arrives after the manager is destroyed does
    // nothing.
    engine::Ref<WheelLuckyManager> self(manager);
    built.Bind("Close", [self] { if (WheelLuckyManager* m = self.get()) m->DisableWheelLuckyManager(); });
    built.Bind("DoSpinLuckyWheel", [self] { if (WheelLuckyManager* m = self.get()) m->DoSpinLuckyWheel(); });
    built.Bind("DoSpinLuckyGem", [self] { if (WheelLuckyManager* m = self.get()) m->DoSpinLuckyGem(); });
    built.Bind("TapToGetReward", [self] { if (WheelLuckyManager* m = self.get()) m->TapToGetReward(); });
    return manager;
}
