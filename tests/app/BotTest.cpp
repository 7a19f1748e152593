// The bot players from a fresh game: the first promises of the economy, what they write,
// and the coarse simulation step long reports run on.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/Bot.h"
#include "app/ScenePointer.h"
#include "board/GameManager.h"
#include "tests/harness/GameHarness.h"
#include "frame/ProcessState.h"
#include "state/PlayerData.h"
#include "tests/helpers/CommandWords.h"
#include "tests/helpers/InProcessRun.h"

namespace {

using carmerge::CommandLineOptions;

// One CSV row by column name; the event column as text, the rest as numbers.
struct Row {
    std::string event;
    std::map<std::string, double> values;
    double operator[](const std::string& column) const { return values.at(column); }
};

std::vector<Row> ReadCsv(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::string line;
    std::vector<std::string> columns;
    std::vector<Row> rows;
    if (!std::getline(file, line)) return rows;
    for (std::stringstream header(line); std::getline(header, line, ',');) columns.push_back(line);
    while (std::getline(file, line)) {
        std::stringstream cells(line);
        Row row;
        std::string cell;
        for (const std::string& column : columns) {
            if (!std::getline(cells, cell, ',')) break;
            if (column == "event")
                row.event = cell;
            else
                row.values[column] = std::strtod(cell.c_str(), nullptr);
        }
        rows.push_back(row);
    }
    return rows;
}

// Seconds from the first frame to the first row where `column` reaches `level`; negative
// when it never does.
double SecondsTo(const std::vector<Row>& rows, const std::string& column, double level) {
    for (const Row& row : rows)
        if (row[column] >= level) return row["elapsed_s"];
    return -1;
}

using carmerge::testing::ParseWords;

TEST(BotOptionsTest, AreReadWithinTheirRangesAndABotRunsHeadless) {
    CommandLineOptions options;
    std::string error;
    ASSERT_TRUE(ParseWords({"--bot", "idle", "--days", "2.5", "--csv", "/tmp/idle.csv", "--step-ms", "100", "--session-hours",
                       "8"},
                      options, error))
        << error;
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.bot, "idle");
    EXPECT_DOUBLE_EQ(options.days, 2.5);
    EXPECT_EQ(options.csv, "/tmp/idle.csv");
    EXPECT_EQ(options.stepMs, 100);
    EXPECT_DOUBLE_EQ(options.sessionHours, 8);

    const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
        {{"--bot", "robot"}, "robot"},     {{"--bot"}, "--bot"},
        {{"--days", "-1"}, "-1"},          {{"--days", "400"}, "400"},
        {{"--step-ms", "0"}, "'0'"},       {{"--step-ms", "5000"}, "5000"},
        {{"--session-hours", "25"}, "25"}, {{"--bot", "shop", "--offscreen"}, "--offscreen"},
    };
    for (const auto& [words, named] : refused) {
        CommandLineOptions bad;
        EXPECT_FALSE(ParseWords(words, bad, error)) << words[0];
        EXPECT_NE(error.find(named), std::string::npos) << error;
    }
    const std::string usage = carmerge::UsageText();
    for (const char* option : {"--bot", "--days", "--csv", "--step-ms", "--session-hours"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    for (const char* kind : carmerge::bot::kBotKinds) EXPECT_NE(usage.find(kind), std::string::npos) << kind;
}

class BotTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/carmerge-bot-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        ResetProcessState();
        std::filesystem::remove_all(root_);
    }

    // A bot's run on a fresh store kept in memory; its CSV rows.
    std::vector<Row> RunBot(const std::string& kind, double minutes, std::string& out,
                            std::optional<double> stepMs = std::nullopt) {
        CommandLineOptions options;
        options.bot = kind;
        options.days = minutes / (24 * 60);
        options.store = "memory";
        options.every = 0;
        options.seed = 1;
        options.stepMs = stepMs;
        options.csv = (root_ / (kind + ".csv")).string();
        std::string err;
        std::filesystem::remove_all(root_ / "store");
        const int code = carmerge::testing::RunInProcess(options, root_ / "store", out, err);
        EXPECT_EQ(code, 0) << err;
        return ReadCsv(options.csv);
    }

    std::filesystem::path root_;
};

// A fresh player merges within half a minute of the first frame, whatever kind of player.
TEST_F(BotTest, EveryBotMergesWithinHalfAMinuteOfTheFirstFrame) {
    for (const char* kind : carmerge::bot::kBotKinds) {
        SCOPED_TRACE(kind);
        std::string out;
        const std::vector<Row> rows = RunBot(kind, 1, out);
        ASSERT_FALSE(rows.empty()) << out;
        EXPECT_EQ(rows.front().event, "start");
        EXPECT_EQ(rows.back().event, "end");
        const Row* merge = nullptr;
        for (const Row& row : rows)
            if (row.event == "merge") merge = &row;
        ASSERT_NE(merge, nullptr) << "no merge in the first minute\n" << out;
        EXPECT_LE((*merge)["elapsed_s"], 30) << out;
        EXPECT_GE((*merge)["car_level"], 2) << "a merge makes a level-2 car of two level-1 cars";
    }
}

