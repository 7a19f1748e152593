#pragma once
// Bot players: small strategies that play the real game scene of a headless run through
// the one pointer and the buttons a person uses, for days of simulated time, and write
// what they reach to a CSV file. The base holds what every player does (follow the
// tutorial, close what pops up, sit out ads, merge, keep the track full, open boxes) and
// the day's sessions: between two sessions the game is left, the clock moves on, and the
// game scene starts anew, so offline earnings and the welcome-back panel come as they
// come to a person. A strategy says how it buys a car, what else it takes, and how
// long it plays each day.
//
// The gestures are also what the autoplay script verbs are made of (app/AutoPlay.h).
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "engine/math/Vector3.h"

namespace engine {
class Button;
class GameObject;
class HeadlessBackend;
class World;
}  // namespace engine

class GameManager;
class IDialog;
class OfflineManager;

namespace carmerge {

class ScenePointer;

namespace bot {

// The kinds of bot of --bot.
inline constexpr const char* kBotKinds[] = {"quickbuy", "shop", "boosts", "idle"};
bool IsBotKind(std::string_view kind);

// What the reward chaser took, for summaries.
struct RewardsTaken {
    int missions = 0, bonuses = 0, spins = 0;
};

// The next board gesture of a steady player: open a box, merge two parked cars of a level
// (or call a running car back to meet its twin), put the best parked car on a free track
// place, swap a better parked car for the worst running one, sell the lowest parked car
// when no merge is left and the last free cell is gone or takes only a car that would
// pair (as the full-parking alert tells a player), else buy when a cell is free.
enum class Gesture { None, Tap, Drag, ToTrack, Trash, Buy };
struct Move {
    Gesture gesture = Gesture::None;
    int fromX = 0, fromY = 0, toX = 0, toY = 0;
};
Move NextMove(GameManager& board);
// Plays a board gesture other than Buy through the pointer.
void PlayMove(const Move& move, GameManager& board, ScenePointer& pointer);

// The coin price of a level now (discount and cars bought included).
double CoinPrice(int level);
// Of the levels sold for coins (up to two below the highest reached), the one giving most
// level-1 cars per coin.
int BestValueLevel();
// Buys a car of `level` for coins without a button, only when affordable (short coins
// would open the free-car offer); the autoplay verbs' way of buying.
void BuyWhenAffordable(int level);

// Presses a button where it is on screen; false when it is missing or not active.
bool Press(ScenePointer& pointer, const engine::GameObject* button);
bool Press(ScenePointer& pointer, const engine::Button* button);

// A video the player asked for, watched to the end when the network shows one.
bool WatchTheVideo(ScenePointer& pointer, engine::HeadlessBackend& backend);
// One boost taken now (speed-up for a video or diamonds, more cash, free diamonds).
bool TakeABoost(ScenePointer& pointer, engine::HeadlessBackend& backend);
// One reward taken now (a completed mission, the drifting bonus, a wheel spin).
bool TakeAReward(ScenePointer& pointer, engine::HeadlessBackend& backend, RewardsTaken& taken);
// The welcome-back panel, with the video's seven times when `video` and one is ready.
void CollectOffline(OfflineManager& offline, ScenePointer& pointer, engine::HeadlessBackend& backend, bool video);
// What the tutorial asks of the player now, done through the pointer; false when it
// asks nothing at the moment.
bool FollowTutorial(ScenePointer& pointer);
// The first-run tutorial runs.
bool IsFirstRunTutorial();
// The tutorial's hand shows on screen.
bool IsHandOnScreen();
// Closes the open panel as a player would (the rate prompt answered "not now").
void CloseDialog(IDialog& dialog);
// The game is left as a phone leaves it (paused, which stores the time of leaving; a
// quit too when `quit`, after which the player data is read back from the store as a
// new process reads it), the run's clock moves `seconds` on, and the game scene starts
// anew as it does when the player comes back. False without a run clock.
bool LeaveFor(engine::World& world, engine::HeadlessBackend& backend, double seconds, bool quit);

struct BotOptions {
    std::string kind = "shop";
    double days = 30;
    // Empty: no file. One row per new player level ("level") and car level ("car"), at the
    // first merge ("merge"), at each return ("session"), every `rowEvery` seconds of play
    // ("row"), and at the start and the end.
    std::string csv;
    double rowEvery = 600;   // simulated seconds between two regular CSV rows
    // Hours of play per day for the players who play in one daily session (0: the
    // strategy's own); the idle player keeps its three short sessions.
    double sessionHours = 0;
};

// The common base: the loop, the sessions and the CSV.
class Bot {
public:
    Bot(engine::World& world, engine::HeadlessBackend& backend, const BotOptions& options);
    virtual ~Bot();
    Bot(const Bot&) = delete;
    Bot& operator=(const Bot&) = delete;

    // Plays the whole span; `out` gets a line per new level and session (may be null).
    // False with `error` when the CSV file cannot be written or the scene has no board.
    bool Play(std::FILE* out, std::string& error);

    // Simulated seconds since the run's first frame (time away included), and seconds
    // of play.
    double Elapsed() const;
    double ActiveSeconds() const { return active_; }
    // Simulated seconds from the first frame to the first merge; negative before it.
    double FirstMergeAt() const { return firstMerge_; }

protected:
    // How the strategy buys a car now (a free cell is known); true when it pressed.
    virtual bool Buy() = 0;
    // Whatever else the strategy takes before a board gesture (boosts, rewards); true when
    // it took something.
    virtual bool TakeExtra() { return false; }
    // The welcome-back panel: collected plain unless the strategy watches its video.
    virtual bool WatchesOfflineVideo() const { return false; }
    // Sessions of play a day and the seconds each lasts.
    virtual int SessionsPerDay() const { return 1; }
    virtual double SessionSeconds() const;

    // The quick-buy button pressed when its price is covered; true when pressed.
    bool PressQuickBuy();
    // The shop's car panel opened, browsed to `level`, its buy button pressed while the
    // coins cover it and cells are free, then closed (which gives quick-buy that level).
    bool BuyInShop(int level);

    engine::World& world_;
    engine::HeadlessBackend& backend_;
    std::unique_ptr<ScenePointer> pointer_;
    BotOptions options_;
    RewardsTaken taken_;

private:
    // One step of play: a pop-up, the tutorial, or a board gesture, then a pause.
    void Step();
    void PlaySession(double seconds);
    void Record(const char* event);
    void WatchProgress();
    int CarsOnBoard() const;

    std::FILE* csv_ = nullptr;
    std::FILE* out_ = nullptr;
    double origin_ = 0;       // the clock at the run's first frame, in seconds
    double active_ = 0;
    double nextRow_ = 0;
    double firstMerge_ = -1;
    int shownLevel_ = 0;
    int shownCar_ = 0;
};

// The bot of a kind (kBotKinds); null for an unknown one.
std::unique_ptr<Bot> MakeBot(engine::World& world, engine::HeadlessBackend& backend, const BotOptions& options);

}  // namespace bot
}  // namespace carmerge
