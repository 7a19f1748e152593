#include "app/AutoPlay.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/ScenePointer.h"
#include "app/ScriptCommands.h"
#include "board/GameManager.h"
#include "board/NodeComponent.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/World.h"
#include "frame/ApplicationManager.h"
#include "frame/GameConfig.h"
#include "frame/IDialog.h"
#include "frame/GameData.h"
#include "progression/ShopManager.h"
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

}  // namespace

void AutoPlay(engine::World& world, engine::HeadlessBackend& backend, double seconds, AutoBuyer buyer,
              std::FILE* out) {
    constexpr double kThinkSeconds = 0.5;  // a player's pause between gestures
    ScenePointer pointer(world, backend);
    const double start = world.time().unscaledTime;
    const double end = start + seconds;
    int shownLevel = PlayerData::Level;
    int shownCar = PlayerData::LastLevelUnlocked;
    while (world.time().unscaledTime < end && !backend.stopRequested()) {
        GameManager* board = GameManager::Instance();
        if (!board) return;
        // A panel that opened (a level-up, a new car) is closed as soon as it shows, the
        // way a player hurries back to the board; its rewards are not the economy's.
        ApplicationManager* application = ApplicationManager::Instance();
        if (IDialog* dialog = application ? application->CurrentDialog() : nullptr) {
            dialog->DisableHud();
        } else if (board->_IsReady && board->_IsTouchReady) {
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
                case Gesture::Buy: BuyWhenAffordable(buyer == AutoBuyer::Shop ? BestValueLevel() : 1); break;
                case Gesture::None: break;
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
}


}  // namespace carmerge
