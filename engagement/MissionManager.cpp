/*
 * Keeps the list of live mission entries and takes each one from counting to complete, claimed and
 * on to its next level. An event from the mission bus goes through Count to SetQuantity, which
 * changes and saves the counter, and then out again as UpdateMissionValue. A claim runs
 * OnGetReward, OnGetRewardCompleted, ClearData and RefreshData in that order. The steps share
 * _Missions, where IsMax marks a full counter and IsRefresh marks a claimed entry whose next level
 * is not loaded yet. PlayerData holds the saved levels and counters, which are checked against the
 * designer lists when read.
 */
#include "engagement/MissionManager.h"

#include <algorithm>
#include <exception>

#include "ads/AnalyticsManagerExtension.h"
#include "board/GameManager.h"
#include "engagement/MissionManagerExtension.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "frame/ActionManagerExtension.h"
#include "online/KessaSDKManager.h"
#include "state/PlayerData.h"
#include "ui/ApplicationLanguage.h"
#include "ui/StringExtensions.h"

namespace {

using ActionEnums::ActionID;

// The analytics event of each claimed mission.
const char* RewardEventName(MissionId id) {
    switch (id) {
        case MissionId::Merge: return "TaskMeger5";
        case MissionId::GetBonus: return "TaskVideo10";
        case MissionId::UpgradeItem: return "Taskup3";
        case MissionId::BuyItem: return "TaskBuy5";
        case MissionId::TapOnItem: return "TaskClick10";
        case MissionId::TapOnBox: return "TaskBox";
        // Ids outside the six counted missions, Tutorial among them, end up here.
        default: return "";
    }
}

}  // namespace

MissionManager* MissionManager::Build(const MissionTable& table) {
    // Created inactive because Awake reads DailyQuest and MissionData; the three copies below must
    // be in place before SetActive(true) starts it.
    engine::GameObject* object = engine::GameObject::Create("MissionManager", nullptr, false);
    auto* manager = object->AddComponent<MissionManager>();
    manager->DailyQuest = table.DailyQuest;
    manager->MissionData = table.MissionData;
    manager->MissionIcon = table.MissionIcon;
    object->SetActive(true);
    return manager;
}

void MissionManager::Awake() {
    Singleton<MissionManager>::Awake();
    // An instance that did not become the registered one stops here, before it can add listeners
    // or write to the store.
    if (!IsRegisteredInstance()) return;
    RegisterEvent();
    // RefreshSave empties the list and rebuilds it with saved counters, so it must run before
    // RefreshInstance, which only fills gaps. The post comes last so that its listeners find the
    // entries in place.
    RefreshSave();
    RefreshInstance();
    ActionManagerExtension::PostActionEvent(this, ActionID::RefreshUICompleteMission);
}

void MissionManager::OnApplicationPause(bool paused) {
    // Passing false only recomputes the remaining seconds on return; it never starts the
    // count-down routine.
    if (!paused && IsRegisteredInstance()) RefreshTime(false);
}

void MissionManager::OnDestroy() {
    if (IsRegisteredInstance()) UnRegisterEvent();
    Singleton<MissionManager>::OnDestroy();
}

void MissionManager::RegisterEvent() {
    // The flag keeps a repeated call from handing the same seven listeners to the bus again.
    if (_IsRegistered) return;
    _IsRegistered = true;
    using MissionManagerExtension::RegisterMissionEvent;
    RegisterMissionEvent(this, MissionId::Merge, ActionCallback::Bind(this, &MissionManager::OnUpdateMergeItems));
    RegisterMissionEvent(this, MissionId::GetBonus, ActionCallback::Bind(this, &MissionManager::OnUpdateGetBonus));
    RegisterMissionEvent(this, MissionId::Tutorial, ActionCallback::Bind(this, &MissionManager::OnCompletedTutorial));
    RegisterMissionEvent(this, MissionId::UpgradeItem, ActionCallback::Bind(this, &MissionManager::OnUpgradeItems));
    RegisterMissionEvent(this, MissionId::BuyItem, ActionCallback::Bind(this, &MissionManager::OnBuyItem));
    RegisterMissionEvent(this, MissionId::TapOnItem, ActionCallback::Bind(this, &MissionManager::OnTapItem));
    RegisterMissionEvent(this, MissionId::TapOnBox, ActionCallback::Bind(this, &MissionManager::OnTapBox));
}

