#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/HeadlessRun.h"
#include "app/ScriptCommands.h"
#include "engine/data/DataLoader.h"
#include "engine/services/Services.h"
#include "frame/ProcessState.h"
#include "tests/helpers/CommandWords.h"
#include "tests/helpers/InProcessRun.h"

namespace {

using carmerge::CommandLineOptions;

using carmerge::testing::ParseWords;

TEST(CommandLineTest, ReadsEveryOption) {
    CommandLineOptions options;
    std::string error;
    ASSERT_TRUE(ParseWords({"--headless", "--seconds", "600", "--every", "0", "--script", "give 1", "--script", "track 0 0",
                       "--data-dir", "/tmp/store", "--data-root", "/tmp/designer", "--seed", "42",
                       "--set", "store_link=a=b", "--set", "version="},
                      options, error))
        << error;
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.seconds, 600);
    EXPECT_DOUBLE_EQ(options.every, 0);
    EXPECT_EQ(options.script, "give 1;track 0 0");
    EXPECT_EQ(options.dataDir, std::filesystem::path("/tmp/store"));
    EXPECT_EQ(options.dataRoot, std::filesystem::path("/tmp/designer"));
    EXPECT_EQ(options.seed, 42u);
    using Setting = std::pair<std::string, std::string>;
    EXPECT_EQ(options.settings, (std::vector<Setting>{{"store_link", "a=b"}, {"version", ""}}));
}

TEST(CommandLineTest, RefusesBadOptionsNamingThem) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--bogus"}, "--bogus"},
        {{"--seconds"}, "--seconds"},
        {{"--seconds", "ten"}, "ten"},
        {{"--seconds", "-5"}, "-5"},
        {{"--seconds", "1e30"}, "1e30"},
        {{"--seconds", "inf"}, "inf"},
        {{"--seconds", "nan"}, "nan"},
        {{"--seconds", "0x10"}, "0x10"},
        {{"--seconds", " 5"}, " 5"},
        {{"--every", "-inf"}, "-inf"},
        {{"--every", "1e400"}, "1e400"},
        {{"--seed", "1.5"}, "1.5"},
        {{"--seed", "4294967296"}, "4294967296"},
        {{"--seed", "nan"}, "nan"},
        {{"--script-file", "/tmp"}, "/tmp"},
        {{"--script-file", "/nonexistent/script.txt"}, "/nonexistent/script.txt"},
        {{"--headless", "--screenshot", "shot.png"}, "--screenshot"},
        {{"--script", "give 1"}, "--script"},
        {{"--set", "novalue"}, "novalue"},
        {{"--set", "=x"}, "=x"},
    };
    for (const auto& [words, named] : cases) {
        CommandLineOptions options;
        std::string error;
        EXPECT_FALSE(ParseWords(words, options, error)) << words[0];
        EXPECT_NE(error.find(named), std::string::npos) << error;
    }
}

TEST(CommandLineTest, StartsAtTheGateUnlessASceneOfTheChainIsNamed) {
    CommandLineOptions options;
    std::string error;
    ASSERT_TRUE(ParseWords({"--headless"}, options, error)) << error;
    EXPECT_EQ(options.scene, "Permission");
    for (const char* scene : {"Permission", "Scene-Init", "Scene-Loading", "Scene-Dev", "Scene-Empty"}) {
        CommandLineOptions named;
        ASSERT_TRUE(ParseWords({"--scene", scene}, named, error)) << error;
        EXPECT_EQ(named.scene, scene);
    }
    for (const char* wrong : {"Scene-Game", "scene-dev", ""}) {
        CommandLineOptions named;
        EXPECT_FALSE(ParseWords({"--scene", wrong}, named, error)) << wrong;
        EXPECT_NE(error.find("'" + std::string(wrong) + "'"), std::string::npos) << error;
        // The message lists the names that would have worked.
        for (const char* scene : {"Permission", "Scene-Init", "Scene-Loading", "Scene-Dev", "Scene-Empty"})
            EXPECT_NE(error.find(scene), std::string::npos) << error;
    }
    EXPECT_FALSE(ParseWords({"--scene"}, options, error));
    EXPECT_NE(error.find("--scene"), std::string::npos) << error;
}

