// The real executable, one process per run: what it does when asked to quit by a
// signal, under a file-size limit, beside another game on the same folder, and when
// its numbers or its settings are wrong.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/World.h"
#include "engine/data/DataLoader.h"
#include "engine/services/Services.h"
#include "frame/ProcessState.h"
#include "state/DataHelper.h"
#include "state/Helper.h"
#include "state/PlayerData.h"
#include "tests/app/GameProcess.h"

namespace {

using carmerge::testing::GameProcess;
using carmerge::testing::ProcessEnd;
using carmerge::testing::RunGame;
using namespace std::chrono_literals;

// Three parked cars earn about 2.3 coins a second between them, all of it idle payouts.
const std::string kIdleBoard = "give 3 0 0; give 3 0 1; give 2 1 0";

std::string Describe(const ProcessEnd& end) {
    return (end.exited ? "exit " + std::to_string(end.code) : "signal " + std::to_string(end.signal)) +
           "\nstdout:\n" + end.out + "\nstderr:\n" + end.err;
}

// What the next start of the game finds in a data folder.
struct SavedPlayer {
    double coins = 0;
    int coinUnit = 0;
    std::string timeOnline;  // "" when never stored
};

class ExecutableTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/carmerge-exe-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        store_ = root_ / "store";
        ResetProcessState();
    }
    void TearDown() override {
        ResetProcessState();
        std::filesystem::remove_all(root_);
    }

    // A headless run on the shipped data and this test's store.
    std::vector<std::string> Headless(std::vector<std::string> more) const {
        std::vector<std::string> arguments{"--headless", "--data-root", carmerge::testing::ShippedDataRoot(),
                                           "--data-dir", store_.string()};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    }

    SavedPlayer ReadStore() {
        ResetProcessState();
        engine::SetDataRoot(carmerge::testing::ShippedDataRoot());
        auto settings = std::make_unique<engine::Settings>(
            engine::Settings::FromFile(engine::Settings::DefaultFile(), nullptr));
        settings->Set("data_dir", store_.string());
        engine::Services::Install(std::move(settings));
        SavedPlayer saved;
        {
            engine::World world;  // the store's plugin lives on one of its objects
            PlayerData::Load();
            saved.coins = PlayerData::Coins;
            saved.coinUnit = PlayerData::CoinUnit;
            saved.timeOnline = DataHelper::GetString(PlayerData::KeyTimeOnline, "");
        }
        ResetProcessState();
        return saved;
    }

    std::filesystem::path root_;
    std::filesystem::path store_;
};

// Coins of the last progress line printed so far.
double LastProgressCoins(const std::string& out) {
    const std::size_t at = out.rfind("] coins ");
    return at == std::string::npos ? -1 : std::stod(out.substr(at + 8));
}

TEST_F(ExecutableTest, AQuitSignalLeavesLikeClosingTheWindow) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        std::filesystem::remove_all(store_);
        const auto started = Helper::GetUtcTime();
        GameProcess game(Headless({"--seconds", "1000000", "--every", "600", "--script", kIdleBoard}));
        ASSERT_TRUE(game.WaitForOutput("[   600.0 s]", 60s)) << game.out();
        const double seen = LastProgressCoins(game.out());
        game.Signal(signal);
        const ProcessEnd end = game.Wait(60s);

        ASSERT_TRUE(end.exited) << Describe(end);
        EXPECT_EQ(end.code, 128 + signal) << Describe(end);
        EXPECT_NE(end.out.find("carmerge: ran "), std::string::npos) << Describe(end);

        // Ten idle minutes were on the balance; none of it is lost.
        const SavedPlayer saved = ReadStore();
        ASSERT_GT(seen, 1000) << Describe(end);
        EXPECT_EQ(saved.coinUnit, 0);
        EXPECT_GE(saved.coins, std::floor(seen)) << Describe(end);
        // The run's clock is simulated: it left at least ten minutes after it started
        // (stamps hold whole seconds).
        const auto left = Helper::TryParseTimeString(saved.timeOnline);
        ASSERT_TRUE(left.has_value()) << "'" << saved.timeOnline << "'";
        EXPECT_GE(*left - std::chrono::floor<std::chrono::seconds>(started), std::chrono::seconds(600))
            << saved.timeOnline;
    }
}