void MissionManager::UnRegisterEvent() {
    if (!_IsRegistered) return;
    _IsRegistered = false;
    using MissionManagerExtension::RemoveMissionEvent;
    // The callbacks are built anew here instead of being stored, so each pair of id and method
    // must match its line in RegisterEvent. A listener added there needs its removal here.
    RemoveMissionEvent(this, MissionId::Merge, ActionCallback::Bind(this, &MissionManager::OnUpdateMergeItems));
    RemoveMissionEvent(this, MissionId::GetBonus, ActionCallback::Bind(this, &MissionManager::OnUpdateGetBonus));
    RemoveMissionEvent(this, MissionId::Tutorial, ActionCallback::Bind(this, &MissionManager::OnCompletedTutorial));
    RemoveMissionEvent(this, MissionId::UpgradeItem, ActionCallback::Bind(this, &MissionManager::OnUpgradeItems));
    RemoveMissionEvent(this, MissionId::BuyItem, ActionCallback::Bind(this, &MissionManager::OnBuyItem));
    RemoveMissionEvent(this, MissionId::TapOnItem, ActionCallback::Bind(this, &MissionManager::OnTapItem));
    RemoveMissionEvent(this, MissionId::TapOnBox, ActionCallback::Bind(this, &MissionManager::OnTapBox));
}

// The pointer leads into _Missions: adding, erasing or rebuilding entries can invalidate it, so it
// must not be kept across ClearData, RefreshSave or RefreshInstance.
Mission* MissionManager::Find(int id) {
    for (Mission& mission : _Missions)
        if (mission.MissionId == id) return &mission;
    return nullptr;
}

// Read-only twin of Find, with the same short life of the pointer: a caller should ask again after
// a claim or a daily reset.
const Mission* MissionManager::GetMissionData(int id) const {
    for (const Mission& mission : _Missions)
        if (mission.MissionId == id) return &mission;
    return nullptr;
}

// DailyQuest is searched first, so an id present in both lists resolves to its daily asset.
const ::MissionData* MissionManager::FindAsset(int id) const {
    for (const std::vector<::MissionData>* list : {&DailyQuest, &MissionData})
        for (const ::MissionData& asset : *list)
            if (static_cast<int>(asset.GetId()) == id) return &asset;
    return nullptr;
}

// With a last level of 4, a stored 5 is kept as finished, while 6 or -1 reads as 0. An id without
// an asset has no upper limit to check, so only a negative level is rejected.
int MissionManager::SavedLevel(int id) const {
    const int level = PlayerData::GetMissionLevel(id);
    const ::MissionData* asset = FindAsset(id);
    // One past the last level is a finished mission; anything further was damaged.
    if (level < 0 || (asset && level > asset->LastLevel() + 1)) return 0;
    return level;
}

// The row must belong to the mission's current level, since its target is the limit: with a target
// of 5, a stored 5 is kept and means complete, while 6 reads as 0.
int MissionManager::SavedQuantity(int id, const MissionProperty& row) const {
    const int quantity = PlayerData::GetMissionValue(id);
    // Counting stops at the target, so a larger counter was damaged.
    if (quantity < 0 || quantity > row.QuantityTarget) return 0;
    return quantity;
}

// An id that no asset carries also gives true, which keeps it out of the list when RefreshSave and
// RefreshInstance use this test.
bool MissionManager::IsMaxMission(int id, int level) const {
    for (const std::vector<::MissionData>* list : {&DailyQuest, &MissionData})
        for (const ::MissionData& asset : *list)
            if (static_cast<int>(asset.GetId()) == id && !asset.IsMaxLevel(level)) return false;
    return true;
}

