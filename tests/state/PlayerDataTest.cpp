/*
 * Checks how the player data starts, saves and loads against real encrypted files in a temporary
 * directory. A test changes a static field, calls its saver, and looks in DataHelper for the
 * stored key and value. Restart() then drops the in-memory state and loads again, so a field that
 * still holds its value must have come from the files. The fixture fixes the clock and the device
 * language because the default online time and language depend on them. PlayerData and DataHelper
 * keep static state shared by the whole process, so the fixture resets it before and after each
 * test.
 */
#include "state/PlayerData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/services/Services.h"
#include "frame/ProcessState.h"
#include "state/AES.h"
#include "state/DataHelper.h"
#include "state/Helper.h"

namespace {

using engine::Services;

// A store of real files in a temporary data directory, a fixed clock and a device
// whose language the test picks; the player data starts as in a new process.
class PlayerDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessState();
        char pattern[] = "/tmp/player-data-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // The "data" subdirectory is only named here, not created. A test can therefore tell from
        // its absence that nothing was written.
        dir_ = std::filesystem::path(pattern) / "data";
        Services::Install(std::make_unique<engine::Settings>(
            std::map<std::string, std::string>{{"store_key", "h4nq8rvw2yjc6tpx"},
                                               {"store_iv", "Wp3kRt9mQx2bLv7N"},
                                               {"data_dir", dir_.string()}},
            nullptr));
        UseDeviceLanguage("en-US");
        Services::Install(std::make_unique<engine::DesktopStorage>(dir_));
        // 14 March 2024, 09:26:53 UTC.
        Services::Install(
            std::make_unique<engine::TestClock>(std::chrono::system_clock::time_point(std::chrono::seconds(1710408413))));
    }

    void TearDown() override {
        ResetProcessState();
        // Removes the directory made by mkdtemp, which is the parent of dir_; removing dir_ alone
        // would leave an empty directory behind on each run.
        std::filesystem::remove_all(dir_.parent_path());
    }

    static void UseDeviceLanguage(const std::string& language) {
        auto device = std::make_unique<engine::TestDevice>();
        device->language = language;
        Services::Install(std::move(device));
    }

    // A new process: the statics back to their start values, the document read again
    // from the files, then the player data loaded.
    static void Restart() {
        // No service is installed anew here, so the storage, the clock and the device chosen by
        // the test hold across the restart. Both resets come before Load(), which would otherwise
        // find values left in memory.
        DataHelper::ResetForTests();
        PlayerData::ResetForTests();
        PlayerData::Load();
    }

    // A missing directory and an empty one both count as having no files.
    bool DataDirectoryHasFiles() const {
        return std::filesystem::exists(dir_) && !std::filesystem::is_empty(dir_);
    }

    std::filesystem::path dir_;
    engine::World world_;
};

