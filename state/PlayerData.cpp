/*
 * Moves the player's progress between static fields and the keyed store behind DataHelper. Load
 * fills the fields and also notes the loaded balances as last written; after that the save methods
 * write single keys, and the coin and coca saves skip what has not changed enough. The per-index
 * lists share helpers that build the key and check the bounds. Load has to run before the
 * fixed-size lists are used: until then they are empty, so SaveEntry refuses the id and ReadEntry
 * gives 0.
 */
#include "state/PlayerData.h"

#include <charconv>
#include <cmath>
#include <iterator>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "state/DataHelper.h"
#include "state/Helper.h"
#include "ui/LanguageEnums.h"

namespace {

// The pattern is known only at run time, so fmt::runtime is needed to get past fmt's compile-time
// check. "MissionId-{0}" with index 3 gives "MissionId-3".
std::string IndexKey(const std::string& pattern, int index) {
    return fmt::format(fmt::runtime(pattern), index);
}

// The column comes first: column 2, row 5 in the "ItemStatic-{0}-{1}" pattern gives
// "ItemStatic-2-5". Swapping the arguments would address another cell.
std::string CellKey(const std::string& pattern, int xColumn, int yRow) {
    return fmt::format(fmt::runtime(pattern), xColumn, yRow);
}

// Up to 15 significant digits with "." whatever the device's locale.
// Written into text, so a caller saving often can keep one buffer.
void WriteAmountText(double value, std::string& text) {
    text.clear();
    // Large values switch to exponent form, so 1e20 becomes "1e+20"; ParseAmountText reads both
    // forms back.
    fmt::format_to(std::back_inserter(text), "{:.15g}", value);
}

// A stored amount value. Only SaveCoins and SaveCoca write these keys, so a text that
// is not a finite number means a damaged store: it is logged and read as 0, which is
// what a balance that was never saved reads as.
double ParseAmountText(const std::string& key, const std::string& text) {
    // Empty or blank text finds no first character and falls through to the log and the 0.
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string::npos) {
        const std::size_t last = text.find_last_not_of(" \t\r\n") + 1;
        const char* begin = text.data() + first + (text[first] == '+' ? 1 : 0);
        const char* end = text.data() + last;
        double value = 0;
        const auto [stop, error] = std::from_chars(begin, end, value);
        // The end check turns away text such as "12abc". The finite check is needed as well, since
        // std::from_chars accepts "inf" and "nan" as numbers.
        if (error == std::errc() && stop == end && std::isfinite(value)) return value;
    }
    engine::Log().error("PlayerData: the stored value of \"{}\" is not a number: \"{}\"; 0 is used", key,
                        text);
    return 0;
}

std::vector<int> LoadList(const std::string& pattern, int count) {
    std::vector<int> list;
    list.reserve(static_cast<std::size_t>(count));
    // A missing key becomes a 0 entry, so the list has exactly count entries whatever the store
    // holds.
    for (int i = 0; i < count; ++i) list.push_back(PlayerData::LoadPref(IndexKey(pattern, i), 0));
    return list;
}

// The level getters pass level - 1, so level 0 arrives here as -1 and reads as 0.
int ReadEntry(const std::vector<int>& list, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return 0;
    return list[static_cast<std::size_t>(index)];
}

// Sets entry `id` of a fixed-size list and writes it; an id outside the table would
// write a key that is never read back, so it is refused.
void SaveEntry(std::vector<int>& list, const std::string& pattern, int id, int value) {
    // The bound is the size of the list as loaded: with 10 tutorial entries, ids 0 to 9 pass and
    // 10 is refused.
    if (id < 0 || static_cast<std::size_t>(id) >= list.size()) {
        engine::Log().error("PlayerData: {} is outside the table of {} ({} entries); not saved", id,
                            pattern, list.size());
        return;
    }
    list[static_cast<std::size_t>(id)] = value;
    PlayerData::SavePref(IndexKey(pattern, id), value);
}

// Sets the counter of a car level (1-based), growing the list when the level lies past it.
void SaveLevelCounter(std::vector<int>& list, const std::string& pattern, int itemLevel, int count) {
    if (itemLevel < 1) {
        engine::Log().error("PlayerData: car level {} has no entry in {}; not saved", itemLevel, pattern);
        return;
    }
    const auto size = static_cast<std::size_t>(itemLevel);
    // With 30 entries, level 33 grows the list to 33: indexes 30 and 31 are filled with 0, index
    // 32 takes the count, and only the key with 32 is written.
    if (list.size() < size) list.resize(size, 0);
    list[size - 1] = count;
    PlayerData::SavePref(IndexKey(pattern, itemLevel - 1), count);
}