// The window run on SDL's offscreen driver: its end, like closing the window, keeps
// the idle payouts of its parked cars; a quit signal leaves the same way.
TEST_F(ExecutableTest, TheWindowRunLeavesThroughTheQuitPath) {
    ASSERT_EQ(RunGame(Headless({"--seconds", "0", "--every", "0", "--script", kIdleBoard})).code, 0);
    const auto started = Helper::GetUtcTime();
    const std::vector<std::string> window{"--offscreen", "--mute", "--data-root", carmerge::testing::ShippedDataRoot(),
                                          "--data-dir", store_.string()};
    std::vector<std::string> timed = window;
    // Long enough for the start-up chain and a few idle payouts after it.
    timed.insert(timed.end(), {"--seconds", "15"});
    const ProcessEnd end = RunGame(timed, {}, 120s);
    ASSERT_TRUE(end.exited && end.code == 0) << Describe(end);
    SavedPlayer saved = ReadStore();
    EXPECT_GE(saved.coins, 1) << Describe(end);
    auto left = Helper::TryParseTimeString(saved.timeOnline);
    ASSERT_TRUE(left.has_value()) << "'" << saved.timeOnline << "'";
    EXPECT_GE(*left, std::chrono::floor<std::chrono::seconds>(started));

    // A signal is seen once the run holds its data folder; it still ends through the quit.
    const auto lock = store_ / "instance.lock";
    std::filesystem::remove(lock);
    GameProcess game(window);
    auto holderWritten = [&lock] {
        std::error_code missing;
        const auto size = std::filesystem::file_size(lock, missing);
        return !missing && size > 0;
    };
    for (int i = 0; i < 600 && !holderWritten(); ++i) usleep(10000);
    ASSERT_TRUE(holderWritten());
    game.Signal(SIGTERM);
    const ProcessEnd stopped = game.Wait(60s);
    ASSERT_TRUE(stopped.exited) << Describe(stopped);
    EXPECT_EQ(stopped.code, 128 + SIGTERM) << Describe(stopped);
    EXPECT_NE(stopped.out.find(" frames in "), std::string::npos) << Describe(stopped);
}

TEST_F(ExecutableTest, AFileSizeLimitFailsTheWriteInsteadOfKillingTheGame) {
    // Far below one copy of the store document.
    carmerge::testing::ProcessOptions options;
    options.fileSizeLimit = 64;
    const ProcessEnd end = RunGame(Headless({"--seconds", "2", "--every", "0", "--script", "coins 100"}), options);

    ASSERT_TRUE(end.exited) << Describe(end);
    EXPECT_EQ(end.code, 0) << Describe(end);
    EXPECT_NE(end.err.find(std::strerror(EFBIG)), std::string::npos) << Describe(end);
}

TEST_F(ExecutableTest, ASecondGameOnTheSameFolderIsRefused) {
    GameProcess first(Headless({"--seconds", "1000000", "--every", "60"}));
    ASSERT_TRUE(first.WaitForOutput("[    60.0 s]", 60s)) << first.out();

    const ProcessEnd second = RunGame(Headless({"--seconds", "1", "--every", "0"}));
    EXPECT_TRUE(second.exited) << Describe(second);
    EXPECT_NE(second.code, 0) << Describe(second);
    EXPECT_NE(second.err.find("in use"), std::string::npos) << Describe(second);
    EXPECT_NE(second.err.find(store_.string()), std::string::npos) << Describe(second);
    EXPECT_EQ(second.out.find("carmerge: ran "), std::string::npos) << Describe(second);

    // Once the first has left, the folder is free again.
    first.Signal(SIGTERM);
    const ProcessEnd firstEnd = first.Wait(60s);
    EXPECT_TRUE(firstEnd.exited) << Describe(firstEnd);
    const ProcessEnd third = RunGame(Headless({"--seconds", "1", "--every", "0"}));
    EXPECT_TRUE(third.exited && third.code == 0) << Describe(third);
}