TEST(CommandLineTest, AcceptsNumbersAtTheEdgesOfTheirRange) {
    CommandLineOptions options;
    std::string error;
    ASSERT_TRUE(ParseWords({"--seconds", "31536000", "--every", "0.5", "--seed", "4294967295"}, options, error)) << error;
    EXPECT_EQ(options.seconds, 31536000);
    EXPECT_DOUBLE_EQ(options.every, 0.5);
    EXPECT_EQ(options.seed, 4294967295u);
    ASSERT_TRUE(ParseWords({"--seconds", "0", "--seed", "0"}, options, error)) << error;
    EXPECT_EQ(options.seconds, 0);
    EXPECT_FALSE(ParseWords({"--seconds", "31536000.5"}, options, error));
}

TEST(ScriptTest, RefusesArgumentsNoCommandCanUse) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"wait inf", "inf"},
        {"wait nan", "nan"},
        {"wait 1e30", "1e30"},
        {"wait -1", "-1"},
        {"autoplay inf", "inf"},
        {"autoplay-shop 1e12", "1e12"},
        {"give 1 1e30 1e30", "1e30"},
        {"give 1e30", "1e30"},
        {"give 0", "car level"},
        {"give 2.5", "2.5"},
        {"buy 1 -1 0", "-1"},
        {"track 0 0.5", "0.5"},
        {"merge 0 0 0 2147483648", "2147483648"},
        {"tap nan 0", "nan"},
        {"trash 0 inf", "inf"},
        {"coins inf", "inf"},
        {"coins nan", "nan"},
        {"coins -5", "-5"},
        {"coins 1e400", "1e400"},
        {"coins 0x10", "0x10"},
        {"give 1 0", "wrong number of arguments"},
    };
    for (const auto& [script, named] : cases) {
        std::vector<carmerge::ScriptCommand> commands;
        std::string error;
        EXPECT_FALSE(carmerge::ParseScript(script, commands, error)) << script;
        EXPECT_NE(error.find(named), std::string::npos) << script << ": " << error;
        EXPECT_NE(error.find(script), std::string::npos) << script << ": " << error;
    }
}

TEST(ScriptTest, ReadsEveryCommandWithItsNumbers) {
    std::vector<carmerge::ScriptCommand> commands;
    std::string error;
    ASSERT_TRUE(carmerge::ParseScript("coins 1e20; give; give 3; buy 2 1 3\nwait 0.5; merge 0 0 0 1; tutorial-done; "
                                      "autoplay 60; # a comment",
                                      commands, error))
        << error;
    ASSERT_EQ(commands.size(), 8u);
    EXPECT_EQ(commands[0].args, std::vector<double>{1e20});
    EXPECT_TRUE(commands[1].args.empty());
    EXPECT_EQ(commands[3].args, (std::vector<double>{2, 1, 3}));
    EXPECT_EQ(commands[4].verb, "wait");
    EXPECT_EQ(commands[4].args, std::vector<double>{0.5});
    EXPECT_EQ(commands[6].verb, "tutorial-done");
}

TEST(CommandLineTest, HelpListsEveryOptionItReads) {
    std::string usage = carmerge::UsageText();
    for (const char* option : {"--headless", "--seconds", "--scene", "--screenshot", "--offscreen", "--mute", "--every",
                               "--script", "--script-file", "--data-dir", "--data-root", "--seed", "--set", "--help"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    for (const char* command : {"coins", "give", "buy", "track", "merge", "tap", "trash", "wait", "tutorial-done", "tutorial-play", "autoplay", "autoplay-shop",
                                "autoplay-boosts", "autoplay-shop-boosts", "autoplay-rewards", "autoplay-shop-rewards", "free-car", "watch-ad"})
        EXPECT_NE(usage.find(command), std::string::npos) << command;
}

// Headless runs of the executable's code in this process: each run is a new process
// for the player data, sharing the store folder.
class HeadlessRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/carmerge-run-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        NewProcess();
    }
    void TearDown() override {
        ResetProcessState();
        std::filesystem::remove_all(root_);
    }

    // Every run starts as a process of its own would, on the shipped data files.
    static void NewProcess() {
        ResetProcessState();
        engine::SetDataRoot(std::filesystem::path(CARMERGE_SOURCE_DIR) / "data");
    }

    // Runs with the given options; returns the exit code and fills what was printed.
    int Run(CommandLineOptions options, std::string& out, std::string& err) {
        return carmerge::testing::RunInProcess(options, root_ / "store", out, err);
    }

    std::filesystem::path root_;
};

