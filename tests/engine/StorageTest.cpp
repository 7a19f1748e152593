/*
 * Checks file-backed storage against real files in a throwaway directory, where a save goes to a
 * temporary file that is then renamed over the old copy. The fixture makes the parent folder and
 * leaves the data directory for the storage to create. Failures come from two sources: a
 * substituted FileOps that breaks one step of a write, and forked children that meet real kernel
 * refusals or get killed. Children report through exit codes or a pipe, because after a fork their
 * memory is separate from the parent's. The last test covers how the data directory is chosen.
 */
#include "engine/services/Storage.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/core/Log.h"

namespace {

using engine::DesktopStorage;
using engine::FileOps;
using engine::StoredText;

// Reads the bytes without going through the storage under test, so a wrong Write cannot be hidden
// by a matching mistake in Read. A file that cannot be opened gives an empty string, the same as
// an empty file.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives each test its own root_, deleted afterwards with everything in it. dir_ is only a path at
// first: a test that needs the folder before any write has to create it.
class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so the pattern must be a writable array, not
        // a pointer to a literal.
        char pattern[] = "/tmp/storage-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        dir_ = root_ / "data";
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    // Names of every entry in the data directory.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        // The iterator throws when the directory is missing, so call this only once dir_ exists.
        // Its order is unspecified, hence the sort before names are compared.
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
    // A read must not create the folder as a side effect; only the first write does.
    EXPECT_EQ(storage.Read("3F-A0-").state, StoredText::State::kMissing);
    EXPECT_FALSE(std::filesystem::exists(dir_));

    // Long first, then short: if the second write reused the old file without cutting it, 4995 old
    // bytes would follow "short".
    ASSERT_TRUE(storage.Write("3F-A0-", std::string(5000, 'x')));
    ASSERT_TRUE(storage.Write("3F-A0-", "short"));

    const StoredText read = storage.Read("3F-A0-");
    EXPECT_EQ(read.state, StoredText::State::kFound);
    EXPECT_EQ(read.text, "short");
    EXPECT_EQ(ReadFile(dir_ / "3F-A0-"), "short");
    EXPECT_EQ(Entries(), std::vector<std::string>{"3F-A0-"}) << "a temporary file was left behind";
    EXPECT_TRUE(storage.HasStorage());
}

TEST_F(StorageTest, RefusesNamesThatCouldLeaveTheDirectory) {
    DesktopStorage storage(dir_);
    // Every write below is refused, so nothing else would create the folder that Entries() lists
    // at the end.
    std::filesystem::create_directories(dir_);
    std::ofstream(root_ / "outside") << "secret";
    engine::LogCapture log;

    // "a..b" stays inside the directory but is refused too. The last name needs its explicit
    // length of 3; built from the plain literal it would end at the null byte and be just "a".
    const std::vector<std::string> names = {"",    ".",      "..",   "../outside",
                                            "a/b", "/tmp/x", "a..b", std::string("a\0b", 3)};
    for (const std::string& name : names) {
        EXPECT_FALSE(storage.Write(name, "text")) << name;
        const StoredText read = storage.Read(name);
        EXPECT_EQ(read.state, StoredText::State::kUnreadable) << name;
        EXPECT_EQ(read.text, "") << name;
    }

    EXPECT_EQ(ReadFile(root_ / "outside"), "secret");
    EXPECT_TRUE(Entries().empty());
    // One log line for each of the eight names, counted separately for writes and reads.
    EXPECT_EQ(log.Count("Storage: refused to write the unsafe name"), 8u);
    EXPECT_EQ(log.Count("Storage: refused to read the unsafe name"), 8u);
}

TEST_F(StorageTest, HasNoStorageWhereTheDirectoryCannotBeMade) {
    std::ofstream(root_ / "plain-file") << "x";
    // Two different obstacles: a parent that is a file, so the folder cannot be made beneath it,
    // and a file sitting where the folder itself should be.
    for (const std::filesystem::path& directory : {root_ / "plain-file" / "data", root_ / "plain-file"}) {
        DesktopStorage storage(directory);
        EXPECT_FALSE(storage.HasStorage()) << directory;
        EXPECT_FALSE(storage.Write("name", "text")) << directory;
    }
}

