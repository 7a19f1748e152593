// The player's save is never lost: copies that cannot be read are never written
// over, crafted copies cannot exhaust memory, and a save the next load would refuse
// is never written.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/services/Services.h"
#include "frame/ProcessState.h"
#include "state/AES.h"
#include "state/DataHelper.h"
#include "state/PlayerData.h"
#include "tests/state/StoreFixture.h"

namespace {

using engine::Services;
using storetest::kKey;
using storetest::ReadFile;
using storetest::WriteFile;

// The storage fake reports this folder as its location. The tests look for it in the log and in
// the blocked-save message, because the player must be told where the copies lie.
constexpr const char* kFolder = "/home/player/.local/share/com.tolv.racer";

// The store on a storage fake whose reads the test can make fail, with the toasts
// recorded and a fixed clock for the player data.
class UnreadableStoreTest : public ::testing::Test {
protected:
    // The order matters: the process state is reset before the services go in, and Restart comes
    // last because PlayerData::Load already reads through them. The log level is remembered so
    // that TearDown can put it back for tests that follow in the same process.
    void SetUp() override {
        ResetProcessState();
        Services::Install(std::make_unique<engine::Settings>(
            std::map<std::string, std::string>{{"store_key", kKey}, {"store_iv", "Wp3kRt9mQx2bLv7N"}}, nullptr));
        auto device = std::make_unique<engine::TestDevice>();
        device->applicationId = "com.tolv.racer";
        Services::Install(std::move(device));
        auto storage = std::make_unique<engine::MemoryStorage>();
        storage->location = kFolder;
        // Services takes ownership on the next line, so the plain pointer has to be taken first.
        // It serves only while this fake stays installed, and the same goes for toasts_ below.
        storage_ = storage.get();
        Services::Install(std::move(storage));
        auto toasts = std::make_unique<engine::RecordingToasts>();
        toasts_ = toasts.get();
        Services::Install(std::move(toasts));
        Services::Install(std::make_unique<engine::TestClock>(kStartTime));
        previousLevel_ = engine::Log().level();
        engine::Log().set_level(spdlog::level::info);
        Restart();
    }
    void TearDown() override {
        engine::Log().set_level(previousLevel_);
        ResetProcessState();
    }

    // Both layers keep static state, so both are reset. With only PlayerData reset, the load would
    // be answered from the document still in memory and the files would not be read again.
    static void Restart() {
        DataHelper::ResetForTests();
        PlayerData::ResetForTests();
        PlayerData::Load();
    }

    // A player at level 5 with 1200 coins, saved.
    static void SavePlayer() {
        PlayerData::Level = 5;
        PlayerData::SaveLevel();
        PlayerData::Coins = 1200;
        PlayerData::SaveCoins();
    }

    // Plays on: each of these would save.
    static void PlayOn() {
        // The values differ from the saved 5 and 1200, so a write that slipped through would show
        // both in the files and after the next restart. The three Save calls are three separate
        // attempts to save.
        PlayerData::Level = 2;
        PlayerData::SaveLevel();
        PlayerData::Coins = 7;
        PlayerData::SaveCoins();
        PlayerData::SaveItemStatic(3, 0, 0);
    }

    std::string Name(int copy) const { return DataHelper::CopyNames()[static_cast<std::size_t>(copy)]; }
    static std::string Encrypted(const std::string& plain) { return AES::EncryptByAES(plain, kKey); }