TEST_F(PlayerDataTest, FreshStoreLoadsTheDefaultsAndWritesNothing) {
    PlayerData::Load();

    EXPECT_EQ(PlayerData::Coins, 0);
    EXPECT_EQ(PlayerData::CoinUnit, 0);
    EXPECT_EQ(PlayerData::Coca, 0);
    EXPECT_EQ(PlayerData::CocaUnit, 0);
    EXPECT_EQ(PlayerData::Diamonds, 0);
    EXPECT_EQ(PlayerData::Level, 1);
    EXPECT_EQ(PlayerData::Exp, 0);
    EXPECT_EQ(PlayerData::LastLevelUnlocked, 1);
    EXPECT_EQ(PlayerData::TotalTimeSpeedUp, 0);
    EXPECT_EQ(PlayerData::TotalTimeMoreCash, 0);
    EXPECT_EQ(PlayerData::TotalTimeMultiRewardCoins, 0);
    EXPECT_EQ(PlayerData::_LastNumberTurnSpin, 3);
    EXPECT_FALSE(PlayerData::IsWatchAdsForSpin);
    EXPECT_FALSE(PlayerData::IsOpenRate());
    EXPECT_EQ(PlayerData::DefaultLanguage, "en");

    // The online time defaults to the clock's current time, while the stamps below default to a
    // fixed past date without a time of day.
    EXPECT_EQ(PlayerData::_LastTimeOnline, "03/14/2024 09:26:53") << "first start must pay no offline earnings";
    for (const std::string* stamp :
         {&PlayerData::_LastTimeForSpeedUp, &PlayerData::_LastTimeForMoreCash,
          &PlayerData::_LastTimeMultiRewardCoins, &PlayerData::_LastTimeSpinLucky,
          &PlayerData::_LastTimeWatchAdsForFreeDiamonds, &PlayerData::_LastTimeAppearBonusCurrency,
          &PlayerData::_LastTimeDailyQuest}) {
        EXPECT_EQ(*stamp, "01/01/2000");
    }

    // Pairs each list with the length it must have after a load from an empty store.
    const struct {
        const std::vector<int>* list;
        std::size_t size;
    } lists[] = {{&PlayerData::ShopItemProfitPercent, 30}, {&PlayerData::ShopItemUpgradeProfitPercent, 30},
                 {&PlayerData::TutorialId, 10},            {&PlayerData::MissionId, 11},
                 {&PlayerData::MissionLevel, 11},          {&PlayerData::EquipmentUpgrade, 7}};
    // Comparing with a vector of zeros checks the length and every entry at once.
    for (const auto& [list, size] : lists) EXPECT_EQ(*list, std::vector<int>(size, 0));

    // A cell that was never stored reads as -1, which keeps it apart from a stored 0.
    EXPECT_EQ(PlayerData::LoadLevelItemStatic(0, 0), -1);
    EXPECT_EQ(PlayerData::LoadItemMoving(4, 2), -1);
    // Checked after the cell reads as well, so neither Load() nor the two cell readers may store
    // the defaults they return.
    EXPECT_FALSE(DataDirectoryHasFiles()) << "loading wrote to the store";
}

TEST_F(PlayerDataTest, DefaultLanguageIsVietnameseOnlyOnAVietnameseDevice) {
    UseDeviceLanguage("vi-VN");
    PlayerData::Load();
    EXPECT_EQ(PlayerData::DefaultLanguage, "vi");

    // Nothing saved the language, so the second load must ask the device again. Had the first load
    // stored "vi", the restart would read that back and the check below would fail.
    UseDeviceLanguage("de-DE");
    Restart();
    EXPECT_EQ(PlayerData::DefaultLanguage, "en");
}

