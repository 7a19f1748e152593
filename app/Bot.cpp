/*
 * Decides and performs the moves of a simulated player, and runs whole days of play made of
 * sessions and absences. The free functions read the board and managers, pick a move or an offer,
 * and carry it out with pointer gestures or direct calls on a panel; they keep no state of their
 * own. Bot builds on them: Play lays out the sessions, PlaySession repeats Step, and Step takes
 * one turn, waits, and has progress recorded. Two times run side by side, the world's time for
 * play and the service clock, which also jumps over absences. LeaveFor reloads the scene, so
 * managers and panels have to be fetched again after it.
 */
#include "app/Bot.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

#include "ads/AdManagerExtension.h"
#include "app/BotBoosts.h"
#include "app/BotIdle.h"
#include "app/BotQuickBuy.h"
#include "app/BotShop.h"
#include "app/ScenePointer.h"
#include "app/ScriptCommands.h"
#include "board/GameManager.h"
#include "board/NodeComponent.h"
#include "engagement/BonusManager.h"
#include "engagement/MessageManager.h"
#include "engagement/MissionManager.h"
#include "engagement/MoreCashManager.h"
#include "engagement/TutorialManager.h"
#include "engagement/UIMessageManager.h"
#include "engagement/UIMissionManager.h"
#include "engagement/WheelLuckyManager.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/services/Clock.h"
#include "engine/services/Services.h"
#include "engine/ui/Widgets.h"
#include "frame/ApplicationManager.h"
#include "frame/GameConfig.h"
#include "frame/GameData.h"
#include "frame/IDialog.h"
#include "income/EarningManager.h"
#include "income/OfflineManager.h"
#include "income/SpeedUpManager.h"
#include "income/UIOfflineManager.h"
#include "progression/DiamondManager.h"
#include "progression/ShopManager.h"
#include "progression/UIItemView.h"
#include "state/Helper.h"
#include "state/PlayerData.h"
#include "ui/UIGameManager.h"

namespace carmerge::bot {

namespace {

constexpr double kThinkSeconds = 0.5;  // a player's pause between gestures
constexpr double kDaySeconds = 24 * 3600;

// A copy of one cell's state, good for one decision only: after a gesture the board has to be read
// again.
struct Car {
    int x, y, level;
    bool running;
};

// The board as a player reads it, column by column: opened cars (parked or out on the
// track) and the boxes still to open.
struct BoardView {
    std::vector<Car> cars;
    std::vector<Car> boxes;

