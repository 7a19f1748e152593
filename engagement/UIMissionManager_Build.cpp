// The missions panel's scene objects, built from its layout (data/layouts/missions.json):
// a dimmed backdrop that swallows taps, the board with its title and close button, the
// group that stacks the daily rows, the card placed among them, the out-of-quests
// notice with its count-down, and the group of the permanent missions with its title.
#include "engagement/UIMissionManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "ui/LayoutBuilder.h"

namespace {

using Kind = LayoutKind;

constexpr LayoutSchema::Widget kWidgets[] = {
    {"_TransformViewDailyMission", Kind::Group},
    {"_OutOfDailyQuest", Kind::Text},
    {"_TextTimeDailyReset", Kind::Text},
    {"label_daily_quest", Kind::Text},
    {"ad", Kind::Picture, false},
    {"_TransformViewMission", Kind::Group, false},
    {"label_normal_quest", Kind::Text, false},
};
constexpr LayoutSchema::Operation kOperations[] = {{"Close"}};
constexpr LayoutSchema kSchema{kWidgets, kOperations};

}  // namespace

const LayoutSchema& UIMissionManager::Schema() { return kSchema; }

UIMissionManager* UIMissionManager::Build(engine::Transform* parent, const Layout& layout) {
    engine::GameObject* root = engine::GameObject::Create("UIMissionManager", parent);
    // Hidden from the start, so its buttons never take a tap before it opens.
    engine::GameObject* shown = engine::GameObject::Create("MissionPanel", root->transform(), false);
    BuiltLayout built(layout, shown);

    auto* manager = root->AddComponent<UIMissionManager>();
    manager->_TransformHub = shown;
    manager->_TransformViewDailyMission = built.Object("_TransformViewDailyMission");
    manager->_TransformViewMission = built.Object("_TransformViewMission");
    manager->label_normal_quest_object = built.Object("label_normal_quest");
    manager->_OutOfDailyQuest = built.Widget<engine::Text>("_OutOfDailyQuest");
    manager->_TextTimeDailyReset = built.Widget<engine::Text>("_TextTimeDailyReset");
    manager->label_daily_quest = built.Widget<engine::Text>("label_daily_quest");
    manager->ad = built.Object("ad");
    manager->_ButtonClose = built.Bound("Close");
    // The notice's first visibility is the layout's.
    if (manager->_OutOfDailyQuest)
        manager->IsEnableNoticeOutOfDailyQuest = manager->_OutOfDailyQuest->gameObject()->activeSelf();
    return manager;
}