// The shop player reaches player level 5 within a quarter of an hour.
TEST_F(BotTest, ShopPlayerReachesPlayerLevelFiveWithinAQuarterOfAnHour) {
    std::string out;
    const std::vector<Row> rows = RunBot("shop", 15, out);
    const double toLevel5 = SecondsTo(rows, "player_level", 5);
    ASSERT_GE(toLevel5, 0) << "player level " << rows.back()["player_level"] << " after 15 minutes\n" << out;
    EXPECT_LE(toLevel5, 15 * 60) << out;
}

// Each row says where the player stands now; a new level is written the moment it comes,
// and the idle player's sessions are five minutes of play eight hours apart.
TEST_F(BotTest, TheCsvFollowsThePlayerAndTheIdlePlayersSessions) {
    std::string out;
    const std::vector<Row> rows = RunBot("idle", 8 * 60 + 10, out);
    ASSERT_GE(rows.size(), 3u) << out;
    int sessions = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const Row& before = rows[i - 1];
        const Row& row = rows[i];
        EXPECT_GE(row["elapsed_s"], before["elapsed_s"]);
        EXPECT_GE(row["active_s"], before["active_s"]);
        EXPECT_GE(row["player_level"], before["player_level"]);
        EXPECT_GE(row["car_level"], before["car_level"]);
        if (row["player_level"] > before["player_level"]) {
            EXPECT_EQ(row.event, "level") << i;
        }
        if (row["car_level"] > before["car_level"]) {
            EXPECT_EQ(row.event, "car") << i;
        }
        if (row.event == "session") {
            ++sessions;
            EXPECT_NEAR(row["elapsed_s"], 8 * 3600, 5) << "the second session starts eight hours in";
            EXPECT_NEAR(row["active_s"], 5 * 60, 10) << "after the first five minutes of play";
        }
    }
    EXPECT_EQ(sessions, 1) << out;
    EXPECT_NEAR(rows.back()["active_s"], 10 * 60, 10) << "two sessions of five minutes";
    EXPECT_EQ(rows.back()["player_level"], PlayerData::Level);
    EXPECT_EQ(rows.back()["car_level"], PlayerData::LastLevelUnlocked);
}

// Coins the same running cars earn in ten minutes, at a 60 fps step and at the long
// reports' 100 ms step: the laps are the same, so the payouts are within a few percent.
// The cars are a shop player's after a few minutes of play, saved to the data folder.
TEST_F(BotTest, TheCoarseStepEarnsWhatTheFineStepEarns) {
    std::filesystem::remove_all(root_ / "store");
    CommandLineOptions setup;
    setup.bot = "shop";
    setup.days = 10.0 / (24 * 60);
    setup.store = "memory-save";
    setup.every = 0;
    setup.seed = 1;
    std::string out, err;
    ASSERT_EQ(carmerge::testing::RunInProcess(setup, root_ / "store", out, err), 0) << err;
    ResetProcessState();

    std::map<double, double> earned;
    for (double stepMs : {1000.0 / 60, 100.0}) {
        SCOPED_TRACE(stepMs);
        CommandLineOptions options;
        options.store = "memory";  // both runs start from the same saved game
        options.every = 0;
        options.seed = 1;
        options.stepMs = stepMs;
        options.script = "coins 0";
        options.seconds = 600;
        // The start-up's sign-in would wait for an answer in real time.
        options.settings.push_back({"account_service", "none"});
        ASSERT_EQ(carmerge::testing::RunInProcess(options, root_ / "store", out, err), 0) << err;
        EXPECT_EQ(out.find("running cars: 0/"), std::string::npos) << "no car on the track\n" << out;
        earned[stepMs] = PlayerData::Coins * std::pow(1000.0, PlayerData::CoinUnit);
        ResetProcessState();
    }
    const double fine = earned.begin()->second;
    const double coarse = earned.rbegin()->second;
    ASSERT_GT(fine, 0);
    EXPECT_NEAR(coarse / fine, 1.0, 0.03) << fine << " at 60 fps, " << coarse << " at 100 ms";
}

// The player the long reports simulate, at both steps: the same player levels at about
// the same moments over the first quarter hour. Later on the two runs draw different
// random boxes and rewards (so do two seeds at one step), and their paths part.
TEST_F(BotTest, TheCoarseStepReachesTheFirstLevelsWhenTheFineStepDoes) {
    std::map<double, std::map<int, double>> reached;  // step -> player level -> seconds
    for (double stepMs : {1000.0 / 60, 100.0}) {
        SCOPED_TRACE(stepMs);
        std::string out;
        const std::vector<Row> rows = RunBot("shop", 15, out, stepMs);
        ASSERT_FALSE(rows.empty()) << out;
        for (const Row& row : rows)
            if (row.event == "level") reached[stepMs].emplace(static_cast<int>(row["player_level"]), row["elapsed_s"]);
        ResetProcessState();
    }
    const std::map<int, double>& fine = reached.begin()->second;
    const std::map<int, double>& coarse = reached.rbegin()->second;
    ASSERT_GE(fine.size(), 4u) << "the shop player levels up every few minutes at first";
    ASSERT_EQ(coarse.size(), fine.size());
    for (const auto& [level, seconds] : fine) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(coarse.count(level));
        EXPECT_NEAR(coarse.at(level), seconds, 0.03 * seconds);
    }
}

