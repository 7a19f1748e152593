#include "engine/services/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "engine/core/Log.h"
#include "engine/data/DataLoader.h"

namespace {

using engine::Settings;

// An environment the test controls.
struct FakeEnvironment {
    std::map<std::string, std::string> variables;

    Settings::EnvLookup Lookup() {
        return [this](const std::string& name) -> std::optional<std::string> {
            auto it = variables.find(name);
            if (it == variables.end()) return std::nullopt;
            return it->second;
        };
    }
};

TEST(SettingsTest, SetBeatsEnvironmentBeatsFile) {
    FakeEnvironment env;
    Settings settings({{"store_key", "from-file"}, {"version", "0.1.0"}}, env.Lookup());
    EXPECT_EQ(settings.GetString("store_key"), "from-file");

    env.variables["CARMERGE_STORE_KEY"] = "from-env";
    EXPECT_EQ(settings.GetString("store_key"), "from-env");

    settings.Set("store_key", "from-command-line");
    EXPECT_EQ(settings.GetString("store_key"), "from-command-line");
    EXPECT_EQ(settings.GetString("version"), "0.1.0");
}

TEST(SettingsTest, EmptyEnvironmentVariableCountsAsUnset) {
    FakeEnvironment env;
    env.variables["CARMERGE_STORE_KEY"] = "";
    Settings settings({{"store_key", "from-file"}}, env.Lookup());
    EXPECT_EQ(settings.GetString("store_key"), "from-file");
}

TEST(SettingsTest, MissingKeyGivesTheFallback) {
    Settings settings({}, nullptr);
    EXPECT_FALSE(settings.Has("nothing"));
    EXPECT_EQ(settings.GetString("nothing", "fallback"), "fallback");
    EXPECT_EQ(settings.GetInt("nothing", 3), 3);
    EXPECT_TRUE(settings.GetBool("nothing", true));
}

TEST(SettingsTest, EnvironmentNameIsUpperCaseWithPrefix) {
    EXPECT_EQ(Settings::EnvironmentName("store_key"), "CARMERGE_STORE_KEY");
    EXPECT_EQ(Settings::EnvironmentName("geoip.url"), "CARMERGE_GEOIP_URL");
}

TEST(SettingsTest, TypedGettersParseOrWarnAndFallBack) {
    Settings settings({{"width", " 720 "},
                       {"ratio", "1.5"},
                       {"broken", "12abc"},
                       {"yes", "Yes"},
                       {"off", "off"},
                       {"maybe", "maybe"}},
                      nullptr);
    engine::LogCapture log;

    EXPECT_EQ(settings.GetInt("width", 0), 720);
    EXPECT_DOUBLE_EQ(settings.GetDouble("ratio", 0), 1.5);
    EXPECT_TRUE(settings.GetBool("yes", false));
    EXPECT_FALSE(settings.GetBool("off", true));
    EXPECT_EQ(log.Lines().size(), 0u);

    EXPECT_EQ(settings.GetInt("broken", 9), 9);
    EXPECT_TRUE(settings.GetBool("maybe", true));
    EXPECT_EQ(log.Count("Settings: 'broken' is not a whole number"), 1u);
    EXPECT_EQ(log.Count("Settings: 'maybe' is not a flag"), 1u);
}

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/settings-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path Write(const std::string& text) {
        const auto path = dir_ / "settings.json";
        std::ofstream(path) << text;
        return path;
    }

    std::filesystem::path dir_;
};

TEST_F(SettingsFileTest, ReadsScalarsAsText) {
    const auto path = Write(R"({"store_key": "abc", "screen_width": 720, "music": true})");
    Settings settings = Settings::FromFile(path, nullptr);

    EXPECT_EQ(settings.GetString("store_key"), "abc");
    EXPECT_EQ(settings.GetString("screen_width"), "720");
    EXPECT_EQ(settings.GetInt("screen_width", 0), 720);
    EXPECT_TRUE(settings.GetBool("music", false));
}

TEST_F(SettingsFileTest, BadFilesNameTheFileAndField) {
    try {
        Settings::FromFile(Write(R"({"store_key": {"nested": 1}})"), nullptr);
        FAIL() << "a nested value was accepted";
    } catch (const engine::DataError& error) {
        EXPECT_EQ(error.Field(), "store_key");
        EXPECT_NE(error.File().find("settings.json"), std::string::npos);
    }
    EXPECT_THROW(Settings::FromFile(Write("[1, 2]"), nullptr), engine::DataError);
    EXPECT_THROW(Settings::FromFile(dir_ / "missing.json", nullptr), engine::DataError);
}

// The shipped file holds the keys the store needs, each 16 ASCII characters.
TEST(SettingsShippedFileTest, HoldsTheStoreKeyAndIv) {
    Settings settings = Settings::FromFile(Settings::DefaultFile(), nullptr);
    EXPECT_EQ(settings.GetString("store_key"), "h4nq8rvw2yjc6tpx");
    EXPECT_EQ(settings.GetString("store_iv"), "Wp3kRt9mQx2bLv7N");
    EXPECT_EQ(settings.GetString("application_id"), "com.carmerge.game");
    EXPECT_EQ(settings.GetString("version"), "0.1.0");
    EXPECT_TRUE(settings.Has("data_dir"));
    EXPECT_TRUE(settings.Has("permission_script"));
}

}  // namespace
