#pragma once
// The designer's missions (data/missions.json): per mission its levels, each with the
// counter target that completes it, split into the daily quests (wiped every UTC day)
// and the permanent missions, and one icon per mission. Read-only once loaded. Also
// the live entry the mission controller keeps per mission.
#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>

#include "engagement/MissionEnums.h"
#include "engine/data/DataLoader.h"
#include "engine/ui/Widgets.h"

// One level of a mission.
struct MissionProperty {
    int Level = -1;          // 0 for the first level; -1: no such level
    int QuantityTarget = 0;  // the counter that completes it
};

// One mission: its id and its levels, ascending from 0.
class MissionData {
public:
    MissionId GetId() const { return _MissionId; }
    // A copy of the row of `level`; an empty row (Level -1, target 0) when there is none.
    MissionProperty GetMissionProperty(int level) const;
    // True when the mission has no level `level` past its last row.
    bool IsMaxLevel(int level) const;
    // The Level of the last row; -1 without rows.
    int LastLevel() const { return _MissionProperties.empty() ? -1 : _MissionProperties.back().Level; }

    MissionId _MissionId = MissionId::None;
    std::vector<MissionProperty> _MissionProperties;
};

// The picture of each mission on its row and on the completed notice.
class MissionIcon {
public:
    struct Row {
        MissionId Id = MissionId::None;
        engine::Sprite Icon;
    };
    // The first row's sprite for that id, else null.
    const engine::Sprite* GetIcon(MissionId missionId) const;

    std::vector<Row> _Icons;
};

// The whole file.
struct MissionTable {
    std::vector<::MissionData> DailyQuest;   // in panel order
    std::vector<::MissionData> MissionData;  // never reset
    ::MissionIcon MissionIcon;

    static MissionTable Load();
    // Throws engine::DataError naming the file and field for an unknown or uncounted
    // mission id, a mission listed twice, a mission without levels, levels that do not
    // run 0, 1, 2 ..., a target below 1, or no daily quest at all.
    static MissionTable LoadFile(const std::filesystem::path& file);
    static MissionTable Parse(const nlohmann::json& document, const engine::DataContext& at);
};

// The ids the mission controller counts (the others are posted but never counted).
bool IsCountedMission(MissionId id);

// One live mission, owned by the mission controller.
struct Mission {
    ::MissionProperty MissionProperty;  // the row of its current level
    int MissionId = 0;                  // a MissionId value
    int Quantity = 0;                   // the counter
    bool IsMax = false;                 // the counter reached the target
    bool IsRefresh = false;             // claimed, waiting to move to its next level
};
