/*
 * Drives DataHelper through its typed setters and getters and checks what reaches the three
 * encrypted copies on disk. A set rewrites the copies, and a read after Restart loads the first
 * usable one, so the tests write through one side and look through the other or at the files
 * themselves. File names and contents both depend on the key, the IV and the application
 * identifier in the installed services, so a copy has to be looked up under the same values it was
 * saved with. A LogCapture shows which path a read or save took.
 */
#include "state/DataHelper.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/services/Services.h"
#include "state/AES.h"
#include "tests/state/StoreFixture.h"

namespace {

using engine::Services;

using storetest::kKey;
using storetest::ReadFile;
using storetest::StoreTest;
using storetest::WriteFile;

// A name is a third of the encrypted text, rounded down, and the remainder is dropped. One block
// gives 47 characters, so 15 for each name and the final "66" is left out; two blocks give 95, so
// 31 for each name and 93 used in all.
TEST_F(StoreTest, CopyNamesAreThirdsOfTheEncryptedIdentifier) {
    // "com.tolv.racer" encrypts to F1-BF-B0-CC-18-A3-BE-70-72-B3-03-2E-72-74-61-66.
    const auto names = DataHelper::CopyNames();
    EXPECT_EQ(names[0], "F1-BF-B0-CC-18-");
    EXPECT_EQ(names[1], "A3-BE-70-72-B3-");
    EXPECT_EQ(names[2], "03-2E-72-74-61-");

    auto device = std::make_unique<engine::TestDevice>();
    device->applicationId = "com.carmerge.game";  // 17 bytes: two cipher blocks
    Services::Install(std::move(device));
    const auto longNames = DataHelper::CopyNames();
    const std::string whole = AES::EncryptByAES("com.carmerge.game", kKey);
    EXPECT_EQ(longNames[0].size(), 31u);
    EXPECT_EQ(longNames[0] + longNames[1] + longNames[2], whole.substr(0, 93));
}

TEST_F(StoreTest, FirstLaunchStartsEmptyAndWritesNothingUntilTheFirstSet) {
    engine::LogCapture log;

    EXPECT_EQ(DataHelper::GetInt("PlayerLevel", 1), 1);
    EXPECT_FLOAT_EQ(DataHelper::GetFloat("Speed", 2.5f), 2.5f);
    EXPECT_EQ(DataHelper::GetString("PlayerLanguage", "en"), "en");

    const auto lines = log.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "DataHelper 获取外部数据"), 3);
    // Three reads but one line: the empty document made by the first read is kept for the later
    // ones.
    EXPECT_EQ(log.Count("DataHelper 创建一个空的"), 1u);
    EXPECT_TRUE(log.Contains("DataHelper GetInt PlayerLevel数据不存在返回默认值1"));
    EXPECT_TRUE(log.Contains("DataHelper GetFloat Speed数据不存在返回默认值2.5"));
    EXPECT_TRUE(log.Contains("DataHelper GetString PlayerLanguage数据不存在返回默认值en"));
    EXPECT_FALSE(std::filesystem::exists(dir_)) << "the first reads wrote something";

    DataHelper::SetInt("PlayerLevel", 2);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(Copy(i).empty()) << "copy " << i;
}

// The value types and the order of the keys must both survive the trip through the files.
TEST_F(StoreTest, SavedDocumentLoadsBackInOrderAfterARestart) {
    DataHelper::SetInt("PlayerCoins", 120);
    DataHelper::SetFloat("Speed", 0.1f);
    DataHelper::SetString("PlayerLanguage", "vi");
    DataHelper::SetString("Ticket", "");
    // The key already exists, so it keeps its first place in the document instead of moving behind
    // Ticket.
    DataHelper::SetInt("PlayerCoins", 121);  // replaced in place

    Restart();
    engine::LogCapture log;
    EXPECT_EQ(DataHelper::GetInt("PlayerCoins", 0), 121);
    EXPECT_EQ(DataHelper::GetFloat("Speed", 0), 0.1f);
    EXPECT_EQ(DataHelper::GetString("PlayerLanguage", "en"), "vi");
    EXPECT_EQ(DataHelper::GetString("Ticket", "default"), "") << "an empty text is still present";
    EXPECT_TRUE(log.Contains("DataHelper GetInt PlayerCoins数据获取值0")) << "the line shows the default";

    const DataHelper::Document& document = DataHelper::GetData();
    std::vector<std::string> keys;
    for (const auto& item : document.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"PlayerCoins", "Speed", "PlayerLanguage", "Ticket"}));

    const std::string plain = AES::DecryptByAES(Copy(0), kKey);
    // The float is stored as 0.1 and not as 0.10000000149011612, its exact widening to double; the
    // comma in the pattern makes sure that no digits follow.
    EXPECT_NE(plain.find("\"Speed\": 0.1,"), std::string::npos) << plain;
    EXPECT_NE(plain.find("\n  \"PlayerCoins\""), std::string::npos) << "not indented: " << plain;
}

