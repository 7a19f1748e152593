/*
 * Loads the shipped JSON through SceneData::Load and checks relations between its values, then
 * damages copies of it and expects the same loader to refuse them with an engine::DataError. The
 * data root is global state: a test sets it before loading, and the fixture's TearDown resets it
 * and deletes the copy. The parameterised test takes one BrokenCopy row at a time: it copies the
 * folder, parses the row's file, lets the row edit the parsed document, writes it back and loads.
 * The order matters, because the loader reads whatever is on disk under the root at that moment.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/SceneData.h"
#include "engine/data/DataLoader.h"
#include "frame/PoolEnums.h"

namespace {

using carmerge::SceneData;
using nlohmann::json;

std::filesystem::path ShippedData() { return std::filesystem::path(CARMERGE_SOURCE_DIR) / "data"; }

class DataFilesTest : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, so a test that stops halfway still resets the root and
    // removes its files.
    void TearDown() override {
        engine::SetDataRoot({});
        // copy_ is the "data" child of the mkdtemp folder, so removing its parent clears both. It
        // stays empty in a test that made no copy, and then nothing is deleted.
        if (!copy_.empty()) std::filesystem::remove_all(copy_.parent_path());
    }

    // A copy of the shipped data folder that a test may break.
    std::filesystem::path CopyOfData() {
        // mkdtemp writes the generated name over the six X characters, so this has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/carmerge-data-XXXXXX";
        EXPECT_NE(mkdtemp(pattern), nullptr);
        copy_ = std::filesystem::path(pattern) / "data";
        // The target does not exist yet, so the contents land directly in it. Without the
        // recursive option the subfolders, such as sound and layouts, would be left out.
        std::filesystem::copy(ShippedData(), copy_, std::filesystem::copy_options::recursive);
        return copy_;
    }

    // Only the last path is remembered for TearDown, so call CopyOfData at most once in a test.
    std::filesystem::path copy_;
};

TEST_F(DataFilesTest, ShippedFilesLoadAndMeetTheGamesExpectations) {
    engine::SetDataRoot(ShippedData());
    // A DataError thrown here is not caught and fails the test, so getting past this line already
    // shows that the loader accepts the shipped files.
    SceneData data = SceneData::Load();

    // Thirty car levels, 1 to 30, each earning and costing more than the one before.
    ASSERT_EQ(data.catalogue.GetSize(), 30);
    EXPECT_EQ(data.catalogue.GetMaxLevel(), 30);
    // Each unit step stands for a factor of 1000, so 5 with unit 2 becomes 5,000,000. Amounts must
    // go through this before they are compared: 2 with unit 1 is more than 900 with unit 0.
    auto plain = [](double value, int unit) { return value * std::pow(1000.0, unit); };
    // Starts at the second row because each pass looks one row back.
    for (int i = 1; i < data.catalogue.GetSize(); ++i) {
        const ItemNodeData& low = *data.catalogue.GetDataWithIndex(i - 1);
        const ItemNodeData& high = *data.catalogue.GetDataWithIndex(i);
        SCOPED_TRACE("car level " + std::to_string(high.Level));
        EXPECT_GT(plain(high.ProfitPerSec, high.ProfitPerSecUnit), plain(low.ProfitPerSec, low.ProfitPerSecUnit));
        EXPECT_GT(plain(high.Prices, high.PricesUnit), plain(low.Prices, low.PricesUnit));
        // Two neighbouring levels may share a lap time, while income, price and experience have to
        // rise strictly.
        EXPECT_GE(high.PerCircleTime, low.PerCircleTime);
        EXPECT_GT(high.Exp, low.Exp);
    }

    // Merging two equal cars never lowers the income they bring on the track, and a
    // parked car (0.1 lap every half lap, at least one coin) earns less than a running one.
    for (int i = 0; i < data.catalogue.GetSize(); ++i) {
        const ItemNodeData& car = *data.catalogue.GetDataWithIndex(i);
        SCOPED_TRACE("car level " + std::to_string(car.Level));
        double running = plain(car.ProfitPerSec, car.ProfitPerSecUnit);
        // At 60 coins a second and a 5 s lap, a parked car gets 0.1 * 300 = 30 coins every 2.5 s,
        // or 12 a second. The one-coin minimum is the risky part: at 0.3 a second it gives 1 / 2.5
        // = 0.4, more than the running car. While the minimum applies, income times lap time must
        // therefore exceed 2.
        double idle = std::max(1.0, 0.1 * running * car.PerCircleTime) / (0.5 * car.PerCircleTime);
        EXPECT_LT(idle, running);
        // The lookup one past the last row is expected to give null, which leaves the top car
        // without a merge to check.
        if (const ItemNodeData* next = data.catalogue.GetDataWithIndex(i + 1)) {
            // Two equal cars become one, so the new car has to bring in at least what both did
            // together.
            EXPECT_GE(plain(next->ProfitPerSec, next->ProfitPerSecUnit), 2 * running);
        }
    }

    // The level table starts at level 1 with at least the four cells the board always has.
    ASSERT_GE(data.levels.GetSize(), 20);
    EXPECT_GE(data.levels.GetMaxItemWithLevel(1), 4);
    // The top level opens the whole grid, so changing the number of rows or columns means changing
    // the last level row as well.
    EXPECT_EQ(data.levels.GetMaxItemWithLevel(data.levels.GetMaxLevel()),
              data.layout._MaxColumn * data.layout._MaxRow);
    // Every level but the top asks for experience; the top has no next level, so it asks
    // for none and the HUD shows "MAX" there instead of a count that never fills.
    const int topLevel = data.levels.GetMaxLevel();
    for (int level = 1; level < topLevel; ++level) EXPECT_GT(data.levels.GetExpWithLevel(level), 0) << level;
    EXPECT_LE(data.levels.GetExpWithLevel(topLevel), 0);

    // A closed loop of path points around the globe, entered at a real point.
    EXPECT_GE(data.layout.pathPoints.size(), 2u);
    // Indices start at 0, so the start index must stay below the number of points. The cast keeps
    // the comparison between signed values.
    EXPECT_LT(data.layout._StartIndexPoint, static_cast<int>(data.layout.pathPoints.size()));

    // The board, the track and the trash do not overlap: a drop is never ambiguous.
    const carmerge::SceneLayout& layout = data.layout;
    // Rows lie one step (both offsets added) apart and are centred on boardPosition, so the top
    // row is (rows - 1) / 2 steps up: 1.5 steps for four rows. The last term adds the margin
    // beyond that row, and the bottom edge below uses the other offset for its margin.
    float boardTop = layout.boardPosition.y +
                     (layout._HeightOffset + layout._DistanceOffset) * (layout._MaxRow - 1) * 0.5f + layout._HeightOffset;
    // Positions are centres, so half the height is taken off to reach the track's lower edge.
    EXPECT_LT(boardTop, layout.trackPosition.y - layout.Height_Earth / 2);
    float boardBottom = layout.boardPosition.y -
                        (layout._HeightOffset + layout._DistanceOffset) * (layout._MaxRow - 1) * 0.5f -
                        layout._DistanceOffset;
    EXPECT_LT(layout.trashPosition.y + layout.trashSize.y / 2, boardBottom);

    // Every pool the board and track draw from is there; cars and runners can expand.
    for (auto id : {PoolEnums::PoolId::BaseItemGrid, PoolEnums::PoolId::BaseItemMoving}) {
        const carmerge::ScenePool* pool = layout.FindPool(static_cast<std::int32_t>(id));
        // An ASSERT, because the next line dereferences the pointer.
        ASSERT_NE(pool, nullptr);
        EXPECT_TRUE(pool->isExpand);
    }

    // The coin multiplier's record and the upgrade shop rows.
    EXPECT_EQ(data.multiReward.AbilityId, AbilityId::MultiRewardCoins);
    EXPECT_NE(data.equipment.GetData(AbilityId::IncreaseEarnCoins), nullptr);
}

// One way to damage one file. The edit works on the parsed document, so the written file is still
// valid JSON and can only be refused for its content.
struct BrokenCopy {
    // Becomes part of the generated test name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    // A bare file name without its folder; the test looks for it in the root, then in sound, then
    // in layouts.
    const char* file;
    std::function<void(json&)> breakIt;
    const char* field;  // expected in the error's field path ("" for the whole file)
};

// GoogleTest finds this by argument lookup and uses it in its messages; otherwise it would print
// the struct as raw bytes.
void PrintTo(const BrokenCopy& c, std::ostream* os) { *os << c.name; }

// Takes the parameter interface alone, because TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class BrokenDataTest : public DataFilesTest, public ::testing::WithParamInterface<BrokenCopy> {};

TEST_P(BrokenDataTest, IsRefusedWithTheFileAndFieldNamed) {
    const BrokenCopy& c = GetParam();
    std::filesystem::path root = CopyOfData();
    std::filesystem::path file = root / c.file;
    // The root wins when a name exists in several folders. A name found nowhere leaves a path that
    // cannot be opened, and the parse then throws and fails the test.
    if (!std::filesystem::exists(file)) file = root / "sound" / c.file;
    if (!std::filesystem::exists(file)) file = root / "layouts" / c.file;
    json document = json::parse(std::ifstream(file));
    c.breakIt(document);
    // The temporary stream is flushed and closed at the end of this statement, so the loader sees
    // the complete file. Truncating matters because the edited text can be shorter than the old
    // one.
    std::ofstream(file, std::ios::trunc) << document.dump(2);
    engine::SetDataRoot(root);

    try {
        // Only a DataError counts as a refusal; an exception of another type leaves the test and
        // fails it.
        SceneData::Load();
        FAIL() << c.name << " was accepted";
    } catch (const engine::DataError& error) {
        // File() may carry a folder, so only its last part is compared.
        EXPECT_EQ(std::filesystem::path(error.File()).filename(), c.file) << error.what();
        // A substring match, so a row can give just the start of a path: "Track.PathPoints["
        // accepts whichever index the loader reports.
        EXPECT_NE(error.Field().find(c.field), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find(c.file), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryFile, BrokenDataTest,
    ::testing::Values(
        BrokenCopy{"CatalogueWithoutLevelOne", "catalogue.json",
                   [](json& d) { d["_ItemNodeDatas"].erase(0); }, "_ItemNodeDatas[0].Level"},
        BrokenCopy{"CatalogueRowWithoutLapTime", "catalogue.json",
                   [](json& d) { d["_ItemNodeDatas"][3].erase("PerCircleTime"); }, "_ItemNodeDatas[3].PerCircleTime"},
        BrokenCopy{"CataloguePriceFallingPerPurchase", "catalogue.json",
                   [](json& d) { d["_ItemNodeDatas"][2]["PricesCoefficient"] = 0.9; }, "_ItemNodeDatas[2].PricesCoefficient"},
        BrokenCopy{"CataloguePriceNotInNormalForm", "catalogue.json",
                   [](json& d) {
                       // Value and unit change together. 18.7 with unit 2 equals 18,700 with unit
                       // 1, so the number itself is readable and the row expects its form to be
                       // refused.
                       d["_ItemNodeDatas"][12]["Prices"] = 18.7;
                       d["_ItemNodeDatas"][12]["PricesUnit"] = 2;
                   },
                   "_ItemNodeDatas[12].Prices"},
        BrokenCopy{"CatalogueProfitAboveItsUnit", "catalogue.json",
                   [](json& d) { d["_ItemNodeDatas"][0]["ProfitPerSec"] = 2e6; }, "_ItemNodeDatas[0].ProfitPerSec"},
        BrokenCopy{"LevelsEmpty", "levels.json", [](json& d) { d["_LevelProperties"] = json::array(); }, "_LevelProperties"},
        BrokenCopy{"LevelsMoreCellsThanTheBoard", "levels.json",
                   [](json& d) { d["_LevelProperties"][5]["MaxItem"] = 99; }, "_LevelProperties[5].MaxItem"},
        BrokenCopy{"LevelsBoardShrinking", "levels.json",
                   [](json& d) { d["_LevelProperties"][6]["MaxItem"] = 4; }, "_LevelProperties[6].MaxItem"},
        BrokenCopy{"LevelsNoCarOnTheTrack", "levels.json",
                   [](json& d) { d["_LevelProperties"][0]["MaxItemInPlay"] = 0; }, "_LevelProperties[0].MaxItemInPlay"},
        BrokenCopy{"EquipmentWithoutMultiplier", "equipment.json", [](json& d) { d.erase("MultiRewardData"); },
                   "MultiRewardData"},
        BrokenCopy{"EquipmentUnboundedDiscount", "equipment.json",
                   [](json& d) { d["_EquipmentData"][1]["MaxLevel"] = 0; }, "_EquipmentData[1].MaxLevel"},
        BrokenCopy{"EquipmentPriceNotInNormalForm", "equipment.json",
                   [](json& d) { d["_EquipmentData"][0]["PriceUnit"] = 1; d["_EquipmentData"][0]["Price"] = 5; },
                   "_EquipmentData[0].Price"},
        BrokenCopy{"EquipmentUnknownAbility", "equipment.json",
                   [](json& d) { d["_EquipmentData"][0]["AbilityId"] = 9; }, "_EquipmentData[0].AbilityId"},
        BrokenCopy{"IconsMissingATrackCar", "icons.json",
                   [](json& d) { d["ItemNodeImage"]["moving"]["_Item"].erase(29); }, "ItemNodeImage.moving._Item"},
        BrokenCopy{"IconsWithoutBadges", "icons.json", [](json& d) { d.erase("NumberIcon"); }, "NumberIcon"},
        BrokenCopy{"IconsUnknownCurrency", "icons.json",
                   [](json& d) { d["CurrencyImage"]["_CurrencyProperties"][0]["Id"] = "Gold"; }, "CurrencyImage"},
        BrokenCopy{"SceneOnePathPoint", "scene.json",
                   [](json& d) { d["Track"]["PathPoints"] = json::array({json::array({0, 1})}); }, "Track.PathPoints"},
        BrokenCopy{"SceneLoopRepeatingItsFirstPoint", "scene.json",
                   [](json& d) { d["Track"]["PathPoints"].push_back(d["Track"]["PathPoints"][0]); }, "Track.PathPoints["},
        BrokenCopy{"SceneOneRow", "scene.json", [](json& d) { d["Board"]["_MaxRow"] = 1; }, "Board._MaxRow"},
        BrokenCopy{"SceneStartPointOutsideThePath", "scene.json",
                   [](json& d) { d["Track"]["_StartIndexPoint"] = 99; }, "Track._StartIndexPoint"},
        BrokenCopy{"SceneUnknownPool", "scene.json", [](json& d) { d["Pools"][0]["Id"] = "Garage"; }, "Pools[0].Id"},
        BrokenCopy{"SceneWithoutRunnerPool", "scene.json",
                   [](json& d) {
                       // Filters by Id instead of erasing a fixed index, so the row keeps working
                       // when the pools are reordered. The expected field is the whole list, since
                       // no single row is at fault.
                       json kept = json::array();
                       for (auto& row : d["Pools"])
                           if (row["Id"] != "BaseItemMoving") kept.push_back(row);
                       d["Pools"] = kept;
                   },
                   "Pools"},
        BrokenCopy{"UnitsEmpty", "units.json", [](json& d) { d["_UnitProperties"] = json::array(); }, "_UnitProperties"},
        BrokenCopy{"BoxesWithoutTable", "boxes.json", [](json& d) { d.erase("_BoxProperties"); }, "_BoxProperties"},
        BrokenCopy{"ShopWithoutDiamondPrices", "shop.json", [](json& d) { d.erase("ItemDiamondPrices"); },
                   "ItemDiamondPrices"},
        BrokenCopy{"RewardsWithoutTouchBoxOdds", "rewards.json", [](json& d) { d.erase("RandomTouchBox"); },
                   "RandomTouchBox"},
        BrokenCopy{"HudWithoutElements", "hud.json", [](json& d) { d.erase("Elements"); }, "Elements"},
        BrokenCopy{"LevelUpWithoutUnlockBonus", "levelup.json", [](json& d) { d.erase("DollarBonusUnlock"); },
                   "DollarBonusUnlock"},
        BrokenCopy{"LevelUpPanelWithAnUnknownKind", "level_up.json",
                   [](json& d) { d["Elements"][1]["Kind"] = "Balloon"; }, "Elements[1].Kind"},
        BrokenCopy{"ShopRowWithoutElements", "shop_row.json", [](json& d) { d.erase("Elements"); }, "Elements"},
        BrokenCopy{"SoundsNamingAnUnknownSound", "register.json", [](json& d) { d["sounds"]["Honk"] = {"honk"}; },
                   "sounds"}),
    [](const ::testing::TestParamInfo<BrokenCopy>& info) { return std::string(info.param.name); });

// Here the text is not valid JSON at all, so the parser's failure has to reach the caller as a
// DataError with the file name. No field is checked, as none could be read.
TEST_F(DataFilesTest, MalformedFileIsRefusedWithItsName) {
    std::filesystem::path root = CopyOfData();
    // The text ends right after a key's colon, so the parser runs out of input where it needs a
    // value.
    std::ofstream(root / "scene.json", std::ios::trunc) << "{ \"Camera\": ";
    engine::SetDataRoot(root);
    try {
        SceneData::Load();
        FAIL() << "a truncated scene.json was accepted";
    } catch (const engine::DataError& error) {
        EXPECT_EQ(std::filesystem::path(error.File()).filename(), "scene.json");
    }
}

}  // namespace
