#pragma once
// More cash: a timed income boost. Each rewarded video watched in its panel adds up to
// 30 minutes of boost (never more than 30 minutes in store); while boost time remains,
// Contains::MultiRewardFromCoins is 2, so every coin income is tripled. The remaining
// time survives a restart through PlayerData.TotalTimeMoreCash and its time stamp; a
// once-per-second routine counts it down in between. The same controller ends the
// separate timed coin multiplier (the multi-reward time) when its period is over.
//
// The stored pair always means "this many seconds were left at this moment": every
// save of the remaining time while the boost runs (time added, start-up, pause, quit,
// destruction) stamps it with now, so the next start subtracts only the time since.
//
// Talks to: ApplicationManager (dialog slot, no-ads alert), AdManagerExtension (the
// rewarded video), GameManager (board touch), GameActionManager (multi-reward reset),
// UIGameManager (the x5 effect), the action bus (MoreCash, UpdateEarningCoins), the
// message layer (why the watch button is locked), analytics and sound.
//
// Lifecycle: Awake registers the singleton and hides the panel; Start runs the
// start-up catch-up (the builder has set the fields by then) and the per-second
// routine; OnApplicationPause / OnApplicationQuit / OnDestroy save the remaining time.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/routine/Routine.h"
#include "frame/IDialog.h"
#include "frame/Singleton.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
class Transform;
}  // namespace engine

struct Layout;
struct LayoutSchema;

class MoreCashManager : public Singleton<MoreCashManager>, public IDialog {
public:
    using StateCallback = std::function<void(bool)>;
    using TextCallback = std::function<void(const std::string&)>;

    // The watch button works only while less than this many seconds remain.
    static constexpr int kWatchAdsBelowSeconds = 900;
    static constexpr float kMultiRewardFromCoins = 2;  // income x (1 + 2) while the boost runs

    MoreCashManager() = default;
    MoreCashManager(const MoreCashManager&) = delete;
    MoreCashManager& operator=(const MoreCashManager&) = delete;

    // Creates the manager and its hidden panel under `parent` from its layout
    // (data/layouts/more_cash.json).
    static MoreCashManager* Build(engine::Transform* parent, const Layout& layout);
    // What the panel needs of its layout.
    static const LayoutSchema& Schema();

    // The seconds left that a stored pair (remaining, stamp) stands for now: damaged
    // values (negative, above the cap) count as none, a stamp that does not parse as
    // never, and a stamp ahead of the clock subtracts nothing. Always 0 to the cap.
    static int RemainingAfter(int storedSeconds, const std::string& stamp);

    // Registers the singleton and hides the panel.
    void Awake() override;
    // Connects the buttons, then the start-up catch-up and the per-second routine.
    void Start() override;
    // Saves the remaining time (stamped now) when leaving; restamps on return.
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

    // Opens the panel (the HUD's more-cash button).
    void EnableHud() override;
    // Closes it: board touch back, panel hidden, dialog slot released.
    void DisableHud() override;
    // The close button: tap sound, then DisableHud.
    void InteractClose();
    // The watch button: a rewarded video that adds 30 minutes, or the no-ads alert.
    void InteractWatchAds();
    // A press on the watch button while it is locked: says why on screen.
    void ExplainWatchAdsLocked();

    // Adds boost time (capped at GameConfig::TimeMoreCash) and starts the boost.
    void AddMoreCashTime(int seconds);
    // True while more than one second of boost remains.
    bool IsEnableMoreCash() const;
    // MultiRewardFromCoins from the remaining boost time.
    void RefreshMoreCashValue();
    // End check of the multi-reward time: schedules the next check while time remains,
    // else ends it.
    void RefreshMultiRewardCoins();

    // Subscribers to the boost's on/off state and to its remaining-time text.
    void RegisterMoreCashHub(StateCallback* callback);
    void UnRegisterMoreCashHub(StateCallback* callback);
    void RegisterMoreCashTime(TextCallback* callback);
    void UnRegisterMoreCashTime(TextCallback* callback);

    bool IsReadyToUse() const { return _IsReadyToUse; }
    bool IsOpen() const { return IsEnable; }
    int CurrentTime() const { return _CurrentTime; }

    // Designer (scene objects):
    engine::Ref<engine::GameObject> transform_hub;   // the panel root
    engine::Ref<engine::Text> text_time_duration;    // remaining time "mm:ss"
    engine::Ref<engine::Image> time_process_bar;     // remaining / 1800
    engine::Ref<engine::Text> text_watch_ads;        // the watch button's label
    engine::Ref<engine::Text> label_get_profit;      // "x3 profit"
    engine::Ref<engine::Button> button_watch_ads;
    engine::Ref<engine::Button> button_close;        // optional: calls InteractClose
    engine::Ref<engine::Button> button_watch_locked; // optional: under the watch button, says why it is locked
    engine::Ref<engine::GameObject> icon_watch_ads;     // optional: the video icon, shown while it works
    engine::Ref<engine::GameObject> icon_watch_locked;  // optional: the lock, shown while it does not

private:
    engine::Routine UpdateTime();
    engine::Routine PendingMultiRewardCheck(double seconds);
    // Remaining time text to the panel and the text subscribers.
    void UpdateProcessTime();
    void RefreshWatchButton();
    void OnWatchAdsCompleted();
    // Saves the remaining time; while the boost runs it is stamped with now.
    void SaveRemaining();
    void TellHubs(bool on);
    void PostMoreCash(bool on);
    void PostUpdateEarningCoins();

    bool IsUpdate = false;       // the per-second routine keeps running
    bool _IsReadyToUse = false;  // the boost runs
    bool IsEnable = false;       // the panel is open
    int _CurrentTime = 0;        // seconds left, the running copy of TotalTimeMoreCash
    std::vector<StateCallback*> HandleStateTimeHub;
    std::vector<TextCallback*> HandleStateTimeText;
    engine::RoutineHandle handle_multi_reward_coins;  // the pending multi-reward end check
};