TEST_F(PlayerDataTest, ScalarSavesWriteTheirKeysAndLoadReadsThemBack) {
    // One row ties a key to its static field and its saver, so the same loops can save, check and
    // reload them all.
    struct IntRow {
        const char* key;
        int* field;
        void (*save)();
    };
    const IntRow ints[] = {
        {"PlayerDiamonds", &PlayerData::Diamonds, &PlayerData::SaveDiamonds},
        {"PlayerLevel", &PlayerData::Level, &PlayerData::SaveLevel},
        {"PlayerExp", &PlayerData::Exp, &PlayerData::SaveExp},
        {"PlayerLevelUnlocked", &PlayerData::LastLevelUnlocked, &PlayerData::SaveUnlockItemLevel},
        {"PlayerTotalTimeSpeedUp", &PlayerData::TotalTimeSpeedUp, &PlayerData::SaveTotalTimeSpeedUp},
        {"PlayerTotalTimeMoreCash", &PlayerData::TotalTimeMoreCash, &PlayerData::SaveTotalTimeMoreCash},
        {"PlayerTotalTimeMultiRewardCoins", &PlayerData::TotalTimeMultiRewardCoins,
         &PlayerData::SaveTotalTimeMultiRewardCoins},
        {"PlayerNumberTurnSpin", &PlayerData::_LastNumberTurnSpin, &PlayerData::SaveNumberTurnSpin},
    };
    struct TextRow {
        const char* key;
        std::string* field;
        void (*save)();
    };
    const TextRow texts[] = {
        {"PlayerTimeSpeedUp", &PlayerData::_LastTimeForSpeedUp, &PlayerData::SaveTimeForSpeedUp},
        {"PlayerTimeMoreCash", &PlayerData::_LastTimeForMoreCash, &PlayerData::SaveTimeForMoreCash},
        {"PlayerMultiRewardCoins", &PlayerData::_LastTimeMultiRewardCoins,
         &PlayerData::SaveLastTimeMultiRewardCoins},
        {"PlayerTimeOnline", &PlayerData::_LastTimeOnline, &PlayerData::SaveLastTimeOnline},
        {"PlayerTimeSpin", &PlayerData::_LastTimeSpinLucky, &PlayerData::SaveLastTimeSpinLucky},
        {"PlayerTimeWatchAdsFreeDiamonds", &PlayerData::_LastTimeWatchAdsForFreeDiamonds,
         &PlayerData::SaveLastTimeWatchAdsForFreeDiamonds},
        {"PlayerAppearCurrency", &PlayerData::_LastTimeAppearBonusCurrency,
         &PlayerData::SaveLastTimeAppearBonusCurrency},
        {"PlayerTimeDailyQuest", &PlayerData::_LastTimeDailyQuest, &PlayerData::SaveTimeDailyQuest},
        {"PlayerLanguage", &PlayerData::DefaultLanguage, &PlayerData::SaveDefaultLanguage},
    };
    PlayerData::Load();

    // Each row gets its own number, 41 for the first up to 48 for the eighth. A saver that writes
    // the wrong field or key therefore shows up as a wrong value.
    int value = 40;
    for (const IntRow& row : ints) {
        *row.field = ++value;
        row.save();
        // The fallback -1 is never among the saved numbers, so a key that was not written fails
        // here.
        EXPECT_EQ(DataHelper::GetInt(row.key, -1), value) << row.key;
    }
    // Each text contains its own key, which exposes two fields stored under each other's keys.
    for (const TextRow& row : texts) {
        *row.field = std::string("text of ") + row.key;
        row.save();
        EXPECT_EQ(DataHelper::GetString(row.key, ""), *row.field) << row.key;
    }
    // This saver takes the new state as its argument, and the flag is stored as the integer 1.
    PlayerData::SaveSateWatchAdsForSpin(true);
    EXPECT_EQ(DataHelper::GetInt("PlayerWatchForSpin", -1), 1);
    // The overload with an argument stores the flag; the one without an argument, used after the
    // restart, reads it.
    PlayerData::IsOpenRate(true);
    EXPECT_EQ(DataHelper::GetInt("RateOpened", -1), 1);
    PlayerData::SaveTotalItemMoving(6);
    EXPECT_EQ(DataHelper::GetInt("PlayerTotalItemMoving", -1), 6);

    Restart();
    // Counting from 40 again in the same row order yields the same numbers that were saved, so the
    // order of the rows must not change between the two loops.
    value = 40;
    for (const IntRow& row : ints) EXPECT_EQ(*row.field, ++value) << row.key;
    for (const TextRow& row : texts) EXPECT_EQ(*row.field, std::string("text of ") + row.key) << row.key;
    EXPECT_TRUE(PlayerData::IsWatchAdsForSpin);
    EXPECT_TRUE(PlayerData::IsOpenRate());
}

// The coin and coca balances share one saving rule on their own fields and keys.
struct AmountCase {
    const char* name;
    // These point at PlayerData's static fields, so the case stays valid when Restart() resets and
    // reloads them.
    double* value;
    int* unit;
    void (*save)();
    const char* keyValue;
    const char* keyUnit;
};
// Keeps test listings readable instead of dumping the pointers.
void PrintTo(const AmountCase& c, std::ostream* os) { *os << c.name; }

