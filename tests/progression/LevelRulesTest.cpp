// The level-up data: the dollar-bonus ranges and their draw, the reward rows, and the
// shipped data/levelup.json against the level table.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "board/LevelData.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/data/DataLoader.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "progression/DollarBonus.h"
#include "progression/LevelPlayerManager.h"
#include "progression/RewardLevelup.h"
#include "progression/UIUnlockManager.h"
#include "progression/UnlockManager.h"
#include "ui/Layout.h"

namespace {

// Runs the load and turns a DataError into its field path. A load that succeeds yields a text that
// matches no field, so the comparison fails readably; other exceptions pass through and fail the
// test.
std::string FieldOfError(const std::function<void()>& load) {
    try {
        load();
    } catch (const engine::DataError& error) {
        return error.Field();
    }
    return "(no error)";
}

// Feeds a chosen draw to Pick in place of the random source, so both ends of a range can be tested
// exactly.
double PickAt(const DollarBonus& table, int level, float u) {
    DollarBonusRange range = table.GetRange(level);
    return DollarBonus::Pick(range.Min, range.Max, u);
}

}  // namespace

// Compares as doubles within a few units of the last place, which also catches an amount left in
// float precision: 0.28f widened to double is about 0.2800000012 and would fail.
TEST(LevelDollarBonusTest, ShippedTablesPayTheDesignedBonusesAtTheirEdges) {
    const DollarBonus levelUp = DollarBonus::Load("DollarBonusLevelUp");
    const DollarBonus unlock = DollarBonus::Load("DollarBonusUnlock");
    struct Case {
        const DollarBonus* table;
        int level;
        float u;  // the uniform draw
        double dollars;
    };
    // Neighbouring ranges are tested from both sides of their border: level 15 at draw 1 gives
    // 1.00, level 16 at draw 0 gives 0.01. Levels outside the paying ranges, such as -3, 1 and 31,
    // give 0, and level 2 gives 0.28 for each draw tried.
    const Case cases[] = {
        {&levelUp, -3, 0.5f, 0},    {&levelUp, 1, 1, 0},        {&levelUp, 2, 0, 0.28},   {&levelUp, 2, 0.73f, 0.28},
        {&levelUp, 2, 1, 0.28},     {&levelUp, 3, 0, 1.50},     {&levelUp, 3, 1, 1.56},   {&levelUp, 4, 1, 5.60},
        {&levelUp, 9, 0, 0.70},     {&levelUp, 15, 1, 1.00},    {&levelUp, 16, 0, 0.01},  {&levelUp, 30, 1, 0.10},
        {&levelUp, 31, 1, 0},       {&levelUp, 500, 0.5f, 0},   {&unlock, 1, 1, 0},       {&unlock, 2, 0, 2.00},
        {&unlock, 4, 1, 4.87},      {&unlock, 7, 1, 0.67},      {&unlock, 8, 0, 0.70},    {&unlock, 8, 0.41f, 0.70},
        {&unlock, 8, 1, 0.70},      {&unlock, 31, 0.5f, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(PickAt(*c.table, c.level, c.u), c.dollars)
            << (c.table == &levelUp ? "level-up" : "unlock") << " level " << c.level << " u " << c.u;
}

// Where the edge test fixes the draw, this one goes through Draw and the random source, 200 times
// for each of 34 levels.
TEST(LevelDollarBonusTest, DrawsStayInTheirRangeInWholeCents) {
    const DollarBonus levelUp = DollarBonus::Load("DollarBonusLevelUp");
    engine::World world;  // owns the random source
    // A fixed seed repeats the same draws on each run, so a failure can be reproduced. The world
    // has to exist first, as it holds the generator.
    engine::Random::InitState(7);
    // Starts below the first level and runs beyond 31, so levels without a bonus are drawn as
    // well.
    for (int level = 0; level <= 33; ++level) {
        DollarBonusRange range = levelUp.GetRange(level);
        for (int draw = 0; draw < 200; ++draw) {
            double dollars = levelUp.Draw(level);
            ASSERT_GE(dollars, range.Min - 1e-6) << "level " << level;
            ASSERT_LE(dollars, range.Max + 1e-6) << "level " << level;
            // Multiplying a decimal amount rarely lands on a whole number exactly: 0.29 * 100 is
            // 28.999999999999996 in a double. So the nearest whole cent is compared with a small
            // tolerance.
            double cents = dollars * 100;
            ASSERT_NEAR(cents, std::round(cents), 1e-6) << "level " << level << " drew " << dollars;
        }
    }
}

TEST(LevelDollarBonusTest, TextIsTheDollarSignAndTheShortestAmount) {
    EXPECT_EQ(DollarBonus::Text(0.28), "$0.28");
    EXPECT_EQ(DollarBonus::Text(1.5), "$1.5");
    EXPECT_EQ(DollarBonus::Text(0), "$0");
    EXPECT_EQ(DollarBonus::Text(0.01), "$0.01");
    // KeepCents cuts and does not round: 5.599999 becomes 5.59, where rounding would give 5.6. An
    // amount that falls a hair short of a whole cent therefore loses that cent.
    EXPECT_EQ(DollarBonus::Text(DollarBonus::KeepCents(5.599999)), "$5.59");
}

TEST(LevelDollarBonusTest, BrokenRangesNameTheirField) {
    // Returns a function that parses later, so the exception is thrown inside FieldOfError and
    // caught there. Holding the bare pointer is fine because the callers pass string literals.
    auto parse = [](const char* json) {
        return [json] { DollarBonus::Parse(nlohmann::json::parse(json), engine::DataContext("levelup.json", "Bonus")); };
    };
    // The range ends before it starts, and the later of the two fields is the one blamed.
    EXPECT_EQ(FieldOfError(parse(R"({"_Ranges": [{"FromLevel": 5, "ToLevel": 4, "Min": 0, "Max": 1}]})")),
              "Bonus._Ranges[0].ToLevel");
    // The first row, with both amounts 0, is valid; the error must carry index 1, which also shows
    // that rows are counted from 0.
    EXPECT_EQ(FieldOfError(parse(R"({"_Ranges": [{"FromLevel": 1, "ToLevel": 1, "Min": 0, "Max": 0},
                                                  {"FromLevel": 2, "ToLevel": 2, "Min": -1, "Max": 1}]})")),
              "Bonus._Ranges[1].Min");
    EXPECT_EQ(FieldOfError(parse(R"({"_Ranges": [{"FromLevel": 1, "ToLevel": 1, "Min": 2, "Max": 1}]})")),
              "Bonus._Ranges[0].Max");
    // An absent key is reported under the same path as a wrong value would be.
    EXPECT_EQ(FieldOfError(parse(R"({"_Ranges": [{"FromLevel": 1, "ToLevel": 1, "Min": 2}]})")),
              "Bonus._Ranges[0].Max");
}

TEST(LevelRewardTest, RowOfTheLevelElseTheLastRow) {
    RewardLevelup rewards;
    // The values are the level, the diamonds, the coins and the coin unit. Level 2 stands here
    // twice on purpose: the lookup must return 20 diamonds and not 99.
    rewards.RewardLevelUpProperties = {{1, 10, 5, 0}, {2, 20, 6.5f, 1}, {2, 99, 0, 0}, {3, 30, 7, 2}};
    EXPECT_EQ(rewards.GetReward(2).diamond_reward, 20);  // the first row of the level
    EXPECT_FLOAT_EQ(rewards.GetReward(2).coins_reward, 6.5f);
    EXPECT_EQ(rewards.GetReward(2).coins_unit_reward, 1);
    // No row has level 40, so the last row answers; level 0 below falls back to that same last row
    // and not to the first.
    EXPECT_EQ(rewards.GetReward(40).Level, 3);
    EXPECT_EQ(rewards.GetReward(0).diamond_reward, 30);
    // With no rows there is no last one to fall back on, and the lookup returns a row of zeros.
    EXPECT_EQ(RewardLevelup{}.GetReward(1).diamond_reward, 0);

    auto parse = [](const char* json) {
        return [json] {
            RewardLevelup::Parse(nlohmann::json::parse(json), engine::DataContext("levelup.json", "RewardLevelup"));
        };
    };
    // Loading refuses an empty list even though GetReward can cope with one, so the row of zeros
    // cannot come from a data file.
    EXPECT_EQ(FieldOfError(parse(R"({"RewardLevelUpProperties": []})")), "RewardLevelup.RewardLevelUpProperties");
    EXPECT_EQ(FieldOfError(parse(R"({"RewardLevelUpProperties": [
        {"Level": 1, "diamond_reward": -5, "coins_reward": 1, "coins_unit_reward": 0}]})")),
              "RewardLevelup.RewardLevelUpProperties[0].diamond_reward");
}

