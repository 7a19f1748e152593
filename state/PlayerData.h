#pragma once
// The player's progress while the game runs: balances, levels, timers, time stamps
// and per-item counters in static fields, moved to and from the device store
// (DataHelper) by the operations below. A feature changes a field and calls the
// matching save at once; the application manager saves the balances once more when
// the game pauses or quits, so credits that were not yet saved are not lost.
//
// The fields hold zero values (empty texts, no lists) from process start until Load,
// which the storage permission gate runs once the store may be used. Every Save
// writes the whole store document; every list Get reads memory only (an index
// outside the list reads as 0). Main thread only.
#include <string>
#include <vector>

class PlayerData {
public:
    PlayerData() = delete;

    // Entries of the per-index lists read at load.
    static constexpr int ShopItemLevelCount = 30;  // car levels 1 to 30
    static constexpr int TutorialIdCount = 10;     // tutorial key table
    static constexpr int MissionIdCount = 11;      // mission key table
    static constexpr int EquipmentIdCount = 7;     // equipment abilities 0 to 6

    inline static const std::string KeyCoins = "PlayerCoins";
    inline static const std::string KeyCoinsUnit = "PlayerCoinsUnit";
    inline static const std::string KeyCoca = "PlayerCoca";
    inline static const std::string KeyCocaUnit = "PlayerCocaUnit";
    inline static const std::string KeyDiamonds = "PlayerDiamonds";
    inline static const std::string KeyLevel = "PlayerLevel";
    inline static const std::string KeyExp = "PlayerExp";
    inline static const std::string KeyLevelUnlocked = "PlayerLevelUnlocked";
    inline static const std::string KeyTimeTotalSpeedUp = "PlayerTotalTimeSpeedUp";
    inline static const std::string KeyTimeForSpeedUp = "PlayerTimeSpeedUp";
    inline static const std::string KeyTimeTotalMoreCash = "PlayerTotalTimeMoreCash";
    inline static const std::string KeyTimeForMoreCash = "PlayerTimeMoreCash";
    inline static const std::string KeyTotalTimeMultiRewardCoins = "PlayerTotalTimeMultiRewardCoins";
    inline static const std::string KeyLastTimeMultiRewardCoins = "PlayerMultiRewardCoins";
    inline static const std::string KeyTimeOnline = "PlayerTimeOnline";
    inline static const std::string KeyTimeSpinLucky = "PlayerTimeSpin";
    inline static const std::string KeyNumberTurnSpin = "PlayerNumberTurnSpin";
    inline static const std::string KeyWatchAdsForSpin = "PlayerWatchForSpin";
    inline static const std::string KeyWatchAdsForFreeDiamonds = "PlayerTimeWatchAdsFreeDiamonds";
    inline static const std::string KeyLastTimeAppearBonusCurrency = "PlayerAppearCurrency";
    inline static const std::string KeyTimeDailyQuest = "PlayerTimeDailyQuest";
    inline static const std::string KeyDefaultLanguage = "PlayerLanguage";
    inline static const std::string KeyTotalItemMoving = "PlayerTotalItemMoving";

    // Formatted keys: {0} is the index (or the column), {1} the row, in decimal.
    inline static const std::string KeyNumberBuyItem = "ShopBuyTimeItem-{0}";
    inline static const std::string KeyNumberUpgradeItem = "ShopUpgradeTimeItem-{0}";
    inline static const std::string KeyTutorialId = "TutorialId-{0}";
    inline static const std::string KeyMissionId = "MissionId-{0}";
    inline static const std::string KeyMissionLevel = "MissionLevel-{0}";
    inline static const std::string KeyEquipmentUpgrade = "EquipmentUpgrade-{0}";
    inline static const std::string KeyItemStatic = "ItemStatic-{0}-{1}";
    inline static const std::string KeyItemMoving = "ItemMoving-{0}-{1}";

    // Reads every key into the fields (defaults for missing keys).
    static void Load();

    // Writes "PlayerCoins" when the whole-number part of Coins changed since the last
    // write, and "PlayerCoinsUnit" when CoinUnit changed; each independently.
    static void SaveCoins();
    // The same rule for Coca / CocaUnit.
    static void SaveCoca();
    // Writes Coca and CocaUnit whatever changed: an exchange must not lose a fraction.
    static void SaveCocaExact();
    static void SaveDiamonds();
    static void SaveLevel();
    static void SaveExp();
    static void SaveUnlockItemLevel();
    static void SaveTotalTimeSpeedUp();
    static void SaveTimeForSpeedUp();
    static void SaveTotalTimeMoreCash();
    static void SaveTimeForMoreCash();
    static void SaveTotalTimeMultiRewardCoins();
    static void SaveLastTimeMultiRewardCoins();
    static void SaveLastTimeOnline();
    static void SaveLastTimeSpinLucky();
    static void SaveNumberTurnSpin();
    // Sets IsWatchAdsForSpin and writes it as 1 or 0.
    static void SaveSateWatchAdsForSpin(bool is_completed);
    static void SaveLastTimeWatchAdsForFreeDiamonds();
    static void SaveLastTimeAppearBonusCurrency();
    static void SaveTimeDailyQuest();
    static void SaveDefaultLanguage();

