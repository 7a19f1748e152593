// The designer's missions file: a broken one stops the start-up with the file and the
// field named, before any scene object exists; the shipped one loads.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/SceneData.h"
#include "engagement/MissionData.h"
#include "engine/data/DataLoader.h"

namespace {

using nlohmann::json;

// The macro fixes the source directory at build time, so the test finds the data from whatever
// directory it is run in.
std::filesystem::path ShippedData() { return std::filesystem::path(CARMERGE_SOURCE_DIR) / "data"; }

// One damaged variant of missions.json: breakIt edits the parsed document in place, and field must
// equal the path reported by the error character for character, indices included.
struct BrokenMissions {
    const char* name;
    std::function<void(json&)> breakIt;
    const char* field;  // the path the error names
};

class MissionDataTest : public testing::TestWithParam<BrokenMissions> {
protected:
    // The data root outlives a single test, so it is reset here even after a failed assertion. The
    // parent of copy_ is removed because copy_ is only the "data" folder inside the temporary
    // directory. The empty check covers a test that ended before a copy was made.
    void TearDown() override {
        engine::SetDataRoot({});
        if (!copy_.empty()) std::filesystem::remove_all(copy_.parent_path());
    }
    std::filesystem::path CopyOfData() {
        // mkdtemp overwrites the X's with the name it picked, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/carmerge-missions-XXXXXX";
        EXPECT_NE(mkdtemp(pattern), nullptr);
        copy_ = std::filesystem::path(pattern) / "data";
        // The whole folder is copied, so the loader finds its other files intact and missions.json
        // is the one thing that differs from the shipped data.
        std::filesystem::copy(ShippedData(), copy_, std::filesystem::copy_options::recursive);
        return copy_;
    }
    std::filesystem::path copy_;
};

TEST_P(MissionDataTest, ABrokenFileIsRefusedAtStartUpNamingTheField) {
    const BrokenMissions& c = GetParam();
    const std::filesystem::path file = CopyOfData() / "missions.json";
    json document = json::parse(std::ifstream(file));
    c.breakIt(document);
    // The temporary stream is flushed and closed at the end of this statement, so the loader below
    // reads a complete file.
    std::ofstream(file, std::ios::trunc) << document.dump(2);
    engine::SetDataRoot(copy_);
    try {
        // The load goes through the start-up entry point and not MissionTable alone, which proves
        // the error gets out of the full scene load. Only DataError is caught, so another
        // exception type fails the test.
        carmerge::SceneData::Load();
        FAIL() << c.name << " was accepted";
    } catch (const engine::DataError& error) {
        EXPECT_EQ(std::filesystem::path(error.File()).filename(), "missions.json") << error.what();
        EXPECT_EQ(error.Field(), c.field) << error.what();
    }
}

// Returns a reference, so that edits made through it land in the document and not in a copy.
json& FirstDaily(json& d) { return d["DailyQuest"][0]; }

// Indices in the expected paths count from zero. A duplicate id is blamed on the later list:
// MissionData[0] is named when it repeats the first daily quest's id. A missing icon has no
// element to point at, so the error names the whole MissionIcon array.
INSTANTIATE_TEST_SUITE_P(
    Cases, MissionDataTest,
    testing::Values(
        BrokenMissions{"an unknown mission id", [](json& d) { FirstDaily(d)["_MissionId"] = "Jump"; },
                       "DailyQuest[0]._MissionId"},
        BrokenMissions{"an id nobody counts", [](json& d) { d["MissionData"][0]["_MissionId"] = "Spin"; },
                       "MissionData[0]._MissionId"},
        BrokenMissions{"an id listed twice", [](json& d) { d["MissionData"][0]["_MissionId"] = FirstDaily(d)["_MissionId"]; },
                       "MissionData[0]._MissionId"},
        BrokenMissions{"levels starting at 1", [](json& d) { FirstDaily(d)["_MissionProperties"][0]["Level"] = 1; },
                       "DailyQuest[0]._MissionProperties[0].Level"},
        BrokenMissions{"levels not ascending", [](json& d) { FirstDaily(d)["_MissionProperties"][1]["Level"] = 0; },
                       "DailyQuest[0]._MissionProperties[1].Level"},
        BrokenMissions{"a zero target", [](json& d) { FirstDaily(d)["_MissionProperties"][0]["QuantityTarget"] = 0; },
                       "DailyQuest[0]._MissionProperties[0].QuantityTarget"},
        BrokenMissions{"a negative target",
                       [](json& d) { d["MissionData"][1]["_MissionProperties"][2]["QuantityTarget"] = -4; },
                       "MissionData[1]._MissionProperties[2].QuantityTarget"},
        BrokenMissions{"a mission without rows", [](json& d) { FirstDaily(d)["_MissionProperties"] = json::array(); },
                       "DailyQuest[0]._MissionProperties"},
        BrokenMissions{"no daily quest", [](json& d) { d["DailyQuest"] = json::array(); }, "DailyQuest"},
        BrokenMissions{"an icon of an unknown mission", [](json& d) { d["MissionIcon"][0]["MissionId"] = "Fly"; },
                       "MissionIcon[0].MissionId"},
        BrokenMissions{"a mission without icon", [](json& d) { d["MissionIcon"].erase(0); }, "MissionIcon"}),
    [](const testing::TestParamInfo<BrokenMissions>& info) {
        // Test names may hold only letters, digits and underscores, so "a zero target" becomes
        // "a_zero_target". Case names must still differ after this replacement.
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST(MissionTableTest, ShippedMissionsLoadWithLevelsFromZeroAndALookupPerLevel) {
    engine::SetDataRoot(ShippedData());
    const MissionTable table = MissionTable::Load();
    // Reset before the first assertion, because a failing ASSERT leaves the function at once.
    engine::SetDataRoot({});
    ASSERT_GE(table.DailyQuest.size(), 3u) << "the panel's card sits between the second and third daily rows";
    const MissionData& first = table.DailyQuest.front();
    const int last = first.LastLevel();
    EXPECT_EQ(first.GetMissionProperty(last).Level, last);
    // A strict comparison, so the first daily quest needs at least two levels, with a higher
    // target on the last than on the first.
    EXPECT_GT(first.GetMissionProperty(last).QuantityTarget, first.GetMissionProperty(0).QuantityTarget);
    // One past the last level is the finished state. Its lookup returns a placeholder with Level
    // -1 and target 0 instead of failing, and IsMaxLevel turns true there, not on the last level
    // itself, which can still be played.
    EXPECT_EQ(first.GetMissionProperty(last + 1).Level, -1);
    EXPECT_EQ(first.GetMissionProperty(last + 1).QuantityTarget, 0);
    EXPECT_FALSE(first.IsMaxLevel(last));
    EXPECT_TRUE(first.IsMaxLevel(last + 1));
}

}  // namespace
