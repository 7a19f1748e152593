/*
 * Checks the path from a JSON file to typed values, and the search for the folder those files live
 * in. Loading and reading report trouble as a DataError made of file, field path and problem; a
 * DataContext carries file and path and grows as a reader goes deeper. ErrorOf turns the expected
 * exception into a value the tests can inspect. The data root tests change process-wide state, the
 * setting and an environment variable, while most search tests replace the file system with a
 * predicate.
 */
#include "engine/data/DataLoader.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using engine::DataContext;
using engine::DataError;
using nlohmann::json;
using testing::HasSubstr;

// A scratch folder for data files, removed after each test.
class DataLoaderTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name together keep tests apart when several test processes
        // run at once.
        folder_ = std::filesystem::temp_directory_path() /
                  ("carmerge-data-" + std::to_string(::getpid()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path Write(const std::string& name, const std::string& text) {
        std::filesystem::path path = folder_ / name;
        // The temporary stream closes at the end of this statement, so the text is on file before
        // the caller opens the returned path.
        std::ofstream(path) << text;
        return path;
    }

    std::filesystem::path folder_;
};

// Runs `read` and returns the DataError it throws, failing the test when it throws none.
template <class Read>
std::optional<DataError> ErrorOf(Read read) {
    // Another exception type is not caught here and fails the test through the framework. Callers
    // assert on the result before dereferencing it, because it is empty when nothing was thrown.
    try {
        read();
    } catch (const DataError& error) {
        return error;
    }
    ADD_FAILURE() << "no DataError thrown";
    return std::nullopt;
}

TEST_F(DataLoaderTest, LoadsAWellFormedFile) {
    json doc = engine::LoadJsonFile(Write("ok.json", R"({"rows": [1, 2, 3]})"));
    EXPECT_EQ(doc["rows"].size(), 3u);
}

TEST_F(DataLoaderTest, MissingFileNamesTheFile) {
    std::filesystem::path path = folder_ / "absent.json";
    auto error = ErrorOf([&] { engine::LoadJsonFile(path); });
    ASSERT_TRUE(error);
    // File() uses the generic form with forward slashes. The field is empty because the whole file
    // is at fault, and the message then has no field part: path, colon, problem.
    EXPECT_EQ(error->File(), path.generic_string());
    EXPECT_EQ(error->Field(), "");
    EXPECT_EQ(std::string(error->what()), path.generic_string() + ": file not found");
}

TEST_F(DataLoaderTest, FolderInsteadOfFileIsRefused) {
    // The folder exists, so an existence check alone would let it through; it needs a refusal of
    // its own, distinct from "file not found".
    auto error = ErrorOf([&] { engine::LoadJsonFile(folder_); });
    ASSERT_TRUE(error);
    EXPECT_THAT(error->what(), HasSubstr("not a regular file"));
}

TEST_F(DataLoaderTest, MalformedJsonNamesTheFileAndThePlace) {
    std::filesystem::path path = Write("broken.json", "{\n  \"rows\": [1, 2,\n}");
    auto error = ErrorOf([&] { engine::LoadJsonFile(path); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->File(), path.generic_string());
    EXPECT_THAT(error->what(), HasSubstr(path.generic_string() + ": malformed JSON: "));
    EXPECT_THAT(error->what(), HasSubstr("line 3"));
    // The JSON library begins its messages with its own exception tag; the loader has to drop that
    // and keep the useful rest.
    EXPECT_THAT(error->what(), testing::Not(HasSubstr("[json.exception")));
}

TEST_F(DataLoaderTest, NumberBeyondADoubleIsMalformedJson) {
    // The parser's out-of-range error is a DataError like any syntax error.
    std::filesystem::path path = Write("huge.json", R"({"rows": [1e400]})");
    auto error = ErrorOf([&] { engine::LoadJsonFile(path); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->File(), path.generic_string());
    // 1e400 is valid JSON syntax but lies above the largest double, about 1.8e308. The library
    // raises a different exception type for it than for bad syntax, and both must end in the same
    // form of message.
    EXPECT_THAT(error->what(), HasSubstr("malformed JSON: "));
}

TEST(DataContextTest, BuildsFieldPaths) {
    DataContext file("data/units.json");
    // A name after an index is joined with a dot and an index with brackets alone. Field and Index
    // return longer contexts and leave `file` as it was, which is why the next check starts from
    // an empty path and gets "[0]".
    EXPECT_EQ(file.Field("_UnitProperties").Index(3).Field("Extension").Path(),
              "_UnitProperties[3].Extension");
    EXPECT_EQ(file.Index(0).Path(), "[0]");
}

TEST(DataReaderTest, MissingFieldNamesFileAndField) {
    DataContext row = DataContext("data/units.json").Field("_UnitProperties").Index(3);
    // nlohmann reads a braced list of pairs that start with a string as an object, so this is
    // {"Id": 3} and not a nested array.
    json object = {{"Id", 3}};
    auto error = ErrorOf([&] { engine::Require<std::string>(object, "Extension", row); });
    ASSERT_TRUE(error);
    EXPECT_EQ(std::string(error->what()),
              "data/units.json: field '_UnitProperties[3].Extension': missing");
    EXPECT_EQ(error->Field(), "_UnitProperties[3].Extension");
    EXPECT_EQ(error->Problem(), "missing");
}

TEST(DataReaderTest, NullCountsAsMissing) {
    DataContext file("f.json");
    json object = {{"name", nullptr}};
    EXPECT_THROW(engine::Require<std::string>(object, "name", file), DataError);
    // A null gets the same treatment as a missing key in both readers: Require throws, Optional
    // returns the fallback.
    EXPECT_EQ(engine::Optional<std::string>(object, "name", "fallback", file), "fallback");
}

// Each reader refuses a value of another type and says what it expected.
TEST(DataReaderTest, WrongTypeNamesFileFieldAndExpectedType) {
    struct Case {
        json value;
        // A plain function pointer is enough because the lambdas below capture nothing. They turn
        // their results into strings to share one signature; the strings go unused, since every
        // case has to throw.
        std::string (*read)(const json&, const DataContext&);
        std::string problem;
    };
    auto readString = [](const json& o, const DataContext& c) { return engine::Require<std::string>(o, "v", c); };
    auto readInt = [](const json& o, const DataContext& c) { return std::to_string(engine::Require<int>(o, "v", c)); };
    auto readInt64 = [](const json& o, const DataContext& c) {
        return std::to_string(engine::Require<std::int64_t>(o, "v", c));
    };
    auto readDouble = [](const json& o, const DataContext& c) { return std::to_string(engine::Require<double>(o, "v", c)); };
    auto readFloat = [](const json& o, const DataContext& c) { return std::to_string(engine::Require<float>(o, "v", c)); };
    auto readBool = [](const json& o, const DataContext& c) { return std::to_string(engine::Require<bool>(o, "v", c)); };
    auto readList = [](const json& o, const DataContext& c) {
        return std::to_string(engine::Require<std::vector<int>>(o, "v", c).size());
    };
    // The range cases have the right kind but do not fit: 3000000000 is above the int limit
    // 2147483647, 18446744073709551615 is above the int64 limit 9223372036854775807, and 1e300 is
    // a fine double but beyond a float's 3.4e38. They must be refused, not wrapped or rounded to
    // infinity.
    const std::vector<Case> cases = {
        {12, readString, "expected a string"},
        {"12", readInt, "expected an integer"},
        {1.5, readInt, "expected an integer"},
        {3000000000LL, readInt, "integer out of range"},
        {-3000000000LL, readInt, "integer out of range"},
        {18446744073709551615ULL, readInt64, "integer out of range"},
        {"1.5", readDouble, "expected a number"},
        {1e300, readFloat, "number out of range"},
        {1, readBool, "expected a boolean"},
        {json::object(), readList, "expected an array"},
    };
    // The second argument starts the context part way into the document, so field "v" becomes
    // "rows[2].v" in each expected message.
    DataContext parent("data/x.json", "rows[2]");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.dump());
        json object = {{"v", c.value}};
        auto error = ErrorOf([&] { c.read(object, parent); });
        ASSERT_TRUE(error);
        EXPECT_EQ(std::string(error->what()), "data/x.json: field 'rows[2].v': " + c.problem);
    }
}

TEST(DataReaderTest, ReadsEachType) {
    json object = json::parse(R"({"s": "K", "i": -7, "big": 5000000000, "d": 2, "f": 0.25,
                                  "b": true, "list": [1, 2, 3]})");
    DataContext file("f.json");
    EXPECT_EQ(engine::Require<std::string>(object, "s", file), "K");
    EXPECT_EQ(engine::Require<int>(object, "i", file), -7);
    EXPECT_EQ(engine::Require<std::int64_t>(object, "big", file), 5000000000LL);
    // The JSON holds the integer 2, which is accepted where a double is wanted. The reverse, 1.5
    // read as an int, is refused in the wrong-type cases.
    EXPECT_DOUBLE_EQ(engine::Require<double>(object, "d", file), 2.0);
    EXPECT_FLOAT_EQ(engine::Require<float>(object, "f", file), 0.25f);
    EXPECT_TRUE(engine::Require<bool>(object, "b", file));
    EXPECT_EQ(engine::Require<std::vector<int>>(object, "list", file), (std::vector<int>{1, 2, 3}));
}

