#pragma once
// The settings flags (kept in the device store as ints; a flag is on only when the
// stored int is exactly 1) and the values several controllers share.
#include <string>

class Contains {
public:
    Contains() = delete;

    inline static const std::string KeySoundOn = "IsSoundOn";
    inline static const std::string KeyMusicOn = "IsMusicOn";
    inline static const std::string KeyBatteryOn = "IsBatteryOn";
    inline static const std::string KeyNotificationOn = "IsNotificationOn";
    inline static const std::string KeyVersionUpdate = "VersionUpdate";

    // Each read goes to the store; each write saves the store at once.
    static bool IsSoundOn();         // default on
    static void SetIsSoundOn(bool value);
    static bool IsMusicOn();         // default on
    static void SetIsMusicOn(bool value);
    static bool IsBatteryOn();       // battery saver, default off
    static void SetIsBatteryOn(bool value);
    static bool IsNotificationOn();  // default on
    static void SetIsNotificationOn(bool value);
    // The last version the update prompt settled on; the build's version by default.
    static std::string LastVersionUpdate();
    static void SetLastVersionUpdate(const std::string& value);

    static constexpr float ShakeScale = 0.2f;
    static constexpr int kDefaultTimeToPush = 36000;  // seconds after midnight

    // The shared values below back to their process-start values.
    static void ResetForTests();

    inline static int StartIndexPoint = 0;         // path point where cars join the track
    inline static int ExpNeedReach = 0;            // experience needed for the next level
    inline static int NumberTimeOpenShop = 0;      // shop openings, for the shop interstitial
    inline static double LastTimeShowFSAShop = 0;  // when the shop interstitial last showed
    inline static int time_to_push = kDefaultTimeToPush;  // seconds after midnight for the retention push
    inline static float MultiRewardFromCoins = 0;  // more-cash earning multiplier
    inline static float MultiRewardFromSpeed = 0;  // timed coin multiplier
};