void MissionManager::RefreshInstance() {
    for (const std::vector<::MissionData>* list : {&DailyQuest, &MissionData}) {
        for (const ::MissionData& asset : *list) {
            const int id = static_cast<int>(asset.GetId());
            const int level = SavedLevel(id);
            // Existing entries are left alone, so counting in progress is kept. The test also
            // gives an id that stands in both lists just one entry.
            if (Find(id) || IsMaxMission(id, level)) continue;
            Mission mission;
            mission.MissionId = id;
            mission.MissionProperty = asset.GetMissionProperty(level);
            _Missions.push_back(mission);
        }
    }
}

// Touches only entries flagged by ClearData, which must have saved the new level already, because
// SavedLevel reads it back here. Entries still being counted keep their counters.
void MissionManager::RefreshData() {
    for (const std::vector<::MissionData>* list : {&DailyQuest, &MissionData}) {
        for (const ::MissionData& asset : *list) {
            const int id = static_cast<int>(asset.GetId());
            auto flagged = std::find_if(_Missions.begin(), _Missions.end(),
                                        [id](const Mission& m) { return m.MissionId == id && m.IsRefresh; });
            if (flagged == _Missions.end()) continue;
            flagged->Quantity = 0;
            flagged->MissionProperty = asset.GetMissionProperty(SavedLevel(id));
            flagged->IsMax = false;
            flagged->IsRefresh = false;
            // Without this write the old full counter would survive a restart: going from a target
            // of 5 to one of 10, the new level would start at 5 instead of 0.
            PlayerData::SaveMissionValue(id, 0);
        }
    }
}

// Acts only on an entry whose counter is full. The entry may be erased here, so callers must copy
// what they still need from it beforehand.
void MissionManager::ClearData(int id) {
    auto entry = std::find_if(_Missions.begin(), _Missions.end(),
                              [id](const Mission& m) { return m.MissionId == id && m.IsMax; });
    if (entry == _Missions.end()) return;
    const int next = entry->MissionProperty.Level + 1;
    // The level is saved even after the last one: when level 2 was the last, 3 is stored,
    // IsMaxMission(id, 3) holds and the entry is erased. That stored 3 keeps the mission off the
    // list at the next start.
    PlayerData::SaveMissionLevel(id, next);
    if (IsMaxMission(id, next))
        _Missions.erase(entry);
    else
        entry->IsRefresh = true;
}

void MissionManager::SetQuantity(int id, int quantity) {
    Mission* mission = Find(id);
    // A full counter takes no more events until the claim has loaded the next level, so actions
    // done in between do not carry over.
    if (!mission || mission->IsMax) return;
    mission->Quantity += quantity;
    // A counter at 4 of 5 that receives 3 becomes 7 and is cut to 5. The cut matters twice:
    // SavedQuantity reads a larger value as 0, and IsHaveMissionCompleted tests for equality with
    // the target.
    if (mission->Quantity >= mission->MissionProperty.QuantityTarget) {
        mission->Quantity = mission->MissionProperty.QuantityTarget;
        mission->IsMax = true;
    }
    PlayerData::SaveMissionValue(id, mission->Quantity);
}

// Counts first and posts second, so listeners read the new value. The post goes out even when
// SetQuantity ignored the event because the entry is absent or already full.
void MissionManager::Count(MissionId id) {
    SetQuantity(static_cast<int>(id), 1);
    ActionManagerExtension::PostActionEvent(this, ActionID::UpdateMissionValue, static_cast<int>(id));
}

void MissionManager::OnUpdateMergeItems(const ActionParam&) { Count(MissionId::Merge); }
void MissionManager::OnUpdateGetBonus(const ActionParam&) { Count(MissionId::GetBonus); }
void MissionManager::OnCompletedTutorial(const ActionParam&) {}
void MissionManager::OnUpgradeItems(const ActionParam&) { Count(MissionId::UpgradeItem); }
void MissionManager::OnBuyItem(const ActionParam&) { Count(MissionId::BuyItem); }
void MissionManager::OnTapItem(const ActionParam&) { Count(MissionId::TapOnItem); }
void MissionManager::OnTapBox(const ActionParam&) { Count(MissionId::TapOnBox); }