    // Whether the player accepted the rate prompt ("RateOpened", true only for 1).
    static bool IsOpenRate();
    static void IsOpenRate(bool value);

    // The number of cars running on the track; written, never read back.
    static void SaveTotalItemMoving(int value);

    // The bought count of a car level (1-based); the list grows past 30 when asked,
    // but only levels 1 to 30 are read at the next load.
    static void SaveItemProfitCoefficient(int itemLevel, int numberBuy);
    static int GetNumberBuyItemProfitCoefficient(int itemLevel);
    // The upgrade count of a car level, with the same rule.
    static void SaveItemUpgradeProfitCoefficient(int item_level, int number_buy);
    static int GetNumberUpgradeItemProfitCoefficient(int item_level);

    // Per-id lists of fixed size; an id outside the table is logged and not written.
    static void SaveTutorial(int id, int isComplete);
    static bool IsTutorialCompleted(int id);
    static void SaveMissionValue(int id, int value);
    static int GetMissionValue(int id);
    static void SaveMissionLevel(int id, int level);
    static int GetMissionLevel(int id);
    static void SaveEquipmentUpgrade(int id, int level);
    static int GetEquipmentUpgrade(int id);

    // Board cells, read and written one at a time (-1: empty / parked).
    static void SaveItemStatic(int item_level, int xColumn, int yRow);
    static int LoadLevelItemStatic(int xColumn, int yRow);
    static void SaveItemMoving(int item_level, int xColumn, int yRow);
    static int LoadItemMoving(int xColumn, int yRow);

    // The store's typed reads and writes.
    static int LoadPref(const std::string& key, int defaultValue);
    static std::string LoadPref(const std::string& key, const std::string& defaultValue);
    static float LoadPref(const std::string& key, float defaultValue);
    static void SavePref(const std::string& key, int value);
    static void SavePref(const std::string& key, const std::string& value);
    static void SavePref(const std::string& key, float value);

    // Back to the process-start values, as a new process would begin.
    static void ResetForTests();

    inline static double Coins = 0;
    inline static int CoinUnit = 0;
    inline static double Coca = 0;
    inline static int CocaUnit = 0;
    inline static int Diamonds = 0;
    inline static int Level = 0;
    inline static int Exp = 0;
    inline static int LastLevelUnlocked = 0;             // highest car level ever reached
    inline static int TotalTimeSpeedUp = 0;              // seconds left
    inline static std::string _LastTimeForSpeedUp;       // time stamp
    inline static int TotalTimeMoreCash = 0;             // seconds left
    inline static std::string _LastTimeForMoreCash;      // time stamp
    inline static int TotalTimeMultiRewardCoins = 0;     // seconds left
    inline static std::string _LastTimeMultiRewardCoins; // time stamp
    inline static std::string _LastTimeOnline;           // time stamp
    inline static std::string _LastTimeSpinLucky;        // time stamp
    inline static int _LastNumberTurnSpin = 0;
    inline static bool IsWatchAdsForSpin = false;
    inline static std::string _LastTimeWatchAdsForFreeDiamonds;  // time stamp
    inline static std::string _LastTimeAppearBonusCurrency;      // time stamp
    inline static std::string _LastTimeDailyQuest;               // time stamp
    inline static std::string DefaultLanguage;                   // language code

    inline static std::vector<int> ShopItemProfitPercent;         // bought count, index = level - 1
    inline static std::vector<int> ShopItemUpgradeProfitPercent;  // upgrade count, index = level - 1
    inline static std::vector<int> TutorialId;                    // 1 = completed
    inline static std::vector<int> MissionId;                     // progress count
    inline static std::vector<int> MissionLevel;
    inline static std::vector<int> EquipmentUpgrade;              // upgrade level

    // The amounts as last written.
    inline static double _LastCoinSaved = 0;
    inline static int _LastCoinUnitSaved = 0;
    inline static double _LastCocaSaved = 0;
    inline static int _LastCocaUnitSaved = 0;

private:
    inline static const std::string KeyRateOpened = "RateOpened";
};