TEST(DataReaderTest, ListElementErrorNamesTheIndex) {
    json object = json::parse(R"({"list": [1, "two", 3]})");
    // The vector reader adds the index to the path for its elements, so the error points at
    // list[1], the "two", and not at the list as a whole.
    auto error = ErrorOf([&] { engine::Require<std::vector<int>>(object, "list", DataContext("f.json")); });
    ASSERT_TRUE(error);
    EXPECT_EQ(std::string(error->what()), "f.json: field 'list[1]': expected an integer");
}

TEST(DataReaderTest, OptionalFallsBackOnlyWhenAbsent) {
    json object = {{"present", 5}, {"wrong", "five"}};
    DataContext file("f.json");
    EXPECT_EQ(engine::Optional<int>(object, "present", 9, file), 5);
    EXPECT_EQ(engine::Optional<int>(object, "absent", 9, file), 9);
    // A value that is present but of the wrong type still throws. Falling back to 9 here would
    // hide a mistake in the data.
    auto error = ErrorOf([&] { engine::Optional<int>(object, "wrong", 9, file); });
    ASSERT_TRUE(error);
    EXPECT_EQ(std::string(error->what()), "f.json: field 'wrong': expected an integer");
}

TEST(DataReaderTest, ReadingFromANonObjectNamesTheContainer) {
    DataContext rows = DataContext("f.json").Field("rows").Index(0);
    // The error names rows[0] and not rows[0].Id, because it is the container that has the wrong
    // kind.
    auto error = ErrorOf([&] { engine::Require<int>(json::array({1}), "Id", rows); });
    ASSERT_TRUE(error);
    EXPECT_EQ(std::string(error->what()), "f.json: field 'rows[0]': expected an object");

    // At the document root the path is empty, so the message goes straight from the file to the
    // problem.
    auto atRoot = ErrorOf([&] { engine::Require<int>(json(3), "Id", DataContext("f.json")); });
    ASSERT_TRUE(atRoot);
    EXPECT_EQ(std::string(atRoot->what()), "f.json: expected an object");
}

