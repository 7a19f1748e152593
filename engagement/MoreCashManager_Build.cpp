// The more-cash panel's scene objects, built from its layout (data/layouts/more_cash.json):
// a dimmed backdrop that swallows taps, the board with the x3 coin, the remaining time
// and its bar, the watch button (its video icon swapped for a lock while locked, and a
// tap area under it that explains why) and the close button.
#include "engagement/MoreCashManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "ui/LayoutBuilder.h"

namespace {

using Kind = LayoutKind;

constexpr LayoutSchema::Widget kWidgets[] = {
    {"TextTime", Kind::Text},
    {"TimeBar", Kind::Bar},
    {"LabelWatch", Kind::Text},
    {"LabelProfit", Kind::Text},
    {"IconAds", Kind::Picture, false},
    {"IconLocked", Kind::Picture, false},
};
constexpr LayoutSchema::Operation kOperations[] = {{"Close"}, {"WatchAds"}, {"ExplainWatchAds", false}};
constexpr LayoutSchema kSchema{kWidgets, kOperations};

}  // namespace

const LayoutSchema& MoreCashManager::Schema() { return kSchema; }

MoreCashManager* MoreCashManager::Build(engine::Transform* parent, const Layout& layout) {
    engine::GameObject* root = engine::GameObject::Create("MoreCashManager", parent);
    // Hidden from the start, so its buttons never take a tap before it opens.
    engine::GameObject* shown = engine::GameObject::Create("MoreCashPanel", root->transform(), false);
    BuiltLayout built(layout, shown);

    auto* manager = root->AddComponent<MoreCashManager>();
    manager->transform_hub = shown;
    manager->text_time_duration = built.Widget<engine::Text>("TextTime");
    manager->time_process_bar = built.Widget<engine::Image>("TimeBar");
    manager->text_watch_ads = built.Widget<engine::Text>("LabelWatch");
    manager->label_get_profit = built.Widget<engine::Text>("LabelProfit");
    // The manager connects its buttons to its own operations.
    manager->button_watch_ads = built.Bound("WatchAds");
    manager->button_close = built.Bound("Close");
    manager->button_watch_locked = built.Bound("ExplainWatchAds");
    manager->icon_watch_ads = built.Object("IconAds");
    manager->icon_watch_locked = built.Object("IconLocked");
    return manager;
}