// The second copy holds 7 and the third 3, so the value read tells which copy was used.
TEST_F(StoreTest, UnusableFirstCopyFallsBackToTheSecondAndTheNextSetRepairsAll) {
    const std::string second = Encrypted(R"({"PlayerCoins": 7})");
    const std::string third = Encrypted(R"({"PlayerCoins": 3})");
    // Each text fails at a different stage: not hex, decrypted but not JSON, JSON but not an
    // object, encrypted under another key, and cut one byte short of a block.
    const std::string unusable[] = {
        "garbage",
        Encrypted("not json"),
        Encrypted("[1, 2, 3]"),
        AES::EncryptByAES(R"({"PlayerCoins": 1})", "another-key-0123"),
        second.substr(0, second.size() - 3),
    };
    for (const std::string& first : unusable) {
        WriteFile(CopyPath(0), first);
        WriteFile(CopyPath(1), second);
        WriteFile(CopyPath(2), third);
        // Restart follows the writes, so that the read below goes to these files and not to a
        // document loaded in an earlier pass.
        Restart();

        EXPECT_EQ(DataHelper::GetInt("PlayerCoins", 0), 7) << first;
    }

    // The set saves the document loaded from the second copy plus the new key to all three places,
    // so the unusable first copy and the older third one are both replaced.
    DataHelper::SetInt("PlayerLevel", 4);
    EXPECT_EQ(Copy(0), Copy(1));
    EXPECT_EQ(Copy(1), Copy(2));
    Restart();
    EXPECT_EQ(DataHelper::GetInt("PlayerCoins", 0), 7);
    EXPECT_EQ(DataHelper::GetInt("PlayerLevel", 0), 4);
}

TEST_F(StoreTest, NoUsableCopyStartsEmptyAndLeavesTheFilesUntilTheFirstSet) {
    for (int i = 0; i < 3; ++i) WriteFile(CopyPath(i), "damaged " + std::to_string(i));
    engine::LogCapture log;

    EXPECT_EQ(DataHelper::GetInt("PlayerCoins", 5), 5);
    EXPECT_EQ(log.Count("DataHelper 创建一个空的"), 1u);
    // Reading must leave the damaged files alone; they are replaced at the set below.
    EXPECT_EQ(Copy(2), "damaged 2");

    DataHelper::SetInt("PlayerCoins", 6);
    Restart();
    EXPECT_EQ(DataHelper::GetInt("PlayerCoins", 0), 6);
}

// Numbers and texts convert both ways when the stored value fits the wanted type.
TEST_F(StoreTest, TypedReadsConvertStoredValues) {
    DataHelper::SetInt("int", 5);
    DataHelper::SetString("text5", "5");
    DataHelper::SetFloat("float", 1.5f);
    Restart();

    EXPECT_EQ(DataHelper::GetString("int", ""), "5");
    EXPECT_FLOAT_EQ(DataHelper::GetFloat("int", 0), 5.0f);
    EXPECT_EQ(DataHelper::GetInt("text5", 0), 5);
    EXPECT_FLOAT_EQ(DataHelper::GetFloat("text5", 0), 5.0f);
    // A stored number loses its fraction, 1.5 becoming 1, whereas the text "1.5" read as an int is
    // refused in the next test.
    EXPECT_EQ(DataHelper::GetInt("float", 0), 1);
    EXPECT_EQ(DataHelper::GetString("float", ""), "1.5");
}