TEST(DataReaderTest, ContainerMembersMustHaveTheirKind) {
    json object = {{"rows", 1}, {"table", json::array()}};
    DataContext file("f.json");
    auto notArray = ErrorOf([&] { engine::RequireArray(object, "rows", file); });
    // An empty array is not taken for an empty object.
    auto notObject = ErrorOf([&] { engine::RequireObject(object, "table", file); });
    ASSERT_TRUE(notArray && notObject);
    EXPECT_EQ(std::string(notArray->what()), "f.json: field 'rows': expected an array");
    EXPECT_EQ(std::string(notObject->what()), "f.json: field 'table': expected an object");
}

// The data root: an explicit setting wins, then the environment, then the folder found
// for the running program.
TEST(DataRootTest, ResolvesSettingThenEnvironmentThenTheFolderFoundForTheProgram) {
    const char* saved = std::getenv("CARMERGE_DATA_ROOT");
    // The value is copied because the pointer from getenv may not survive the setenv below. The
    // optional keeps "not set" apart from "set to an empty string".
    const std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;

    ::setenv("CARMERGE_DATA_ROOT", "/from/environment", 1);
    EXPECT_EQ(engine::DataRoot(), std::filesystem::path("/from/environment"));
    engine::SetDataRoot("/from/setting");
    EXPECT_EQ(engine::DataRoot(), std::filesystem::path("/from/setting"));
    EXPECT_EQ(engine::DataPath("units.json"), std::filesystem::path("/from/setting/units.json"));
    // An empty path clears the setting. The environment's answer must come back afterwards, so
    // DataRoot may not hold on to an earlier result.
    engine::SetDataRoot({});
    EXPECT_EQ(engine::DataRoot(), std::filesystem::path("/from/environment"));
    ::unsetenv("CARMERGE_DATA_ROOT");
    // The test program runs in the build folder, which holds no data/: the repository's
    // data folder is found from the program's own location.
    std::error_code error;
    // equivalent compares the folders themselves and not their spelling, so a relative or
    // differently written path passes. With an error code it returns false for a missing folder
    // where the other overload would throw.
    EXPECT_TRUE(std::filesystem::equivalent(engine::DataRoot(), std::filesystem::path(CARMERGE_SOURCE_DIR) / "data", error))
        << engine::DataRoot() << " " << error.message();

    // When the variable was not set before, the unsetenv above has already restored that state.
    // The checks are EXPECT and not ASSERT, so a failed one still reaches this line.
    if (previous) ::setenv("CARMERGE_DATA_ROOT", previous->c_str(), 1);
}