// PlayerDataTest is a plain fixture, so the parameter comes from WithParamInterface; SetUp(),
// TearDown() and Restart() are inherited unchanged.
class AmountSavingTest : public PlayerDataTest, public ::testing::WithParamInterface<AmountCase> {};

// The value is written when its whole part differs from the one saved before, however small the
// step. Going from 12.3 to 12.9 keeps 12 and is skipped, while going from 12.3 to 13.0 is a step
// of only 0.7 but turns 12 into 13 and is written. The unit is compared and written on its own.
TEST_P(AmountSavingTest, WritesOnlyWhenTheWholePartOrTheUnitChanges) {
    const AmountCase& c = GetParam();
    PlayerData::Load();

    *c.value = 12.3;
    c.save();
    *c.value = 12.9;
    c.save();
    // The field in memory still holds 12.9, so only a reload shows which amount reached the store.
    Restart();
    EXPECT_DOUBLE_EQ(*c.value, 12.3) << "a change below one whole step was written";

    *c.value = 13.0;
    c.save();
    // A whole amount is stored without a decimal point or trailing zeros.
    EXPECT_EQ(DataHelper::GetString(c.keyValue, ""), "13");
    // The unit has been 0 since the load, so its key must still be absent and the fallback -1
    // comes back.
    EXPECT_EQ(DataHelper::GetInt(c.keyUnit, -1), -1) << "an unchanged unit was written";
    Restart();
    EXPECT_DOUBLE_EQ(*c.value, 13.0);

    *c.value = 999999.5;
    c.save();
    *c.value = 1000.0005;
    *c.unit = 1;
    // Here the whole part falls from 999999 to 1000 while the unit rises from 0 to 1, so one save
    // has to write both keys.
    c.save();
    EXPECT_EQ(DataHelper::GetString(c.keyValue, ""), "1000.0005");
    Restart();
    EXPECT_DOUBLE_EQ(*c.value, 1000.0005);
    EXPECT_EQ(*c.unit, 1);

    // Only the unit changes: only the unit is written.
    *c.value = 1000.7;
    *c.unit = 2;
    c.save();
    Restart();
    // The whole part stayed 1000, so the stored fraction is still .0005 and the .7 is lost at the
    // restart.
    EXPECT_DOUBLE_EQ(*c.value, 1000.0005);
    EXPECT_EQ(*c.unit, 2);

    *c.value = 123456.789012345678;
    c.save();
    // Six digits stand before the point, which leaves nine after it: .789012345678 rounds to
    // .789012346.
    EXPECT_EQ(DataHelper::GetString(c.keyValue, ""), "123456.789012346") << "not 15 significant digits";
}

// The last argument names each instance after its case, so a failure reads as Coins or Coca
// instead of an index.
INSTANTIATE_TEST_SUITE_P(
    Balances, AmountSavingTest,
    ::testing::Values(AmountCase{"Coins", &PlayerData::Coins, &PlayerData::CoinUnit, &PlayerData::SaveCoins,
                                 "PlayerCoins", "PlayerCoinsUnit"},
                      AmountCase{"Coca", &PlayerData::Coca, &PlayerData::CocaUnit, &PlayerData::SaveCoca,
                                 "PlayerCoca", "PlayerCocaUnit"}),
    [](const ::testing::TestParamInfo<AmountCase>& info) { return std::string(info.param.name); });

TEST_F(PlayerDataTest, UnparsableAmountTextLoadsAsZeroWithALogLine) {
    // The texts cover a comma as decimal separator, plain letters, nothing at all, a word that
    // many number parsers accept, and a number too large for a double.
    for (const std::string text : {"12,5", "abc", "", "nan", "1e999"}) {
        DataHelper::SetString("PlayerCoins", text);
        DataHelper::SetString("PlayerCoca", "7.5");
        DataHelper::SetInt("PlayerLevel", 4);
        // Created after the three writes and anew for each text, so the line found below comes
        // from this restart.
        engine::LogCapture log;

        Restart();

        EXPECT_EQ(PlayerData::Coins, 0) << text;
        EXPECT_TRUE(log.Contains("\"PlayerCoins\" is not a number: \"" + text + "\"")) << text;
        // Coca and the level are stored beside the bad text to show that the load carries on past
        // it.
        EXPECT_DOUBLE_EQ(PlayerData::Coca, 7.5) << "the rest of the load went wrong for " << text;
        EXPECT_EQ(PlayerData::Level, 4) << text;
    }
}