// The report's stall check over made-up runs: hours of play without a new level count
// (time away does not), and only below player level 25.
TEST(EconomyStallCheckTest, FailsOnlyWhenPlayGoesTooLongWithoutALevelBelowTwentyFive) {
    struct Step {
        double elapsedHours, activeHours;
        int player, car;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int exitCode;
    };
    const Case cases[] = {
        {"a level every five hours, then nothing above 25", {{0, 0, 1, 1}, {5, 5, 10, 12}, {10, 10, 26, 30}, {200, 200, 26, 30}}, 0},
        {"six and a half hours at level 10", {{0, 0, 1, 1}, {1, 1, 10, 12}, {7.5, 7.5, 11, 12}, {8, 8, 26, 30}}, 1},
        {"the run ends stuck below 25", {{0, 0, 1, 1}, {1, 1, 12, 12}, {8, 8, 12, 12}}, 1},
        {"a car level is progress too", {{0, 0, 1, 1}, {4, 4, 1, 5}, {8, 8, 1, 9}, {12, 12, 26, 30}}, 0},
        {"a day away between short sessions", {{0, 0, 1, 1}, {24, 0.2, 2, 3}, {48, 0.4, 26, 30}}, 0},
    };
    char pattern[] = "/tmp/carmerge-stall-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path dir = pattern;
    const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    const std::string script = std::string(CARMERGE_SOURCE_DIR) + "/tools/economy/economy.py";
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::filesystem::path csv = dir / "bot.csv";
        {
            std::ofstream file(csv);
            file << "elapsed_s,active_s,event,coins,coins_log10,gems,player_level,car_level,cars,running,income_log10\n";
            for (const Step& step : test.steps)
                file << step.elapsedHours * 3600 << ',' << step.activeHours * 3600 << ",row,1000,3,0," << step.player
                     << ',' << step.car << ",4,2,1\n";
        }
        const std::string command = python + " " + script + " " + csv.string() + " > " + (dir / "out.txt").string();
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), test.exitCode);
        std::ifstream out(dir / "out.txt");
        const std::string printed((std::istreambuf_iterator<char>(out)), {});
        EXPECT_EQ(printed.find("STALL") != std::string::npos, test.exitCode == 1) << printed;
    }
    std::filesystem::remove_all(dir);
}

// A board with no merge left and its last free cell taken only by a car that would pair:
// the player sells the lowest parked car, as the full-parking alert asks, instead of
// pressing a purchase the last cell refuses.
TEST(BotMoveTest, WithNoMergeLeftAndOneFreeCellTheLowestParkedCarIsSold) {
    carmerge::testing::GameHarness game;
    GameManager* board = game.Board();
    ASSERT_NE(board, nullptr);
    int level = 3;
    for (int row = 0; row < board->_Row; ++row)
        for (int column = 0; column < board->_Column; ++column)
            if (board->IsUsableCell(column, row) && !game.ItemAt(row, column) && board->GetFreeCount() > 1)
                game.PlaceCar(level++, row, column);
    ASSERT_EQ(board->GetFreeCount(), 1);
    ASSERT_GT(level, 4) << "at least two cars of different levels";

    carmerge::ScenePointer pointer(game.World(), game.Backend());
    bool sold = false;
    for (int move = 0; move < 20 && !sold; ++move) {
        const carmerge::bot::Move next = carmerge::bot::NextMove(*board);
        ASSERT_NE(next.gesture, carmerge::bot::Gesture::Buy) << "the last free cell refuses a car that leaves no merge";
        ASSERT_NE(next.gesture, carmerge::bot::Gesture::None);
        if (next.gesture == carmerge::bot::Gesture::Trash) {
            const NodeComponent* car = board->GetNodeInGrid(next.fromX, next.fromY);
            ASSERT_NE(car, nullptr);
            EXPECT_EQ(car->GetLevel(), 3) << "the lowest car goes";
            carmerge::bot::PlayMove(next, *board, pointer);
            game.RunSeconds(0.5);
            EXPECT_EQ(board->GetFreeCount(), 2);
            sold = true;
        } else {
            carmerge::bot::PlayMove(next, *board, pointer);  // the track is filled first
            game.RunSeconds(0.5);
        }
    }
    EXPECT_TRUE(sold);
    EXPECT_EQ(carmerge::bot::NextMove(*board).gesture, carmerge::bot::Gesture::Buy);
}

}  // namespace
