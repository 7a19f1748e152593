// The unlock panel's scene objects: a dimmed backdrop that swallows taps, the car with
// its name and two bars, the dollar bonus and the two buttons.
#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "progression/LevelPlayerManager_Layout.h"
#include "progression/PanelWidgets.h"
#include "progression/UIUnlockManager.h"
#include "progression/UnlockManager.h"

namespace {

using engine::GameObject;
using PanelWidgets::Label;
using PanelWidgets::Picture;
using PanelWidgets::Press;

constexpr int kOrder = UnlockManager::kPanelSortingOrder;

constexpr std::string_view kNames[] = {
    "Shade",         "Board",          "LabelUnlocked", "NameItem",          "LabelLevel",  "Icon",
    "LabelSpeed",    "BarSpeed",       "BarSpeedFill",  "LabelEarning",      "BarEarning",  "BarEarningFill",
    "LabelEarningValue", "TextDollars", "ButtonDouble", "LabelShare",        "LabelShareValue", "IconAds",
    "ButtonClose",   "LabelClose",
};

engine::Image* Bar(const char* name, engine::Transform* parent, engine::Vector3 at, int order) {
    Picture(name, parent, at, "ui/panel", {3.2f, 0.35f}, order);
    GameObject* fill = GameObject::Create(std::string(name) + "Fill", parent);
    fill->transform()->SetLocalPosition(at);
    auto* image = fill->AddComponent<engine::Image>();
    image->sprite.name = "ui/button";
    image->size = {3.1f, 0.28f};
    image->filled = true;
    image->sortingOrder = order + 1;
    return image;
}

}  // namespace

std::span<const std::string_view> UnlockManager::LayoutNames() { return kNames; }

UnlockManager* UnlockManager::Build(engine::Transform* canvas, const ItemShopDetail* detail,
                                    const DollarBonus* dollarBonus, const PanelLayout* layout) {
    GameObject* root = GameObject::Create("Unlock", canvas);
    GameObject* hud = GameObject::Create("UnlockPanel", root->transform(), false);

    PanelWidgets::Shade(hud->transform(), kOrder);

    GameObject* board = Picture("Board", hud->transform(), {0, 0.5f, 0}, "ui/panel", {7.5f, 8.5f}, kOrder + 1);
    engine::Text* unlocked = Label("LabelUnlocked", board->transform(), {0, 3.5f, 0}, 0.6f, kOrder + 3);
    engine::Text* name = Label("NameItem", board->transform(), {0, 2.8f, 0}, 0.45f, kOrder + 3);
    engine::Text* level = Label("LabelLevel", board->transform(), {0, 2.3f, 0}, 0.35f, kOrder + 3);

    GameObject* iconObject = GameObject::Create("Icon", board->transform());
    iconObject->transform()->SetLocalPosition({0, 1.0f, 0});
    auto* icon = iconObject->AddComponent<engine::Image>();
    icon->size = {2, 2};
    icon->sortingOrder = kOrder + 2;

    engine::Text* speedLabel = Label("LabelSpeed", board->transform(), {-2.6f, -0.4f, 0}, 0.35f, kOrder + 3);
    engine::Image* speed = Bar("BarSpeed", board->transform(), {0.6f, -0.4f, 0}, kOrder + 2);
    engine::Text* earningLabel = Label("LabelEarning", board->transform(), {-2.6f, -1.0f, 0}, 0.35f, kOrder + 3);
    engine::Image* earning = Bar("BarEarning", board->transform(), {0.6f, -1.0f, 0}, kOrder + 2);
    engine::Text* earningValue = Label("LabelEarningValue", board->transform(), {0, -1.6f, 0}, 0.35f, kOrder + 3);
    engine::Text* bonus = Label("TextDollars", board->transform(), {0, -2.2f, 0}, 0.45f, kOrder + 3);

    GameObject* twice = Picture("ButtonDouble", board->transform(), {-1.6f, -3.3f, 0}, "ui/button", {2.8f, 1}, kOrder + 2);
    engine::Text* share = Label("LabelShare", twice->transform(), {0, 0, 0}, 0.35f, kOrder + 3);
    engine::Text* shareValue = Label("LabelShareValue", twice->transform(), {0, -0.35f, 0}, 0.25f, kOrder + 3);
    Picture("IconAds", twice->transform(), {-1.1f, 0, 0}, "ui/icon_ads", {0.5f, 0.5f}, kOrder + 3);
    engine::Button* twiceButton = Press(twice, {2.8f, 1}, kOrder + 5);
    GameObject* close = Picture("ButtonClose", board->transform(), {1.6f, -3.3f, 0}, "ui/button", {2.8f, 1}, kOrder + 2);
    Label("LabelClose", close->transform(), {0, 0, 0}, 0.35f, kOrder + 3)->SetText("OK");
    engine::Button* closeButton = Press(close, {2.8f, 1}, kOrder + 5);

    if (layout) layout->ApplyTo(hud);

    auto* view = root->AddComponent<UIUnlockManager>();
    view->_TransformUnlockHud = hud;
    view->_ProcessBarEarning = earning;
    view->_ProcessBarSpeed = speed;
    view->_NameItem = name;
    view->label_level = level;
    view->label_earning_coin_value = earningValue;
    view->label_value_share = shareValue;
    view->_LabelUnlocked = unlocked;
    view->_LabelSpeed = speedLabel;
    view->_LabelEarning = earningLabel;
    view->label_share = share;
    view->image_icon = icon;
    view->_ButtonClose = closeButton;
    view->_ButtonDouble = twiceButton;

    auto* manager = root->AddComponent<UnlockManager>();
    manager->_UiUnlockManager = view;
    manager->_ItemShopDetail = detail;
    manager->_DollarBonus = dollarBonus;
    manager->my = bonus;
    return manager;
}
