#include "engine/services/Storage.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "engine/core/Log.h"

namespace {

using engine::DesktopStorage;
using engine::FileOps;

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/storage-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        dir_ = root_ / "data";
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    // Names of every entry in the data directory.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path root_;
    std::filesystem::path dir_;
};

TEST_F(StorageTest, WritesReadsAndReplacesWholeFiles) {
    DesktopStorage storage(dir_);
    EXPECT_EQ(storage.Read("3F-A0-"), "");
    EXPECT_FALSE(std::filesystem::exists(dir_));

    ASSERT_TRUE(storage.Write("3F-A0-", std::string(5000, 'x')));
    ASSERT_TRUE(storage.Write("3F-A0-", "short"));

    EXPECT_EQ(storage.Read("3F-A0-"), "short");
    EXPECT_EQ(ReadFile(dir_ / "3F-A0-"), "short");
    EXPECT_EQ(Entries(), std::vector<std::string>{"3F-A0-"}) << "a temporary file was left behind";
    EXPECT_TRUE(storage.HasStorage());
}

TEST_F(StorageTest, RefusesNamesThatCouldLeaveTheDirectory) {
    DesktopStorage storage(dir_);
    std::filesystem::create_directories(dir_);
    std::ofstream(root_ / "outside") << "secret";
    engine::LogCapture log;

    const std::vector<std::string> names = {"",    ".",      "..",   "../outside",
                                            "a/b", "/tmp/x", "a..b", std::string("a\0b", 3)};
    for (const std::string& name : names) {
        EXPECT_FALSE(storage.Write(name, "text")) << name;
        EXPECT_EQ(storage.Read(name), "") << name;
    }

    EXPECT_EQ(ReadFile(root_ / "outside"), "secret");
    EXPECT_TRUE(Entries().empty());
    EXPECT_EQ(log.Count("Storage: refused to write the unsafe name"), 8u);
    EXPECT_EQ(log.Count("Storage: refused to read the unsafe name"), 8u);
}

TEST_F(StorageTest, HasNoStorageWhereTheDirectoryCannotBeMade) {
    std::ofstream(root_ / "plain-file") << "x";
    DesktopStorage storage(root_ / "plain-file" / "data");
    EXPECT_FALSE(storage.HasStorage());
    EXPECT_FALSE(storage.Write("name", "text"));
}

// Fails one step of a write the way a full disk or a broken device would.
class FailingOps final : public FileOps {
public:
    enum class Step { kWrite, kShortThenFull, kFsync, kRename };
    explicit FailingOps(Step step) : step_(step) {}

    ssize_t Write(int fd, const void* data, std::size_t size) override {
        if (step_ == Step::kWrite) return Fail(ENOSPC);
        if (step_ == Step::kShortThenFull) {
            if (wroteShort_) return Fail(ENOSPC);
            wroteShort_ = true;
            return FileOps::Write(fd, data, size / 2);
        }
        return FileOps::Write(fd, data, size);
    }
    int Fsync(int fd) override { return step_ == Step::kFsync ? Fail(EIO) : FileOps::Fsync(fd); }
    int Rename(const char* from, const char* to) override {
        return step_ == Step::kRename ? Fail(EXDEV) : FileOps::Rename(from, to);
    }

private:
    static int Fail(int error) {
        errno = error;
        return -1;
    }
    Step step_;
    bool wroteShort_ = false;
};

TEST_F(StorageTest, FailedWriteKeepsTheGoodCopyAndLogs) {
    const std::string good = "the good copy, longer than anything a failed write leaves";
    for (const FailingOps::Step step : {FailingOps::Step::kWrite, FailingOps::Step::kShortThenFull,
                                        FailingOps::Step::kFsync, FailingOps::Step::kRename}) {
        ASSERT_TRUE(DesktopStorage(dir_).Write("copy", good));
        DesktopStorage failing(dir_, std::make_shared<FailingOps>(step));
        engine::LogCapture log;

        EXPECT_FALSE(failing.Write("copy", std::string(4096, 'n')));

        const int stepIndex = static_cast<int>(step);
        EXPECT_EQ(ReadFile(dir_ / "copy"), good) << "step " << stepIndex;
        EXPECT_EQ(Entries(), std::vector<std::string>{"copy"}) << "step " << stepIndex;
        EXPECT_EQ(log.Count("Storage: cannot write 'copy'"), 1u) << "step " << stepIndex;
    }
}

// The real kernel refusing to grow a file: a child limited to 4 KB files tries a
// 64 KB write.
TEST_F(StorageTest, FileSizeLimitKeepsTheGoodCopy) {
    DesktopStorage storage(dir_);
    ASSERT_TRUE(storage.Write("copy", "good"));

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool wrote = storage.Write("copy", std::string(65536, 'n'));
        _exit(wrote ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the oversized write reported success";
    EXPECT_EQ(storage.Read("copy"), "good");
    EXPECT_EQ(Entries(), std::vector<std::string>{"copy"});
}

// A writer killed at random moments leaves the file wholly old or wholly new.
TEST_F(StorageTest, KilledWriterLeavesOldOrNew) {
    const std::string longText(200000, 'L');
    const std::string shortText = "S";
    DesktopStorage storage(dir_);
    ASSERT_TRUE(storage.Write("copy", shortText));
    std::mt19937 random(12345);

    constexpr int kKills = 30;
    for (int kill = 0; kill < kKills; ++kill) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; ++i) storage.Write("copy", i % 2 ? longText : shortText);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 20000));
        ::kill(child, SIGKILL);
        waitpid(child, nullptr, 0);

        const std::string text = storage.Read("copy");
        ASSERT_TRUE(text == longText || text == shortText)
            << "torn file of " << text.size() << " bytes after kill " << kill;
    }
}

TEST(DataDirectoryTest, FollowsSettingThenXdgThenHome) {
    struct Case {
        std::string dataDir;
        std::string xdg;
        std::string home;
        std::string expected;
    };
    for (const Case& c : {
             Case{"/srv/game", "/xdg", "/home/p", "/srv/game"},
             Case{"", "/xdg", "/home/p", "/xdg/com.carmerge.game"},
             Case{"", "relative", "/home/p", "/home/p/.local/share/com.carmerge.game"},
             Case{"", "", "/home/p", "/home/p/.local/share/com.carmerge.game"},
         }) {
        engine::Settings settings({{"data_dir", c.dataDir}, {"application_id", "com.carmerge.game"}},
                                  nullptr);
        std::map<std::string, std::string> env{{"XDG_DATA_HOME", c.xdg}, {"HOME", c.home}};
        auto lookup = [&env](const std::string& name) -> std::optional<std::string> {
            return env.at(name);
        };
        EXPECT_EQ(engine::DataDirectory(settings, lookup), c.expected);
    }
}

}  // namespace
