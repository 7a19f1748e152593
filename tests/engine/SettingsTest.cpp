/*
 * Checks how named settings are found, converted and refused. A value set by the program wins over
 * an environment variable, which wins over the file. Typed reads convert the text that was found,
 * or log a warning and return the caller's fallback when it does not fit. Bad files and required
 * text that breaks its rule raise a DataError that says where the trouble lies. The file tests
 * write a temporary settings file first, and the last test reads the one that ships.
 */
#include "engine/services/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/data/DataLoader.h"

namespace {

using engine::Settings;

// An environment the test controls.
struct FakeEnvironment {
    std::map<std::string, std::string> variables;

    // The returned function keeps a pointer to this object, so the environment must outlive the
    // Settings that uses it. It looks into the map at each call, so later changes to variables are
    // seen.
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

    // Added after the Settings was built, and it must still show in the next read, so the
    // environment cannot be read just once at construction.
    env.variables["CARMERGE_STORE_KEY"] = "from-env";
    EXPECT_EQ(settings.GetString("store_key"), "from-env");

    settings.Set("store_key", "from-command-line");
    EXPECT_EQ(settings.GetString("store_key"), "from-command-line");
    EXPECT_EQ(settings.GetString("version"), "0.1.0");
}

// If a blank variable counted as a value, it would hide the one in the file.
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

// Dots become underscores as well, so geoip.url and geoip_url would share one variable.
TEST(SettingsTest, EnvironmentNameIsUpperCaseWithPrefix) {
    EXPECT_EQ(Settings::EnvironmentName("store_key"), "CARMERGE_STORE_KEY");
    EXPECT_EQ(Settings::EnvironmentName("geoip.url"), "CARMERGE_GEOIP_URL");
}

TEST(SettingsTest, TypedGettersParseOrWarnAndFallBack) {
    // Spaces around a number are allowed and flag words may have capitals, but 12abc is refused as
    // a whole and not read as 12.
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
    // Checked before the bad reads, so it shows that the four good conversions logged nothing.
    EXPECT_EQ(log.Lines().size(), 0u);

    EXPECT_EQ(settings.GetInt("broken", 9), 9);
    EXPECT_TRUE(settings.GetBool("maybe", true));
    EXPECT_EQ(log.Count("Settings: 'broken' is not a whole number"), 1u);
    EXPECT_EQ(log.Count("Settings: 'maybe' is not a flag"), 1u);
}

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable
        // array, and dir_ is taken from it only after the call.
        char pattern[] = "/tmp/settings-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // The file name is fixed, so a second call replaces the first text. The stream is a temporary
    // that closes at the end of its statement, so the text is written out before the path is
    // returned.
    std::filesystem::path Write(const std::string& text) {
        const auto path = dir_ / "settings.json";
        std::ofstream(path) << text;
        return path;
    }

    std::filesystem::path dir_;
};

// Numbers and flags in the file are kept as text, 720 as "720", and the typed getters parse them
// again on reading.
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
    // An array at the top level and a file that does not exist raise the same error type as a bad
    // field, so a caller needs one handler for all three.
    EXPECT_THROW(Settings::FromFile(Write("[1, 2]"), nullptr), engine::DataError);
    EXPECT_THROW(Settings::FromFile(dir_ / "missing.json", nullptr), engine::DataError);
}

// The store's cipher settings: exactly 16 ASCII characters, wherever they come from;
// the refusal names the origin and the key, never the value.
TEST_F(SettingsFileTest, CipherTextRequirementNamesOriginAndKey) {
    struct Case {
        std::string file;        // the settings file
        std::string variable;    // CARMERGE_STORE_KEY, when set
        std::string override;    // Set("store_key", ...), when set
        std::string origin;      // what the message starts with; "" when accepted
        // A piece of text the message must contain, such as the wrong length that was found.
        std::string problem;
    };
    const std::string path = (dir_ / "settings.json").generic_string();
    // The key ending in é has 14 ASCII characters and one that takes two bytes in UTF-8, 16 bytes
    // in all, so a length check on bytes would pass it and only the ASCII check can refuse it. The
    // bare number passes because its 16 digits are kept as text. In the last two cases the winning
    // source is too short, and a good value beneath it must not rescue it.
    const std::vector<Case> cases = {
        {R"({"store_key": "h4nq8rvw2yjc6tpx"})", "", "", "", ""},
        {R"({})", "", "", path, "missing"},
        {R"({"store_key": ""})", "", "", path, "empty"},
        {R"({"store_key": "h4nq8rvw2yjc6tp"})", "", "", path, "not 15"},
        {R"({"store_key": "h4nq8rvw2yjc6tpxq"})", "", "", path, "not 17"},
        {R"({"store_key": "h4nq8rvw2yjc6té"})", "", "", path, "not ASCII"},
        {R"({"store_key": 1234567890123456})", "", "", "", ""},
        {R"({})", "0123456789abcdef", "", "", ""},
        {R"({"store_key": "h4nq8rvw2yjc6tpx"})", "short", "", "environment variable CARMERGE_STORE_KEY", "not 5"},
        {R"({"store_key": "h4nq8rvw2yjc6tpx"})", "0123456789abcdef", "short", "--set", "not 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " / " + c.variable + " / " + c.override);
        FakeEnvironment env;
        // An empty string in the table means not set, so the variable and the override are left
        // out entirely in those cases.
        if (!c.variable.empty()) env.variables["CARMERGE_STORE_KEY"] = c.variable;
        Settings settings = Settings::FromFile(Write(c.file), env.Lookup());
        if (!c.override.empty()) settings.Set("store_key", c.override, "--set");
        if (c.origin.empty()) {
            EXPECT_NO_THROW(settings.RequireAsciiText("store_key", 16));
            continue;
        }
        try {
            settings.RequireAsciiText("store_key", 16);
            ADD_FAILURE() << "accepted";
        } catch (const engine::DataError& error) {
            const std::string message = error.what();
            // Searching backwards from position 0 can match only at the start, so this requires
            // the message to begin with the origin and the field.
            EXPECT_EQ(message.rfind(c.origin + ": field 'store_key': ", 0), 0u) << message;
            EXPECT_NE(message.find(c.problem), std::string::npos) << message;
            EXPECT_NE(message.find("16 ASCII characters"), std::string::npos) << message;
            // These 14 characters open each of the refused file keys that are not empty, so one
            // search finds a leak of any of them. The next check does the same for the short value
            // from the environment or the override.
            EXPECT_EQ(message.find("h4nq8rvw2yjc6t"), std::string::npos) << message;
            EXPECT_EQ(message.find("short"), std::string::npos) << message;
        }
    }
}

// The shipped file holds the keys the store needs, each 16 ASCII characters.
TEST(SettingsShippedFileTest, HoldsTheStoreKeyAndIv) {
    // Four values are compared exactly, so changing one of them in the shipped file means changing
    // it here too. For the last two keys it is enough that they are present.
    Settings settings = Settings::FromFile(Settings::DefaultFile(), nullptr);
    EXPECT_EQ(settings.GetString("store_key"), "h4nq8rvw2yjc6tpx");
    EXPECT_EQ(settings.GetString("store_iv"), "Wp3kRt9mQx2bLv7N");
    EXPECT_EQ(settings.GetString("application_id"), "com.carmerge.game");
    EXPECT_EQ(settings.GetString("version"), "0.1.0");
    EXPECT_TRUE(settings.Has("data_dir"));
    EXPECT_TRUE(settings.Has("permission_script"));
}

}  // namespace