// Everything the game writes on a first start (log, lock, store) lands in a folder only
// the player can read.
TEST_F(ExecutableTest, AFirstStartMakesAPrivateDataFolder) {
    const ProcessEnd end = RunGame(Headless({"--seconds", "1", "--every", "0", "--script", "coins 100"}));
    ASSERT_TRUE(end.exited && end.code == 0) << Describe(end);
    namespace fs = std::filesystem;
    EXPECT_EQ(fs::status(store_).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(fs::exists(store_ / "logs")) << "the log file goes to the data folder";
}

TEST_F(ExecutableTest, NumbersOutOfReachExitWithCodeTwoNamingThem) {
    std::filesystem::create_directories(root_ / "folder");
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--seconds", "1e30"}, "1e30"},
        {{"--seconds", "inf"}, "inf"},
        {{"--seconds", "nan"}, "nan"},
        {{"--every", "inf"}, "inf"},
        {{"--script", "wait inf"}, "wait inf"},
        {{"--script", "give 1 1e30 1e30"}, "1e30"},
        {{"--script-file", (root_ / "folder").string()}, "folder"},
    };
    for (const auto& [words, named] : cases) {
        const ProcessEnd end = RunGame(Headless(words));
        EXPECT_TRUE(end.exited && end.code == 2) << words[0] << " " << words[1] << "\n" << Describe(end);
        EXPECT_NE(end.err.find(named), std::string::npos) << Describe(end);
    }
}

TEST_F(ExecutableTest, AnUnknownSceneExitsWithCodeTwoListingTheScenes) {
    const ProcessEnd end = RunGame(Headless({"--scene", "Scene-Shop"}));
    EXPECT_TRUE(end.exited && end.code == 2) << Describe(end);
    for (const char* named : {"Scene-Shop", "Permission", "Scene-Init", "Scene-Loading", "Scene-Dev", "Scene-Empty"})
        EXPECT_NE(end.err.find(named), std::string::npos) << named << "\n" << Describe(end);
    EXPECT_EQ(end.out.find("carmerge: ran "), std::string::npos) << Describe(end);
}

// A data root whose designer files are the shipped ones and whose settings file each
// case writes, removes or breaks.
class SettingsFileCaseTest : public ExecutableTest {
protected:
    void SetUp() override {
        ExecutableTest::SetUp();
        dataRoot_ = root_ / "data";
        std::filesystem::copy(carmerge::testing::ShippedDataRoot(), dataRoot_,
                              std::filesystem::copy_options::recursive);
    }

    ProcessEnd RunWith(const std::optional<std::string>& settings, std::vector<std::string> more = {},
                       carmerge::testing::ProcessOptions options = {}) {
        const auto file = dataRoot_ / "settings.json";
        std::filesystem::remove(file);
        if (settings) std::ofstream(file) << *settings;
        std::vector<std::string> arguments{"--headless", "--seconds", "1", "--every", "0", "--data-root",
                                           dataRoot_.string(), "--data-dir", store_.string()};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return RunGame(arguments, options);
    }

    std::filesystem::path dataRoot_;
};