    // Neither pointer owns its fake. Through them a test changes files and read errors behind the
    // store's back and counts the writes and toasts.
    engine::MemoryStorage* storage_ = nullptr;
    engine::RecordingToasts* toasts_ = nullptr;
    static constexpr engine::IClock::TimePoint kStartTime{std::chrono::seconds(1710408413)};
    engine::World world_;
    spdlog::level::level_enum previousLevel_ = spdlog::level::info;
};

// Each round saves a player, makes every read fail with one error code, restarts and plays on. The
// files must stay as they were, and once reads work again the old save must come back.
TEST_F(UnreadableStoreTest, CopiesThatCannotBeReadAreNeverWrittenOver) {
    for (const int error : {EACCES, EIO, EISDIR, EMFILE}) {
        const std::string reason = std::system_category().message(error);
        // Files, errors and toasts from the previous round are dropped before the restart, so each
        // error code begins as a first start and exactly one toast can be expected later.
        storage_->files.clear();
        storage_->readErrors.clear();
        toasts_->shown.clear();
        Restart();
        SavePlayer();
        // This is a copy of the whole map, not a reference, so the later comparison would notice
        // any change to the contents. A save leaves three entries, one for each copy.
        const auto saved = storage_->files;
        ASSERT_EQ(saved.size(), 3u);

        for (int copy = 0; copy < 3; ++copy) storage_->readErrors[Name(copy)] = error;
        // Counted before the restart, so a write made while loading would be caught as well as one
        // made by playing on.
        const int writesBefore = storage_->writeCount;
        {
            // At this level messages below err are dropped, so finding the text proves that it is
            // logged as an error. The level goes back to info before the later checks, which count
            // the refused saves in the log.
            engine::Log().set_level(spdlog::level::err);  // what reaches the terminal
            engine::LogCapture errors;
            Restart();
            engine::Log().set_level(spdlog::level::info);
            EXPECT_TRUE(errors.Contains("DataHelper: no copy could be loaded and some could not be read")) << reason;
            EXPECT_TRUE(errors.Contains(kFolder)) << reason;
        }

        ASSERT_TRUE(DataHelper::IsWriteBlocked()) << reason;
        const std::string& message = DataHelper::WriteBlockedReason();
        // The message has to carry both the folder and the system's own text for the error code,
        // so that the player can tell a permission problem from a failing disk.
        EXPECT_NE(message.find(kFolder), std::string::npos) << message;
        EXPECT_NE(message.find(reason), std::string::npos) << message;
        ASSERT_EQ(toasts_->shown.size(), 1u) << reason;
        EXPECT_EQ(toasts_->shown[0].text, message);
        EXPECT_EQ(toasts_->shown[0].length, 1) << "the long toast";

        engine::LogCapture log;
        PlayOn();
        EXPECT_FALSE(DataHelper::SetData()) << "a save that wrote nothing reported success";
        EXPECT_EQ(storage_->writeCount, writesBefore) << reason;
        EXPECT_EQ(storage_->files, saved) << reason;
        // Four refusals: level, coins and item from PlayOn, plus the direct SetData call above.
        EXPECT_EQ(log.Count("DataHelper: not saved"), 4u) << reason;
        EXPECT_EQ(DataHelper::GetInt("PlayerLevel", 0), 2) << "the game plays on with the new value in memory";

        storage_->readErrors.clear();
        // The restart throws away the level 2 and 7 coins held in memory. Reading 5 and 1200 shows
        // that they came from the untouched files, and that the block does not outlive a load that
        // succeeds.
        Restart();
        EXPECT_EQ(PlayerData::Level, 5) << reason;
        EXPECT_EQ(PlayerData::Coins, 1200) << reason;
        EXPECT_FALSE(DataHelper::IsWriteBlocked());
    }
}

// The rule under test: writing is blocked when no copy loads and at least one could not be read. A
// damaged or missing copy alone does not block, since it holds nothing a load could use.
TEST_F(UnreadableStoreTest, WritingIsBlockedOnlyWhenAnUnreadableCopyMayHoldTheOnlySave) {
    enum Copy { kGood, kUnreadable, kMissing, kDamaged };
    struct Case {
        const char* what;
        Copy copies[3];
        bool blocked;
    };
    // For example, "unreadable, damaged, missing" blocks because the first copy may still be the
    // player's save, while three damaged copies leave nothing to protect and the game may start a
    // new one.
    const Case cases[] = {
        {"the first copy unreadable, the others good", {kUnreadable, kGood, kGood}, false},
        {"only the last copy readable", {kUnreadable, kUnreadable, kGood}, false},
        {"the first copy unreadable, the others missing", {kUnreadable, kMissing, kMissing}, true},
        {"the last copy unreadable, the others missing", {kMissing, kMissing, kUnreadable}, true},
        {"unreadable, damaged, missing", {kUnreadable, kDamaged, kMissing}, true},
        {"a first start", {kMissing, kMissing, kMissing}, false},
        {"every copy damaged", {kDamaged, kDamaged, kDamaged}, false},
    };
    for (const Case& c : cases) {
        storage_->files.clear();
        storage_->readErrors.clear();
        Restart();
        // Every case starts from three good copies, which are then spoiled one by one. An
        // unreadable copy keeps its contents in the fake and only its read fails, unlike a missing
        // one, which is erased.
        SavePlayer();
        for (int copy = 0; copy < 3; ++copy) {
            switch (c.copies[copy]) {
                case kGood: break;
                case kUnreadable: storage_->readErrors[Name(copy)] = EIO; break;
                case kMissing: storage_->files.erase(Name(copy)); break;
                case kDamaged: storage_->files[Name(copy)] = "damaged"; break;
            }
        }
        const bool anyGood = std::find(std::begin(c.copies), std::end(c.copies), kGood) != std::end(c.copies);
        Restart();

        EXPECT_EQ(DataHelper::IsWriteBlocked(), c.blocked) << c.what;
        // One good copy is enough to bring back level 5, wherever it stands in the order.
        // Otherwise the player starts at level 1, whether or not writing is blocked.
        EXPECT_EQ(PlayerData::Level, anyGood ? 5 : 1) << c.what;
        const int writesBefore = storage_->writeCount;
        PlayerData::SaveTutorial(0, 1);
        // A single save writes all three copies, so the count rises by 3 when writing is open and
        // by 0 when it is blocked.
        EXPECT_EQ(storage_->writeCount - writesBefore, c.blocked ? 0 : 3) << c.what;
    }
}

// The object around the array counts as one level: an array of kMaxDepth - 1 makes exactly
// kMaxDepth and loads, one more is refused. The two huge depths must be turned away just as
// quietly.
TEST_F(UnreadableStoreTest, CopiesNestedDeeperThanTheStoreWritesAreDamaged) {
    // A depth of 2 gives "[[]]".
    auto nested = [](int depth) { return std::string(static_cast<std::size_t>(depth), '[') +
                                         std::string(static_cast<std::size_t>(depth), ']'); };
    struct Case {
        int depth;  // of the array under "PlayerLevel"; the object adds one
        bool loads;
    };
    for (const Case& c : {Case{DataHelper::kMaxDepth - 1, true}, Case{DataHelper::kMaxDepth, false},
                          Case{10000, false}, Case{100000, false}}) {
        storage_->files.clear();
        // The marker tells which copy was loaded: 0 for the nested first copy, 1 for the plain
        // second one, and -1 if neither was.
        storage_->files[Name(0)] =
            Encrypted(R"({"PlayerLevel": )" + nested(c.depth) + R"(, "Marker": 0})");
        storage_->files[Name(1)] = Encrypted(R"({"PlayerLevel": 4, "Marker": 1})");
        engine::LogCapture log;
        // Only the store is reset here. PlayerData::Load is not run, as "PlayerLevel" holds an
        // array in the first copy.
        DataHelper::ResetForTests();

        ASSERT_EQ(DataHelper::GetInt("Marker", -1), c.loads ? 0 : 1) << "depth " << c.depth;
        EXPECT_EQ(log.Contains("nests deeper than"), !c.loads) << "depth " << c.depth;
        EXPECT_FALSE(DataHelper::IsWriteBlocked());
        DataHelper::SetInt("Marker", 2);
        // The brackets of a refused copy must not be carried into the third copy: at depth 100000
        // they alone are 200000 characters, far over this bound.
        EXPECT_LT(storage_->files[Name(2)].size(), 10000u) << "depth " << c.depth;
    }
}

TEST_F(UnreadableStoreTest, CopiesLargerThanTheStoreWritesAreNotRead) {
    const std::string huge = Encrypted(R"({"Marker": 0, "Filler": ")" + std::string(1500000, 'f') + R"("})");
    // The limit applies to the encrypted text, which is longer than the plain one. This guards the
    // test itself: were the copy to fit, the checks below would say nothing about the limit.
    ASSERT_GT(huge.size(), DataHelper::kMaxCopySize);
    storage_->files[Name(0)] = huge;
    storage_->files[Name(1)] = Encrypted(R"({"Marker": 1})");
    DataHelper::ResetForTests();

    EXPECT_EQ(DataHelper::GetInt("Marker", -1), 1);
    EXPECT_FALSE(DataHelper::IsWriteBlocked());
}

// A document grown past what a load accepts would be refused at the next start, so it
// must not replace the copies that still load.
TEST_F(UnreadableStoreTest, ADocumentTooLargeToLoadIsNotSaved) {
    SavePlayer();
    const auto saved = storage_->files;
    const int writesBefore = storage_->writeCount;
    engine::LogCapture log;

    // The document is changed directly, so nothing is saved until SetData runs. The filler is only
    // half the limit in plain text; it is the encrypted form, the one a load reads, that goes
    // over.
    DataHelper::GetData()["Filler"] = std::string(DataHelper::kMaxCopySize / 2, 'f');
    EXPECT_FALSE(DataHelper::SetData());
    EXPECT_EQ(storage_->writeCount, writesBefore);
    EXPECT_EQ(storage_->files, saved);
    EXPECT_TRUE(log.Contains("over the 4194304 a load accepts; not saved"));

    DataHelper::GetData().erase("Filler");
    // The refusal concerns that one document and is no lasting block: with the filler gone the
    // next save goes through and loads again.
    EXPECT_TRUE(DataHelper::SetData());
    Restart();
    EXPECT_EQ(PlayerData::Level, 5);
}

// The same promise checked on real files, where permissions, folders and size limits come from the
// system and not from a fake.
class UnreadableFilesTest : public storetest::StoreTest {
protected:
    void SavePlayer() {
        PlayerData::Load();
        PlayerData::Level = 5;
        PlayerData::SaveLevel();
        PlayerData::Coins = 1200;
        PlayerData::SaveCoins();
        for (int copy = 0; copy < 3; ++copy) saved_[copy] = Copy(copy);
        // Copy gives an empty string for a file it cannot open, so without this check missing
        // files would compare equal before and after.
        ASSERT_FALSE(saved_[0].empty());
    }
    // The bytes are compared before anything is loaded. Restart here is the shared fixture's and
    // resets only the store, so PlayerData has to be reset and loaded separately.
    void ExpectTheSaveIntact() {
        for (int copy = 0; copy < 3; ++copy) EXPECT_EQ(Copy(copy), saved_[copy]) << "copy " << copy;
        EXPECT_EQ(Entries().size(), 3u) << "a temporary file was left behind";
        Restart();
        PlayerData::ResetForTests();
        PlayerData::Load();
        EXPECT_EQ(PlayerData::Level, 5);
        EXPECT_EQ(PlayerData::Coins, 1200);
    }
    void SetUp() override {
        StoreTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it must be checked
        // here. The clock goes in afterwards because the base begins by resetting the process
        // state.
        if (HasFatalFailure()) return;
        Services::Install(std::make_unique<engine::TestClock>(
            std::chrono::system_clock::time_point(std::chrono::seconds(1710408413))));
    }

