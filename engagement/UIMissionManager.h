#pragma once
// The missions panel: the daily quests, one row each (from the pool Mission_Layout),
// with the designer's "ad" card between the second and third rows, then the permanent
// missions under their own title. When no daily quest is left it says so and counts
// down to the next reset. While open it holds the application manager's dialog slot
// and the board ignores touches. Its rows follow the counters while it is closed too,
// so a mission completed in play shows its notice at once.
//
// Talks to: MissionManager (entries, descriptions, icons, the count-down),
// ApplicationManager (dialog slot), GameManager (touch lock), the pools, the action bus
// (RefreshLayoutMission, UpdateMissionValue, RefreshLanguage), the sound manager.
//
// Files: UIMissionManager.cpp (lists and panel), UIMissionManager_Build.cpp (its
// objects from data/layouts/missions.json).
#include <functional>
#include <string>
#include <vector>

#include "engagement/MissionData.h"
#include "engagement/MissionItems.h"
#include "engine/core/Object.h"
#include "engine/math/Vector3.h"
#include "frame/ActionParam.h"
#include "frame/IDialog.h"
#include "frame/Singleton.h"

namespace engine {
class Button;
class GameObject;
class Text;
class Transform;
}  // namespace engine

struct Layout;
struct LayoutSchema;

class UIMissionManager : public Singleton<UIMissionManager>, public IDialog {
public:
    UIMissionManager() = default;
    UIMissionManager(const UIMissionManager&) = delete;
    UIMissionManager& operator=(const UIMissionManager&) = delete;

    // Creates the panel (hidden) under `parent` from its layout.
    static UIMissionManager* Build(engine::Transform* parent, const Layout& layout);
    static const LayoutSchema& Schema();

    // Registers and hides the panel.
    void Awake() override;
    // Connects the close button, builds the lists and listens to the action bus.
    void Start() override;
    void OnDestroy() override;

    // Opens the panel (the HUD's mission button): dialog slot, board touch blocked,
    // texts and the count-down refreshed.
    void EnableHud() override;
    // Closes it: board touch allowed, panel hidden, slot released.
    void DisableHud() override;
    // The close button: the tap sound, then DisableHud.
    void Close();

    // Rebuilds the daily rows (and the permanent ones) from the manager's entries.
    void InitDailyMission();
    // The out-of-quests notice and its count-down, shown while no daily quest is listed.
    void RefreshOutOfDailyQuest();
    void RefreshLanguage();
    // Every row of that mission takes the manager's counter.
    void OnUpdateMissionValue(int id);
    // The count-down text subscription (while open).
    void RegisterMissionEvent();
    void UnRegisterMissionEvent();

    // Queries (tests, the autoplay).
    bool IsOpen() const { return _IsOpen; }
    int QuantityDailyQuest() const { return _QuantityDailyQuest; }
    bool IsNoticeOutOfDailyQuest() const { return IsEnableNoticeOutOfDailyQuest; }
    // The listed row of that mission, or null.
    MissionItems* ListedRow(int id) const;
    // Where the claim button of that mission's row is drawn; false when it is not listed.
    bool ClaimButtonPoint(int id, engine::Vector3& point) const;

    // Bus listeners.
    void HandleRefreshLayoutMission(const ActionParam& param);
    void HandleUpdateMissionValue(const ActionParam& param);
    void HandleRefreshLanguage(const ActionParam& param);

    // Designer (scene objects):
    engine::Ref<engine::GameObject> _TransformHub;               // the panel root
    engine::Ref<engine::GameObject> _TransformViewDailyMission;  // daily rows' parent
    engine::Ref<engine::GameObject> _TransformViewMission;       // optional: permanent rows' parent
    engine::Ref<engine::GameObject> label_normal_quest_object;   // optional: their title
    engine::Ref<engine::Text> _OutOfDailyQuest;                  // "daily quests will be back"
    engine::Ref<engine::Text> _TextTimeDailyReset;               // count-down to the reset
    engine::Ref<engine::Text> label_daily_quest;                 // the title
    engine::Ref<engine::GameObject> ad;                          // optional: the card placed among the rows
    engine::Ref<engine::Button> _ButtonClose;

    std::vector<engine::Ref<MissionItems>> _DailyMissionItems;
    std::vector<engine::Ref<MissionItems>> _MissionItems;  // permanent rows
    int _QuantityDailyQuest = 0;
    bool IsEnableNoticeOutOfDailyQuest = false;

private:
    // Grows `rows` to `count` under `parent`; with `withAd`, the ad card goes in just
    // before the third row.
    void GrowRows(std::vector<engine::Ref<MissionItems>>& rows, std::size_t count, engine::GameObject* parent,
                  bool withAd);
    // Fills the rows from the missions in order; returns how many are listed.
    int FillRows(std::vector<engine::Ref<MissionItems>>& rows, const std::vector<::MissionData>& missions);
    void RegisterListeners();
    void RemoveListeners();

    bool _IsOpen = false;
    bool listening_ = false;
    bool adPlaced_ = false;
    std::function<void(const std::string&)> timeCallback_;  // subscribed to the count-down while open
};
