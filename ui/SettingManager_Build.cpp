// The settings panel's scene objects, built from its layout (data/layouts/settings.json):
// a dimmed backdrop that swallows taps, the board with its title and close button, the
// four switches (a track that takes the tap, its knob; the on and off pictures are two
// hidden elements), the language entry with the current flag, the rate and account
// buttons, the two page buttons and the version.
#include "engine/core/GameObject.h"
#include "engine/services/Services.h"
#include "engine/ui/Widgets.h"
#include "ui/LayoutBuilder.h"
#include "ui/SettingManager.h"
#include "ui/UISettingManager.h"

namespace {

using Kind = LayoutKind;

// Every name here is looked up again by string in Build below, so a rename has to be made in this
// table, in Build and in the layout together. The panel elements are listed as buttons, yet Build
// also asks them for a SpriteRenderer, because their picture is handed to the view as well.
constexpr LayoutSchema::Widget kWidgets[] = {
    {"LabelSettings", Kind::Text},     {"LabelLanguage", Kind::Text},      {"LabelMusic", Kind::Text},
    {"LabelSound", Kind::Text},        {"LabelBatterySaver", Kind::Text},  {"LabelNotification", Kind::Text},
    {"LabelDescriptionFollow", Kind::Text}, {"LabelVersion", Kind::Text},  {"LabelRateUs", Kind::Text},
    {"KnobMusic", Kind::Picture},      {"KnobSound", Kind::Picture},       {"KnobBatterySaver", Kind::Picture},
    {"KnobNotification", Kind::Picture},
    {"PanelMusic", Kind::Button},      {"PanelSound", Kind::Button},       {"PanelBatterySaver", Kind::Button},
    {"PanelNotification", Kind::Button},
    {"IconLanguage", Kind::Picture},
    {"SpriteActiveButton", Kind::Picture},   {"SpriteDeActiveButton", Kind::Picture},
};
// Each name is bound to a panel method at the end of Build, and the two spellings must agree. Only
// OpenAccount sets the second field explicitly; the other entries keep its default.
constexpr LayoutSchema::Operation kOperations[] = {
    {"Close"},           {"SetMusic"},           {"SetSound"},
    {"InteractSaveBattery"}, {"InteractNotification"}, {"OpenLanguage"},
    {"InteractRateUs"},  {"OpenTwitterFanpage"}, {"OpenFacebookFanpage"},
    {"OpenAccount", false},
};
constexpr LayoutSchema kSchema{kWidgets, kOperations};

// The picture of a hidden element: the layout names the switch's on and off art.
engine::Sprite SpriteOf(const BuiltLayout& built, const char* name) {
    // The lookup can give null, in which case the caller receives an empty sprite and nothing is
    // dereferenced.
    const auto* picture = built.Widget<engine::SpriteRenderer>(name);
    return picture ? picture->sprite : engine::Sprite{};
}

}  // namespace

const LayoutSchema& SettingManager::Schema() { return kSchema; }

