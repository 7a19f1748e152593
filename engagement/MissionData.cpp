/*
 * Reads the mission file into a MissionTable and refuses bad data at load time, so later lookups
 * can rely on it. Parse reads the daily quests, then the permanent missions, then the icons, and
 * finally checks that every listed mission has an icon. A DataContext travels down with each step,
 * so a failure names the exact field and index. The lookups at the end are plain linear searches
 * that answer a miss with an empty row or null.
 */
#include "engagement/MissionData.h"

#include <array>
#include <set>
#include <string>
#include <string_view>

namespace {

// As data/missions.json writes the ids, indexed by MissionId value.
constexpr std::array<std::string_view, 11> kMissionNames = {
    "None",      "Merge",       "GetBonus", "Tutorial",  "ReachLevel", "Spin",
    "ReachCats", "UpgradeItem", "BuyItem",  "TapOnItem", "TapOnBox",
};

// The position of a name in kMissionNames is the enum value, so the table must keep the enum's
// order. "BuyItem" is found at 8 and becomes MissionId::BuyItem; "Spin" is found at 5 but refused
// as not counted, which gives a different message from an unknown name.
MissionId ReadMissionId(const nlohmann::json& object, std::string_view field, const engine::DataContext& at) {
    const std::string name = engine::Require<std::string>(object, field, at);
    for (std::size_t i = 0; i < kMissionNames.size(); ++i) {
        if (kMissionNames[i] != name) continue;
        const auto id = static_cast<MissionId>(i);
        // A mission nobody counts could never be completed.
        if (!IsCountedMission(id))
            at.Field(field).Fail("'" + name + "' is not counted (expected Merge, GetBonus, UpgradeItem, BuyItem, "
                                 "TapOnItem or TapOnBox)");
        return id;
    }
    at.Field(field).Fail("unknown mission '" + name + "'");
}

// The caller passes the same `seen` set for both lists, so a daily quest cannot appear again among
// the permanent missions.
std::vector<MissionData> ParseMissions(const nlohmann::json& document, std::string_view field,
                                       const engine::DataContext& at, std::set<MissionId>& seen) {
    const nlohmann::json& list = engine::RequireArray(document, field, at);
    const engine::DataContext listAt = at.Field(field);
    std::vector<MissionData> missions;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const engine::DataContext missionAt = listAt.Index(i);
        MissionData mission;
        mission._MissionId = ReadMissionId(list[i], "_MissionId", missionAt);
        // The store keeps one counter and one level per id.
        if (!seen.insert(mission._MissionId).second)
            missionAt.Field("_MissionId").Fail("the mission is listed twice");
        const nlohmann::json& rows = engine::RequireArray(list[i], "_MissionProperties", missionAt);
        const engine::DataContext rowsAt = missionAt.Field("_MissionProperties");
        if (rows.empty()) rowsAt.Fail("a mission needs at least one level");
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const engine::DataContext rowAt = rowsAt.Index(r);
            MissionProperty row;
            // Row r must hold level r. Rows with levels 0 and 2 fail at r = 1, where 1 was
            // expected. This order also lets LastLevel read just the last row.
            row.Level = engine::Require<int>(rows[r], "Level", rowAt);
            // A gap would leave a level without a row: the mission would stall there.
            if (row.Level != static_cast<int>(r))
                rowAt.Field("Level").Fail("levels must run 0, 1, 2 ... (expected " + std::to_string(r) + ")");
            row.QuantityTarget = engine::Require<int>(rows[r], "QuantityTarget", rowAt);
            // A target of 0 would equal a fresh counter of 0, and the mission would be complete
            // before the player did anything.
            if (row.QuantityTarget < 1) rowAt.Field("QuantityTarget").Fail("a target is at least 1");
            mission._MissionProperties.push_back(row);
        }
        missions.push_back(std::move(mission));
    }
    return missions;
}

}  // namespace

// Adding an id here also makes it acceptable in the data file, since ReadMissionId asks this
// function.
bool IsCountedMission(MissionId id) {
    switch (id) {
        case MissionId::Merge:
        case MissionId::GetBonus:
        case MissionId::UpgradeItem:
        case MissionId::BuyItem:
        case MissionId::TapOnItem:
        case MissionId::TapOnBox: return true;
        default: return false;
    }
}

// Callers can tell a missing level by Level -1 in the returned row.
MissionProperty MissionData::GetMissionProperty(int level) const {
    for (const MissionProperty& row : _MissionProperties)
        if (row.Level == level) return row;
    return {};
}

// The last level itself does not count as past the end. With levels 0, 1 and 2, level 2 gives
// false and level 3 gives true; a mission without rows gives true for level 0.
bool MissionData::IsMaxLevel(int level) const { return LastLevel() < level; }

// The pointer leads into _Icons, so it holds only while that vector lives and is not changed.
const engine::Sprite* MissionIcon::GetIcon(MissionId missionId) const {
    for (const Row& row : _Icons)
        if (row.Id == missionId) return &row.Icon;
    return nullptr;
}

MissionTable MissionTable::Load() { return LoadFile(engine::DataPath("missions.json")); }

MissionTable MissionTable::LoadFile(const std::filesystem::path& file) {
    return Parse(engine::LoadJsonFile(file), engine::DataContext::ForFile(file));
}

MissionTable MissionTable::Parse(const nlohmann::json& document, const engine::DataContext& at) {
    MissionTable table;
    std::set<MissionId> seen;
    table.DailyQuest = ParseMissions(document, "DailyQuest", at, seen);
    // Only the daily list must have entries; the permanent list may be empty.
    if (table.DailyQuest.empty()) at.Field("DailyQuest").Fail("the panel needs at least one daily quest");
    table.MissionData = ParseMissions(document, "MissionData", at, seen);

    const nlohmann::json& icons = engine::RequireArray(document, "MissionIcon", at);
    const engine::DataContext iconsAt = at.Field("MissionIcon");
    for (std::size_t i = 0; i < icons.size(); ++i) {
        MissionIcon::Row row;
        // Icon rows pass the same id check as missions, so an icon for an uncounted mission also
        // fails the load. Two icons for one id are accepted, and GetIcon takes the first.
        row.Id = ReadMissionId(icons[i], "MissionId", iconsAt.Index(i));
        row.Icon.name = engine::Require<std::string>(icons[i], "Icon", iconsAt.Index(i));
        table.MissionIcon._Icons.push_back(std::move(row));
    }
    // The leading :: is needed because, inside MissionTable, the plain name MissionData means the
    // member vector and not the class.
    for (const std::vector<::MissionData>* list : {&table.DailyQuest, &table.MissionData})
        for (const ::MissionData& mission : *list)
            if (!table.MissionIcon.GetIcon(mission.GetId()))
                iconsAt.Fail("no icon for mission '" + std::string(kMissionNames[static_cast<std::size_t>(mission.GetId())]) +
                             "'");
    return table;
}