    // Cells are visited in a fixed order, and NextMove settles ties by taking the first found, so
    // the same board gives the same move. Unusable and empty cells are left out.
    static BoardView Read(const GameManager& board) {
        BoardView view;
        for (int x = 0; x < board._Column; ++x)
            for (int y = 0; y < board._Row; ++y) {
                if (!board.IsUsableCell(x, y)) continue;
                NodeComponent* item = board.GetNodeInGrid(x, y);
                if (!item) continue;
                Car car{x, y, item->GetLevel(), item->IsBusy()};
                (item->IsUnbox() ? view.cars : view.boxes).push_back(car);
            }
        return view;
    }
};

// The full amount: 2.5 coins with unit 3 is 2.5 times 1000 cubed, or 2.5e9.
double Coins() { return PlayerData::Coins * std::pow(1000.0, PlayerData::CoinUnit); }

// Works on the exponent without expanding the amount, so it stays finite where Coins would
// overflow a double. 2.5 coins with unit 3 give 0.398 + 9 = 9.398; an empty purse gives 0, since
// it has no logarithm.
double CoinsLog10() {
    if (PlayerData::Coins <= 0) return 0;
    return std::log10(PlayerData::Coins) + 3.0 * PlayerData::CoinUnit;
}

// A button of the HUD by its layout name (data/layouts/hud.json), pressed where it shows.
bool PressHud(ScenePointer& pointer, const char* name) { return Press(pointer, engine::GameObject::Find(name)); }

// For use right after the HUD press that should have opened the panel. If it did not open, the
// result is false and the action is not run; otherwise the panel is closed afterwards unless the
// action already did so.
template <class Panel>
bool UsePanel(Panel* panel, const std::function<void(Panel&)>& press) {
    if (!panel || !panel->IsOpen()) return false;
    press(*panel);
    if (panel->IsOpen()) panel->DisableHud();
    return true;
}

bool ClaimMissions(ScenePointer& pointer, RewardsTaken& taken) {
    MissionManager* missions = MissionManager::Instance();
    UIGameManager* hud = UIGameManager::Instance();
    // Everything is checked before the HUD is touched, so a turn without a finished mission falls
    // through to the next reward.
    if (!missions || !hud || PlayerData::Level < GameConfig::UnlockMissionLevel || !missions->IsHaveMissionCompleted())
        return false;
    if (!PressHud(pointer, "Mission")) return false;
    UIMissionManager* panel = UIMissionManager::Instance();
    if (!panel || !panel->IsOpen()) return false;
    // Ids start at 1, and GetSize is an exclusive bound: a size of 6 visits 1 to 5.
    for (int id = 1; id < MissionEnums::GetSize(); ++id) {
        engine::Vector3 claim;
        // The point is filled by the call, so it is used only when the panel reports a button for
        // this mission.
        if (missions->IsClaimable(id) && panel->ClaimButtonPoint(id, claim)) {
            pointer.Tap(claim);
            ++taken.missions;
        }
    }
    if (panel->IsOpen()) panel->Close();
    return true;
}

// A spin for a video (or a video already watched), its card tapped to pay.
bool SpinTheWheel(ScenePointer& pointer, engine::HeadlessBackend& backend, RewardsTaken& taken) {
    WheelLuckyManager* wheel = WheelLuckyManager::Instance();
    UIGameManager* hud = UIGameManager::Instance();
    if (!wheel || !hud || PlayerData::Level < GameConfig::UnlockLuckyWheelLevel || wheel->TurnsLeft() <= 0) return false;
    // A spin is paid for with a ticket already held or with a new video; with neither, the panel
    // is not even opened.
    if (!wheel->HasAdTicket() && !AdManagerExtension::IsRewardVideoAvailable(nullptr)) return false;
    if (!PressHud(pointer, "Wheel")) return false;
    if (!wheel->IsOpen()) return false;
    // Read before the tap, so that the spin itself cannot change whether a video is expected.
    const bool ticket = wheel->HasAdTicket();
    pointer.Tap(wheel->GetPositionSpinButton());
    if (!ticket) WatchTheVideo(pointer, backend);
    // Counted only if the wheel really turns; a video that failed to pay for the spin leaves the
    // count alone.
    if (wheel->IsSpinning()) ++taken.spins;
    // The wheel turns frame by frame, then the card grows in.
    for (int i = 0; i < 60 && wheel->IsSpinning() && !wheel->IsRewardReady(); ++i) backend.RunSeconds(0.5);
    // The wait above ends after at most 60 steps of 0.5 s, or 30 s, so a wheel that never finishes
    // cannot hang the run. The card is tapped only if it did appear.
    if (wheel->IsRewardReady()) pointer.Tap(wheel->GetPositionReward());
    backend.RunSeconds(0.5);
    // A wheel still turning is not closed from here; the panel then stays open for a later turn to
    // deal with.
    if (wheel->IsOpen() && !wheel->IsSpinning()) pointer.Tap(wheel->GetPositionClose());
    return true;
}

// The drifting bonus: a tap on it; an offer that asks for a video is watched when one is
// to be had, else closed.
bool TakeTheBonus(ScenePointer& pointer, engine::HeadlessBackend& backend, RewardsTaken& taken) {
    BonusManager* bonus = BonusManager::Instance();
    // An offer that is already open is not tapped again; it is left to the caller's handling of
    // open panels.
    if (!bonus || !bonus->IsTappable() || bonus->IsOpen()) return false;
    pointer.Tap(bonus->GetPositionBonusCoins());
    // The state is asked again after the tap, as the video part applies only when the tap opened
    // an offer.
    if (bonus->IsOpen() && AdManagerExtension::IsRewardVideoAvailable(nullptr) && bonus->button_watch_ads) {
        pointer.Tap(bonus->button_watch_ads->transform()->position());
        WatchTheVideo(pointer, backend);
    }
    // Covers both a refused offer and one still open after its video.
    if (bonus->IsOpen() && bonus->button_close) pointer.Tap(bonus->button_close->transform()->position());
    // A claimed offer takes the item away for its cool-down; a refused one leaves it.
    if (!bonus->IsTappable()) ++taken.bonuses;
    // True even for a refused offer, because the taps have used the turn.
    return true;
}

double ClockSeconds() {
    return std::chrono::duration<double>(engine::Services::Clock().UtcNow().time_since_epoch()).count();
}

}  // namespace

// A name accepted here also needs its branch in MakeBot, which otherwise returns null for it.
bool IsBotKind(std::string_view kind) {
    return std::find(std::begin(kBotKinds), std::end(kBotKinds), kind) != std::end(kBotKinds);
}

// Picks one move and changes nothing; the first rule that fits wins. The order is boxes, pairs,
// the track, the trash, then buying, so a cell is freed by merging before a car is thrown away or
// bought.
Move NextMove(GameManager& board) {
    const int topLevel = GameConfig::_MaxLevelItem;
    BoardView view = BoardView::Read(board);
    // A box is kept apart from the cars, so its level cannot take part in a merge until it has
    // been opened.
    if (!view.boxes.empty()) return {Gesture::Tap, view.boxes.front().x, view.boxes.front().y};
    // Merge two parked cars of a level, or call a running car back to meet its twin.
    for (std::size_t i = 0; i < view.cars.size(); ++i)
        for (std::size_t j = i + 1; j < view.cars.size(); ++j) {
            const Car& a = view.cars[i];
            const Car& b = view.cars[j];
            // Cars of the top level are passed over, as they have no higher level to merge into.
            if (a.level != b.level || a.level >= topLevel) continue;
            // Only two parked cars can be dragged together. With a level-3 car running from (0,1)
            // and another parked at (2,0), this turn taps (0,1) to call it back, and a later turn
            // finds both parked and drags. If both run, the first is called back first.
            if (!a.running && !b.running) return {Gesture::Drag, a.x, a.y, b.x, b.y};
            const Car& out = a.running ? a : b;
            return {Gesture::Tap, out.x, out.y};
        }
    // Keep the track full with the best cars.
    const Car* bestParked = nullptr;
    const Car* worstRunning = nullptr;
    for (const Car& car : view.cars) {
        // A strict comparison keeps the first of equal cars, in both searches.
        if (!car.running && (!bestParked || car.level > bestParked->level)) bestParked = &car;
        if (car.running && (!worstRunning || car.level < worstRunning->level)) worstRunning = &car;
    }
    // While the track has room the best parked car goes out, whatever its level.
    if (bestParked && !board.IsMaxBaseActive()) return {Gesture::ToTrack, bestParked->x, bestParked->y};
    // With a full track, a parked 6 and a running 4, the 4 is called back now, and the rule above
    // sends the 6 out once there is room. The level must be strictly higher: two top-level cars
    // never merge, so with an equal level allowed they would be swapped without end.
    if (bestParked && worstRunning && bestParked->level > worstRunning->level)
        return {Gesture::Tap, worstRunning->x, worstRunning->y};
    // The last resort on a crowded board: nothing merges and the track cannot be improved. With 2
    // and 3 parked, 4 and 5 running on a full track and one free cell, the 2 is thrown away.
    if (board.GetFreeCount() <= 1 && board.transform_delete_house) {
        const Car* lowestParked = nullptr;
        for (const Car& car : view.cars)
            if (!car.running && (!lowestParked || car.level < lowestParked->level)) lowestParked = &car;
        if (lowestParked) return {Gesture::Trash, lowestParked->x, lowestParked->y};
    }
    // Whether the coins suffice is not considered here; that is left to whoever carries out the
    // buy.
    if (board.IsFreeIndexGrid()) return {Gesture::Buy};
    return {};
}

// Turns grid cells into screen positions at the moment of the gesture. Buying is ignored on
// purpose of the switch below, so callers must catch Gesture::Buy themselves.
void PlayMove(const Move& move, GameManager& board, ScenePointer& pointer) {
    const engine::Vector3 from = board.GetPositionWithIndex(move.fromX, move.fromY);
    switch (move.gesture) {
        case Gesture::Tap: pointer.Tap(from); break;
        case Gesture::Drag: pointer.Drag(from, board.GetPositionWithIndex(move.toX, move.toY)); break;
        case Gesture::ToTrack: pointer.Drag(from, board.GetPositionStartLine()); break;
        case Gesture::Trash:
            if (engine::SpriteRenderer* trash = board.transform_delete_house.get())
                pointer.Drag(from, trash->transform()->position());
            break;
        case Gesture::Buy:
        case Gesture::None: break;
    }
}

// The price in plain coins, comparable with Coins(). The shop's answer is used when there is a
// shop; otherwise the price is worked out from the item data and the number already bought.
double CoinPrice(int level) {
    if (ShopManager::Instance()) {
        double value = 0;
        int unit = 0;
        ShopManager::GetQuickBuyPrice(level, value, unit);
        return value * std::pow(1000.0, unit);
    }
    GameData* data = GameData::Instance();
    const ItemNodeData* item = data ? data->ItemDataGroup.GetDataItemWithLevel(level) : nullptr;
    // An infinite price makes an unknown level unaffordable in each comparison without a separate
    // error value.
    if (!item) return HUGE_VAL;
    int bought = PlayerData::GetNumberBuyItemProfitCoefficient(item->Level);
    // The price grows by the coefficient with each car bought: 100 at a coefficient of 1.1 is 121
    // after two purchases.
    return static_cast<double>(item->Prices) * std::pow(1000.0, item->PricesUnit) *
           std::pow(static_cast<double>(item->PricesCoefficient), bought);
}

void BuyWhenAffordable(int level) {
    // Without a shop the purchase goes through the script command, and its error text is dropped,
    // since a failed buy just leaves the turn empty.
    if (!ShopManager::Instance()) {
        std::string ignored;
        BuyCarForCoins(level, ignored);
        return;
    }
    double value = 0;
    int unit = 0;
    ShopManager::GetQuickBuyPrice(level, value, unit);
    if (Helper::IsEqualOrSmaller(PlayerData::Coins, PlayerData::CoinUnit, value, unit)) ShopManager::QuickBuy(level, value, unit);
}

// A car of level n stands for 2^(n-1) level-1 cars, as each merge takes two. A level-3 car at 1000
// coins gives 4/1000 = 0.004 per coin and beats a level-1 car at 500, which gives 0.002.
int BestValueLevel() {
    GameData* data = GameData::Instance();
    if (!data) return 1;
    // The search stops two levels below the best unlocked car, but never below 1: with level 7
    // unlocked it covers 1 to 5, with level 2 only 1.
    int highest = std::max(1, PlayerData::LastLevelUnlocked - 2);
    int best = 1;
    double bestValue = 0;
    for (int level = 1; level <= highest; ++level) {
        const ItemNodeData* item = data->ItemDataGroup.GetDataItemWithLevel(level);
        // An entry that carries another level than the one asked for is skipped, so no level is
        // judged on a different car's data.
        if (!item || item->Level != level) continue;
        double value = std::pow(2.0, level - 1) / CoinPrice(level);
        // On equal value the lower level stays chosen.
        if (value > bestValue) {
            bestValue = value;
            best = level;
        }
    }
    return best;
}

// A missing or hidden button gives false and no tap, so callers can stop there instead of tapping
// whatever lies at that spot.
bool Press(ScenePointer& pointer, const engine::GameObject* button) {
    if (!button || !button->activeInHierarchy()) return false;
    pointer.Tap(button->transform()->position());
    return true;
}

bool Press(ScenePointer& pointer, const engine::Button* button) {
    return button && Press(pointer, button->gameObject());
}

bool WatchTheVideo(ScenePointer& pointer, engine::HeadlessBackend& backend) {
    backend.RunSeconds(0.2);  // the network answers on a later frame
    std::string ignored;
    // Callers here ignore the result and look at the panel or wheel afterwards to see what the
    // video changed.
    return WatchFullScreenAd(pointer, backend, ignored);
}

// Tries speed-up, then more cash, then the free diamonds, and uses at most one per call. A boost
// that is due but whose button or panel cannot be reached ends the search for this turn with
// false.
bool TakeABoost(ScenePointer& pointer, engine::HeadlessBackend& backend) {
    UIGameManager* hud = UIGameManager::Instance();
    if (!hud) return false;
    // Read once, so the choice between video and diamonds inside the panel matches the one that
    // led to opening it.
    const bool video = AdManagerExtension::IsRewardVideoAvailable(nullptr);
    if (!SpeedUpManager::IsEnableSpeedUp() && (video || PlayerData::Diamonds >= GameConfig::_DiamondBuySpeedUp)) {
        if (!PressHud(pointer, "SpeedUp")) return false;
        return UsePanel<SpeedUpManager>(SpeedUpManager::Instance(), [&](SpeedUpManager& speedUp) {
            if (video) {
                speedUp.FreeSpeedUp();
                WatchTheVideo(pointer, backend);
            } else {
                speedUp.BuySpeedUpDiamonds();
            }
        });
    }
    MoreCashManager* moreCash = MoreCashManager::Instance();
    // Topped up only when less than half of the full time is left: if the full time were 120, from
    // below 60.
    if (video && moreCash && PlayerData::TotalTimeMoreCash < GameConfig::TimeMoreCash / 2) {
        if (!PressHud(pointer, "MoreCash")) return false;
        return UsePanel<MoreCashManager>(moreCash, [&](MoreCashManager& panel) {
            panel.InteractWatchAds();
            WatchTheVideo(pointer, backend);
        });
    }
    DiamondManager* diamonds = DiamondManager::Instance();
    if (video && diamonds && diamonds->IsFreeOfferReady()) {
        if (!PressHud(pointer, "DiamondsBox")) return false;
        return UsePanel<DiamondManager>(diamonds, [&](DiamondManager& shop) {
            shop.TakeFreeOffer();
            WatchTheVideo(pointer, backend);
        });
    }
    return false;
}

// Stops at the first reward that used the turn, so missions come before the bonus and the bonus
// before the wheel.
bool TakeAReward(ScenePointer& pointer, engine::HeadlessBackend& backend, RewardsTaken& taken) {
    return ClaimMissions(pointer, taken) || TakeTheBonus(pointer, backend, taken) ||
           SpinTheWheel(pointer, backend, taken);
}

void CollectOffline(OfflineManager& offline, ScenePointer& pointer, engine::HeadlessBackend& backend, bool video) {
    UIOfflineManager* panel = offline._UiOfflineManager.get();
    if (video && panel && AdManagerExtension::IsRewardVideoAvailable(nullptr)) {
        panel->WatchAdsForX2();
        WatchTheVideo(pointer, backend);
    }
    // Asked again because the video may already have closed the panel; without a video this is the
    // whole collection.
    if (offline.IsOpen()) offline.DisableOfflineManager();
}

// Makes at most one gesture and returns whether it made one. False leaves the turn to the caller,
// which covers a tutorial that is running but not waiting for the player.
bool FollowTutorial(ScenePointer& pointer) {
    TutorialManager* tutorial = TutorialManager::Instance();
    if (!tutorial || !tutorial->IsRunning() || !tutorial->IsWaitingForPlayer()) return false;
    if (tutorial->IsShowingMessage()) {
        // The track's centre: no car, no button, so the tap only turns the page.
        GameManager* board = GameManager::Instance();
        // Without a board the tap goes to the origin, as a message needs no particular spot.
        pointer.Tap(board ? board->GetPositionStartLine() : engine::Vector3{});
        return true;
    }
    const TutorialManager::HandTarget hand = tutorial->GetHandTarget();
    if (!hand.shown) return false;
    // A moving hand shows a path to drag along; a still one marks a single point, its start.
    if (hand.moving)
        pointer.Drag(hand.start, hand.end);
    else
        pointer.Tap(hand.start);
    return true;
}

// True only for this one tutorial, so the loops that hold back ordinary play do so for it and not
// for others.
bool IsFirstRunTutorial() {
    TutorialManager* tutorial = TutorialManager::Instance();
    return tutorial && tutorial->RunningTutorial() == TutorialId::HowToPlayGame;
}

bool IsHandOnScreen() {
    TutorialManager* tutorial = TutorialManager::Instance();
    return tutorial && tutorial->GetHandTarget().shown;
}

void CloseDialog(IDialog& dialog) {
    // The rate prompt, only pushed aside, would ask again at once: the player answers it
    // "not now".
    if (auto* messages = dynamic_cast<MessageManager*>(&dialog))
        if (UIMessageManager* view = messages->_UiMessageManager.get(); view && messages->IsRateShown()) {
            view->CloseRate();
            return;
        }
    dialog.DisableHud();
}

// Order matters here: the pause comes before the clock moves, so whatever is stored on leaving
// carries the time of leaving, and the jump then shows as time away. With quit, the stored data is
// read back as well, as after a restart.
bool LeaveFor(engine::World& world, engine::HeadlessBackend& backend, double seconds, bool quit) {
    // Only a test clock can be moved; without one nothing has been touched yet and the caller gets
    // false.
    engine::TestClock* clock = RunClock();
    if (!clock) return false;
    world.SendApplicationPause(true);
    // What outlives the scene here would be new in a restarted process: it comes back
    // unpaused, before the clock moves.
    if (quit) world.SendApplicationQuit();
    world.SendApplicationPause(false);
    clock->Advance(std::chrono::duration<double>(seconds));
    // A restarted game knows only what it stored.
    if (quit) PlayerData::Load();
    // Comes after the clock and the stored data are in place, so the new scene starts from both.
    // The frame run below means the caller resumes with that scene already under way, and must
    // drop pointers into the old one.
    engine::SceneManager::LoadScene(engine::SceneManager::GetActiveSceneName());
    backend.RunFrame();
    return true;
}

// ---------------------------------------------------------------------------------------

Bot::Bot(engine::World& world, engine::HeadlessBackend& backend, const BotOptions& options)
    : world_(world), backend_(backend), pointer_(std::make_unique<ScenePointer>(world, backend)), options_(options) {}

// Closes a file that Play did not get to close; Play clears the pointer after its own close, so it
// is not closed twice.
Bot::~Bot() {
    if (csv_) std::fclose(csv_);
}

// Zero hours means a whole day, which Play then cuts to the gap between session starts; 1.5 hours
// are 5400 s.
double Bot::SessionSeconds() const {
    return options_.sessionHours > 0 ? options_.sessionHours * 3600 : kDaySeconds;
}

// Includes time away, unlike active_, which follows the world's time.
double Bot::Elapsed() const { return ClockSeconds() - origin_; }

// Counts filled cells by difference: 12 active cells with 5 free give 7. Without a board it is 0.
int Bot::CarsOnBoard() const {
    GameManager* board = GameManager::Instance();
    if (!board) return 0;
    return board->_MaxNodeActive - board->GetFreeCount();
}

// Does nothing when no CSV was asked for, so events are reported without a test at each call.
void Bot::Record(const char* event) {
    if (!csv_) return;
    EarningManager* earning = EarningManager::Instance();
    // The logarithm of the income per second: 2 with unit 2 is 0.301 + 6 = 6.301. No income is
    // written as 0.
    const double income = earning && earning->ProfitPerSec() > 0
                              ? std::log10(earning->ProfitPerSec()) + 3.0 * earning->ProfitUnit()
                              : 0;
    GameManager* board = GameManager::Instance();
    // The eleven values must keep the order of the header line that Play writes.
    std::fprintf(csv_, "%.1f,%.1f,%s,%.6g,%.4f,%d,%d,%d,%d,%d,%.4f\n", Elapsed(), active_, event, Coins(),
                 CoinsLog10(), PlayerData::Diamonds, PlayerData::Level, PlayerData::LastLevelUnlocked, CarsOnBoard(),
                 board ? board->_NumberBaseActive : 0, income);
}

void Bot::WatchProgress() {
    // Set before the events below, because Record writes it into each row.
    active_ = world_.time().unscaledTime;
    if (PlayerData::Level != shownLevel_) {
        shownLevel_ = PlayerData::Level;
        Record("level");
        if (out_) std::fprintf(out_, "bot: %9.1f min (%8.1f min of play)  player level %d\n", Elapsed() / 60,
                               active_ / 60, shownLevel_);
    }
    if (PlayerData::LastLevelUnlocked != shownCar_) {
        shownCar_ = PlayerData::LastLevelUnlocked;
        Record("car");
        if (out_) std::fprintf(out_, "bot: %9.1f min (%8.1f min of play)  car level %d\n", Elapsed() / 60,
                               active_ / 60, shownCar_);
    }
    // At most one row per turn. With a row every 60 s and a turn that took 130 s, the rows that
    // fell due are written on this and the following turns.
    if (active_ >= nextRow_) {
        nextRow_ += options_.rowEvery;
        Record("row");
    }
}

bool Bot::PressQuickBuy() {
    UIGameManager* hud = UIGameManager::Instance();
    if (!hud || !hud->transform_box) return false;
    // The button shows its price; short coins would open the free-car offer instead.
    if (Helper::IsSmaller(PlayerData::Coins, PlayerData::CoinUnit, hud->price, hud->price_unit)) return false;
    // True says that the button was pressed, not that a car arrived.
    return Press(*pointer_, hud->transform_box.get());
}

// Returns whether a purchase was tried. Prefers the quick-buy button when it sells this level, and
// otherwise opens the shop, turns to the level, buys as often as possible and closes it again.
bool Bot::BuyInShop(int level) {
    ShopManager* shop = ShopManager::Instance();
    GameManager* board = GameManager::Instance();
    // With no shop to walk through, the purchase is left to the direct call, and the turn counts
    // as used whatever comes of it.
    if (!shop || !board) {
        BuyWhenAffordable(level);
        return true;
    }
    if (shop->GetQuickBuyLevel() == level) return PressQuickBuy();
    // Checked before the shop is opened, so a level out of reach costs no gestures.
    if (CoinPrice(level) > Coins()) return false;
    UIGameManager* hud = UIGameManager::Instance();
    if (!hud || !Press(*pointer_, hud->transform_shop_button.get())) return false;
    // Gives the panel time to open before it is tested and read.
    backend_.RunSeconds(kThinkSeconds);
    UIItemView* view = shop->cat_shop_view.get();
    if (!view || !shop->IsOpen()) return false;
    // Turns towards the level from either side. The number of presses is bounded, and a hidden
    // arrow ends the search, so a level that is not on show cannot trap the loop.
    for (int i = 0; i < GameConfig::_MaxLevelItem && view->level != level; ++i) {
        if (!Press(*pointer_, view->level < level ? view->interact_next.get() : view->interact_previous.get())) break;
    }
    bool bought = false;
    // All conditions are read again after each press, since a purchase changes the coins, the
    // price and the free cells. The loop ends when one fails, and after at most as many presses as
    // there are active cells.
    for (int i = 0; i < board->_MaxNodeActive && view->level == level && view->is_can_buy && board->IsFreeIndexGrid();
         ++i) {
        if (!Press(*pointer_, view->interact_buy_items.get())) break;
        bought = true;
    }
    // If the close button cannot be pressed, the panel is closed directly, so it does not stay
    // over the board.
    if (!Press(*pointer_, view->interact_close.get()) && shop->IsOpen()) view->InteractClose();
    return bought;
}

// One turn: the first case that fits acts, then time passes and progress is noted. Ads and panels
// come before the board, because they lie over it.
void Bot::Step() {
    GameManager* board = GameManager::Instance();
    ApplicationManager* application = ApplicationManager::Instance();
    IDialog* dialog = application ? application->CurrentDialog() : nullptr;
    OfflineManager* offline = OfflineManager::Instance();
    const int carsBefore = CarsOnBoard();
    // Without a board nothing is done, but the wait below still runs, so a session ends on time.
    if (!board) {
    } else if (engine::Services::Ads().IsShowingFullScreen()) {
        // An interstitial: sat out and closed, as a player must before touching the game.
        std::string ignored;
        WatchFullScreenAd(*pointer_, backend_, ignored);
    } else if (offline && offline->IsOpen()) {
        CollectOffline(*offline, *pointer_, backend_, WatchesOfflineVideo());
    } else if (FollowTutorial(*pointer_)) {
    } else if (dialog) {
        // A panel that opened (a level-up, a new car) is closed as soon as it shows; one the
        // tutorial's hand points into stays until the hand has been followed.
        if (!IsFirstRunTutorial() || !IsHandOnScreen()) CloseDialog(*dialog);
    } else if (IsFirstRunTutorial()) {
        // Between two of its asks the script has the board; the player waits for the next.
    } else if (board->_IsReady && board->_IsTouchReady && !TakeExtra()) {
        // Reached only when TakeExtra declined the turn; it is asked last, once the board is known
        // to be ready.
        const Move move = NextMove(*board);
        if (move.gesture == Gesture::Buy)
            Buy();
        else
            PlayMove(move, *board, *pointer_);
    }
    // Half a second on top of whatever time the gesture or video itself took.
    backend_.RunSeconds(kThinkSeconds);
    WatchProgress();
    // Cars leave the board only by merging (a bot never uses the trash).
    if (firstMerge_ < 0 && board && GameManager::Instance() == board && CarsOnBoard() < carsBefore) {
        firstMerge_ = Elapsed();
        Record("merge");
    }
}

// The end is tested between turns, so the last turn may run past it.
void Bot::PlaySession(double seconds) {
    const double end = world_.time().unscaledTime + seconds;
    while (world_.time().unscaledTime < end && !backend_.stopRequested()) Step();
}

bool Bot::Play(std::FILE* out, std::string& error) {
    // Checked before the CSV is opened, so a failed start leaves an existing file as it was.
    if (!GameManager::Instance()) {
        error = "the scene has no board";
        return false;
    }
    if (!options_.csv.empty()) {
        csv_ = std::fopen(options_.csv.c_str(), "w");
        if (!csv_) {
            error = "cannot write the CSV file '" + options_.csv + "'";
            return false;
        }
        std::fputs("elapsed_s,active_s,event,coins,coins_log10,gems,player_level,car_level,cars,running,"
                   "income_log10\n",
                   csv_);
    }
    out_ = out;
    // No time away before the bot starts: the clock moved with the frames since the first.
    origin_ = ClockSeconds() - world_.time().unscaledTime;
    shownLevel_ = PlayerData::Level;
    shownCar_ = PlayerData::LastLevelUnlocked;
    active_ = world_.time().unscaledTime;
    // The first row falls due at once, at the end of the first turn.
    nextRow_ = active_;
    Record("start");
    const double span = options_.days * kDaySeconds;
    // At least one session a day, which also keeps the division below from dividing by zero. Four
    // sessions a day start 21600 s apart; one hour each gives a length of 3600 s, and zero hours
    // gives 21600 s, which is play without a break.
    const int sessions = std::max(1, SessionsPerDay());
    const double period = kDaySeconds / sessions;
    const double length = std::min(SessionSeconds(), period);
    for (int k = 0; !backend_.stopRequested(); ++k) {
        // Starts are counted from the beginning, not from the end of the last session, so overruns
        // do not add up.
        const double start = k * period;
        if (start >= span) break;
        if (k > 0) {
            // With starts 21600 s apart and the first session over at 3600.4 s, the player is away
            // for 17999.6 s. A gap of no more than one pause is not worth a restart, so play
            // simply goes on.
            const double away = start - Elapsed();
            if (away > kThinkSeconds) {
                LeaveFor(world_, backend_, away, true);
                Record("session");
                if (out_) std::fprintf(out_, "bot: %9.1f min  back after %.1f h away\n", Elapsed() / 60, away / 3600);
            }
        }
        // The first session counts from the first frame: the start-up is part of it.
        const double played = k == 0 ? world_.time().unscaledTime : 0;
        // Also cut at the end of the whole span. With 12 s of start-up, a first session of 3600 s
        // has 3588 s left; a length of zero or less plays no turn.
        PlaySession(std::min(length - played, span - Elapsed()));
    }
    Record("end");
    if (out_) std::fflush(out_);
    if (csv_) {
        // Buffered rows may be written only at the close, so its result decides whether the file
        // is complete. The pointer is cleared before any return, so the destructor leaves it
        // alone.
        const bool written = std::fclose(csv_) == 0;
        csv_ = nullptr;
        if (!written) {
            error = "cannot write the CSV file '" + options_.csv + "'";
            return false;
        }
    }
    return true;
}

// An unknown kind gives null, which the caller has to test; IsBotKind can rule it out beforehand.
std::unique_ptr<Bot> MakeBot(engine::World& world, engine::HeadlessBackend& backend, const BotOptions& options) {
    if (options.kind == "quickbuy") return std::make_unique<QuickBuyBot>(world, backend, options);
    if (options.kind == "shop") return std::make_unique<ShopBot>(world, backend, options);
    if (options.kind == "boosts") return std::make_unique<BoostsBot>(world, backend, options);
    if (options.kind == "idle") return std::make_unique<IdleBot>(world, backend, options);
    return nullptr;
}

}  // namespace carmerge::bot