// Writes an amount's value and unit when each changed since the last write.
void SaveAmount(double value, int unit, double& lastSaved, int& lastUnitSaved, const std::string& keyValue,
                const std::string& keyUnit) {
    // Only a change of the whole part counts: going from 10.2 to 10.9 writes nothing and leaves
    // lastSaved at 10.2, while reaching 11.3 writes "11.3", fraction included. A fraction gained
    // in between lives in memory only.
    if (std::trunc(value) != std::trunc(lastSaved)) {
        // Each lap saves the coins: the text goes through one kept buffer.
        static std::string text;
        // WriteAmountText empties the buffer first, so no digits of the previous amount remain.
        // Being static, the buffer is shared by coins and coca, which relies on saves staying on
        // one thread.
        WriteAmountText(value, text);
        PlayerData::SavePref(keyValue, text);
        lastSaved = value;
    }
    // Checked apart from the value, because the unit can change while the number stays: 5 in unit
    // 1 turning into 5 in unit 2 writes the unit alone.
    if (unit != lastUnitSaved) {
        PlayerData::SavePref(keyUnit, unit);
        lastUnitSaved = unit;
    }
}

}  // namespace

void PlayerData::Load() {
    // The default is "0" and not an empty text, which ParseAmountText would log as damage on a
    // first run.
    Coins = ParseAmountText(KeyCoins, LoadPref(KeyCoins, std::string("0")));
    CoinUnit = LoadPref(KeyCoinsUnit, 0);
    // A new player starts with level 1 unlocked, unlike the 0 the field holds before Load.
    LastLevelUnlocked = LoadPref(KeyLevelUnlocked, 1);
    Diamonds = LoadPref(KeyDiamonds, 0);
    Coca = ParseAmountText(KeyCoca, LoadPref(KeyCoca, std::string("0")));
    CocaUnit = LoadPref(KeyCocaUnit, 0);

    Level = LoadPref(KeyLevel, 1);
    TotalTimeSpeedUp = LoadPref(KeyTimeTotalSpeedUp, 0);
    TotalTimeMoreCash = LoadPref(KeyTimeTotalMoreCash, 0);
    TotalTimeMultiRewardCoins = LoadPref(KeyTotalTimeMultiRewardCoins, 0);
    Exp = LoadPref(KeyExp, 0);

    ShopItemProfitPercent = LoadList(KeyNumberBuyItem, ShopItemLevelCount);
    ShopItemUpgradeProfitPercent = LoadList(KeyNumberUpgradeItem, ShopItemLevelCount);

    // The saves compare against these, so they must match what was just read. If the last coin
    // value stayed 0 after loading 500, spending down to 0.4 would look unchanged, and the store
    // would keep 500.
    _LastCocaSaved = Coca;
    _LastCocaUnitSaved = CocaUnit;
    _LastCoinSaved = Coins;
    _LastCoinUnitSaved = CoinUnit;

    const std::string never = Helper::GetDefaultUTCTimeString();
    // A missing online stamp falls back to Helper::GetUtcTimeString, while the other stamps share
    // the default text above.
    _LastTimeOnline = LoadPref(KeyTimeOnline, Helper::GetUtcTimeString());
    _LastTimeForSpeedUp = LoadPref(KeyTimeForSpeedUp, never);
    _LastTimeForMoreCash = LoadPref(KeyTimeForMoreCash, never);
    _LastTimeMultiRewardCoins = LoadPref(KeyLastTimeMultiRewardCoins, never);
    _LastTimeSpinLucky = LoadPref(KeyTimeSpinLucky, never);
    _LastTimeWatchAdsForFreeDiamonds = LoadPref(KeyWatchAdsForFreeDiamonds, never);
    _LastTimeAppearBonusCurrency = LoadPref(KeyLastTimeAppearBonusCurrency, never);
    _LastTimeDailyQuest = LoadPref(KeyTimeDailyQuest, never);
    // A store without this key starts the player with 3 turns.
    _LastNumberTurnSpin = LoadPref(KeyNumberTurnSpin, 3);

    TutorialId = LoadList(KeyTutorialId, TutorialIdCount);
    MissionId = LoadList(KeyMissionId, MissionIdCount);
    // Missions have two lists of the same length, so one id indexes both the progress and the
    // level.
    MissionLevel = LoadList(KeyMissionLevel, MissionIdCount);
    EquipmentUpgrade = LoadList(KeyEquipmentUpgrade, EquipmentIdCount);
    DefaultLanguage = LoadPref(KeyDefaultLanguage, LanguageEnums::GetLanguageSupportDefault());

    // Only a stored 1 reads as true; a missing key or another number gives false.
    IsWatchAdsForSpin = LoadPref(KeyWatchAdsForSpin, 0) == 1;
}

void PlayerData::SaveCoins() {
    // The last-written pair goes in by reference, so SaveAmount updates it together with the
    // store.
    SaveAmount(Coins, CoinUnit, _LastCoinSaved, _LastCoinUnitSaved, KeyCoins, KeyCoinsUnit);
}