struct DataRootCase {
    const char* name;
    const char* executable;
    const char* workingDirectory;
    std::vector<std::string> files;        // the fake file system
    std::optional<std::string> expected;   // the data root found, if any
};

class FindDataRootTest : public testing::TestWithParam<DataRootCase> {};

TEST_P(FindDataRootTest, FindsTheNearestDataFolderThatHoldsTheSettings) {
    const DataRootCase& c = GetParam();
    std::vector<std::string> asked;
    // Stands in for the file system and records what was asked, so the loop at the end can show
    // that the search looked for settings.json inside a data folder and nothing else.
    auto isFile = [&](const std::filesystem::path& path) {
        asked.push_back(path.generic_string());
        return std::find(c.files.begin(), c.files.end(), path.generic_string()) != c.files.end();
    };
    const std::optional<std::filesystem::path> found = engine::FindDataRoot(c.executable, c.workingDirectory, isFile);
    // This has to stop the test on a mismatch, because the code below dereferences both optionals
    // once `found` is set.
    ASSERT_EQ(found.has_value(), c.expected.has_value()) << (found ? found->generic_string() : "nothing");
    if (found) {
        EXPECT_EQ(found->generic_string(), *c.expected);
    }
    for (const std::string& path : asked) EXPECT_THAT(path, testing::EndsWith("/data/settings.json"));
}

// The working directory wins and yields the relative "data", although the file asked for is
// /mods/data/settings.json. Otherwise the search climbs from the executable's folder: for
// /repo/build/debug/app it passes app and debug and stops at /repo/build when settings are there,
// before it reaches /repo. A data folder without settings.json does not stop the climb, and an
// empty executable path leaves nothing to climb from.
INSTANTIATE_TEST_SUITE_P(
    Layouts, FindDataRootTest,
    testing::Values(
        DataRootCase{"BuildTreeFromAnywhere", "/repo/build/release/app/carmerge", "/home/player",
                     {"/repo/data/settings.json"}, "/repo/data"},
        DataRootCase{"WorkingDirectoryFirst", "/repo/build/debug/app/carmerge", "/mods",
                     {"/mods/data/settings.json", "/repo/data/settings.json"}, "data"},
        DataRootCase{"BesideTheExecutable", "/opt/carmerge/carmerge", "/",
                     {"/opt/carmerge/data/settings.json"}, "/opt/carmerge/data"},
        DataRootCase{"NearestFolderWins", "/repo/build/debug/app/carmerge", "/tmp",
                     {"/repo/build/data/settings.json", "/repo/data/settings.json"}, "/repo/build/data"},
        DataRootCase{"DataFolderWithoutSettingsIsSkipped", "/repo/build/debug/app/carmerge", "/tmp",
                     {"/repo/build/debug/data/units.json", "/repo/data/settings.json"}, "/repo/data"},
        DataRootCase{"UpToTheRoot", "/a/b/carmerge", "/tmp", {"/data/settings.json"}, "/data"},
        DataRootCase{"NothingAnywhere", "/repo/build/debug/app/carmerge", "/tmp", {}, std::nullopt},
        DataRootCase{"UnknownExecutable", "", "/tmp", {"/repo/data/settings.json"}, std::nullopt}),
    [](const testing::TestParamInfo<DataRootCase>& info) { return std::string(info.param.name); });

TEST_F(DataLoaderTest, FindsTheDataFolderOfARealTreeFromAnotherWorkingDirectory) {
    const std::filesystem::path tree = folder_ / "tree";
    std::filesystem::create_directories(tree / "build" / "debug" / "app");
    std::filesystem::create_directories(tree / "data");
    std::filesystem::create_directories(folder_ / "elsewhere" / "data");  // a data/ without settings
    std::ofstream(tree / "data" / "settings.json") << "{}";
    auto isFile = [](const std::filesystem::path& path) { return std::filesystem::is_regular_file(path); };

    // The carmerge file itself is not created; the search works from its path alone. The data
    // folder under `elsewhere` has no settings, so the climb through app, debug and build to
    // `tree` has to supply the answer.
    EXPECT_EQ(engine::FindDataRoot(tree / "build" / "debug" / "app" / "carmerge", folder_ / "elsewhere", isFile),
              tree / "data");
}

}  // namespace
