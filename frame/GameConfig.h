#pragma once
// Fixed numbers used across the game (seconds, diamonds, player levels), and the
// start-up values the application manager sets once from the designer data.
#include <string>

class ItemNodeGroupData;
class LevelData;

class GameConfig {
public:
    GameConfig() = delete;

    // Sets the start-up values: _MaxLevel from the level table, _MaxLevelItem from the
    // catalogue, _DiamondBuySpeedUp.
    static void InitConfig(const LevelData& levelData, const ItemNodeGroupData& itemNodeGroupData);

    // The version label format of the settings panel ("{0}" is the build version);
    // the setting "version_label".
    static std::string VersionLabel();

    // The start-up values back to 0, as before InitConfig.
    static void ResetForTests();

    inline static int _DiamondBuySpeedUp = 0;  // diamond price of a speed-up
    inline static int _MaxLevel = 0;           // highest player level
    inline static int _MaxLevelItem = 0;       // highest item level, cannot be merged further

    static constexpr int DistanceLoadLevel = 4;
    static constexpr float MaxTimeSpeedUp = 480.0f;             // seconds
    static constexpr int TimeSpeedUp = 150;                     // seconds
    static constexpr int TimeMoreCash = 1800;                   // seconds
    static constexpr int AdsShopFullScreen = 4;
    static constexpr int AdsTimeReloadFullscreen = 120;         // seconds
    static constexpr int NextTimeWaitingForSpin = 600;          // seconds
    static constexpr int MaxNumberTurnForSpin = 3;
    static constexpr int MaxTimeWaitingAdsForFreeDiamonds = 120;  // seconds
    static constexpr int MaxTimeEarnDiamondsFree = 3;
    static constexpr int MaxTimeWaitingAppearBonus = 120;       // seconds
    static constexpr int MaxTimeWaitingAppearCurrency = 30;     // seconds
    static constexpr int MaxTimeMultiRewardCoins = 120;         // seconds
    static constexpr int ValueEarnCoinsMultiTime = 0;
    static constexpr int DiamondsForSpin = 2;
    static constexpr int MaxTimeForNextDailyQuest = 86400;      // seconds
    static constexpr int DiamondUseForRevenueOffline = 5;
    static constexpr int RevenueCanGetFromAds = 7;
    static constexpr int RevenueCanGetFromDiamond = 3;
    static constexpr int RevenueCanGetFromMoreCash = 3;
    static constexpr int DefaultCoinEarn = 1;
    static constexpr float PercentCoinEarnFromHitItem = 0.05f;  // share of a lap paid by a tap
    static constexpr float PercentCoinEarnFromIdle = 0.1f;      // share of a lap per idle payout
    static constexpr int UnlockLuckyWheelLevel = 2;
    static constexpr int UnlockBoosterLevel = 3;
    static constexpr int UnlockMissionLevel = 3;
    static constexpr int UnlockEquipmentLevel = 2;
    static constexpr int UnlockShopLevel = 2;
    static constexpr int TotalItem = 30;
};
