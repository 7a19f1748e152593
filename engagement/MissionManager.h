#pragma once
// Missions and daily quests: counters of player actions heard on the mission bus, each
// with a target per level. A complete mission is claimed in the missions panel for
// 200 gems and moves to its next level (or is gone after its last one). Daily quests
// go back to level 0 and counter 0 at the first start of every new UTC day; permanent
// missions never do. Counters and levels are saved at every change.
//
// Talks to: the mission bus (its six counting listeners), PlayerData (levels, counters,
// the day of the last reset), the action bus (UpdateMissionValue, RefreshLayoutMission,
// RefreshUICompleteMission), GameManager (the gem shower), analytics.
//
// Lifecycle: Awake (the builder activates the object once the designer fields are set)
// subscribes, resets the daily quests on a new day, rebuilds the live entries from the
// store and posts RefreshUICompleteMission; OnApplicationPause(false) recomputes the
// count-down; OnDestroy unsubscribes.
//
// Files: MissionManager.cpp (entries, counting, claims), MissionManager_Daily.cpp (the
// daily reset and its count-down).
#include <functional>
#include <string>
#include <vector>

#include "engagement/MissionData.h"
#include "engine/routine/Routine.h"
#include "frame/ActionParam.h"
#include "frame/Singleton.h"

class MissionManager : public Singleton<MissionManager> {
public:
    using TimeCallback = std::function<void(const std::string&)>;

    static constexpr int kRewardGems = 200;  // every claim, whatever the level

    MissionManager() = default;
    MissionManager(const MissionManager&) = delete;
    MissionManager& operator=(const MissionManager&) = delete;

    // Creates the manager (active, so its start-up runs) with the designer's missions.
    static MissionManager* Build(const MissionTable& table);

    void Awake() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

    void RegisterEvent();
    void UnRegisterEvent();

    // The daily reset on a new UTC day, then the entries rebuilt from the store.
    void RefreshSave();
    // An entry for every mission that has none and is not past its last level.
    void RefreshInstance();
    // Claimed entries move to their newly saved level with counter 0.
    void RefreshData();
    // Saves the next level of a complete entry; drops it after its last level.
    void ClearData(int id);
    // Adds to a counter, clamped at its target; saved.
    void SetQuantity(int id, int quantity);
    // Pays a complete mission (gems, analytics) and advances it; nothing for an entry
    // that is absent or not complete.
    void OnGetReward(int id);
    void OnGetRewardCompleted(int id, int level);

    // Seconds to the next daily reset, from the clock; with is_update, starts the
    // once-per-second count-down unless it runs.
    void RefreshTime(bool is_update);
    // The count-down as "hh:mm:ss".
    std::string GetTimeDailyQuest() const;
    // Receivers of the count-down text, once per second while it runs.
    void RegisterUpdateTime(TimeCallback* callback);
    void UnRegisterUpdateTime(TimeCallback* callback);

    // Queries.
    const Mission* GetMissionData(int id) const;
    int GetQuantity(int id) const;
    int GetQuantityTarget(int id) const;  // 0 without an entry
    std::string GetDescription(int id, const MissionProperty& row) const;
    // True unless some mission with that id has level `level`.
    bool IsMaxMission(int id, int level) const;
    // A listed mission waits to be claimed (the HUD's badge).
    bool IsHaveMissionCompleted() const;
    bool IsClaimable(int id) const;
    const std::vector<Mission>& Missions() const { return _Missions; }
    bool IsUpdateTime() const { return _IsUpdateTime; }
    double NextTimeForDailyQuest() const { return _NextTimeForDailyQuest; }

    // Bus listeners.
    void OnUpdateMergeItems(const ActionParam& param);
    void OnUpdateGetBonus(const ActionParam& param);
    void OnCompletedTutorial(const ActionParam& param);
    void OnUpgradeItems(const ActionParam& param);
    void OnBuyItem(const ActionParam& param);
    void OnTapItem(const ActionParam& param);
    void OnTapBox(const ActionParam& param);

    // Designer:
    std::vector<::MissionData> DailyQuest;   // in panel order
    std::vector<::MissionData> MissionData;  // never reset
    ::MissionIcon MissionIcon;

private:
    Mission* Find(int id);
    const ::MissionData* FindAsset(int id) const;
    // The stored level and counter of a mission; damaged values (negative, past the
    // last level, a counter above its target) read as 0.
    int SavedLevel(int id) const;
    int SavedQuantity(int id, const MissionProperty& row) const;
    void Count(MissionId id);
    engine::Routine UpdateTime();
    double RemainingToReset() const;
    void RecordAccount(const char* key, double number, const std::string& info);

    std::vector<Mission> _Missions;
    double _NextTimeForDailyQuest = 0;  // seconds to the next daily reset
    bool _IsUpdateTime = false;         // the count-down runs
    std::vector<TimeCallback*> OnUpdateTime;
    bool _IsRegistered = false;
};