TEST_F(HeadlessRunTest, ACarSentByTheScriptIsStillRunningInTheNextRun) {
    CommandLineOptions first;
    first.seconds = 30;
    first.every = 0;
    first.script = "give 2 0 0; give 1 0 1; track 0 0";
    std::string out, err;
    ASSERT_EQ(Run(first, out, err), 0) << err;
    EXPECT_NE(out.find("running cars: 1/"), std::string::npos) << out;
    EXPECT_NE(out.find("(on the track: 1)"), std::string::npos) << out;

    CommandLineOptions second;
    second.seconds = 5;
    second.every = 0;
    ASSERT_EQ(Run(second, out, err), 0) << err;
    EXPECT_NE(out.find("running cars: 1/"), std::string::npos) << out;
    EXPECT_NE(out.find("(on the track: 1)"), std::string::npos) << out;
    // Row 0 shows the running level-2 car and the parked level-1 car.
    EXPECT_NE(out.find("row 0:   2*    1"), std::string::npos) << out;
}

TEST_F(HeadlessRunTest, CoinsRiseLapByLapWithACarOnTheTrack) {
    CommandLineOptions options;
    options.seconds = 60;
    options.every = 10;
    options.script = "give 2 0 0; track 0 0";  // the only car runs: nothing parked earns
    std::string out, err;
    ASSERT_EQ(Run(options, out, err), 0) << err;

    std::vector<double> coins;
    std::size_t at = 0;
    while ((at = out.find("] coins ", at)) != std::string::npos) {
        at += 8;
        coins.push_back(std::stod(out.substr(at)));
    }
    ASSERT_EQ(coins.size(), 6u) << out;
    for (std::size_t i = 1; i < coins.size(); ++i) EXPECT_GT(coins[i], coins[i - 1]) << out;
}

TEST_F(HeadlessRunTest, AutoplayFromTheFirstRunsCoinsMergesAndLevelsUp) {
    CommandLineOptions options;
    options.seconds = 150;
    options.every = 0;
    options.script = "coins 1000; autoplay 150";
    std::string out, err;
    ASSERT_EQ(Run(options, out, err), 0) << err;
    // The shipped economy: level-1 cars bought and merged up to level 4 and the first
    // player level within two and a half minutes.
    EXPECT_NE(out.find("car level 4"), std::string::npos) << out;
    EXPECT_NE(out.find("player level 2"), std::string::npos) << out;
}

// Minutes of the first "autoplay: M min  <what>" line, or -1 when the run never got there.
double MinutesTo(const std::string& out, const std::string& what) {
    std::size_t at = out.find("min  " + what + "\n");
    if (at == std::string::npos) return -1;
    std::size_t line = out.rfind("autoplay:", at);
    return std::stod(out.substr(line + 9, at - line - 9));
}

// The economy promise of data/README.md for a player who only presses quick-buy: the
// real shop's purchases with their boxes, merges, a full track, panels closed at once.
TEST_F(HeadlessRunTest, QuickBuyPlayerReachesTheReadmeMilestonesInTime) {
    CommandLineOptions options;
    options.seconds = 3600;
    options.every = 0;
    options.script = "coins 1000; autoplay 3600";
    std::string out, err;
    ASSERT_EQ(Run(options, out, err), 0) << err;

    double toLevel5 = MinutesTo(out, "player level 5");
    double toCar8 = MinutesTo(out, "car level 8");
    ASSERT_GE(toLevel5, 0) << out;
    ASSERT_GE(toCar8, 0) << out;
    EXPECT_LE(toLevel5, 15) << out;
    EXPECT_LE(toCar8, 60) << out;
}