// A damaged value of any kind of player key loads as that key's default with a log
// line naming the key; the rest of the document loads as stored, and the load never
// throws (an exception here ended the game at every start).
TEST_F(PlayerDataTest, DamagedValuesLoadAsTheirDefaultsAndKeepTheRest) {
    struct Case {
        const char* key;
        const char* stored;                  // JSON of the damaged value
        // A function rather than a value, because the field must be read after the restart and not
        // when the table is built.
        std::function<std::string()> field;  // the loaded value, as text
        std::string expected;                // the key's default
    };
    // These helpers capture only the pointer, so the returned function reads whatever the field
    // holds at the time of the call.
    auto number = [](const auto* field) { return [field] { return std::to_string(*field); }; };
    auto text = [](const std::string* field) { return [field] { return *field; }; };
    auto entry = [](const std::vector<int>* list, std::size_t index) {
        // A list that came back too short gives "none" and a failed comparison instead of a read
        // past its end.
        return [list, index] { return list->size() > index ? std::to_string((*list)[index]) : "none"; };
    };
    // The rows mix wrong JSON types with numbers that do not fit an int: 1e20 as a JSON number,
    // and 99999999999 as text, which is above 2147483647. Each expected default is the one a fresh
    // store gives.
    const Case cases[] = {
        {"PlayerLevel", R"("abc")", number(&PlayerData::Level), "1"},
        {"PlayerLevel", "1e20", number(&PlayerData::Level), "1"},
        {"PlayerLevel", "{}", number(&PlayerData::Level), "1"},
        {"PlayerDiamonds", "[3]", number(&PlayerData::Diamonds), "0"},
        {"PlayerExp", R"("99999999999")", number(&PlayerData::Exp), "0"},
        {"PlayerNumberTurnSpin", "null", number(&PlayerData::_LastNumberTurnSpin), "3"},
        {"PlayerCoinsUnit", R"("x")", number(&PlayerData::CoinUnit), "0"},
        {"PlayerCoins", "{}", [] { return std::to_string(PlayerData::Coins); }, std::to_string(0.0)},
        {"PlayerCoca", "[1]", [] { return std::to_string(PlayerData::Coca); }, std::to_string(0.0)},
        {"PlayerLanguage", "{}", text(&PlayerData::DefaultLanguage), "en"},
        {"PlayerTimeSpin", "{}", text(&PlayerData::_LastTimeSpinLucky), "01/01/2000"},
        {"PlayerTimeOnline", "[]", text(&PlayerData::_LastTimeOnline), "03/14/2024 09:26:53"},
        {"PlayerWatchForSpin", R"("x")", [] { return std::to_string(PlayerData::IsWatchAdsForSpin); }, "0"},
        {"RateOpened", "{}", [] { return std::to_string(PlayerData::IsOpenRate()); }, "0"},
        {"ShopBuyTimeItem-3", R"("x")", entry(&PlayerData::ShopItemProfitPercent, 3), "0"},
        {"TutorialId-2", "1e20", entry(&PlayerData::TutorialId, 2), "0"},
        {"MissionLevel-1", "{}", entry(&PlayerData::MissionLevel, 1), "0"},
        {"EquipmentUpgrade-6", "[]", entry(&PlayerData::EquipmentUpgrade, 6), "0"},
        {"ItemStatic-0-0", R"("x")", [] { return std::to_string(PlayerData::LoadLevelItemStatic(0, 0)); }, "-1"},
        {"ItemMoving-1-2", "{}", [] { return std::to_string(PlayerData::LoadItemMoving(1, 2)); }, "-1"},
    };
    for (const Case& c : cases) {
        // The damaged key sits between sound ones, for example {"PlayerTotalTimeSpeedUp": 30,
        // "PlayerLevel": "abc", "MissionId-1": 7, "ItemStatic-2-1": 4}. The text is assembled by
        // hand because the savers could not produce such values.
        const std::string document = std::string(R"({"PlayerTotalTimeSpeedUp": 30, ")") + c.key + "\": " +
                                     c.stored + R"(, "MissionId-1": 7, "ItemStatic-2-1": 4})";
        const std::string cipher = AES::EncryptByAES(document, "h4nq8rvw2yjc6tpx");
        // The files are written directly here, before the store has saved anything, and an
        // ofstream does not create a missing directory.
        std::filesystem::create_directories(dir_);
        // Every copy gets the same damaged document, so the load cannot fall back on an intact
        // one. Each temporary stream closes at the end of its statement, which puts the text in
        // the file before the restart.
        for (const std::string& name : DataHelper::CopyNames()) std::ofstream(dir_ / name) << cipher;
        engine::LogCapture log;

        EXPECT_NO_THROW(Restart()) << c.key << " = " << c.stored;
        // Runs before the log is checked, because for the board cells this call is itself a read
        // of the damaged key.
        EXPECT_EQ(c.field(), c.expected) << c.key << " = " << c.stored;
        // The space before the key and the colon after it keep a line about PlayerCoinsUnit from
        // passing as one about PlayerCoins.
        EXPECT_TRUE(log.Contains(std::string(" ") + c.key + ": the stored ")) << "no log line names " << c.key;
        EXPECT_EQ(PlayerData::TotalTimeSpeedUp, 30) << c.key << " = " << c.stored;
        EXPECT_EQ(PlayerData::GetMissionValue(1), 7) << c.key << " = " << c.stored;
        EXPECT_EQ(PlayerData::LoadLevelItemStatic(2, 1), 4) << c.key << " = " << c.stored;
    }
}

