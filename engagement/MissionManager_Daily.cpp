// The daily reset of the daily quests at UTC midnight and the count-down to it.
#include <algorithm>

#include "engagement/MissionManager.h"
#include "frame/ActionManagerExtension.h"
#include "frame/GameConfig.h"
#include "state/Helper.h"
#include "state/PlayerData.h"

void MissionManager::RefreshSave() {
    // A clock set back before the last reset gives a negative count: no reset.
    if (Helper::GetElapsedCalendarDays(PlayerData::_LastTimeDailyQuest) > 0) {
        PlayerData::_LastTimeDailyQuest = Helper::GetUtcTimeStringNonHours();
        PlayerData::SaveTimeDailyQuest();
        for (const ::MissionData& asset : DailyQuest) {
            const int id = static_cast<int>(asset.GetId());
            PlayerData::SaveMissionLevel(id, 0);
            PlayerData::SaveMissionValue(id, 0);
        }
    }

    _Missions.clear();
    for (int id = 1; id < MissionEnums::GetSize(); ++id) {
        if (IsMaxMission(id, SavedLevel(id))) continue;
        Mission mission;
        mission.MissionId = id;
        _Missions.push_back(mission);
    }
    for (const std::vector<::MissionData>* list : {&DailyQuest, &MissionData}) {
        for (const ::MissionData& asset : *list) {
            const int id = static_cast<int>(asset.GetId());
            Mission* mission = Find(id);
            if (!mission) continue;
            mission->MissionProperty = asset.GetMissionProperty(SavedLevel(id));
            mission->Quantity = SavedQuantity(id, mission->MissionProperty);
            mission->IsMax = mission->Quantity == mission->MissionProperty.QuantityTarget;
        }
    }
}

double MissionManager::RemainingToReset() const {
    // The stamp is a date, so this is the time to the next UTC midnight (or more when
    // the clock was set back before it).
    const double remaining = GameConfig::MaxTimeForNextDailyQuest - Helper::GetElapsedSeconds(PlayerData::_LastTimeDailyQuest);
    return std::max(0.0, remaining);
}

void MissionManager::RefreshTime(bool is_update) {
    _NextTimeForDailyQuest = RemainingToReset();
    if (!is_update || _IsUpdateTime) return;
    _IsUpdateTime = true;
    StartCoroutine(UpdateTime());
}

std::string MissionManager::GetTimeDailyQuest() const { return Helper::ConvertToTime(_NextTimeForDailyQuest); }

void MissionManager::RegisterUpdateTime(TimeCallback* callback) {
    if (callback && std::find(OnUpdateTime.begin(), OnUpdateTime.end(), callback) == OnUpdateTime.end())
        OnUpdateTime.push_back(callback);
}

void MissionManager::UnRegisterUpdateTime(TimeCallback* callback) {
    OnUpdateTime.erase(std::remove(OnUpdateTime.begin(), OnUpdateTime.end(), callback), OnUpdateTime.end());
}

// Each tick reads the clock again instead of counting down by one: frames that run
// late or a pause would otherwise end the count before midnight, and the reset that
// follows would find the same day and never bring the quests back.
engine::Routine MissionManager::UpdateTime() {
    _NextTimeForDailyQuest = RemainingToReset();
    while (_NextTimeForDailyQuest > 0) {
        co_await engine::WaitForSeconds(std::min(1.0, _NextTimeForDailyQuest));
        _NextTimeForDailyQuest = RemainingToReset();
        const std::string text = GetTimeDailyQuest();
        for (TimeCallback* callback : std::vector<TimeCallback*>(OnUpdateTime))
            if (callback && *callback) (*callback)(text);
    }
    RefreshSave();
    RefreshInstance();
    ActionManagerExtension::PostActionEvent(this, ActionEnums::ActionID::RefreshLayoutMission);
    _IsUpdateTime = false;
}