// Fails one step of a write the way a full disk or a broken device would.
class FailingOps final : public FileOps {
public:
    // kShortThenFull is the partial write: the first call stores half the data, and the following
    // calls find the disk full. A 4096-byte text thus leaves 2048 bytes in the temporary file
    // before the error.
    enum class Step { kWrite, kShortThenFull, kFsync, kRename };
    explicit FailingOps(Step step) : step_(step) {}

    ssize_t Write(int fd, const void* data, std::size_t size) override {
        if (step_ == Step::kWrite) return Fail(ENOSPC);
        if (step_ == Step::kShortThenFull) {
            // The flag is never reset, so one instance can play out this case for a single save;
            // the test builds a new one for each step.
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
    // Mimics a failing system call: the reason goes in errno and the result is -1, which is what
    // the storage has to interpret.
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
        // The good copy is written anew through ordinary file operations on each pass, so every
        // failing step starts from the same state.
        ASSERT_TRUE(DesktopStorage(dir_).Write("copy", good));
        DesktopStorage failing(dir_, std::make_shared<FailingOps>(step));
        engine::LogCapture log;

        EXPECT_FALSE(failing.Write("copy", std::string(4096, 'n')));

        const int stepIndex = static_cast<int>(step);
        EXPECT_EQ(ReadFile(dir_ / "copy"), good) << "step " << stepIndex;
        // A lone "copy" entry shows that the failed write also removed its temporary file,
        // whichever step broke.
        EXPECT_EQ(Entries(), std::vector<std::string>{"copy"}) << "step " << stepIndex;
        EXPECT_EQ(log.Count("Storage: cannot write 'copy'"), 1u) << "step " << stepIndex;
    }
}

// The real kernel refusing to grow a file: a child limited to 4 KB files, with
// SIGXFSZ ignored as the game ignores it, tries a 64 KB write; the write must fail
// with EFBIG, say so in the log and leave neither a temporary file nor a torn copy.
TEST_F(StorageTest, FileSizeLimitFailsTheWriteAndKeepsTheGoodCopy) {
    DesktopStorage storage(dir_);
    ASSERT_TRUE(storage.Write("copy", "good"));

    // The limit is set in a child because it holds for the whole process, and a lowered hard limit
    // cannot be raised again without privilege.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal ends the process. Ignored, it lets the write return an error that
        // the storage can handle.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        engine::LogCapture log;
        const bool wrote = storage.Write("copy", std::string(65536, 'n'));
        if (wrote) _exit(1);
        // _exit leaves at once without running the fixture's TearDown, which would delete the
        // parent's files. Code 1 means the write claimed success, 2 that the log text was missing,
        // 0 that all went as expected.
        _exit(log.Contains("Storage: cannot write 'copy': write failed: File too large") ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the writer was ended by a signal";
    EXPECT_NE(WEXITSTATUS(status), 1) << "the oversized write reported success";
    EXPECT_NE(WEXITSTATUS(status), 2) << "the failure was not logged as EFBIG";
    EXPECT_EQ(storage.Read("copy").text, "good");
    EXPECT_EQ(Entries(), std::vector<std::string>{"copy"});
}

TEST_F(StorageTest, ReadTellsMissingFromUnreadable) {
    DesktopStorage storage(dir_);
    ASSERT_TRUE(storage.Write("copy", "good"));
    // An empty file counts as found with empty text; only the state tells it from a missing one.
    std::ofstream(dir_ / "empty");
    std::filesystem::create_directory(dir_ / "folder");
    std::ofstream(root_ / "plain-file") << "x";
    // Here the storage's own folder is a regular file, so opening anything beneath it gives
    // ENOTDIR. That must not pass for "no save yet".
    DesktopStorage underAFile(root_ / "plain-file");

    // An error of 0 stands for a read that has nothing to complain about, so the loop then expects
    // no log line; any other value expects exactly one, with the matching system message.
    struct Case {
        const char* what;
        DesktopStorage* storage;
        std::string name;
        StoredText::State state;
        int error;
        std::string text;
    };
    const Case cases[] = {
        {"a stored text", &storage, "copy", StoredText::State::kFound, 0, "good"},
        {"an empty file", &storage, "empty", StoredText::State::kFound, 0, ""},
        {"no file", &storage, "other", StoredText::State::kMissing, 0, ""},
        {"a folder in place of the file", &storage, "folder", StoredText::State::kUnreadable, EISDIR, ""},
        {"a file in place of the folder", &underAFile, "copy", StoredText::State::kUnreadable, ENOTDIR, ""},
    };
    for (const Case& c : cases) {
        engine::LogCapture log;
        const StoredText read = c.storage->Read(c.name);
        EXPECT_EQ(read.state, c.state) << c.what;
        EXPECT_EQ(read.error, c.error) << c.what;
        EXPECT_EQ(read.text, c.text) << c.what;
        EXPECT_EQ(log.Count("Storage: cannot read"), c.error ? 1u : 0u) << c.what;
        if (c.error) {
            EXPECT_EQ(read.Reason(), std::system_category().message(c.error)) << c.what;
        }
    }
}

// Permission denied, for real: as root a mode of 000 does not stop a read, so the
// reading child gives up root first.
TEST_F(StorageTest, ReadOfAFileWithoutReadPermissionIsUnreadable) {
    DesktopStorage storage(dir_);
    ASSERT_TRUE(storage.Write("copy", "good"));
    ASSERT_EQ(chmod((dir_ / "copy").c_str(), 0), 0);
    // mkdtemp makes the folder 0700. Once the child has given up root it could not pass through,
    // and the EACCES would come from the folder instead of the file being tested.
    ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: after the user id is given up the process may no longer change its
        // group. Exit code 3 marks a system that refuses either change, which the parent turns
        // into a skip, not a failure.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        const StoredText read = storage.Read("copy");
        _exit(read.state == StoredText::State::kUnreadable && read.error == EACCES ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot give up root here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a file that cannot be read was not reported as unreadable";
}

// Out of descriptors, for real: a child opens files until the next open must fail.
TEST_F(StorageTest, ReadWithoutAFreeDescriptorIsUnreadable) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers read /proc to check a call, and with no descriptor left they report
    // a fault of their own; the plain build runs this test.
    GTEST_SKIP() << "needs a free file descriptor under the sanitizers";
#endif
    DesktopStorage storage(dir_);
    ASSERT_TRUE(storage.Write("copy", "good"));

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A low limit keeps the loop below short, and setting it in the child leaves the parent's
        // descriptors alone. The opened ones are kept on purpose; they go when the child exits.
        rlimit limit{64, 64};
        setrlimit(RLIMIT_NOFILE, &limit);
        while (::open("/dev/null", O_RDONLY) >= 0) {
        }
        const StoredText read = storage.Read("copy");
        _exit(read.state == StoredText::State::kUnreadable && read.error == EMFILE ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(StorageTest, ReadRefusesATextLongerThanAsked) {
    DesktopStorage storage(dir_);
    ASSERT_TRUE(storage.Write("copy", std::string(100, 'x')));

    // The limit is inclusive: 100 bytes pass a limit of 100, while 99 gives kTooLarge and no text
    // at all, not a cut one.
    EXPECT_EQ(storage.Read("copy", 100).text, std::string(100, 'x'));
    const StoredText tooLong = storage.Read("copy", 99);
    EXPECT_EQ(tooLong.state, StoredText::State::kTooLarge);
    EXPECT_TRUE(tooLong.text.empty());
}

TEST_F(StorageTest, MemoryStorageReadsFailWhereTheTestSaysSo) {
    engine::MemoryStorage storage;
    storage.files["copy"] = "good";
    // The name has both a text and an error, and the error wins, so a test can break reads without
    // removing the stored text.
    storage.readErrors["copy"] = EIO;

    const StoredText read = storage.Read("copy");
    EXPECT_EQ(read.state, StoredText::State::kUnreadable);
    EXPECT_EQ(read.error, EIO);
    EXPECT_TRUE(read.text.empty());
    EXPECT_EQ(storage.Read("other").state, StoredText::State::kMissing);
    // Failed and missing reads are counted as well.
    EXPECT_EQ(storage.readCount, 2);
}

// The save is the player's own: with the usual umask the folder would be 0755 and the
// copies 0644, readable by every account on the machine.
TEST_F(StorageTest, FolderAndFilesArePrivate) {
    // The umask belongs to the whole process, so it is put back before the first assertion, which
    // could otherwise return early and leave it changed for later tests.
    const mode_t previous = umask(022);
    const std::filesystem::path nested = root_ / "share" / "game";
    DesktopStorage storage(dir_);
    // A path ending in a slash has an empty last component. Code that takes the last component for
    // the folder to protect would miss "game" here.
    DesktopStorage trailingSlash(nested.string() + "/");
    const bool wrote = storage.Write("copy", "text") && trailingSlash.Write("copy", "text");
    umask(previous);
    ASSERT_TRUE(wrote);

    auto mode = [](const std::filesystem::path& path) {
        struct stat info {};
        // Drops the file type bits that st_mode also holds, leaving the permissions to compare.
        EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    };
    EXPECT_EQ(mode(dir_), 0700u);
    EXPECT_EQ(mode(dir_ / "copy"), 0600u);
    EXPECT_EQ(mode(nested), 0700u);
    EXPECT_EQ(mode(nested / "copy"), 0600u);
    EXPECT_EQ(mode(root_ / "share"), 0755u) << "a parent folder is not the game's to lock";
}

// Records the temporary file each rename moves into place.
class RenameRecorder final : public FileOps {
public:
    // The name is noted before the rename is tried, so a failed rename would be recorded too.
    int Rename(const char* from, const char* to) override {
        temporaries.emplace_back(from);
        return FileOps::Rename(from, to);
    }
    std::vector<std::string> temporaries;
};

TEST_F(StorageTest, TemporaryFilesAreNamedAfterTheirProcess) {
    auto recorder = std::make_shared<RenameRecorder>();
    DesktopStorage storage(dir_, recorder);
    ASSERT_TRUE(storage.Write("copy", "parent"));

    // The child appends to its own copy of the recorder, which the parent cannot see, so the name
    // travels back through a pipe.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        const bool wrote = storage.Write("copy", "child");
        const std::string temp = wrote ? recorder->temporaries.back() : "";
        if (write(fds[1], temp.data(), temp.size()) < 0) _exit(1);
        _exit(wrote ? 0 : 1);
    }
    // With the parent's write end closed, the read below returns 0 if the child exits without
    // sending anything, instead of waiting forever.
    close(fds[1]);
    char buffer[512];
    const ssize_t got = read(fds[0], buffer, sizeof buffer);
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // Still one entry: the child's rename never reached this copy of the list.
    ASSERT_EQ(recorder->temporaries.size(), 1u);
    EXPECT_EQ(recorder->temporaries[0], (dir_ / (".copy." + std::to_string(getpid()) + ".tmp")).string());
    // A failed read gives -1, which would turn into a huge length when cast, so it is raised to 0
    // first.
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(std::max<ssize_t>(got, 0))),
              (dir_ / (".copy." + std::to_string(child) + ".tmp")).string());
    EXPECT_EQ(storage.Read("copy").text, "child");
}

// Two game processes saving into one folder at once: each save must land whole and
// report its own result, however the two interleave.
TEST_F(StorageTest, TwoProcessesWritingOneNameNeverShareATemporaryFile) {
    DesktopStorage storage(dir_);
    // Letters and lengths both differ, so a mixed, cut or overlong copy equals neither text.
    const std::string texts[] = {std::string(100000, 'A'), std::string(150000, 'B')};
    // Written before the fork, so the reader finds a file from its very first pass.
    ASSERT_TRUE(storage.Write("copy", texts[0]));

    constexpr int kWrites = 150;
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = fork();
        ASSERT_GE(writers[w], 0);
        if (writers[w] == 0) {
            engine::Log().set_level(spdlog::level::off);
            int failed = 0;
            for (int i = 0; i < kWrites; ++i) failed += !storage.Write("copy", texts[w]);
            _exit(failed == 0 ? 0 : 1);
        }
    }
    int torn = 0;
    int statuses[2] = {0, 0};
    bool ended[2] = {false, false};
    while (!ended[0] || !ended[1]) {
        const std::string text = storage.Read("copy").text;
        torn += text != texts[0] && text != texts[1];
        for (int w = 0; w < 2; ++w) {
            // WNOHANG returns 0 while the writer still runs, which keeps the parent reading during
            // the saves. A writer already collected is not waited for again, as that call would
            // fail and clear its flag.
            if (!ended[w]) ended[w] = waitpid(writers[w], &statuses[w], WNOHANG) == writers[w];
        }
    }
    for (int w = 0; w < 2; ++w) {
        EXPECT_TRUE(WIFEXITED(statuses[w]) && WEXITSTATUS(statuses[w]) == 0) << "writer " << w << " had failed saves";
    }
    EXPECT_EQ(torn, 0) << "a reader saw a copy that neither writer wrote";
    EXPECT_EQ(Entries(), std::vector<std::string>{"copy"}) << "a temporary file was left behind";
}