// A player who takes every boost: videos for speed-up, more cash and free diamonds, then
// an hour away and the welcome-back video on return, all through the real panels.
TEST_F(HeadlessRunTest, BoostedPlayerWatchesTheVideosAndIsPaidForTheHourAway) {
    CommandLineOptions options;
    options.seconds = 420;
    options.every = 0;
    options.script = "coins 1000; autoplay-boosts 420 300";
    std::string out, err;
    ASSERT_EQ(Run(options, out, err), 0) << err;
    EXPECT_GE(MinutesTo(out, "away for an hour"), 5) << out;
    const std::size_t welcome = out.find("welcome back: ");
    ASSERT_NE(welcome, std::string::npos) << out;
    EXPECT_GT(std::stod(out.substr(welcome + 14)), 0) << out;

    std::ifstream journal(root_ / "store" / "analytics.jsonl");
    const std::string events((std::istreambuf_iterator<char>(journal)), {});
    for (const char* name : {"watch_ads_for_speed_up", "watch_ads_more_cash", "watch_ads_for_more_offline_coins"})
        EXPECT_NE(events.find(name), std::string::npos) << name;
    // The boosted player is never slower than the plain one's promise.
    const double toLevel5 = MinutesTo(out, "player level 5");
    ASSERT_GE(toLevel5, 0) << out;
    EXPECT_LE(toLevel5, 15) << out;
}

// A player who chases every reward: missions claimed on their panel, the drifting bonus
// tapped (its video offers watched), the wheel spun for videos, all through the buttons.
TEST_F(HeadlessRunTest, RewardChaserClaimsMissionsTakesBonusesAndSpinsTheWheel) {
    CommandLineOptions options;
    options.seconds = 620;
    options.every = 0;
    options.script = "autoplay-shop-rewards 600";
    std::string out, err;
    ASSERT_EQ(Run(options, out, err), 0) << err;
    const std::size_t at = out.find("autoplay: missions claimed ");
    ASSERT_NE(at, std::string::npos) << out;
    int missions = 0, bonuses = 0, spins = 0;
    ASSERT_EQ(std::sscanf(out.c_str() + at, "autoplay: missions claimed %d, bonus offers taken %d, wheel spins %d",
                          &missions, &bonuses, &spins),
              3)
        << out;
    EXPECT_GT(missions, 0) << out;
    EXPECT_GT(bonuses, 5) << out;  // one every half minute or so
    EXPECT_GT(spins, 0) << out;

    std::ifstream journal(root_ / "store" / "analytics.jsonl");
    const std::string events((std::istreambuf_iterator<char>(journal)), {});
    EXPECT_NE(events.find("free_bonus_cash_reward"), std::string::npos);
}

TEST_F(HeadlessRunTest, BrokenDataStopsTheRunNamingFileAndField) {
    std::filesystem::path data = root_ / "data";
    std::filesystem::copy(std::filesystem::path(CARMERGE_SOURCE_DIR) / "data", data,
                          std::filesystem::copy_options::recursive);
    std::ofstream(data / "levels.json", std::ios::trunc) << R"({"_LevelProperties": []})";
    CommandLineOptions options;
    options.dataRoot = data;
    std::string out, err;
    EXPECT_EQ(Run(options, out, err), 3);
    EXPECT_NE(err.find("levels.json"), std::string::npos) << err;
    EXPECT_NE(err.find("_LevelProperties"), std::string::npos) << err;
}

// The script waits for the start-up chain: the gate, the opening screen and the two
// loads come first, and the run's seconds count from the very start.
TEST_F(HeadlessRunTest, TheScriptPlaysOnceTheChainHasBroughtTheBoard) {
    CommandLineOptions options;
    options.seconds = 12;
    options.every = 1;
    options.script = "give 2 0 0; track 0 0";
    std::string out, err;
    ASSERT_EQ(Run(options, out, err), 0) << err;
    EXPECT_NE(out.find("carmerge: ran 12.0 simulated seconds"), std::string::npos) << out;
    // Five seconds in, the opening screen still shows: no board, the script not played.
    const std::size_t played = out.find("script: give 2 0 0");
    ASSERT_NE(played, std::string::npos) << out;
    const std::size_t atFive = out.find("[     5.0 s] coins 0.00  running 0/0");
    ASSERT_NE(atFive, std::string::npos) << out;
    EXPECT_LT(atFive, played) << out;
    EXPECT_GT(out.find("[    11.0 s]"), played) << out;
    EXPECT_NE(out.find("(on the track: 1)"), std::string::npos) << out;

    // Started in the game scene the script plays at once.
    options.scene = "Scene-Dev";
    options.seconds = 1;
    options.script = "give 1 1 0";
    ASSERT_EQ(Run(options, out, err), 0) << err;
    EXPECT_LT(out.find("script: give 1 1 0"), out.find("[     1.0 s]")) << out;
}

