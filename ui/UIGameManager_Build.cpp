// The HUD's scene objects, built from its layout (data/layouts/hud.json): the top bar
// that keeps out of the display's cut-out, the counters, the buttons bound to the
// HUD's operations, the badges, hints and effects.
#include <array>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "ui/LayoutBuilder.h"
#include "ui/TopSafeArea.h"
#include "ui/UIGameManager.h"

namespace {

using engine::GameObject;
using Kind = LayoutKind;

// Elements the HUD reads by name; its buttons are found by their operation.
constexpr LayoutSchema::Widget kWidgets[] = {
    {UIGameManager::kTopBar, Kind::Picture},
    {"Coins", Kind::Text},
    {"Coca", Kind::Text},
    {"Diamonds", Kind::Text},
    {"Level", Kind::Text},
    {"Exp", Kind::Text},
    {"ProfitPerSec", Kind::Text},
    {"BaseActive", Kind::Text},
    {"QuickBuyPrice", Kind::Text},
    {"ExpBar", Kind::Bar},
    {"QuickBuy", Kind::Button},
    {"DiamondsBox", Kind::Button},
    {"Shop", Kind::Button},
    {"Upgrade", Kind::Button},
    {"SpeedUp", Kind::Button},
    {"Wheel", Kind::Button},
    {"QuickBuyIcon", Kind::Picture},
    {"NoticeShop", Kind::Picture},
    {"NoticeEquipments", Kind::Picture},
    {"MissionAura", Kind::Picture},
    {"NewMission", Kind::Picture},
    {"FxMultiCoins", Kind::Effect},
    {"FxSpeedUp", Kind::Effect},
    {"FxX5Coins", Kind::Effect},
};

using Operation = void (UIGameManager::*)();

// Pairs the name a layout uses for an operation with the method that carries it out. The method
// pointer needs a HUD instance to be called on, which Build supplies.
struct ButtonOperation {
    std::string_view name;
    Operation operation;
};

// The names must match those in kOperations below, which the schema publishes. The size is written
// out: a seventeenth entry without raising it fails to compile, and a removed one would leave an
// entry with an empty name and a null method.
constexpr std::array<ButtonOperation, 16> kOperationsByName = {{
    {"InteractBuyItems", &UIGameManager::InteractBuyItems},
    {"OpenShop", &UIGameManager::OpenShop},
    {"OpenKittyShop", &UIGameManager::OpenKittyShop},
    {"OpenUpgradeShop", &UIGameManager::OpenUpgradeShop},
    {"OpenSpeedUp", &UIGameManager::OpenSpeedUp},
    {"OpenTradeCoca", &UIGameManager::OpenTradeCoca},
    {"OpenDiamondsShop", &UIGameManager::OpenDiamondsShop},
    {"OpenWheelLucky", &UIGameManager::OpenWheelLucky},
    {"OpenMission", &UIGameManager::OpenMission},
    {"InteractBoostShop", &UIGameManager::InteractBoostShop},
    {"InteractMoreCash", &UIGameManager::InteractMoreCash},
    {"OpenSettings", &UIGameManager::OpenSettings},
    {"InteractFoodShop", &UIGameManager::InteractFoodShop},
    {"OpenInvition", &UIGameManager::OpenInvition},
    {"OpenRedeem", &UIGameManager::OpenRedeem},
    {"OpenGoogle", &UIGameManager::OpenGoogle},
}};

// The food shop has no panel and the account entrances are a build's choice, so the
// HUD may go without the last four.
constexpr LayoutSchema::Operation kOperations[] = {
    {"InteractBuyItems"}, {"OpenShop"},          {"OpenKittyShop"},     {"OpenUpgradeShop"},
    {"OpenSpeedUp"},      {"OpenTradeCoca"},     {"OpenDiamondsShop"},  {"OpenWheelLucky"},
    {"OpenMission"},      {"InteractBoostShop"}, {"InteractMoreCash"},  {"OpenSettings"},
    {"InteractFoodShop", false}, {"OpenInvition", false}, {"OpenRedeem", false}, {"OpenGoogle", false},
};

// Joins both lists into one description. The widget names have to stay equal to the strings Build
// looks up, so renaming an element means changing it in kWidgets, in Build and in the layout.
constexpr LayoutSchema kSchema{kWidgets, kOperations};

}  // namespace

// The schema is a compile-time constant with static storage, so the reference stays valid for the
// whole run and can be asked for before any HUD exists.
const LayoutSchema& UIGameManager::Schema() { return kSchema; }