TEST(LevelRewardTest, ShippedRewardsHaveARowForEveryPlayerLevel) {
    const RewardLevelup rewards = RewardLevelup::Load();
    const LevelData levels = LevelData::Load();
    // Guards the loop below, which would otherwise pass without checking much if the level table
    // came out short.
    ASSERT_GT(levels.GetMaxLevel(), 1);
    for (int level = 1; level <= levels.GetMaxLevel(); ++level) {
        RewardLevelUpProperty row = rewards.GetReward(level);
        // GetReward answers with the last row when a level has none, so the level in the returned
        // row is what reveals a gap.
        EXPECT_EQ(row.Level, level);
        // Amounts in normal form: below a million at unit 0, a thousand or more above.
        EXPECT_LT(row.coins_reward, 1'000'000) << "level " << level;
        // Unit 0 is exempt from the lower limit because small amounts have no lower unit to move
        // to.
        if (row.coins_unit_reward > 0) {
            EXPECT_GE(row.coins_reward, 1000) << "level " << level;
        }
    }
}

namespace {

// Every object under the panel's root is an element of its layout, placed where the
// layout says: nothing is left where a builder put it.
void ExpectLaidOutByItsLayout(engine::GameObject* root, const Layout& layout) {
    ASSERT_NE(root, nullptr);
    // Held in a std::function so that the lambda can call itself through the captured name, which
    // a plain auto lambda cannot do.
    std::function<void(engine::Transform*)> visit = [&](engine::Transform* node) {
        for (engine::Transform* child : node->children()) {
            const std::string& name = child->gameObject()->name();
            const LayoutElement* element = layout.Find(name);
            // An unknown object is reported and its children are skipped, as there is no placed
            // parent to judge them by.
            if (!element) {
                ADD_FAILURE() << "'" << name << "' is not in " << layout.file;
                continue;
            }
            EXPECT_EQ(child->localPosition(), element->position) << name;
            visit(child);
        }
    };
    // The walk starts with the children, so the root's own name and position are not checked.
    visit(root->transform());
}

// Edits the document in memory and leaves the file alone. The new values differ from the shipped
// ones, so a panel that kept numbers of its own instead of reading the layout would fail.
nlohmann::json Moved(const std::filesystem::path& file) {
    nlohmann::json document = engine::LoadJsonFile(file);
    for (auto& element : document["Elements"]) {
        if (element["Name"] == "ButtonClose") {
            element["Position"] = {2.5, -3};
            element["Size"] = {2, 0.8};
            element["Sprite"] = "ui/icon_close";
        }
        // One function serves both panels: the level-up test reads the size back from TextLevel,
        // the unlock test from NameItem.
        if (element["Name"] == "TextLevel" || element["Name"] == "NameItem") element["FontSize"] = 0.9;
    }
    return document;
}

}  // namespace

