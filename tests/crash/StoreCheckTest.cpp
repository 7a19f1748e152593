// The checker the crash campaign and the corruption matrix trust: if it called a damaged
// copy intact, or read the wrong facts, both would pass whatever the game did. It runs
// as they run it, a separate program on a data folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/services/Services.h"
#include "frame/ProcessState.h"
#include "state/AES.h"
#include "state/DataHelper.h"

namespace {

// Runs the checker as a separate program on a temporary folder and compares its JSON report with
// copies whose state is known. The fixture takes the key and the three copy names from the game's
// own settings and helpers, so the files look as the game writes them. A test puts text, or
// nothing, in each copy, calls the checker and reads the state of every copy, the facts a start
// would load and any temporary files left over.
const std::filesystem::path kChecker = CARMERGE_BINARY_DIR "/tools/store_check/store_check";
const std::filesystem::path kSettings = CARMERGE_SOURCE_DIR "/data/settings.json";

// Each test gets its own folder, and the process state is reset before and after so that nothing
// carries over between tests.
class StoreCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The checker is a separate build target, so a build without it skips these tests and does
        // not fail them.
        if (!std::filesystem::exists(kChecker)) GTEST_SKIP() << "store_check is not built";
        ResetProcessState();
        engine::Services::Install(std::make_unique<engine::Settings>(engine::Settings::FromFile(kSettings)));
        // The key is read from the services, so the settings have to be installed first.
        key_ = engine::Services::Settings().GetString("store_key");
        names_ = DataHelper::CopyNames();
        char pattern[] = "/tmp/store-check-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        ResetProcessState();
        // The folder name is still empty when the set-up was skipped or failed before making one.
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    // A copy's text; nothing for a copy that is not there.
    void Put(int index, const std::optional<std::string>& text) const {
        const std::filesystem::path path = dir_ / names_[index];
        if (!text) {
            std::filesystem::remove(path);
            return;
        }
        std::ofstream(path, std::ios::binary) << *text;
    }
    // Encrypts with the store's own key, so that any fault in a copy lies in the plain text and
    // not in the cipher.
    std::string Cipher(const std::string& plain) const { return AES::EncryptByAES(plain, key_); }

    nlohmann::json Check() const {
        const std::string command = kChecker.string() + " --data-dir " + dir_.string() + " --data-root " +
                                    kSettings.parent_path().string();
        // The pipe is closed by pclose when the pointer goes out of scope, also when parsing below
        // throws.
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        std::string out;
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
        // No output or broken output throws here, so a checker that failed to start cannot pass as
        // a clean report.
        return nlohmann::json::parse(out);
    }

    std::string key_;
    std::array<std::string, 3> names_;
    std::filesystem::path dir_;
};

TEST_F(StoreCheckTest, TellsEachCopysStateAndWhichOneAStartLoads) {
    const std::string first = R"({"PlayerLevel":3})";
    const std::string second = R"({"PlayerLevel":5})";
    std::string deep = "1";
    // The loop runs kMaxDepth + 1 times, so the arrays alone already exceed the limit by one level
    // before the object around them is counted.
    for (int i = 0; i <= DataHelper::kMaxDepth; ++i) deep = "[" + deep + "]";
    struct Case {
        std::array<std::optional<std::string>, 3> copies;
        std::vector<std::string> states;
        std::optional<int> loadedLevel;  // none: a start loads nothing
        bool equal;
    };
    // A start loads the first intact copy in order. In the second case copies 0 and 1 are
    // unusable, so the level is 5 from copy 2; in the last, copy 1 gives 5 although copy 2 is
    // intact with 3. Text that decrypts and parses is still refused when it is not an object, as
    // with the array.
    const std::vector<Case> cases = {
        {{Cipher(first), Cipher(first), Cipher(first)}, {"intact", "intact", "intact"}, 3, true},
        {{std::nullopt, AES::EncryptByAES(first, "q8Zt3mWx7Lp2Vn6R"), Cipher(second)},
         {"missing", "not-decrypted", "intact"}, 5, false},
        {{std::string(), Cipher(R"({"PlayerLevel":)"), Cipher("[1]")}, {"empty", "not-json", "not-object"},
         std::nullopt, false},
        {{Cipher(R"({"a":)" + deep + "}"), Cipher(second), Cipher(first)}, {"too-deep", "intact", "intact"}, 5,
         false},
    };
    for (const Case& c : cases) {
        // All three copies are rewritten or removed each time, so no file of the previous case
        // remains.
        for (int i = 0; i < 3; ++i) Put(i, c.copies[i]);
        const nlohmann::json report = Check();
        std::vector<std::string> states;
        for (const auto& copy : report["copies"]) states.push_back(copy["state"]);
        EXPECT_EQ(states, c.states);
        EXPECT_EQ(report["all_intact_and_equal"], c.equal);
        if (c.loadedLevel) {
            EXPECT_EQ(report["loads"]["level"], *c.loadedLevel);
        } else {
            EXPECT_TRUE(report["loads"].is_null());
        }
    }
}

TEST_F(StoreCheckTest, ReadsTheFactsAsTheGameLoadsThemAndListsLeftTemporaryFiles) {
    // A damaged value reads as the game's default, not as what the file holds.
    Put(0, Cipher(R"({"PlayerCoins":"1500.5","PlayerCoinsUnit":2,"PlayerDiamonds":"many","PlayerLevel":4,)"
                  R"("PlayerExp":20,"PlayerLevelUnlocked":9,"PlayerTimeOnline":"12/25/2026 10:00:00"})"));
    // With the other two copies absent, the facts can only come from copy 0.
    Put(1, std::nullopt);
    Put(2, std::nullopt);
    // A leftover is recognised by a dot, a copy's name, a number and the ending .tmp; the other
    // file has the ending but no copy's name, and must not be listed.
    const std::string temporary = "." + names_[1] + ".4242.tmp";
    std::ofstream(dir_ / temporary) << "half a write";
    std::ofstream(dir_ / ".unrelated.tmp") << "not ours";

    const nlohmann::json report = Check();
    const nlohmann::json& facts = report["loads"];
    EXPECT_EQ(facts["coins"]["value"], 1500.5);
    EXPECT_EQ(facts["coins"]["unit"], 2);
    // Unit 2 adds 6 to the logarithm, so 1500.5 gives about 6 + 3.176 = 9.176.
    EXPECT_NEAR(facts["coins"]["log10"].get<double>(), 6 + std::log10(1500.5), 1e-9);
    // The stored text "many" is no number, so the default 0 is reported.
    EXPECT_EQ(facts["gems"], 0);
    EXPECT_EQ(facts["level"], 4);
    EXPECT_EQ(facts["exp"], 20);
    EXPECT_EQ(facts["highest_car_level"], 9);
    EXPECT_EQ(facts["time_online"], "12/25/2026 10:00:00");
    // The copy's own facts must equal the loaded ones, as it is the copy that a start uses.
    EXPECT_EQ(report["copies"][0]["facts"], facts);
    EXPECT_EQ(report["temporary_files"], nlohmann::json::array({temporary}));
}

}  // namespace