// A value that does not convert reads as the caller's default with a log line naming
// the key; the document around it loads as stored.
TEST_F(StoreTest, ValuesThatDoNotConvertReadAsTheDefault) {
    struct Case {
        const char* stored;  // JSON of the value
        const char* read;    // "int", "float" or "string"
        const char* kind;    // as the log names it
    };
    // The refusals cover values outside the wanted type (1e20 and 99999999999 for an int, 1e300
    // for a float), texts that are not numbers of the wanted kind, "inf", null, and arrays or
    // objects read as scalars.
    const Case cases[] = {
        {R"("abc")", "int", "string"},         {"1e20", "int", "number"},
        {"-1e20", "int", "number"},            {R"("99999999999")", "int", "string"},
        {"{}", "int", "object"},               {"[1]", "int", "array"},
        {"null", "int", "null"},               {R"("1.5")", "int", "string"},
        {R"("abc")", "float", "string"},       {R"("1e300")", "float", "string"},
        {R"("inf")", "float", "string"},       {"1e300", "float", "number"},
        {R"({"a": 1})", "float", "object"},    {"{}", "string", "object"},
        {R"(["x"])", "string", "array"},
    };
    for (const Case& c : cases) {
        // The bad value stands between two good ones, so a loader that stopped at it or dropped
        // the document would lose After or Before.
        WriteFile(CopyPath(0), Encrypted(std::string(R"({"Before": 1, "Value": )") + c.stored + R"(, "After": 2})"));
        Restart();
        engine::LogCapture log;

        const std::string what = std::string(c.stored) + " read as " + c.read;
        if (std::string(c.read) == "int") {
            EXPECT_EQ(DataHelper::GetInt("Value", 7), 7) << what;
            EXPECT_TRUE(log.Contains("DataHelper GetInt Value: the stored " + std::string(c.kind) +
                                     " is not a whole number; the default 7 is used"))
                << what;
        } else if (std::string(c.read) == "float") {
            EXPECT_EQ(DataHelper::GetFloat("Value", 7.5f), 7.5f) << what;
            EXPECT_TRUE(log.Contains("DataHelper GetFloat Value: the stored " + std::string(c.kind) +
                                     " is not a number; the default 7.5 is used"))
                << what;
        } else {
            EXPECT_EQ(DataHelper::GetString("Value", "seven"), "seven") << what;
            EXPECT_TRUE(log.Contains("DataHelper GetString Value: the stored " + std::string(c.kind) +
                                     " is not a scalar; the default seven is used"))
                << what;
        }
        EXPECT_EQ(DataHelper::GetInt("Before", 0), 1) << what;
        EXPECT_EQ(DataHelper::GetInt("After", 0), 2) << what;
    }
}

TEST_F(StoreTest, DocumentTextsStayOutOfTheLog) {
    // The capture starts before the set and lasts past the restart, so it sees the lines of both
    // saving and loading.
    engine::LogCapture log;
    DataHelper::SetString("qz_userid", "user-secret-4711");
    Restart();
    EXPECT_EQ(DataHelper::GetString("qz_userid", ""), "user-secret-4711");

    EXPECT_TRUE(log.Contains("DataHelper 保存数据"));
    EXPECT_TRUE(log.Contains("DataHelper 写入数据 ("));
    EXPECT_TRUE(log.Contains("DataHelper 拿取数据 ("));
    for (const std::string& line : log.Lines()) {
        EXPECT_EQ(line.find("user-secret-4711"), std::string::npos) << line;
    }
}

// Each save writes the whole document, so the bad text is serialised again when the coins are set.
// A serialiser that threw on it would lose the coins as well; instead the byte FF is stored as
// U+FFFD, the bytes EF BF BD.
TEST_F(StoreTest, InvalidUtf8TextDoesNotStopLaterSaves) {
    DataHelper::SetString("name", "bad \xFF byte");
    DataHelper::SetInt("PlayerCoins", 9);
    Restart();
    EXPECT_EQ(DataHelper::GetInt("PlayerCoins", 0), 9);
    EXPECT_EQ(DataHelper::GetString("name", ""), "bad \xEF\xBF\xBD byte");
}

// A disk that fills up after the first good save.
class FullDisk final : public engine::FileOps {
public:
    // Fails as write(2) does on a full disk, with -1 and errno set, and before any byte reaches
    // the file.
    ssize_t Write(int fd, const void* data, std::size_t size) override {
        if (full) {
            errno = ENOSPC;
            return -1;
        }
        return FileOps::Write(fd, data, size);
    }
    // Switched by the test while the storage uses the same object, which is why the disk is held
    // by a shared pointer.
    bool full = false;
};

// A failed save must leave the previous copies byte for byte as they were, and saving must work
// again once there is room.
TEST_F(StoreTest, FullDiskNeverReplacesAGoodCopy) {
    auto disk = std::make_shared<FullDisk>();
    UseStorage(disk);
    DataHelper::SetString("PlayerName", "short");
    const std::string good[] = {Copy(0), Copy(1), Copy(2)};

    disk->full = true;
    engine::LogCapture log;
    DataHelper::SetString("PlayerName", std::string(3000, 'x'));

    for (int i = 0; i < 3; ++i) EXPECT_EQ(Copy(i), good[i]) << "copy " << i;
    // One failure for each copy: an error on the first does not stop the attempts on the other
    // two.
    EXPECT_EQ(log.Count("Storage: cannot write"), 3u);
    std::size_t entries = 0;
    // Directories are not counted, so the three copies are the whole expected sum.
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) entries += !entry.is_directory();
    EXPECT_EQ(entries, 3u) << "a temporary file was left behind";

    // The long text existed in memory alone, so after the restart the last value that reached the
    // disk comes back.
    Restart();
    EXPECT_EQ(DataHelper::GetString("PlayerName", ""), "short");

    disk->full = false;
    DataHelper::SetString("PlayerName", "after");
    Restart();
    EXPECT_EQ(DataHelper::GetString("PlayerName", ""), "after");
}

