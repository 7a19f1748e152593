// The welcome-back panel's scene objects, built from its layout
// (data/layouts/offline.json): a dimmed backdrop that swallows taps, the board with the
// offer and the time it pays for, the video button (with its fade group), the diamond
// button and the plain collect.
#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "income/OfflineManager.h"
#include "income/UIOfflineManager.h"
#include "ui/LayoutBuilder.h"

namespace {

using engine::GameObject;
using Kind = LayoutKind;

constexpr LayoutSchema::Widget kWidgets[] = {
    {"LabelOfflineEarning", Kind::Text},
    {"DescriptionTimeGoAway", Kind::Text},
    {"LabelEarned", Kind::Text},
    {"IconReward", Kind::Picture, false},
    {"TextRevenue", Kind::Text},
    {"DescriptionGetRevenueFromAds", Kind::Text},
    {"TextRevenueWatchAds", Kind::Text},
    {"DescriptionGetRevenueFromDiamonds", Kind::Text},
    {"TextRevenueBuyDiamond", Kind::Text},
    {"LabelDiamondLost", Kind::Text},
};
constexpr LayoutSchema::Operation kOperations[] = {{"Close"}, {"WatchAds"}, {"UseDiamonds"}};
constexpr LayoutSchema kSchema{kWidgets, kOperations};

}  // namespace

const LayoutSchema& OfflineManager::Schema() { return kSchema; }

OfflineManager* OfflineManager::Build(engine::Transform* canvas, const Layout& layout, const OfflineData* data) {
    // Inactive until its fields are set: the view's Awake writes the price label.
    GameObject* root = GameObject::Create("OfflineManager", canvas, false);
    // Hidden from the start, so its buttons never take a tap before it opens.
    GameObject* hud = GameObject::Create("OfflinePanel", root->transform(), false);
    BuiltLayout built(layout, hud);

    auto* view = root->AddComponent<UIOfflineManager>();
    view->_TransformBonusHud = hud;
    view->_TextRevenue = built.Widget<engine::Text>("TextRevenue");
    view->_TextRevenueWatchAds = built.Widget<engine::Text>("TextRevenueWatchAds");
    view->_TextRevenueBuyDiamond = built.Widget<engine::Text>("TextRevenueBuyDiamond");
    view->_IconReward = built.Widget<engine::SpriteRenderer>("IconReward");
    view->_LabelOfflineEarning = built.Widget<engine::Text>("LabelOfflineEarning");
    view->_LabelEarned = built.Widget<engine::Text>("LabelEarned");
    view->_DescriptionGetRevenueFromAds = built.Widget<engine::Text>("DescriptionGetRevenueFromAds");
    view->_DescriptionGetRevenueFromDiamonds = built.Widget<engine::Text>("DescriptionGetRevenueFromDiamonds");
    view->_LabelDiamondLost = built.Widget<engine::Text>("LabelDiamondLost");
    view->_DescriptionTimeGoAway = built.Widget<engine::Text>("DescriptionTimeGoAway");
    // The view connects its buttons to its own operations.
    view->_WatchAds = built.Bound("WatchAds");
    view->_ButtonDiamonds = built.Bound("UseDiamonds");
    view->_ButtonCollect = built.Bound("Close");
    if (engine::Button* watch = view->_WatchAds.get())
        view->_GroupWatchAds = watch->gameObject()->AddComponent<engine::CanvasGroup>();

    auto* manager = root->AddComponent<OfflineManager>();
    manager->_UiOfflineManager = view;
    manager->_OfflineData = data;
    root->SetActive(true);
    return manager;
}