void PlayerData::SaveCoca() {
    SaveAmount(Coca, CocaUnit, _LastCocaSaved, _LastCocaUnitSaved, KeyCoca, KeyCocaUnit);
}

void PlayerData::SaveCocaExact() {
    // A last write that differs in its whole part makes the usual rule write both.
    _LastCocaSaved = std::trunc(Coca) + 1;
    // With Coca at 7.25 and unit 2, the last-written pair becomes 8 and 3. Both differ, so
    // SaveAmount writes "7.25" and 2 and sets the pair to the real values again. Plain SaveCoca
    // would skip a step from 7.8 to 7.25.
    _LastCocaUnitSaved = CocaUnit + 1;
    SaveCoca();
}

// These one-line saves compare nothing: a call writes its key even when the value is the same, so
// the caller decides how often that happens.
void PlayerData::SaveDiamonds() { SavePref(KeyDiamonds, Diamonds); }
void PlayerData::SaveLevel() { SavePref(KeyLevel, Level); }
void PlayerData::SaveExp() { SavePref(KeyExp, Exp); }
void PlayerData::SaveUnlockItemLevel() { SavePref(KeyLevelUnlocked, LastLevelUnlocked); }
void PlayerData::SaveTotalTimeSpeedUp() { SavePref(KeyTimeTotalSpeedUp, TotalTimeSpeedUp); }
void PlayerData::SaveTimeForSpeedUp() { SavePref(KeyTimeForSpeedUp, _LastTimeForSpeedUp); }
void PlayerData::SaveTotalTimeMoreCash() { SavePref(KeyTimeTotalMoreCash, TotalTimeMoreCash); }
void PlayerData::SaveTimeForMoreCash() { SavePref(KeyTimeForMoreCash, _LastTimeForMoreCash); }
void PlayerData::SaveTotalTimeMultiRewardCoins() {
    SavePref(KeyTotalTimeMultiRewardCoins, TotalTimeMultiRewardCoins);
}
void PlayerData::SaveLastTimeMultiRewardCoins() {
    SavePref(KeyLastTimeMultiRewardCoins, _LastTimeMultiRewardCoins);
}
void PlayerData::SaveLastTimeOnline() { SavePref(KeyTimeOnline, _LastTimeOnline); }
void PlayerData::SaveLastTimeSpinLucky() { SavePref(KeyTimeSpinLucky, _LastTimeSpinLucky); }
void PlayerData::SaveNumberTurnSpin() { SavePref(KeyNumberTurnSpin, _LastNumberTurnSpin); }

void PlayerData::SaveSateWatchAdsForSpin(bool is_completed) {
    // Field and store change together here, so the caller need not set the field first.
    IsWatchAdsForSpin = is_completed;
    SavePref(KeyWatchAdsForSpin, is_completed ? 1 : 0);
}

void PlayerData::SaveLastTimeWatchAdsForFreeDiamonds() {
    SavePref(KeyWatchAdsForFreeDiamonds, _LastTimeWatchAdsForFreeDiamonds);
}
void PlayerData::SaveLastTimeAppearBonusCurrency() {
    SavePref(KeyLastTimeAppearBonusCurrency, _LastTimeAppearBonusCurrency);
}
void PlayerData::SaveTimeDailyQuest() { SavePref(KeyTimeDailyQuest, _LastTimeDailyQuest); }
void PlayerData::SaveDefaultLanguage() { SavePref(KeyDefaultLanguage, DefaultLanguage); }

// No field holds this answer, so a call reads the store directly and does not depend on Load.
bool PlayerData::IsOpenRate() { return LoadPref(KeyRateOpened, 0) == 1; }
void PlayerData::IsOpenRate(bool value) { SavePref(KeyRateOpened, value ? 1 : 0); }

void PlayerData::SaveTotalItemMoving(int value) { SavePref(KeyTotalItemMoving, value); }

void PlayerData::SaveItemProfitCoefficient(int itemLevel, int numberBuy) {
    // The level goes in as it is, because SaveLevelCounter itself turns it into index level - 1;
    // the getter below subtracts the 1 before calling ReadEntry. Subtracting here too would shift
    // the counts by one level.
    SaveLevelCounter(ShopItemProfitPercent, KeyNumberBuyItem, itemLevel, numberBuy);
}
int PlayerData::GetNumberBuyItemProfitCoefficient(int itemLevel) {
    return ReadEntry(ShopItemProfitPercent, itemLevel - 1);
}
void PlayerData::SaveItemUpgradeProfitCoefficient(int item_level, int number_buy) {
    SaveLevelCounter(ShopItemUpgradeProfitPercent, KeyNumberUpgradeItem, item_level, number_buy);
}
int PlayerData::GetNumberUpgradeItemProfitCoefficient(int item_level) {
    return ReadEntry(ShopItemUpgradeProfitPercent, item_level - 1);
}