// Replacement is tried with longer, shorter and differently typed values. The final text is
// compared in full, which fixes the order of the keys, the two-space indent and the absence of a
// newline at the end.
TEST_F(StoreTest, ReplacedValuesKeepTheirPlaceWhateverTheirTypes) {
    DataHelper::SetString("Ticket", std::string(40, 't'));
    DataHelper::SetInt("PlayerLevel", 3);
    DataHelper::SetString("Ticket", "short");  // a long text shortened in place
    DataHelper::SetString("PlayerLevel", std::string(30, 'l'));
    DataHelper::SetFloat("Ticket", 0.5f);
    DataHelper::SetString("Ticket", "back to text");

    Restart();
    EXPECT_EQ(DataHelper::GetString("Ticket", ""), "back to text");
    EXPECT_EQ(DataHelper::GetString("PlayerLevel", ""), std::string(30, 'l'));
    EXPECT_EQ(AES::DecryptByAES(Copy(0), kKey),
              "{\n  \"Ticket\": \"back to text\",\n  \"PlayerLevel\": \"" + std::string(30, 'l') + "\"\n}");
}

// The names and the cipher follow the settings and the device as they are at each save,
// from any layer, even after many saves under the previous ones.
TEST_F(StoreTest, SavesFollowChangesOfTheKeyIvAndIdentifier) {
    const std::string otherKey = "Zr8vLq2mWc5nTb1x";
    const std::string otherIv = "Hd6sPy0uKe4jNa9f";
    // Works out the expected names on its own from the identifier and key. The IV is still the one
    // in force when it is called, so it must run under the same settings as the CopyNames call it
    // is compared with.
    auto namesFor = [](const std::string& identifier, const std::string& key) {
        const std::string t = AES::EncryptByAES(identifier, key);
        const std::size_t n = t.size() / 3;
        return std::array<std::string, 3>{t.substr(0, n), t.substr(n, n), t.substr(2 * n, n)};
    };
    DataHelper::SetInt("PlayerCoins", 1);
    DataHelper::SetInt("PlayerCoins", 2);

    Services::Settings().Set("store_key", otherKey);
    DataHelper::SetInt("PlayerCoins", 3);
    EXPECT_EQ(DataHelper::CopyNames(), namesFor("com.tolv.racer", otherKey));
    // The new key changes both the file names and the contents, so the copy is found under the new
    // name and decrypted with the new key.
    EXPECT_EQ(AES::DecryptByAES(ReadFile(dir_ / DataHelper::CopyNames()[2]), otherKey),
              "{\n  \"PlayerCoins\": 3\n}");

    auto device = std::make_unique<engine::TestDevice>();
    device->applicationId = "com.tolv.racer.two";
    Services::Install(std::move(device));
    // A new identifier changes the names alone; the contents still open with the same key.
    DataHelper::SetInt("PlayerCoins", 4);
    EXPECT_EQ(DataHelper::CopyNames(), namesFor("com.tolv.racer.two", otherKey));
    EXPECT_EQ(AES::DecryptByAES(Copy(0), otherKey), "{\n  \"PlayerCoins\": 4\n}");

    // The process environment, read again at every save.
    Services::Install(std::make_unique<engine::Settings>(
        std::map<std::string, std::string>{{"store_key", kKey}, {"store_iv", "Wp3kRt9mQx2bLv7N"}}));
    // While it is set, the variable takes precedence over the store_iv given in the map above.
    ASSERT_EQ(setenv("CARMERGE_STORE_IV", otherIv.c_str(), 1), 0);
    DataHelper::SetInt("PlayerCoins", 5);
    // Read before the variable is removed, because the name of the copy is encrypted with the IV
    // too and would differ afterwards.
    const std::string underEnvironmentIv = Copy(1);
    ASSERT_EQ(unsetenv("CARMERGE_STORE_IV"), 0);
    // The same value is saved again, so a difference between the two texts can come from the IV
    // alone.
    DataHelper::SetInt("PlayerCoins", 5);
    EXPECT_NE(Copy(1), underEnvironmentIv) << "the IV of the environment was kept after it was removed";
    EXPECT_EQ(AES::DecryptByAES(Copy(1), kKey), "{\n  \"PlayerCoins\": 5\n}");
    // DecryptByAES takes the IV in force at the call, so the variable must be back before the
    // earlier text can be opened.
    ASSERT_EQ(setenv("CARMERGE_STORE_IV", otherIv.c_str(), 1), 0);
    EXPECT_EQ(AES::DecryptByAES(underEnvironmentIv, kKey), "{\n  \"PlayerCoins\": 5\n}");
    // The environment belongs to the whole process and would otherwise reach later tests.
    ASSERT_EQ(unsetenv("CARMERGE_STORE_IV"), 0);
}

}  // namespace
