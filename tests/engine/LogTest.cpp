// The terminal is for the player: warnings and errors only, unless verbose. Every line
// goes to the rotating log file in the folder ConfigureLog names.
#include "engine/core/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "engine/services/Localization.h"

namespace {

using testing::HasSubstr;
using testing::Not;

// A file that cannot be opened reads as an empty string, so a missing log appears as a failed text
// match and not as an exception.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// ConfigureLog changes a logger shared by the whole process, so each test sets the state it wants
// and TearDown puts back a quiet terminal and no file. A test that skips ConfigureLog sees the
// unconfigured behaviour.
class LogTest : public testing::Test {
protected:
    void SetUp() override {
        // The terminal's level may come from the environment; these tests want the default.
        if (const char* level = std::getenv("CARMERGE_LOG")) savedLevel_ = level;
        ::unsetenv("CARMERGE_LOG");
        // The process id and the test's name keep parallel runs and neighbouring tests apart.
        // Removing the folder first clears what an earlier process with the same id may have left
        // behind.
        folder_ = std::filesystem::temp_directory_path() /
                  ("carmerge-log-" + std::to_string(::getpid()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
    }
    void TearDown() override {
        // An empty folder makes the logger let go of its file before the folder holding it is
        // deleted below.
        engine::ConfigureLog(false, {});
        if (savedLevel_) ::setenv("CARMERGE_LOG", savedLevel_->c_str(), 1);
        std::filesystem::remove_all(folder_);
    }

    // What one line of each level prints on the terminal.
    static std::string TerminalOutputOfEveryLevel(const std::string& tag) {
        // Only one stderr capture can be active at a time in gtest, so callers must end their own
        // capture before calling this. The tag keeps lines of different calls apart, such as
        // "quiet info line" and "loud info line".
        testing::internal::CaptureStderr();
        engine::Log().debug("{} debug line", tag);
        engine::Log().info("{} info line", tag);
        engine::Log().warn("{} warning line", tag);
        engine::Log().error("{} error line", tag);
        // Lines still buffered in the logger would be missing from the captured text.
        engine::Log().flush();
        return testing::internal::GetCapturedStderr();
    }

    std::filesystem::path folder_;
    // Empty when the variable was not set, in which case TearDown leaves it unset.
    std::optional<std::string> savedLevel_;
};

TEST_F(LogTest, TerminalShowsWarningsAndErrorsAndTheFileEveryLine) {
    ASSERT_TRUE(engine::ConfigureLog(false, folder_ / "logs"));
    const std::string terminal = TerminalOutputOfEveryLevel("quiet");
    EXPECT_THAT(terminal, Not(HasSubstr("quiet debug line")));
    EXPECT_THAT(terminal, Not(HasSubstr("quiet info line")));
    EXPECT_THAT(terminal, HasSubstr("quiet warning line"));
    EXPECT_THAT(terminal, HasSubstr("quiet error line"));

    engine::ConfigureLog(false, {});  // closes the file
    const std::string file = ReadFile(folder_ / "logs" / engine::kLogFileName);
    for (const char* line : {"quiet debug line", "quiet info line", "quiet warning line", "quiet error line"})
        EXPECT_THAT(file, HasSubstr(line));
}

TEST_F(LogTest, VerbosePrintsEveryLineOnTheTerminal) {
    ASSERT_TRUE(engine::ConfigureLog(true, {}));
    const std::string terminal = TerminalOutputOfEveryLevel("loud");
    for (const char* line : {"loud debug line", "loud info line", "loud warning line", "loud error line"})
        EXPECT_THAT(terminal, HasSubstr(line));
}

// Calls no ConfigureLog itself: it relies on the state that a fresh process or the previous
// TearDown leaves.
TEST_F(LogTest, WithoutConfigurationOnlyWarningsReachTheTerminal) {
    const std::string terminal = TerminalOutputOfEveryLevel("default");
    EXPECT_THAT(terminal, Not(HasSubstr("default info line")));
    EXPECT_THAT(terminal, HasSubstr("default warning line"));
    EXPECT_FALSE(engine::Log().should_log(spdlog::level::info)) << "lines nobody reads are not even formatted";
}

TEST_F(LogTest, FileRotatesAndKeepsABoundedNumberOfOldFiles) {
    ASSERT_TRUE(engine::ConfigureLog(false, folder_));
    const std::string filler(1000, 'x');
    // Enough text to overflow the current file and each kept one, so the oldest must be dropped.
    // As an example, 3 kept files of 1,000,000 bytes would need 4 * 1,000,000 / 1000 + 100 = 4100
    // lines. The line numbers in front of the filler add a little more.
    const std::size_t lines = ((engine::kLogFilesKept + 1) * engine::kLogFileBytes) / filler.size() + 100;
    for (std::size_t i = 0; i < lines; ++i) engine::Log().debug("{} {}", i, filler);
    engine::ConfigureLog(false, {});

    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
        ++files;
        // The allowance is one filler text plus 100 bytes for the line's number and whatever the
        // logger puts before it.
        EXPECT_LE(entry.file_size(), engine::kLogFileBytes + filler.size() + 100) << entry.path();
    }
    EXPECT_EQ(files, 1 + engine::kLogFilesKept);
    // The filler's first "x" ends the number, so the match needs the complete index of the last
    // line written.
    EXPECT_THAT(ReadFile(folder_ / engine::kLogFileName), HasSubstr(std::to_string(lines - 1) + " x"))
        << "the newest lines are in the current file";
}

TEST_F(LogTest, UnwritableFolderWarnsAndKeepsTheTerminal) {
    // A regular file stands where the folder should be, so no log file can be created under that
    // path. The temporary stream closes at the end of this statement. The file lies beside
    // folder_, so TearDown would not delete it and the test removes it itself.
    std::ofstream(folder_.string() + "-file") << "a file, not a folder";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(engine::ConfigureLog(false, folder_.string() + "-file"));
    const std::string warning = testing::internal::GetCapturedStderr();
    std::filesystem::remove(folder_.string() + "-file");
    EXPECT_THAT(warning, HasSubstr("cannot write the log file"));
    EXPECT_THAT(TerminalOutputOfEveryLevel("after"), HasSubstr("after error line"));
}

TEST_F(LogTest, MissingTextIsOneDebugLinePerKeyAndNeverOnTheTerminal) {
    engine::Localization texts(folder_);
    texts.AddLanguage({"en", "English"}, {{"Text_label_ok", "OK"}});
    ASSERT_TRUE(texts.SetLanguage("en"));
    // Capturing starts after the language is set, so only lines logged by the lookups are counted.
    engine::LogCapture capture;
    testing::internal::CaptureStderr();
    // Sixty rounds stand for a screen that asks for its texts on every frame. An unknown key comes
    // back as its own text each time, but may be logged only the first time.
    for (int frame = 0; frame < 60; ++frame) {
        EXPECT_EQ(texts.GetText("Text_label_ok"), "OK");
        EXPECT_EQ(texts.GetText("Text_label_gone"), "Text_label_gone");
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(capture.Count("Text_label_gone", spdlog::level::debug), 1u);
    // This count names no level. Together with the debug count above it shows that the single line
    // was not repeated at another level.
    EXPECT_EQ(capture.Count("Text_label_gone"), 1u);
}

}  // namespace