// Works in a fixed order: root and controller, then the layout's elements under that root, then
// button bindings, references and the initial hiding. The later steps look elements up by name, so
// the layout must be built first.
UIGameManager* UIGameManager::Build(engine::Transform* canvas, const Layout& layout) {
    GameObject* root = GameObject::Create("UIGameManager", canvas);
    auto* manager = root->AddComponent<UIGameManager>();
    BuiltLayout built(layout, root);

    // The button callbacks hold this reference instead of the bare pointer and resolve it at each
    // press, so a press that finds no HUD does nothing.
    engine::Ref<UIGameManager> owner = manager;
    for (const ButtonOperation& entry : kOperationsByName) {
        // The method pointer is copied into the callback, which therefore does not depend on the
        // loop's entry.
        const Operation operation = entry.operation;
        built.Bind(entry.name, [owner, operation] {
            if (UIGameManager* hud = owner.get()) (hud->*operation)();
        });
    }
    // The component sits on the very object it moves. Its safe-area fields keep their defaults
    // here, which means the whole screen and an inset of 0. With a 2400 pixel screen, a safe
    // height of 2300 and a bottom of 0, the bar would move down by 100.
    if (GameObject* bar = built.Object(kTopBar)) bar->AddComponent<TopSafeArea>()->_TransformArea = bar;

    // These references are what Start and the update methods draw into, so they are filled before
    // the controller is handed back.
    manager->_TextCoins = built.Widget<engine::Text>("Coins");
    manager->_TextCoca = built.Widget<engine::Text>("Coca");
    manager->_TextDiamonds = built.Widget<engine::Text>("Diamonds");
    manager->_TextLevel = built.Widget<engine::Text>("Level");
    manager->_TextExp = built.Widget<engine::Text>("Exp");
    manager->_TextProfitPerSec = built.Widget<engine::Text>("ProfitPerSec");
    manager->_TextBaseActive = built.Widget<engine::Text>("BaseActive");
    manager->item_price_buy = built.Widget<engine::Text>("QuickBuyPrice");
    // The bar is used as an Image because UpdateTextExp animates its fillAmount.
    manager->_LevelProcess = built.Widget<engine::Image>("ExpBar");
    // InitDataBuy puts the sprite of the car on sale here, and GetPositionTouchBox reports this
    // element's position.
    manager->item_icon = built.Widget<engine::SpriteRenderer>("QuickBuyIcon");
    manager->transform_box = built.Object("QuickBuy");
    // FxShakeDiamonds scales this box, while the diamond fly-in target below is the number itself.
    manager->transform_diamonds = built.Object("DiamondsBox");
    // The level, diamond and coca targets are the same elements as the texts above, held a second
    // time as objects for their positions.
    manager->_TransformHubLevel = built.Object("Level");
    manager->_TransformHubDiamonds = built.Object("Diamonds");
    manager->_TransformHubCoca = built.Object("Coca");
    manager->transform_shop_button = built.Object("Shop");
    // The layout calls this button "Upgrade", while the field and its getter speak of equipments.
    // Both mean this one element.
    manager->transform_equipments_button = built.Object("Upgrade");
    manager->transform_speed_up_button = built.Object("SpeedUp");
    manager->transform_notice_shop = built.Object("NoticeShop");
    manager->transform_notice_equipments = built.Object("NoticeEquipments");
    manager->_FxMissionAura = built.Object("MissionAura");
    manager->icon_new_mission = built.Object("NewMission");
    // The effects are missing from the hidden list below because they are started and stopped, not
    // shown and hidden.
    manager->FxMultiCoins = built.Widget<engine::ParticleEffect>("FxMultiCoins");
    manager->FxSpeedUp = built.Widget<engine::ParticleEffect>("FxSpeedUp");
    manager->FxX5Coins = built.Widget<engine::ParticleEffect>("FxX5Coins");
    // The wheel button doubles as the waiting icon: EnableLuckyWheel turns this object and plays
    // the clip through the animation added here. Without the button both references stay empty and
    // the wheel methods skip their work.
    if (GameObject* wheel = built.Object("Wheel")) {
        manager->transform_icon_lucky_wheel = wheel;
        manager->animation_control_icon_lucky_wheel = wheel->AddComponent<engine::ClipAnimation>();
    }
    // Badges and hints wait hidden until their rule raises them.
    for (std::string_view hidden : {"NoticeShop", "NoticeEquipments", "MissionAura", "NewMission"})
        if (GameObject* o = built.Object(hidden)) o->SetActive(false);
    return manager;
}