// Levels count from 1 while lists and keys count from 0: level 31 is entry 30 and key
// "ShopBuyTimeItem-30". Saving it makes the list one longer than the 30 entries a load creates.
TEST_F(PlayerDataTest, LevelCountersGrowPastThirtyButOnlyThirtyAreReadBack) {
    struct Counter {
        void (*save)(int, int);
        int (*get)(int);
        std::vector<int>* list;
        const char* key30;
    };
    const Counter counters[] = {
        {&PlayerData::SaveItemProfitCoefficient, &PlayerData::GetNumberBuyItemProfitCoefficient,
         &PlayerData::ShopItemProfitPercent, "ShopBuyTimeItem-30"},
        {&PlayerData::SaveItemUpgradeProfitCoefficient, &PlayerData::GetNumberUpgradeItemProfitCoefficient,
         &PlayerData::ShopItemUpgradeProfitPercent, "ShopUpgradeTimeItem-30"},
    };
    PlayerData::Load();

    for (const Counter& c : counters) {
        c.save(5, 3);
        c.save(31, 2);
        // An ASSERT, because the next line indexes entry 30 and must not run on a shorter list.
        ASSERT_EQ(c.list->size(), 31u) << c.key30;
        EXPECT_EQ((*c.list)[30], 2);
        EXPECT_EQ(c.get(31), 2);
        EXPECT_EQ(DataHelper::GetInt(c.key30, -1), 2);
    }

    Restart();
    for (const Counter& c : counters) {
        EXPECT_EQ(c.list->size(), 30u) << c.key30;
        EXPECT_EQ(c.get(5), 3) << c.key30;
        // The count 2 was stored under index 30, but a load reads indexes 0 to 29, and a level
        // beyond the list counts as 0.
        EXPECT_EQ(c.get(31), 0) << "level 31 is not read at load";
    }
}

