#include "app/ScriptCommands.h"

#include <cmath>
#include <map>
#include <sstream>

#include "app/ScenePointer.h"
#include "board/GameManager.h"
#include "board/ItemNodeGroupData.h"
#include "board/NodeComponent.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/World.h"
#include "frame/ActionManagerExtension.h"
#include "frame/ApplicationManager.h"
#include "frame/GameConfig.h"
#include "frame/GameData.h"
#include "state/Helper.h"
#include "state/PlayerData.h"

namespace carmerge {

namespace {

constexpr double kSettleSeconds = 2;  // longest board animation a command waits for

// Verb -> number of arguments; -3: a level and a cell, each optional (0, 1 or 3).
const std::map<std::string, int>& Arity() {
    static const std::map<std::string, int> arity = {
        {"coins", 1}, {"give", -3}, {"buy", -3},  {"track", 2},         {"merge", 4},
        {"tap", 2},   {"trash", 2}, {"wait", 1}, {"tutorial-done", 0}, {"autoplay", 1}, {"autoplay-shop", 1},
    };
    return arity;
}

std::string Trim(const std::string& text) {
    std::size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return {};
    std::size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

// Runs frames until the board takes touches again, so the next command is not lost.
double Settle(engine::HeadlessBackend& backend) {
    GameManager* board = GameManager::Instance();
    double seconds = 0;
    while (board && !board->_IsReady && seconds < kSettleSeconds) {
        backend.RunFrame();
        seconds += backend.step();
    }
    return seconds;
}

bool CellCenter(const ScriptCommand& c, std::size_t at, engine::Vector3& point, std::string& error) {
    GameManager* board = GameManager::Instance();
    if (!board) {
        error = "'" + c.text + "': the scene has no board";
        return false;
    }
    int row = static_cast<int>(c.args[at]);
    int column = static_cast<int>(c.args[at + 1]);
    if (!board->IsUsableCell(column, row)) {
        error = "'" + c.text + "': cell (" + std::to_string(row) + ", " + std::to_string(column) +
                ") is not a usable cell";
        return false;
    }
    point = board->GetPositionWithIndex(column, row);
    return true;
}

// A car of `level` in cell (row, column) of the command's arguments 1 and 2 when given,
// else in a random free cell.
bool PlaceCar(const ScriptCommand& c, int level, std::string& error) {
    GameManager* board = GameManager::Instance();
    GameData* data = GameData::Instance();
    if (!board || !data) {
        error = "'" + c.text + "': the scene has no board";
        return false;
    }
    NodeIndex cell;
    if (c.args.size() == 3) {
        engine::Vector3 unused;
        if (!CellCenter(c, 1, unused, error)) return false;
        cell = {static_cast<int>(c.args[2]), static_cast<int>(c.args[1])};
        if (board->GetNodeInGrid(cell.x, cell.y)) {
            error = "'" + c.text + "': the cell is taken";
            return false;
        }
        board->SetUnFreeIndexGrid(cell.x, cell.y);
    } else {
        cell = board->GetFreeIndexGrid();
        if (!board->IsUsableCell(cell.x, cell.y)) {
            error = "'" + c.text + "': the board is full";
            return false;
        }
    }
    if (!board->SetBaseItemGrid(data->ItemDataGroup.GetDataItemWithLevel(level), cell.x, cell.y)) {
        board->SetFreeIndexGrid(cell.x, cell.y);
        error = "'" + c.text + "': no car object is left in the pool";
        return false;
    }
    return true;
}

// The shop's coin price of a level: base price grown by its coefficient per car bought.
bool Buy(const ScriptCommand& c, int level, std::string& error) {
    GameData* data = GameData::Instance();
    ApplicationManager* application = ApplicationManager::Instance();
    GameManager* board = GameManager::Instance();
    if (!data || !application || !board) {
        error = "'" + c.text + "': the scene has no shop";
        return false;
    }
    const ItemNodeData* item = data->ItemDataGroup.GetDataItemWithLevel(level);
    if (!item || item->Level != level) {
        error = "'" + c.text + "': no car level " + std::to_string(level);
        return false;
    }
    if (!board->IsFreeIndexGrid()) {
        error = "'" + c.text + "': the board is full";
        return false;
    }
    if (c.args.size() == 3 && board->GetNodeInGrid(static_cast<int>(c.args[2]), static_cast<int>(c.args[1]))) {
        error = "'" + c.text + "': the cell is taken";
        return false;
    }
    int bought = PlayerData::GetNumberBuyItemProfitCoefficient(level);
    double price = static_cast<double>(item->Prices) * std::pow(static_cast<double>(item->PricesCoefficient), bought);
    int unit = item->PricesUnit;
    Helper::FixUnit(price, unit);
    if (!application->IsMinusCurrency(price, unit, CurrencyId::Cash)) {
        error = "'" + c.text + "': not enough coins for " + application->AppendFromCashUnit(price, unit, 2);
        return false;
    }
    if (!PlaceCar(c, level, error)) {
        // Nothing was delivered, so nothing is charged.
        Helper::AddValue(PlayerData::Coins, PlayerData::CoinUnit, price, unit);
        PlayerData::SaveCoins();
        return false;
    }
    PlayerData::SaveItemProfitCoefficient(level, bought + 1);
    ActionManagerExtension::PostActionEvent(nullptr, ActionEnums::ActionID::RefreshUICoins);
    return true;
}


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

// The shop's coin price of a level now (base price grown per car bought).
double CoinPrice(const ItemNodeData& item) {
    int bought = PlayerData::GetNumberBuyItemProfitCoefficient(item.Level);
    return static_cast<double>(item.Prices) * std::pow(1000.0, item.PricesUnit) *
           std::pow(static_cast<double>(item.PricesCoefficient), bought);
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

void AutoPlay(engine::World& world, engine::HeadlessBackend& backend, double seconds, bool useShop,
              std::FILE* out) {
    constexpr double kThinkSeconds = 0.5;  // a player's pause between gestures
    ScenePointer pointer(world, backend);
    const double start = world.time().unscaledTime;
    const double end = start + seconds;
    int shownLevel = PlayerData::Level;
    int shownCar = PlayerData::LastLevelUnlocked;
    std::string ignored;
    while (world.time().unscaledTime < end) {
        GameManager* board = GameManager::Instance();
        if (!board) return;
        if (board->_IsReady) {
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
                case Gesture::Buy: {
                    int level = useShop ? BestValueLevel() : 1;
                    ScriptCommand buy{"buy", {static_cast<double>(level)}, "buy " + std::to_string(level)};
                    Buy(buy, level, ignored);
                    break;
                }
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

}  // namespace

bool ParseScript(const std::string& script, std::vector<ScriptCommand>& commands, std::string& error) {
    commands.clear();
    std::string normalized = script;
    for (char& ch : normalized)
        if (ch == '\n') ch = ';';
    std::stringstream parts(normalized);
    std::string part;
    while (std::getline(parts, part, ';')) {
        part = Trim(part);
        if (part.empty() || part[0] == '#') continue;
        std::istringstream words(part);
        ScriptCommand command;
        command.text = part;
        words >> command.verb;
        auto found = Arity().find(command.verb);
        if (found == Arity().end()) {
            error = "unknown script command '" + command.verb + "'";
            return false;
        }
        std::string word;
        while (words >> word) {
            try {
                std::size_t used = 0;
                command.args.push_back(std::stod(word, &used));
                if (used != word.size()) throw std::invalid_argument(word);
            } catch (const std::exception&) {
                error = "'" + part + "': '" + word + "' is not a number";
                return false;
            }
        }
        int wanted = found->second;
        std::size_t count = command.args.size();
        bool countOk = wanted < 0 ? (count == 0 || count == 1 || count == 3) : count == static_cast<std::size_t>(wanted);
        if (!countOk) {
            error = "'" + part + "': wrong number of arguments";
            return false;
        }
        commands.push_back(std::move(command));
    }
    return true;
}

bool RunScriptCommand(const ScriptCommand& c, engine::World& world, engine::HeadlessBackend& backend,
                      std::FILE* out, std::string& error) {
    ScenePointer pointer(world, backend);
    const std::string& verb = c.verb;
    if (verb == "coins") {
        PlayerData::Coins = c.args[0];
        PlayerData::CoinUnit = 0;
        Helper::FixUnit(PlayerData::Coins, PlayerData::CoinUnit);
        PlayerData::SaveCoins();
        ActionManagerExtension::PostActionEvent(nullptr, ActionEnums::ActionID::RefreshUICoins);
        return true;
    }
    if (verb == "give") return PlaceCar(c, c.args.empty() ? 1 : static_cast<int>(c.args[0]), error);
    if (verb == "buy") return Buy(c, c.args.empty() ? 1 : static_cast<int>(c.args[0]), error);
    if (verb == "tutorial-done") {
        PlayerData::SaveTutorial(GameManager::kTutorialHowToPlayGame, 1);
        return true;
    }
    if (verb == "wait") {
        backend.RunSeconds(std::max(0.0, c.args[0]));
        return true;
    }
    if (verb == "autoplay" || verb == "autoplay-shop") {
        if (!GameManager::Instance()) {
            error = "'" + c.text + "': the scene has no board";
            return false;
        }
        AutoPlay(world, backend, std::max(0.0, c.args[0]), verb == "autoplay-shop", out);
        return true;
    }

    engine::Vector3 from;
    if (!CellCenter(c, 0, from, error)) return false;
    if (verb != "tap" && !GameManager::Instance()->GetNodeInGrid(static_cast<int>(c.args[1]), static_cast<int>(c.args[0]))) {
        error = "'" + c.text + "': no car in that cell";
        return false;
    }
    int frames = 0;
    if (verb == "tap") {
        pointer.Tap(from);
        frames = 2;
    } else {
        engine::Vector3 to;
        if (verb == "track") {
            to = GameManager::Instance()->GetPositionStartLine();
        } else if (verb == "trash") {
            to = GameManager::Instance()->transform_delete_house->transform()->position();
        } else if (!CellCenter(c, 2, to, error)) {
            return false;
        }
        pointer.Drag(from, to);
        frames = 8;
    }
    backend.RunFrames(frames);
    Settle(backend);
    return true;
}

}  // namespace carmerge