void PlayerData::SaveTutorial(int id, int isComplete) { SaveEntry(TutorialId, KeyTutorialId, id, isComplete); }
// Values other than 1 count as not completed, and so does an id outside the table, which reads as
// 0.
bool PlayerData::IsTutorialCompleted(int id) { return ReadEntry(TutorialId, id) == 1; }
void PlayerData::SaveMissionValue(int id, int value) { SaveEntry(MissionId, KeyMissionId, id, value); }
int PlayerData::GetMissionValue(int id) { return ReadEntry(MissionId, id); }
void PlayerData::SaveMissionLevel(int id, int level) { SaveEntry(MissionLevel, KeyMissionLevel, id, level); }
int PlayerData::GetMissionLevel(int id) { return ReadEntry(MissionLevel, id); }
void PlayerData::SaveEquipmentUpgrade(int id, int level) {
    SaveEntry(EquipmentUpgrade, KeyEquipmentUpgrade, id, level);
}
int PlayerData::GetEquipmentUpgrade(int id) { return ReadEntry(EquipmentUpgrade, id); }

// Board cells have no copy in memory: a save goes straight to the store and a load reads it again.
// The coordinates are not checked, so the caller must keep them on the board.
void PlayerData::SaveItemStatic(int item_level, int xColumn, int yRow) {
    SavePref(CellKey(KeyItemStatic, xColumn, yRow), item_level);
}
int PlayerData::LoadLevelItemStatic(int xColumn, int yRow) {
    // The default is -1 and not the 0 used for counters, so a cell that was never saved reads as
    // empty.
    return LoadPref(CellKey(KeyItemStatic, xColumn, yRow), -1);
}
void PlayerData::SaveItemMoving(int item_level, int xColumn, int yRow) {
    SavePref(CellKey(KeyItemMoving, xColumn, yRow), item_level);
}
int PlayerData::LoadItemMoving(int xColumn, int yRow) {
    return LoadPref(CellKey(KeyItemMoving, xColumn, yRow), -1);
}

// The type of the default picks the overload, and with it the store's int, text or float form. A
// double matches neither int nor float better and does not compile, and a float would lose digits,
// so the balances travel as text.
int PlayerData::LoadPref(const std::string& key, int defaultValue) {
    return DataHelper::GetInt(key, defaultValue);
}
std::string PlayerData::LoadPref(const std::string& key, const std::string& defaultValue) {
    return DataHelper::GetString(key, defaultValue);
}
float PlayerData::LoadPref(const std::string& key, float defaultValue) {
    return DataHelper::GetFloat(key, defaultValue);
}
void PlayerData::SavePref(const std::string& key, int value) { DataHelper::SetInt(key, value); }
void PlayerData::SavePref(const std::string& key, const std::string& value) {
    DataHelper::SetString(key, value);
}
void PlayerData::SavePref(const std::string& key, float value) { DataHelper::SetFloat(key, value); }

// Resets memory only; the keys in the store stay, and a later Load brings them back. Level and
// LastLevelUnlocked become 0 here, not the 1 that Load gives for a missing key.
void PlayerData::ResetForTests() {
    Coins = 0;
    CoinUnit = 0;
    Coca = 0;
    CocaUnit = 0;
    Diamonds = 0;
    Level = 0;
    Exp = 0;
    LastLevelUnlocked = 0;
    TotalTimeSpeedUp = 0;
    _LastTimeForSpeedUp.clear();
    TotalTimeMoreCash = 0;
    _LastTimeForMoreCash.clear();
    TotalTimeMultiRewardCoins = 0;
    _LastTimeMultiRewardCoins.clear();
    _LastTimeOnline.clear();
    _LastTimeSpinLucky.clear();
    _LastNumberTurnSpin = 0;
    IsWatchAdsForSpin = false;
    _LastTimeWatchAdsForFreeDiamonds.clear();
    _LastTimeAppearBonusCurrency.clear();
    _LastTimeDailyQuest.clear();
    DefaultLanguage.clear();
    // Emptied lists read as 0 at any index, and the fixed-size ones accept no save until Load
    // sizes them again.
    ShopItemProfitPercent.clear();
    ShopItemUpgradeProfitPercent.clear();
    TutorialId.clear();
    MissionId.clear();
    MissionLevel.clear();
    EquipmentUpgrade.clear();
    // The last-written amounts go back with the balances. Left at their old values, they would
    // make the next save compare against amounts from before the reset.
    _LastCoinSaved = 0;
    _LastCoinUnitSaved = 0;
    _LastCocaSaved = 0;
    _LastCocaUnitSaved = 0;
}