// A process killed mid-write leaves its temporary file; the next process to write the
// name clears those whose writer is gone, and only those.
TEST_F(StorageTest, TemporaryFilesOfEndedProcessesAreCleared) {
    std::filesystem::create_directories(dir_);
    // Two of these should go: the one without a process number, and the one whose number is far
    // above any that Linux hands out. Process 1 is always running, "x" is not a number, and
    // ".other" belongs to another name, so those three stay.
    for (const char* name : {".copy.tmp", ".copy.2147483646.tmp", ".copy.1.tmp", ".other.2147483646.tmp",
                             ".copy.x.tmp"}) {
        std::ofstream(dir_ / name) << "left over";
    }
    DesktopStorage storage(dir_);
    ASSERT_TRUE(storage.Write("copy", "text"));

    EXPECT_EQ(Entries(), (std::vector<std::string>{".copy.1.tmp", ".copy.x.tmp", ".other.2147483646.tmp", "copy"}));
}

// A writer killed at random moments leaves the file wholly old or wholly new.
TEST_F(StorageTest, KilledWriterLeavesOldOrNew) {
    const std::string longText(200000, 'L');
    const std::string shortText = "S";
    DesktopStorage storage(dir_);
    ASSERT_TRUE(storage.Write("copy", shortText));
    // A fixed seed gives the same series of delays on every run, though the point each kill hits
    // still depends on scheduling.
    std::mt19937 random(12345);

    constexpr int kKills = 30;
    // The loop variable hides the system call of the same name, which is why the call below is
    // written ::kill.
    for (int kill = 0; kill < kKills; ++kill) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Never ends by itself. Alternating 1 byte and 200000 bytes makes a half-finished
            // replacement show up as a wrong length.
            for (int i = 0;; ++i) storage.Write("copy", i % 2 ? longText : shortText);
        }
        // Between 2 and just under 22 milliseconds.
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 20000));
        ::kill(child, SIGKILL);
        // Waiting until the child is gone ensures that no write is still under way when the file
        // is read.
        waitpid(child, nullptr, 0);

        const std::string text = storage.Read("copy").text;
        ASSERT_TRUE(text == longText || text == shortText)
            << "torn file of " << text.size() << " bytes after kill " << kill;
    }
}

// The setting is used exactly as given, while the two fallbacks get the application id appended.
// An XDG path that is relative is passed over just like an empty one, and HOME decides.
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
        // Stands in for the real environment, so the result does not depend on the machine. at()
        // throws for a variable other than these two, which would fail the test.
        auto lookup = [&env](const std::string& name) -> std::optional<std::string> {
            return env.at(name);
        };
        EXPECT_EQ(engine::DataDirectory(settings, lookup), c.expected);
    }
}

}  // namespace