TEST_F(SettingsFileCaseTest, DamagedSettingsStopTheGameNamingTheFileAndTheSetting) {
    const std::string key = R"("store_key": "h4nq8rvw2yjc6tpx")";
    const std::string iv = R"("store_iv": "Wp3kRt9mQx2bLv7N")";
    struct Case {
        std::optional<std::string> file;
        std::vector<std::string> named;  // texts the message holds
    };
    const std::vector<Case> cases = {
        {R"({"store_key": )", {"settings.json", "malformed JSON"}},
        {"", {"settings.json", "malformed JSON"}},
        {"[1, 2]", {"settings.json", "object"}},
        {"{}", {"settings.json", "store_key"}},
        {std::nullopt, {"settings.json", "not found"}},
        {"{\"store_key\": \"\", " + iv + "}", {"settings.json", "store_key", "empty"}},
        {"{" + key + ", \"store_iv\": \"\"}", {"settings.json", "store_iv", "empty"}},
        {"{\"store_key\": \"h4nq8rvw2yjc6tp\", " + iv + "}", {"settings.json", "store_key", "16"}},
        {"{\"store_key\": \"h4nq8rvw2yjc6tpxz\", " + iv + "}", {"settings.json", "store_key", "16"}},
        {"{" + key + ", \"store_iv\": \"Wp3kRt9mQx2bLv7\\u00d1\"}", {"settings.json", "store_iv", "ASCII"}},
        {"{" + key + ", \"store_iv\": \"Wp3kRt9mQx2bL\\u00d1\"}", {"settings.json", "store_iv", "ASCII"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.value_or("(no file)"));
        const ProcessEnd end = RunWith(c.file);
        ASSERT_TRUE(end.exited) << Describe(end);
        EXPECT_EQ(end.code, 3) << Describe(end);
        for (const std::string& text : c.named) EXPECT_NE(end.err.find(text), std::string::npos) << Describe(end);
        // The key is a secret: a message names it, never shows it.
        EXPECT_EQ(end.err.find("h4nq8rvw2yjc6tp"), std::string::npos) << Describe(end);
    }
}

TEST_F(SettingsFileCaseTest, OverridesOfTheWrongLengthNameWhereTheyCameFrom) {
    const std::string good = R"({"store_key": "h4nq8rvw2yjc6tpx", "store_iv": "Wp3kRt9mQx2bLv7N"})";
    ProcessEnd end = RunWith(good, {"--set", "store_iv=short"});
    ASSERT_TRUE(end.exited) << Describe(end);
    EXPECT_EQ(end.code, 3) << Describe(end);
    EXPECT_NE(end.err.find("--set"), std::string::npos) << Describe(end);
    EXPECT_NE(end.err.find("store_iv"), std::string::npos) << Describe(end);

    carmerge::testing::ProcessOptions options;
    options.environment = {{"CARMERGE_STORE_KEY", "0123456789abcdefX"}};
    end = RunWith(good, {}, options);
    ASSERT_TRUE(end.exited) << Describe(end);
    EXPECT_EQ(end.code, 3) << Describe(end);
    EXPECT_NE(end.err.find("CARMERGE_STORE_KEY"), std::string::npos) << Describe(end);

    // The shipped values run.
    end = RunWith(good);
    EXPECT_TRUE(end.exited && end.code == 0) << Describe(end);
}

}  // namespace

namespace {

// The ad and analytics settings and the ad creatives are read before the game starts;
// a broken one stops it with a message naming the file or the setting and the field.
TEST_F(SettingsFileCaseTest, BrokenAdsAndAnalyticsInputStopsTheGameNamingIt) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::function<void(const std::filesystem::path& dataRoot)> breakData;
        std::vector<std::string> named;  // texts the message holds
    };
    const std::vector<Case> cases = {
        {"fill rate above 1", {"--set", "ad_fill_rate=2"}, {}, {"--set", "ad_fill_rate"}},
        {"unknown network", {"--set", "ad_network=mystery"}, {}, {"--set", "ad_network"}},
        {"analytics url not http", {"--set", "analytics_url=ftp://collector"}, {}, {"analytics_url"}},
        {"creative without a headline",
         {},
         [](const std::filesystem::path& root) {
             std::ofstream(root / "ads" / "hum.json")
                 << R"({"Body": "b", "CallToAction": "c", "Link": "https://a.example", "Icon": "ads/hum_icon",
                       "Image": "ads/hum_main", "Formats": ["banner"]})";
         },
         {"hum.json", "Headline"}},
        {"creative that is not JSON",
         {},
         [](const std::filesystem::path& root) { std::ofstream(root / "ads" / "hum.json") << "{\"Headline\": "; },
         {"hum.json"}},
    };
    const std::filesystem::path shippedCreative = dataRoot_ / "ads" / "hum.json";
    const std::string shipped = [&] {
        std::ifstream in(shippedCreative);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    const std::optional<std::string> settings = [&] {
        std::ifstream in(dataRoot_ / "settings.json");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(shippedCreative) << shipped;
        if (c.breakData) c.breakData(dataRoot_);
        const ProcessEnd end = RunWith(settings, c.arguments);
        ASSERT_TRUE(end.exited) << Describe(end);
        EXPECT_EQ(end.code, 3) << Describe(end);
        for (const std::string& text : c.named) EXPECT_NE(end.err.find(text), std::string::npos) << Describe(end);
    }
}

}  // namespace