void MissionManager::OnGetReward(int id) {
    Mission* mission = Find(id);
    // Only a complete entry pays: a second press on the same row finds it moved on.
    if (!mission || !mission->IsMax || mission->IsRefresh) return;
    // Copied now because the claim below rewrites or erases the entry behind this pointer, and
    // analytics needs the level that was claimed.
    const int level = mission->MissionProperty.Level;
    RecordAccount("racerDiamond", kRewardGems, "CarDiaTask");
    if (GameManager* board = GameManager::Instance()) board->FxGem(kRewardGems);
    // A throwing analytics call is only logged. If it escaped, the gems would be booked while the
    // entry stayed complete and could be claimed again.
    try {
        AnalyticsManagerExtension::LogEvent(RewardEventName(static_cast<MissionId>(id)));
    } catch (const std::exception& error) {
        engine::Log().warn("MissionManager: analytics refused the reward event: {}", error.what());
    }
    OnGetRewardCompleted(id, level);
}

// The level passed in is the claimed one, not the next. The layout post follows ClearData and
// RefreshData, so the panel sees either the new level with counter 0 or no entry at all.
void MissionManager::OnGetRewardCompleted(int id, int level) {
    ClearData(id);
    RefreshData();
    ActionManagerExtension::PostActionEvent(this, ActionID::RefreshLayoutMission, id);
    AnalyticsManagerExtension::RecordCompletedMission(
        this, std::string(MissionEnums::GetKey(static_cast<MissionId>(id))), level);
}

void MissionManager::RecordAccount(const char* key, double number, const std::string& info) {
    KessaSDKManager* account = KessaSDKManager::Instance();
    // The caller gets no result, so a claim advances in the same way with or without an account
    // service.
    if (!account) {
        engine::Log().debug("MissionManager: no account service for {} {} {}", key, number, info);
        return;
    }
    account->Record(key, number, info);
}

// A 0 can mean either no entry or nothing counted yet; GetMissionData tells the two apart.
int MissionManager::GetQuantity(int id) const {
    const Mission* mission = GetMissionData(id);
    return mission ? mission->Quantity : 0;
}

int MissionManager::GetQuantityTarget(int id) const {
    const Mission* mission = GetMissionData(id);
    return mission ? mission->MissionProperty.QuantityTarget : 0;
}

// Puts the row's target into the localized text. The text is looked up at each call, so a
// description built earlier does not follow a later change of those strings.
std::string MissionManager::GetDescription(int id, const MissionProperty& row) const {
    const std::string* text = nullptr;
    switch (static_cast<MissionId>(id)) {
        case MissionId::Merge: text = &ApplicationLanguage::Text_description_mission_merge; break;
        case MissionId::GetBonus: text = &ApplicationLanguage::Text_description_mission_get_bonus; break;
        case MissionId::UpgradeItem: text = &ApplicationLanguage::Text_description_mission_upgrade_item; break;
        case MissionId::BuyItem: text = &ApplicationLanguage::Text_description_mission_buy_item; break;
        case MissionId::TapOnItem: text = &ApplicationLanguage::Text_description_mission_tap_item; break;
        case MissionId::TapOnBox: text = &ApplicationLanguage::Text_description_mission_tap_box; break;
        default: return {};
    }
    return StringExtensions::Format(*text, std::to_string(row.QuantityTarget));
}

bool MissionManager::IsClaimable(int id) const {
    const Mission* mission = GetMissionData(id);
    // IsRefresh is set between ClearData and RefreshData; in that window the entry is still full
    // but has already been paid.
    return mission && mission->MissionProperty.Level >= 0 && mission->IsMax && !mission->IsRefresh;
}

// Compares the counter with the target instead of reading IsMax, and skips entries with id 0 or a
// negative level.
bool MissionManager::IsHaveMissionCompleted() const {
    return std::any_of(_Missions.begin(), _Missions.end(), [](const Mission& m) {
        return m.MissionId != 0 && m.MissionProperty.Level >= 0 &&
               m.Quantity == m.MissionProperty.QuantityTarget;
    });
}
