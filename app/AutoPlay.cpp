#include "app/AutoPlay.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <cmath>
#include <string>
#include <vector>

#include "app/ScenePointer.h"
#include "app/ScriptCommands.h"
#include "board/GameManager.h"
#include "board/NodeComponent.h"
#include "engagement/BonusManager.h"
#include "engagement/MessageManager.h"
#include "engagement/MissionManager.h"
#include "engagement/MoreCashManager.h"
#include "engagement/TutorialManager.h"
#include "engagement/TutorialManagerExtension.h"
#include "engagement/UIMessageManager.h"
#include "engagement/UIMissionManager.h"
#include "engagement/WheelLuckyManager.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/services/Clock.h"
#include "engine/services/Services.h"
#include "frame/ApplicationManager.h"
#include "frame/GameConfig.h"
#include "frame/IDialog.h"
#include "frame/GameData.h"
#include "ads/AdManagerExtension.h"
#include "income/OfflineManager.h"
#include "income/UIOfflineManager.h"
#include "income/SpeedUpManager.h"
#include "progression/DiamondManager.h"
#include "progression/ShopManager.h"
#include "ui/UIGameManager.h"
#include "state/Helper.h"
#include "state/PlayerData.h"

namespace carmerge {

namespace {

// What a steady player does next, one gesture at a time. Cells are scanned column by
// column; "idle" cars are parked opened cars, "running" ones are out on the track.
struct BoardView {
    struct Car {
        int x, y, level;
        bool running;
    };
    std::vector<Car> cars;
    std::vector<NodeIndex> boxes;