// The sign-in waits on a peer in real time while the run's clock races ahead: a
// service that takes its time must not make the start "not ready".
TEST_F(HeadlessRunTest, AScriptWaitsForASignInThatTakesRealSeconds) {
    // A peer that takes connections and never answers: each request ends by its time-out.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), size), 0);
    ASSERT_EQ(listen(listener, 16), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);

    CommandLineOptions options;
    options.every = 0;
    options.seconds = 1;
    options.script = "coins 100";
    options.settings = {{"account_api_host", "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port))},
                        {"http_timeout_seconds", "1"}};
    std::string out, err;
    EXPECT_EQ(Run(options, out, err), 0) << err;
    EXPECT_NE(out.find("script: coins 100"), std::string::npos) << out;
    close(listener);
}

TEST_F(HeadlessRunTest, AScriptForASceneWithoutTheBoardStopsTheRunAfterAMinute) {
    CommandLineOptions options;
    options.scene = "Scene-Empty";
    options.every = 0;
    options.script = "give 1";
    std::string out, err;
    EXPECT_EQ(Run(options, out, err), 4);
    EXPECT_NE(err.find("not ready after 60 simulated seconds"), std::string::npos) << err;
    EXPECT_NE(err.find("Scene-Empty"), std::string::npos) << err;
    EXPECT_EQ(out.find("script: give 1"), std::string::npos) << out;

    // Without a script the empty scene simply runs its time.
    options.script.clear();
    options.seconds = 2;
    EXPECT_EQ(Run(options, out, err), 0) << err;
    EXPECT_NE(out.find("carmerge: ran 2.0 simulated seconds"), std::string::npos) << out;
}

// A new player has nothing until the tutorial hands out the first coins and cars; the
// autoplay follows it as a person would and then plays on.
TEST_F(HeadlessRunTest, AutoplayFromAFreshStoreGetsThroughTheTutorialAndPlaysOn) {
    CommandLineOptions options;
    options.seconds = 620;
    options.every = 0;
    options.script = "autoplay-shop 600";
    std::string out, err;
    ASSERT_EQ(Run(options, out, err), 0) << err;
    // The tutorial's own merges stop at car level 3.
    EXPECT_GE(MinutesTo(out, "car level 6"), 0) << out;
    const std::size_t at = out.find("player level: ");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_GE(std::stoi(out.substr(at + 14)), 4) << out;
}

TEST_F(HeadlessRunTest, TutorialPlayPlaysTheFirstRunToItsEndOnce) {
    CommandLineOptions options;
    options.seconds = 400;
    options.every = 0;
    options.script = "tutorial-play";
    std::string out, err;
    ASSERT_EQ(Run(options, out, err), 0) << err;
    // Its last lesson left a car on the track.
    EXPECT_NE(out.find("running cars: 1/"), std::string::npos) << out;

    // The next start runs no tutorial: there is nothing left to play, and the trash
    // (which waits for the tutorial) takes a car.
    options.seconds = 5;
    options.script = "tutorial-play; give 4 0 0; trash 0 0";
    ASSERT_EQ(Run(options, out, err), 0) << err;
    EXPECT_NE(out.find("  row 0:    ."), std::string::npos) << out;
}

TEST_F(HeadlessRunTest, AScriptCommandThatCannotBePlayedStopsTheRun) {
    CommandLineOptions options;
    options.script = "track 0 0";  // the cell is empty
    std::string out, err;
    EXPECT_EQ(Run(options, out, err), 4);
    EXPECT_NE(err.find("track 0 0"), std::string::npos) << err;

    options.script = "fly 1 2";
    EXPECT_EQ(Run(options, out, err), 2);
    EXPECT_NE(err.find("fly"), std::string::npos) << err;
}

}  // namespace
