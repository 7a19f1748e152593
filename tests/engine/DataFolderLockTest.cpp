/*
 * Checks that a data folder has one lock holder at a time, both between processes and inside one,
 * and that a refusal names the path. Acquire hands back an optional lock whose lifetime is the
 * hold, so the tests release it by moving it and ending scopes. A forked child supplies the view
 * from another process.
 */
#include "engine/services/DataFolderLock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using engine::DataFolderLock;

class DataFolderLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/folder-lock-XXXXXX";
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array
        // and is copied to root_ afterwards.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    // Whether a forked child process gets the lock on `folder`.
    static bool ChildLocks(const std::filesystem::path& folder) {
        const pid_t child = fork();
        if (child == 0) {
            std::string error;
            // _exit ends the child at once, without the exit handlers and static destructors it
            // inherited from the test process. Status 0 reports that the lock was obtained.
            _exit(DataFolderLock::Acquire(folder, error) ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    std::filesystem::path root_;
};

TEST_F(DataFolderLockTest, OneHolderAtATimeUntilItLetsGo) {
    const auto folder = root_ / "store" / "nested";
    std::string error;
    std::optional<DataFolderLock> held = DataFolderLock::Acquire(folder, error);
    ASSERT_TRUE(held.has_value()) << error;
    EXPECT_TRUE(std::filesystem::is_directory(folder));

    // Another process is refused, told by whom; so is a second lock in this process.
    EXPECT_FALSE(ChildLocks(folder));
    std::string refused;
    EXPECT_FALSE(DataFolderLock::Acquire(folder, refused).has_value());
    EXPECT_NE(refused.find(folder.string()), std::string::npos) << refused;
    EXPECT_NE(refused.find("in use by process " + std::to_string(getpid())), std::string::npos) << refused;

    // Moving the lock keeps it held; dropping it frees the folder.
    DataFolderLock moved = std::move(*held);
    // This destroys the moved-from lock still inside the optional; it must not release the folder
    // that `moved` now holds.
    held.reset();
    EXPECT_FALSE(ChildLocks(folder));
    { DataFolderLock gone = std::move(moved); }
    EXPECT_TRUE(ChildLocks(folder));
    EXPECT_TRUE(DataFolderLock::Acquire(folder, error).has_value()) << error;
}

TEST_F(DataFolderLockTest, AFolderThatCannotBeMadeIsNamed) {
    const auto file = root_ / "plain-file";
    std::ofstream(file) << "not a folder";
    std::string error;
    EXPECT_FALSE(DataFolderLock::Acquire(file, error).has_value());
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    // The parent is a plain file, so no folder can be created beneath it.
    EXPECT_FALSE(DataFolderLock::Acquire(file / "below", error).has_value());
    EXPECT_NE(error.find("below"), std::string::npos) << error;
}

}  // namespace
