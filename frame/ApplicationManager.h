#pragma once
// The application-wide controller of the game scene. It sets the run-time
// configuration at start-up, owns the one spending operation every price goes
// through, raises the standard short alerts, keeps the one dialog slot, turns amounts
// into display text, draws item levels for gift boxes, runs the periodic clean-up and
// reacts to the application going to the background and coming back.
//
// Talks to: PlayerData (balances, saved at once), the action bus (counter refreshes),
// AdsManager (banner, interstitial), GameActionManager (level-up, coin multiplier),
// MoreCashManager, the message layer (alerts, rate prompt), LocalNotification, the
// device, links and preferences services. Controllers that are absent are skipped.
//
// The scene builder creates the object inactive, fills the designer fields, then
// activates it: start-up runs in Awake and reads them.
#include <string>

#include "board/ItemNodeGroupData.h"
#include "board/LevelData.h"
#include "board/RandomReward.h"
#include "board/RewardId.h"
#include "engine/routine/Routine.h"
#include "frame/CurrencyId.h"
#include "frame/IDialog.h"
#include "frame/RewardIcon.h"
#include "frame/Singleton.h"
#include "state/Unit.h"

namespace engine {
struct Sprite;
}

class ApplicationManager : public Singleton<ApplicationManager> {
public:
    static constexpr double CleanUpInterval = 30;  // seconds of game time
    static constexpr int FrameRate = 60;           // frames per second
    static constexpr int FrameRateBatterySaver = 30;

    // Start-up: registers, sets the configuration (GameConfig values, frame rate by the
    // battery saver, screen kept awake), marks the game not ready, loads the level
    // parameter and starts the clean-up loop.
    void Awake() override;
    // Ends the clean-up loop at its next wake-up and releases the singleton.
    void OnDestroy() override;
    // Paused: stores the leaving state (below) and stops game time. Resumed: game time
    // runs again, the notifications are cancelled.
    void OnApplicationPause(bool paused) override;
    // The game quits (window closed, quit signal, end of a run): stores the leaving state.
    void OnApplicationQuit() override;

    // Spends (value, unit) of currency id when the balance covers it (equal is enough)
    // and saves; false changes nothing. Ads always answers true and Lock false, both
    // without spending. Diamonds compare the whole value, then lose its integer part.
    // A price that is not a number is never affordable.
    // Throws std::out_of_range ("id") for an id outside CurrencyId.
    bool IsMinusCurrency(double value, int unit, CurrencyId id);

    // False when the player level has reached `level`; otherwise shows the required
    // level alert and answers true.
    bool AlertLevelRequire(int level);
    void AlertNoAdsAvailable();
    // The board is full.
    void AlertNoMorePark();
    void AlertCompletedMission();
    // The not-enough alert of that currency (locked for Lock; nothing for Ads).
    void AlertNotEnoughCurrency(CurrencyId id);

    // Takes the dialog slot: a different open dialog is closed first (its DisableHud),
    // then the banner shows.
    void SetDialog(IDialog* dialog);
    // Empties the slot when dialog holds it; the open flag clears in any case; after the
    // first-run tutorial an interstitial may follow; the banner hides.
    void UnSetDialog(IDialog* dialog);
    // The dialog in the slot, or null (also once its object was destroyed).
    IDialog* CurrentDialog() const;

    // The suffix of unit-table element `unit` (element 0 is thousands, so printed
    // amounts use element unit - 1).
    const std::string& GetUnit(int unit) const;
    // Amount texts without a currency sign.
    std::string AppendFromUnit(int value, int unit) const;
    std::string AppendFromUnit(float value, int unit) const;
    std::string AppendFromUnit(double value, int unit) const;
    std::string AppendFromUnit(double value, int unit, int decimals) const;
    // The same with a leading "$".
    std::string AppendFromCashUnit(double value, int unit) const;
    std::string AppendFromCashUnit(double value, int unit, int decimals) const;

    // HUD counter texts, rebuilt only when the unit or the whole-number part changed.
    const std::string& GetPlayerCoinsText(double value, int unit);
    const std::string& GetPlayerCocaText(double value, int unit);

    // The icon of a reward kind; null when the table has none.
    const engine::Sprite* GetIconReward(RewardId id) const;
    // An item level for a reward box / a free-car box, by the highest car level reached.
    int GetRandomItemReward() const;
    int GetRandomItemTouchBox() const;

    // Rate prompts, at every fifth player level (when the level-up panel closes) and
    // every fifth new car level, once the first-run tutorial is completed. True when
    // the rule asks for the prompt (it is skipped while nothing can show it).
    bool CheckPlayerLevelRate();
    bool CheckUnlockLevelRate();
    // Whether a level calls for the rate prompt: positive and a multiple of five.
    static bool IsRateLevel(int level);

    // Contains::ExpNeedReach from the level table at the player's level.
    void LoadLevelParameter();

    // Scene-control entry points.
    // Adds coins (not saved) and refreshes the coin counter.
    void AddGold(double value, int unit);
    // Raises the player level through GameActionManager; skipped while it is absent.
    void LevelUp();
    // Adds seconds of the timed coin multiplier through GameActionManager, then lets
    // MoreCashManager refresh; each skipped while absent.
    void AddMultiRewardCoins(int time);
    // Opens the store page: the setting "store_link" with "{0}" replaced by the
    // application identifier.
    void OpenUrlStore();
    // Opens url in the system's handler; when it cannot, the player is told why nothing
    // opened (a toast in the player's language).
    bool OpenUrl(const std::string& url);
    // Deletes every entry of the engine's preferences (not the player document).
    void ClearPlayerData();

    // Clean-ups run since start-up (the desktop build has nothing to release).
    int CleanUpCount() const { return cleanUpCount_; }

    LevelData _LevelData;                   // designer: player-level table
    ItemNodeGroupData _ItemNodeGroupData;   // designer: car catalogue
    Unit _Unit;                             // designer: unit suffixes
    RandomReward _RandomReward;             // designer: item-level odds of reward boxes
    RandomReward _RandomTouchBox;           // designer: item-level odds of free-car boxes
    RewardIcon _RewardIcon;                 // designer: icons by reward kind

    inline static bool IsGameReady = false;  // the board finished its start-up
    bool IsDialogEnable = false;             // a dialog panel is open
    bool _IsUpdate = false;                  // the clean-up loop runs while true

    double _CoinsUpdate = 0;    // value of the cached coin text
    int _CoinsUnit = 0;
    std::string _CoinsText = "0";
    double _CocaUpdate = 0;     // value of the cached coca text
    int _CocaUnit = 0;
    std::string _CocaText = "0";

private:
    engine::Routine CleanUpLoop();
    void CleanUp();
    static bool IsFirstTutorialCompleted();
    // The last time online and the balances (coins, coca, diamonds) saved, and the
    // retention notifications scheduled unless a pause already did.
    void StoreLeaving();

    IDialog* _IDialog = nullptr;      // the open dialog, or null
    engine::Ref<engine::Object> dialogObject_;  // its scene object when it is one
    bool dialogIsObject_ = false;
    int cleanUpCount_ = 0;
    bool remindersScheduled_ = false;  // by a pause or quit, until the next resume
};