    std::string saved_[3];
};

// The fault as players met it: copies the game's account may rename over but not
// read. As root a mode of 000 does not stop a read, so the game runs in a child that
// gives up root first, in a folder it may write.
TEST_F(UnreadableFilesTest, CopiesWithoutReadPermissionKeepTheSave) {
    SavePlayer();
    const bool root = geteuid() == 0;
    // mkdtemp makes a folder that only its owner may enter. A child running as another user needs
    // to pass through it and to create and rename files in the data folder, or the test would not
    // show that the store itself holds back.
    ASSERT_EQ(chmod(dir_.parent_path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);
    if (!root) {
        for (int copy = 0; copy < 3; ++copy) ASSERT_EQ(chmod(CopyPath(copy).c_str(), 0), 0);
    }

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group has to go first: after setuid the process no longer has the right to change
        // it. Status 3 lets the parent skip the test where root cannot be given up.
        if (root && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        engine::Log().set_level(spdlog::level::off);
        // The child inherits the loaded document from its parent, so both layers are reset to make
        // it read the files.
        Restart();
        PlayerData::ResetForTests();
        PlayerData::Load();
        PlayerData::Level = 1;
        PlayerData::SaveLevel();
        PlayerData::Coins = 0;
        PlayerData::SaveCoins();
        // _exit leaves without returning to the test framework, whose TearDown would delete the
        // folder the parent still has to examine.
        _exit(DataHelper::IsWriteBlocked() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Read permission is restored before the assertions that follow, since the final check has to
    // read the copies.
    for (int copy = 0; copy < 3; ++copy) chmod(CopyPath(copy).c_str(), 0600);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot give up root here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the game did not notice that its save could not be read";
    ExpectTheSaveIntact();
}

// Folders in place of the copies: the read fails with EISDIR whoever runs it.
TEST_F(UnreadableFilesTest, FoldersInPlaceOfTheCopiesAreNotWrittenTo) {
    SavePlayer();
    for (int copy = 0; copy < 3; ++copy) {
        std::filesystem::remove(CopyPath(copy));
        std::filesystem::create_directory(CopyPath(copy));
    }
    Restart();
    PlayerData::ResetForTests();
    PlayerData::Load();
    ASSERT_TRUE(DataHelper::IsWriteBlocked());
    EXPECT_NE(DataHelper::WriteBlockedReason().find(dir_.string()), std::string::npos);
    EXPECT_NE(DataHelper::WriteBlockedReason().find("Is a directory"), std::string::npos);

    engine::LogCapture log;
    PlayerData::Level = 2;
    PlayerData::SaveLevel();
    // Neither a finished save nor a failed write may be logged: the store must refuse before it
    // touches the disk, not rely on the folders to stop it.
    EXPECT_FALSE(log.Contains("DataHelper 保存数据"));
    EXPECT_FALSE(log.Contains("Storage: cannot write")) << "a write was tried";
    for (int copy = 0; copy < 3; ++copy) EXPECT_TRUE(std::filesystem::is_directory(CopyPath(copy)));
    EXPECT_EQ(Entries().size(), 3u);
}

// A save under `ulimit -f`, with SIGXFSZ ignored as the game ignores it: the save
// reports failure and the copies stay as they were.
TEST_F(UnreadableFilesTest, FileSizeLimitDuringASaveKeepsTheCopies) {
    SavePlayer();

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        // The limit of 1024 bytes holds only in the child, so the parent can go on writing. The
        // 4000 characters of filler take each copy past it.
        rlimit limit{1024, 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        engine::LogCapture log;
        DataHelper::GetData()["Filler"] = std::string(4000, 'f');
        const bool saved = DataHelper::SetData();
        if (saved) _exit(1);
        // One failure for each of the three copies: the first failed write does not end the save.
        // Status 2 means that the count or the error text was different.
        _exit(log.Count("write failed: File too large") == 3 ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the saver was ended by a signal";
    EXPECT_NE(WEXITSTATUS(status), 1) << "the save reported success";
    EXPECT_NE(WEXITSTATUS(status), 2) << "the three failures were not logged as EFBIG";
    ExpectTheSaveIntact();
}

}  // namespace