// Builds each panel from an altered layout, checks the altered elements by value, then walks the
// whole panel to compare the positions of the rest.
TEST(LevelPanelLayoutTest, BothPanelsTakeEveryPlaceSizeAndPictureFromTheirLayout) {
    engine::World world;
    const RewardLevelup rewards = RewardLevelup::Load();
    const DollarBonus bonus = DollarBonus::Load("DollarBonusLevelUp");

    const std::filesystem::path levelFile = Layout::PathOf("level_up");
    const Layout levelUp =
        Layout::Parse(Moved(levelFile), engine::DataContext::ForFile(levelFile), LevelPlayerManager::Schema());
    LevelPlayerManager* panel = LevelPlayerManager::Build(nullptr, levelUp, &rewards, &bonus);
    engine::GameObject* close = panel->transform_close_reward.get();
    // The layout gives two coordinates, and the third is expected to be 0.
    EXPECT_EQ(close->transform()->localPosition(), (engine::Vector3{2.5f, -3, 0}));
    // The width is read from the picture and the height from the button, so one Size in the layout
    // has to reach both the drawn and the pressed area.
    EXPECT_FLOAT_EQ(close->GetComponent<engine::SpriteRenderer>()->size.x, 2);
    EXPECT_FLOAT_EQ(close->GetComponent<engine::Button>()->size.y, 0.8f);
    EXPECT_EQ(close->GetComponent<engine::SpriteRenderer>()->sprite.name, "ui/icon_close");
    // Compares the pointers: the button the panel listens to must be the very one that was moved,
    // not a second one elsewhere.
    EXPECT_EQ(panel->_ButtonClose.get(), close->GetComponent<engine::Button>());
    EXPECT_FLOAT_EQ(panel->text_level->fontSize, 0.9f);
    ExpectLaidOutByItsLayout(panel->transform_hub.get(), levelUp);

    const std::filesystem::path unlockFile = Layout::PathOf("unlock");
    const Layout unlockLayout =
        Layout::Parse(Moved(unlockFile), engine::DataContext::ForFile(unlockFile), UnlockManager::Schema());
    UnlockManager* unlock = UnlockManager::Build(nullptr, unlockLayout, nullptr, &bonus);
    const UIUnlockManager& view = *unlock->_UiUnlockManager;
    EXPECT_EQ(view._ButtonClose->transform()->localPosition(), (engine::Vector3{2.5f, -3, 0}));
    EXPECT_FLOAT_EQ(view._NameItem->fontSize, 0.9f);
    ExpectLaidOutByItsLayout(view._TransformUnlockHud.get(), unlockLayout);
}