// Unlike the level counters, these ids index their lists directly, and the lists never grow. The
// ids saved first include the last valid ones: 10 of 11 missions, 6 of 7 equipment entries and 9
// of 10 tutorials.
TEST_F(PlayerDataTest, IdListsKeepTheirEntriesAndRefuseIdsOutsideTheTable) {
    PlayerData::Load();
    PlayerData::SaveMissionValue(10, 42);
    PlayerData::SaveMissionLevel(3, 2);
    PlayerData::SaveEquipmentUpgrade(6, 4);
    PlayerData::SaveTutorial(9, 1);
    EXPECT_EQ(DataHelper::GetInt("MissionId-10", -1), 42);
    EXPECT_EQ(DataHelper::GetInt("EquipmentUpgrade-6", -1), 4);

    // One id just past the end and one below zero: both calls must return without storing a key or
    // resizing the list.
    PlayerData::SaveEquipmentUpgrade(7, 9);
    PlayerData::SaveMissionValue(-1, 9);
    EXPECT_EQ(DataHelper::GetInt("EquipmentUpgrade-7", -1), -1);
    EXPECT_EQ(PlayerData::EquipmentUpgrade.size(), 7u);

    Restart();
    EXPECT_EQ(PlayerData::GetMissionValue(10), 42);
    EXPECT_EQ(PlayerData::GetMissionLevel(3), 2);
    EXPECT_EQ(PlayerData::GetEquipmentUpgrade(6), 4);
    EXPECT_TRUE(PlayerData::IsTutorialCompleted(9));
    // Reading an id outside the table gives 0, the same as an entry that was never saved.
    EXPECT_EQ(PlayerData::GetEquipmentUpgrade(7), 0);
}

TEST_F(PlayerDataTest, StoredFlagsAreTrueOnlyForOne) {
    // Besides 1 and 0, the values include other nonzero numbers, which a plain test for nonzero
    // would wrongly take as true.
    const int stored[] = {1, 2, -1, 0, 5};
    PlayerData::Load();
    for (int id = 0; id < 5; ++id) PlayerData::SaveTutorial(id, stored[id]);

    for (int value : stored) {
        // Written through DataHelper because the flags' own savers take a bool and could not store
        // 2, -1 or 5.
        DataHelper::SetInt("PlayerWatchForSpin", value);
        DataHelper::SetInt("RateOpened", value);
        Restart();
        EXPECT_EQ(PlayerData::IsWatchAdsForSpin, value == 1) << value;
        EXPECT_EQ(PlayerData::IsOpenRate(), value == 1) << value;
    }
    // The tutorial values were saved once before the loop, so by now they have been through five
    // restarts.
    for (int id = 0; id < 5; ++id) EXPECT_EQ(PlayerData::IsTutorialCompleted(id), stored[id] == 1) << stored[id];
}

TEST_F(PlayerDataTest, BoardCellsUseColumnThenRow) {
    PlayerData::Load();
    // The arguments are the value, then the column, then the row. Column 2 and row 11 differ so
    // that swapped indexes give another key.
    PlayerData::SaveItemStatic(7, 2, 11);
    PlayerData::SaveItemMoving(7, 2, 11);
    EXPECT_EQ(DataHelper::GetInt("ItemStatic-2-11", -1), 7);
    EXPECT_EQ(DataHelper::GetInt("ItemMoving-2-11", -1), 7);

    // The car runs on the track and keeps its cell.
    PlayerData::SaveItemMoving(-1, 2, 11);

    Restart();
    EXPECT_EQ(PlayerData::LoadLevelItemStatic(2, 11), 7);
    // The same indexes the other way round name a different cell, which was never stored.
    EXPECT_EQ(PlayerData::LoadLevelItemStatic(11, 2), -1);
    // A stored -1 reads the same as a moving cell that was never stored.
    EXPECT_EQ(PlayerData::LoadItemMoving(2, 11), -1);
}

}  // namespace