// Works from the outside in: a root, a hidden child that receives the layout's elements, then the
// two components. Both components sit on the root and not on the hidden child, so showing or
// hiding the child leaves them alone. The returned pointer is the controller component on that
// root.
SettingManager* SettingManager::Build(engine::Transform* parent, const Layout& layout, const LanguageIcon* flags) {
    engine::GameObject* root = engine::GameObject::Create("SettingManager", parent);
    // Hidden from the start, so its buttons never take a tap before it opens.
    engine::GameObject* shown = engine::GameObject::Create("SettingPanel", root->transform(), false);
    // The elements are created under the hidden child here, so this has to come before the lookups
    // and bindings that follow.
    BuiltLayout built(layout, shown);

    auto* view = root->AddComponent<UISettingManager>();
    // The view is given the child, not the root, as the object that stands for the visible panel.
    view->_TransformSettingHud = shown;
    const engine::Settings& settings = engine::Services::Settings();
    // The page addresses come from the application settings, so the layout can change without
    // touching them.
    view->_TwitterFanpage = settings.GetString("twitter_fanpage");
    view->_FacebookFanpage = settings.GetString("facebook_fanpage");
    view->_TransformMusic = built.Object("KnobMusic");
    view->_TransformSound = built.Object("KnobSound");
    view->_TransformBatterySaver = built.Object("KnobBatterySaver");
    view->_TransformNotification = built.Object("KnobNotification");
    view->_TransformPanelMusic = built.Object("PanelMusic");
    view->_TransformPanelSound = built.Object("PanelSound");
    view->_TransformPanelBatterySaver = built.Object("PanelBatterySaver");
    view->_TransformPanelNotification = built.Object("PanelNotification");
    // These are the same four elements as the tracks above, this time as renderers, so that the
    // view can reach their picture.
    view->image_music_button = built.Widget<engine::SpriteRenderer>("PanelMusic");
    view->image_sound_button = built.Widget<engine::SpriteRenderer>("PanelSound");
    view->image_battery_button = built.Widget<engine::SpriteRenderer>("PanelBatterySaver");
    view->image_notification_button = built.Widget<engine::SpriteRenderer>("PanelNotification");
    view->_SpriteActiveButton = SpriteOf(built, "SpriteActiveButton");
    view->_SpriteDeActiveButton = SpriteOf(built, "SpriteDeActiveButton");
    view->_LabelSettings = built.Widget<engine::Text>("LabelSettings");
    view->_LabelLanguage = built.Widget<engine::Text>("LabelLanguage");
    view->_LabelMusic = built.Widget<engine::Text>("LabelMusic");
    view->_LabelSound = built.Widget<engine::Text>("LabelSound");
    view->label_battery_saver = built.Widget<engine::Text>("LabelBatterySaver");
    view->label_notification = built.Widget<engine::Text>("LabelNotification");
    view->label_description_follow = built.Widget<engine::Text>("LabelDescriptionFollow");
    view->label_version = built.Widget<engine::Text>("LabelVersion");
    view->label_rate_us = built.Widget<engine::Text>("LabelRateUs");
    // Only the pointer is stored, which is why the flags have to outlive the view.
    view->_LanguageIcon = flags;
    view->_IconLanguage = built.Widget<engine::SpriteRenderer>("IconLanguage");

    // The callbacks hold a Ref in place of the raw view pointer, and test it on each call, so an
    // operation that fires after the panel is gone does nothing.
    engine::Ref<UISettingManager> panel(view);
    const auto bind = [&](const char* operation, void (UISettingManager::*call)()) {
        // Captures by value, since `panel` and `call` are locals that end with Build while the
        // callback stays behind in the built elements.
        built.Bind(operation, [panel, call] {
            if (UISettingManager* target = panel.get()) (target->*call)();
        });
    };
    // All operations go to the panel, including Close; none is bound to the controller directly.
    bind("Close", &UISettingManager::CloseHud);
    bind("SetMusic", &UISettingManager::SetMusic);
    bind("SetSound", &UISettingManager::SetSound);
    bind("InteractSaveBattery", &UISettingManager::InteractSaveBattery);
    bind("InteractNotification", &UISettingManager::InteractNotification);
    bind("OpenLanguage", &UISettingManager::OpenLanguage);
    bind("InteractRateUs", &UISettingManager::InteractRateUs);
    bind("OpenTwitterFanpage", &UISettingManager::OpenTwitterFanpage);
    bind("OpenFacebookFanpage", &UISettingManager::OpenFacebookFanpage);
    bind("OpenAccount", &UISettingManager::OpenAccount);

    // Added last, when the panel is fully wired. The link to the panel is set only after
    // AddComponent returns, so code that runs inside that call cannot use it yet.
    auto* manager = root->AddComponent<SettingManager>();
    manager->_UISettingManager = view;
    return manager;
}