TEST(LevelPanelLayoutTest, BrokenPanelLayoutsNameTheFileAndTheProblem) {
    struct Case {
        const char* what;
        const char* layout;
        std::function<void(nlohmann::json&)> edit;
        const char* problem;
    };
    const Case cases[] = {
        {"no button collects the level-up reward", "level_up",
         [](nlohmann::json& d) {
             // Reads Click with a default, because not all elements have that key and indexing a
             // mutable JSON object would add it.
             for (auto& row : d["Elements"])
                 if (row.value("Click", "") == "Close") row.erase("Click");
         },
         "operation 'Close'"},
        {"the car drawn as a text", "unlock",
         [](nlohmann::json& d) {
             for (auto& row : d["Elements"])
                 if (row["Name"] == "Icon") {
                     // The size goes along with the picture kind, so that the row reads as a text
                     // and the complaint is about the kind.
                     row["Kind"] = "Text";
                     row.erase("Size");
                 }
         },
         "'Icon' is a Picture of this panel"},
        {"the level badge's number missing", "level_up",
         [](nlohmann::json& d) {
             // The text stays in the layout under another name, so the error must come from the
             // lookup of the required name.
             for (auto& row : d["Elements"])
                 if (row["Name"] == "TextLevel") row["Name"] = "Number";
         },
         "required Text 'TextLevel' is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path file = Layout::PathOf(c.layout);
        nlohmann::json document = engine::LoadJsonFile(file);
        // Wrapped in a std::string because comparing two char pointers would compare addresses and
        // not the letters.
        const LayoutSchema& schema =
            std::string(c.layout) == "unlock" ? UnlockManager::Schema() : LevelPlayerManager::Schema();
        // The unedited document must pass first; otherwise a refusal below could have a cause
        // other than the edit.
        EXPECT_NO_THROW(Layout::Parse(document, engine::DataContext::ForFile(file), schema));
        c.edit(document);
        try {
            Layout::Parse(document, engine::DataContext::ForFile(file), schema);
            ADD_FAILURE() << "accepted";
        } catch (const engine::DataError& error) {
            // Compares the bare file names, so it does not matter whether the error carries a full
            // path.
            EXPECT_EQ(std::filesystem::path(error.File()).filename(), file.filename());
            EXPECT_NE(std::string(error.what()).find(c.problem), std::string::npos) << error.what();
        }
    }
}