    static BoardView Read(const GameManager& board) {
        BoardView view;
        for (int x = 0; x < board._Column; ++x)
            for (int y = 0; y < board._Row; ++y) {
                if (!board.IsUsableCell(x, y)) continue;
                NodeComponent* item = board.GetNodeInGrid(x, y);
                if (!item) continue;
                if (!item->IsUnbox()) {
                    view.boxes.push_back({x, y});
                    continue;
                }
                view.cars.push_back({x, y, item->GetLevel(), item->IsBusy()});
            }
        return view;
    }
};

enum class Gesture { None, Tap, Drag, ToTrack, Buy };

struct Move {
    Gesture gesture = Gesture::None;
    NodeIndex from, to;
};

Move NextMove(GameManager& board, int topLevel) {
    BoardView view = BoardView::Read(board);
    if (!view.boxes.empty()) return {Gesture::Tap, view.boxes.front(), {}};
    // Merge two parked cars of a level, or call a running car back to meet its twin.
    for (std::size_t i = 0; i < view.cars.size(); ++i)
        for (std::size_t j = i + 1; j < view.cars.size(); ++j) {
            const BoardView::Car& a = view.cars[i];
            const BoardView::Car& b = view.cars[j];
            if (a.level != b.level || a.level >= topLevel) continue;
            if (!a.running && !b.running) return {Gesture::Drag, {a.x, a.y}, {b.x, b.y}};
            const BoardView::Car& out = a.running ? a : b;
            return {Gesture::Tap, {out.x, out.y}, {}};
        }
    // Keep the track full with the best cars.
    const BoardView::Car* bestParked = nullptr;
    const BoardView::Car* worstRunning = nullptr;
    for (const BoardView::Car& car : view.cars) {
        if (!car.running && (!bestParked || car.level > bestParked->level)) bestParked = &car;
        if (car.running && (!worstRunning || car.level < worstRunning->level)) worstRunning = &car;
    }
    if (bestParked && !board.IsMaxBaseActive()) return {Gesture::ToTrack, {bestParked->x, bestParked->y}, {}};
    if (bestParked && worstRunning && bestParked->level > worstRunning->level)
        return {Gesture::Tap, {worstRunning->x, worstRunning->y}, {}};
    if (board.IsFreeIndexGrid()) return {Gesture::Buy, {}, {}};
    return {};
}

// The coin price of a level now: the shop's when the scene has one (discount included),
// else the catalogue rule (base price grown per car bought).
double CoinPrice(const ItemNodeData& item) {
    if (ShopManager::Instance()) {
        double value = 0;
        int unit = 0;
        ShopManager::GetQuickBuyPrice(item.Level, value, unit);
        return value * std::pow(1000.0, unit);
    }
    int bought = PlayerData::GetNumberBuyItemProfitCoefficient(item.Level);
    return static_cast<double>(item.Prices) * std::pow(1000.0, item.PricesUnit) *
           std::pow(static_cast<double>(item.PricesCoefficient), bought);
}

// Buys through the shop's quick-buy when there is a shop (the car comes in a box),
// else places the car directly at the catalogue price. Only when affordable: short
// coins would open the free-car offer.
void BuyWhenAffordable(int level) {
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

// The level a shop-minded player buys: of the levels sold for coins (two below the
// highest reached, at least level 1), the one giving most level-1 cars per coin.
int BestValueLevel() {
    GameData* data = GameData::Instance();
    if (!data) return 1;
    int highest = std::max(1, PlayerData::LastLevelUnlocked - 2);
    int best = 1;
    double bestValue = 0;
    for (int level = 1; level <= highest; ++level) {
        const ItemNodeData* item = data->ItemDataGroup.GetDataItemWithLevel(level);
        if (!item || item->Level != level) continue;
        double value = std::pow(2.0, level - 1) / CoinPrice(*item);
        if (value > bestValue) {
            bestValue = value;
            best = level;
        }
    }
    return best;
}

// A video the player asked for: watched to the end when the network shows one.
bool WatchTheVideo(ScenePointer& pointer, engine::HeadlessBackend& backend) {
    backend.RunSeconds(0.2);  // the network answers on a later frame
    std::string ignored;
    return WatchFullScreenAd(pointer, backend, ignored);
}

// Runs `press` on a panel the HUD button opened, then closes the panel again.
template <class Panel>
bool UsePanel(Panel* panel, const std::function<void(Panel&)>& press) {
    if (!panel || !panel->IsOpen()) return false;
    press(*panel);
    if (panel->IsOpen()) panel->DisableHud();
    return true;
}

// One boost a player who likes them would take now, pressed through the HUD and the
// panel's own operations; true when one was taken.
bool TakeABoost(ScenePointer& pointer, engine::HeadlessBackend& backend) {
    UIGameManager* hud = UIGameManager::Instance();
    if (!hud) return false;
    const bool video = AdManagerExtension::IsRewardVideoAvailable(nullptr);
    if (!SpeedUpManager::IsEnableSpeedUp() && (video || PlayerData::Diamonds >= GameConfig::_DiamondBuySpeedUp)) {
        hud->OpenSpeedUp();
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
    if (video && moreCash && PlayerData::TotalTimeMoreCash < GameConfig::TimeMoreCash / 2) {
        hud->InteractMoreCash();
        return UsePanel<MoreCashManager>(moreCash, [&](MoreCashManager& panel) {
            panel.InteractWatchAds();
            WatchTheVideo(pointer, backend);
        });
    }
    DiamondManager* diamonds = DiamondManager::Instance();
    if (video && diamonds && diamonds->IsFreeOfferReady()) {
        hud->OpenDiamondsShop();
        return UsePanel<DiamondManager>(diamonds, [&](DiamondManager& shop) {
            shop.TakeFreeOffer();
            WatchTheVideo(pointer, backend);
        });
    }
    return false;
}

// What the reward chaser took in one run, for the summary.
struct RewardsTaken {
    int missions = 0, bonuses = 0, spins = 0;
};
RewardsTaken gTaken;

// A completed mission: the mission button, then the claim button of each complete row.
bool ClaimMissions(ScenePointer& pointer) {
    MissionManager* missions = MissionManager::Instance();
    UIGameManager* hud = UIGameManager::Instance();
    if (!missions || !hud || PlayerData::Level < GameConfig::UnlockMissionLevel || !missions->IsHaveMissionCompleted())
        return false;
    hud->OpenMission();
    UIMissionManager* panel = UIMissionManager::Instance();
    if (!panel || !panel->IsOpen()) return false;
    for (int id = 1; id < MissionEnums::GetSize(); ++id) {
        engine::Vector3 claim;
        if (missions->IsClaimable(id) && panel->ClaimButtonPoint(id, claim)) {
            pointer.Tap(claim);
            ++gTaken.missions;
        }
    }
    if (panel->IsOpen()) panel->Close();
    return true;
}

// A spin of the wheel for a video (or a video already watched), its card tapped to pay.
bool SpinTheWheel(ScenePointer& pointer, engine::HeadlessBackend& backend) {
    WheelLuckyManager* wheel = WheelLuckyManager::Instance();
    UIGameManager* hud = UIGameManager::Instance();
    if (!wheel || !hud || PlayerData::Level < GameConfig::UnlockLuckyWheelLevel || wheel->TurnsLeft() <= 0) return false;
    if (!wheel->HasAdTicket() && !AdManagerExtension::IsRewardVideoAvailable(nullptr)) return false;
    hud->OpenWheelLucky();
    if (!wheel->IsOpen()) return false;
    const bool ticket = wheel->HasAdTicket();
    pointer.Tap(wheel->GetPositionSpinButton());
    if (!ticket) WatchTheVideo(pointer, backend);
    if (wheel->IsSpinning()) ++gTaken.spins;
    // The wheel turns frame by frame, then the card grows in.
    for (int i = 0; i < 60 && wheel->IsSpinning() && !wheel->IsRewardReady(); ++i) backend.RunSeconds(0.5);
    if (wheel->IsRewardReady()) pointer.Tap(wheel->GetPositionReward());
    backend.RunSeconds(0.5);
    if (wheel->IsOpen() && !wheel->IsSpinning()) pointer.Tap(wheel->GetPositionClose());
    return true;
}

// The drifting bonus: a tap on it; an offer that asks for a video is watched when one is
// to be had, else closed.
bool TakeTheBonus(ScenePointer& pointer, engine::HeadlessBackend& backend) {
    BonusManager* bonus = BonusManager::Instance();
    if (!bonus || !bonus->IsTappable() || bonus->IsOpen()) return false;
    pointer.Tap(bonus->GetPositionBonusCoins());
    if (bonus->IsOpen() && AdManagerExtension::IsRewardVideoAvailable(nullptr) && bonus->button_watch_ads) {
        pointer.Tap(bonus->button_watch_ads->transform()->position());
        WatchTheVideo(pointer, backend);
    }
    if (bonus->IsOpen() && bonus->button_close) pointer.Tap(bonus->button_close->transform()->position());
    // A claimed offer takes the item away for its cool-down; a refused one leaves it.
    if (!bonus->IsTappable()) ++gTaken.bonuses;
    return true;
}

// One reward a player who chases them would take now; true when one was taken.
bool TakeAReward(ScenePointer& pointer, engine::HeadlessBackend& backend) {
    return ClaimMissions(pointer) || TakeTheBonus(pointer, backend) || SpinTheWheel(pointer, backend);
}

// The welcome-back panel: seven times the offer for a video when there is one.
void CollectOffline(OfflineManager& offline, ScenePointer& pointer, engine::HeadlessBackend& backend) {
    UIOfflineManager* panel = offline._UiOfflineManager.get();
    if (panel && AdManagerExtension::IsRewardVideoAvailable(nullptr)) {
        panel->WatchAdsForX2();
        WatchTheVideo(pointer, backend);
    }
    if (offline.IsOpen()) offline.DisableOfflineManager();
}

// An hour away: the game is paused (which stores the time of leaving), the clock moves
// on, and the game scene starts anew as it does when the player comes back.
bool LeaveForAnHour(engine::World& world, engine::HeadlessBackend& backend) {
    engine::TestClock* clock = RunClock();
    if (!clock) return false;
    world.SendApplicationPause(true);
    world.SendApplicationPause(false);
    clock->Advance(std::chrono::hours(1));
    engine::SceneManager::LoadScene(engine::SceneManager::GetActiveSceneName());
    backend.RunFrame();
    return true;
}

// What the tutorial asks of the player now, done through the pointer: a tap anywhere for
// a message, a press where the hand presses, a drag from the hand's start to its end.
// False when it asks nothing at the moment.
bool FollowTutorial(ScenePointer& pointer) {
    TutorialManager* tutorial = TutorialManager::Instance();
    if (!tutorial || !tutorial->IsRunning() || !tutorial->IsWaitingForPlayer()) return false;
    if (tutorial->IsShowingMessage()) {
        // The track's centre: no car, no button, so the tap only turns the page.
        GameManager* board = GameManager::Instance();
        pointer.Tap(board ? board->GetPositionStartLine() : engine::Vector3{});
        return true;
    }
    const TutorialManager::HandTarget hand = tutorial->GetHandTarget();
    if (!hand.shown) return false;
    if (hand.moving)
        pointer.Drag(hand.start, hand.end);
    else
        pointer.Tap(hand.start);
    return true;
}

// The first-run script runs: the player leaves the board to it.
bool IsFirstRunTutorial() {
    TutorialManager* tutorial = TutorialManager::Instance();
    return tutorial && tutorial->RunningTutorial() == TutorialId::HowToPlayGame;
}

// Closes the open panel as a player would. The rate prompt, only pushed aside, would ask
// again at once: the player answers it "not now".
void CloseDialog(IDialog& dialog) {
    if (auto* messages = dynamic_cast<MessageManager*>(&dialog))
        if (UIMessageManager* view = messages->_UiMessageManager.get(); view && messages->IsRateShown()) {
            view->CloseRate();
            return;
        }
    dialog.DisableHud();
}

// A panel the hand is not pointing into is closed, as a player hurries back to the board.
bool IsHandOnScreen() {
    TutorialManager* tutorial = TutorialManager::Instance();
    return tutorial && tutorial->GetHandTarget().shown;
}

}  // namespace

bool PlayTutorial(engine::World& world, engine::HeadlessBackend& backend, double maxSeconds, std::string& error) {
    constexpr double kThinkSeconds = 0.5;
    if (!TutorialManager::Instance()) {
        error = "the scene has no tutorial";
        return false;
    }
    if (!IsFirstRunTutorial()) {
        if (TutorialManagerExtension::IsTutorialCompleted(nullptr, TutorialId::HowToPlayGame)) return true;
        error = "the first-run tutorial is not running";
        return false;
    }
    ScenePointer pointer(world, backend);
    const double end = world.time().unscaledTime + maxSeconds;
    while (IsFirstRunTutorial()) {
        if (world.time().unscaledTime >= end || backend.stopRequested()) {
            TutorialManager* tutorial = TutorialManager::Instance();
            error = "the first-run tutorial did not end within " + std::to_string(static_cast<int>(maxSeconds)) +
                    " s" + (tutorial && tutorial->IsShowingMessage() ? " (message " + tutorial->MessageKey() + ")" : "");
            return false;
        }
        if (!FollowTutorial(pointer)) {
            ApplicationManager* application = ApplicationManager::Instance();
            IDialog* dialog = application ? application->CurrentDialog() : nullptr;
            if (dialog && !IsHandOnScreen()) CloseDialog(*dialog);
        }
        backend.RunSeconds(kThinkSeconds);
    }
    return true;
}

void AutoPlay(engine::World& world, engine::HeadlessBackend& backend, double seconds, const AutoPlayOptions& options,
              std::FILE* out) {
    constexpr double kThinkSeconds = 0.5;  // a player's pause between gestures
    ScenePointer pointer(world, backend);
    const double start = world.time().unscaledTime;
    const double end = start + seconds;
    double nextAway = options.awayEvery > 0 ? start + options.awayEvery : end + 1;
    int shownLevel = PlayerData::Level;
    int shownCar = PlayerData::LastLevelUnlocked;
    gTaken = {};
    while (world.time().unscaledTime < end && !backend.stopRequested()) {
        GameManager* board = GameManager::Instance();
        if (!board) return;
        ApplicationManager* application = ApplicationManager::Instance();
        IDialog* dialog = application ? application->CurrentDialog() : nullptr;
        OfflineManager* offline = OfflineManager::Instance();
        if (engine::Services::Ads().IsShowingFullScreen()) {
            // An interstitial after a panel closed (once the tutorial is done): sat out and
            // closed, as a player must before touching the game again.
            std::string ignored;
            WatchFullScreenAd(pointer, backend, ignored);
        } else if (options.boosts && offline && offline->IsOpen()) {
            const double before = PlayerData::Coins * std::pow(1000.0, PlayerData::CoinUnit);
            CollectOffline(*offline, pointer, backend);
            backend.RunSeconds(2);  // the coins fly in
            if (out) {
                const double after = PlayerData::Coins * std::pow(1000.0, PlayerData::CoinUnit);
                std::fprintf(out, "autoplay: %7.1f min  welcome back: %.0f coins\n",
                             (world.time().unscaledTime - start) / 60, after - before);
            }
        } else if (FollowTutorial(pointer)) {
        } else if (dialog) {
            // A panel that opened (a level-up, a new car) is closed as soon as it shows, the
            // way a player hurries back to the board; its rewards are not the economy's.
            // One the tutorial's hand points into stays until the hand has been followed.
            if (!IsFirstRunTutorial() || !IsHandOnScreen()) CloseDialog(*dialog);
        } else if (IsFirstRunTutorial()) {
            // Between two of its asks the script has the board; the player waits for the next.
        } else if (board->_IsReady && board->_IsTouchReady) {
            if (options.boosts && world.time().unscaledTime >= nextAway) {
                nextAway += options.awayEvery;
                if (LeaveForAnHour(world, backend) && out)
                    std::fprintf(out, "autoplay: %7.1f min  away for an hour\n", (world.time().unscaledTime - start) / 60);
                continue;
            }
            // Boosts first: speed-up and more cash pay more than any reward a video buys.
            const bool tookOne =
                (options.boosts && TakeABoost(pointer, backend)) || (options.rewards && TakeAReward(pointer, backend));
            if (!tookOne) {
                Move move = NextMove(*board, GameConfig::_MaxLevelItem);
                switch (move.gesture) {
                    case Gesture::Tap: pointer.Tap(board->GetPositionWithIndex(move.from.x, move.from.y)); break;
                    case Gesture::Drag: {
                        engine::Vector3 to = board->GetPositionWithIndex(move.to.x, move.to.y);
                        pointer.Drag(board->GetPositionWithIndex(move.from.x, move.from.y), to);
                        break;
                    }
                    case Gesture::ToTrack:
                        pointer.Drag(board->GetPositionWithIndex(move.from.x, move.from.y), board->GetPositionStartLine());
                        break;
                    case Gesture::Buy:
                        BuyWhenAffordable(options.buyer == AutoBuyer::Shop ? BestValueLevel() : 1);
                        break;
                    case Gesture::None: break;
                }
            }
        }
        backend.RunSeconds(kThinkSeconds);
        double minutes = (world.time().unscaledTime - start) / 60;
        if (out && PlayerData::Level != shownLevel) {
            shownLevel = PlayerData::Level;
            std::fprintf(out, "autoplay: %7.1f min  player level %d\n", minutes, shownLevel);
        }
        if (out && PlayerData::LastLevelUnlocked != shownCar) {
            shownCar = PlayerData::LastLevelUnlocked;
            std::fprintf(out, "autoplay: %7.1f min  car level %d\n", minutes, shownCar);
        }
    }
    if (out && options.rewards)
        std::fprintf(out, "autoplay: missions claimed %d, bonus offers taken %d, wheel spins %d\n", gTaken.missions,
                     gTaken.bonuses, gTaken.spins);
}

}  // namespace carmerge
