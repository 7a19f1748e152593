/*
 * Turns script text into checked commands and plays them one at a time on the running scene.
 * ParseScript looks each verb up in a table that fixes its argument counts and ranges;
 * RunScriptCommand then indexes the arguments without checking again, so a command must fit that
 * table. Some verbs change the board or the saved player state directly, while others act through
 * a ScenePointer or hand over to the automatic player. Scripts name a cell row first but the
 * board's calls take the column first, so the two are swapped at each crossing. A failure returns
 * false and leaves its message in error.
 */
#include "app/ScriptCommands.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>

#include "app/AutoPlay.h"
#include "app/CommandLine.h"
#include "app/ScenePointer.h"
#include "ads/MobileAdsHelper.h"
#include "board/FreeCarManager.h"
#include "board/GameManager.h"
#include "board/ItemNodeGroupData.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/services/Services.h"
#include "engine/ui/Widgets.h"
#include "frame/ActionManagerExtension.h"
#include "frame/ApplicationManager.h"
#include "frame/GameData.h"
#include "state/Helper.h"
#include "state/PlayerData.h"
#include "ui/UIGameManager.h"

namespace carmerge {

namespace {

constexpr double kSettleSeconds = 2;  // longest board animation a command waits for

constexpr NumberRule kAmountRule{0, 1e300, false, "an amount of coins"};
// Levels, rows and columns are whole and at most 9999, so the casts from double to int further
// down lose nothing and cannot overflow.
constexpr NumberRule kLevelRule{1, 9999, true, "a car level"};
constexpr NumberRule kRowRule{0, 9999, true, "a row"};
constexpr NumberRule kColumnRule{0, 9999, true, "a column"};

// The arguments a verb takes, in order, and how many of them may be given.
struct VerbArguments {
    std::vector<NumberRule> rules;
    // These are exact counts, not a range: {0, 1, 3} accepts 'give', 'give 5' and 'give 5 0 2' but
    // refuses 'give 5 0', a row without its column. No count may exceed the number of rules,
    // because ParseScript picks the rule by argument position.
    std::vector<std::size_t> counts;
};

// The table is built once, on the first call. A new verb needs an entry here and a branch in
// RunScriptCommand; without the branch it falls through to the pointer code at the end, where
// whatever is not tap, track or trash is played as a merge.
const std::map<std::string, VerbArguments>& Verbs() {
    static const std::map<std::string, VerbArguments> verbs = {
        {"coins", {{kAmountRule}, {1}}},
        {"give", {{kLevelRule, kRowRule, kColumnRule}, {0, 1, 3}}},
        {"buy", {{kLevelRule, kRowRule, kColumnRule}, {0, 1, 3}}},
        {"track", {{kRowRule, kColumnRule}, {2}}},
        {"merge", {{kRowRule, kColumnRule, kRowRule, kColumnRule}, {4}}},
        {"tap", {{kRowRule, kColumnRule}, {2}}},
        {"trash", {{kRowRule, kColumnRule}, {2}}},
        {"wait", {{kSecondsRule}, {1}}},
        {"tutorial-done", {{}, {0}}},
        {"tutorial-play", {{}, {0}}},
        {"autoplay", {{kSecondsRule}, {1}}},
        {"autoplay-shop", {{kSecondsRule}, {1}}},
        {"autoplay-boosts", {{kSecondsRule, kSecondsRule}, {1, 2}}},
        {"autoplay-shop-boosts", {{kSecondsRule, kSecondsRule}, {1, 2}}},
        {"autoplay-rewards", {{kSecondsRule, kSecondsRule}, {1, 2}}},
        {"autoplay-shop-rewards", {{kSecondsRule, kSecondsRule}, {1, 2}}},
        {"free-car", {{}, {0}}},
        {"watch-ad", {{}, {0}}},
    };
    return verbs;
}

std::string Trim(const std::string& text) {
    // The '\r' matters for scripts with Windows line ends: ParseScript splits at '\n' and leaves
    // the '\r' on the part.
    std::size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return {};
    std::size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

// Runs frames until the board takes touches again, so the next command is not lost.
double Settle(engine::HeadlessBackend& backend) {
    GameManager* board = GameManager::Instance();
    double seconds = 0;
    // Without a board this returns 0 at once. A board still busy after kSettleSeconds is not an
    // error; the caller simply goes on.
    while (board && !board->_IsReady && seconds < kSettleSeconds) {
        backend.RunFrame();
        seconds += backend.step();
    }
    return seconds;
}

// Reads the row from args[at] and the column from args[at + 1], so a merge uses at = 0 for the car
// and at = 2 for the target. `point` is written only on success, and a true result also tells the
// caller that the board exists.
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
        // For 'give 5 0 2' the arguments are level 5, row 0, column 2, which makes cell.x = 2 and
        // cell.y = 0.
        cell = {static_cast<int>(c.args[2]), static_cast<int>(c.args[1])};
        if (board->GetNodeInGrid(cell.x, cell.y)) {
            error = "'" + c.text + "': the cell is taken";
            return false;
        }
        board->SetUnFreeIndexGrid(cell.x, cell.y);
    } else {
        cell = board->GetFreeIndexGrid();
        // A full board shows up as an index that is not a usable cell, so the result must be
        // tested before it is used.
        if (!board->IsUsableCell(cell.x, cell.y)) {
            error = "'" + c.text + "': the board is full";
            return false;
        }
    }
    if (!board->SetBaseItemGrid(data->ItemDataGroup.GetDataItemWithLevel(level), cell.x, cell.y)) {
        // Gives the cell back; otherwise it would stay marked as occupied with no car in it.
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
    // An item whose own Level differs from the one asked for is refused too, so the buyer is never
    // charged for a different car.
    if (!item || item->Level != level) {
        error = "'" + c.text + "': no car level " + std::to_string(level);
        return false;
    }
    if (!board->IsFreeIndexGrid()) {
        error = "'" + c.text + "': the board is full";
        return false;
    }
    // Checked here although PlaceCar checks it again, so that a taken cell is refused before coins
    // move. A cell that is not usable is caught only in PlaceCar, and the refund below covers that
    // case.
    if (c.args.size() == 3 && board->GetNodeInGrid(static_cast<int>(c.args[2]), static_cast<int>(c.args[1]))) {
        error = "'" + c.text + "': the cell is taken";
        return false;
    }
    int bought = PlayerData::GetNumberBuyItemProfitCoefficient(level);
    // The exponent is the number already bought, so the first car costs the base price. With base
    // 100 and coefficient 1.5, the third car (bought = 2) costs 100 * 1.5 * 1.5 = 225, in the
    // item's unit.
    double price = static_cast<double>(item->Prices) * std::pow(static_cast<double>(item->PricesCoefficient), bought);
    int unit = item->PricesUnit;
    Helper::FixUnit(price, unit);
    // This call both tests the balance and takes the coins, so every failure after it has to pay
    // the same price and unit back.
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
    // The count goes up only once the car is on the board, so a failed purchase does not make the
    // next one dearer.
    PlayerData::SaveItemProfitCoefficient(level, bought + 1);
    ActionManagerExtension::PostActionEvent(nullptr, ActionEnums::ActionID::RefreshUICoins);
    return true;
}

// How long a full-screen ad of the desktop network runs before it may close, from its
// settings; a network without them gets a generous wait.
constexpr double kDefaultVideoSeconds = 30;
constexpr double kDefaultInterstitialSeconds = 5;
constexpr double kCloseMargin = 0.5;     // after the count-down, before the tap
constexpr double kAnswerSeconds = 2;     // for the network to answer a press
constexpr const char* kAdCloseName = "AdClose";

engine::Vector3 At(const engine::GameObject* object) { return object->transform()->position(); }

// Runs frames until `done` holds or `seconds` pass; true when it held.
bool RunUntil(engine::HeadlessBackend& backend, double seconds, const std::function<bool()>& done) {
    // The condition is tested before the time limit, so it still counts when it comes true on the
    // last frame. If it holds at the start, no frame runs at all.
    for (double waited = 0; !done(); waited += backend.step()) {
        if (waited >= seconds) return false;
        backend.RunFrame();
    }
    return true;
}

bool FreeCar(const ScriptCommand& c, ScenePointer& pointer, engine::HeadlessBackend& backend, std::string& error) {
    UIGameManager* hud = UIGameManager::Instance();
    FreeCarManager* offer = FreeCarManager::Instance();
    engine::GameObject* quickBuy = hud ? hud->transform_box.get() : nullptr;
    if (!quickBuy || !offer) {
        error = "'" + c.text + "': the scene has no quick-buy button or no free-car offer";
        return false;
    }
    // An offer that is already open skips the quick-buy press and goes straight to its watch
    // button.
    if (!offer->IsOpen()) {
        // With the coins for the car the button buys it instead of offering it.
        if (!Helper::IsSmaller(PlayerData::Coins, PlayerData::CoinUnit, hud->price, hud->price_unit)) {
            error = "'" + c.text + "': the coins cover the car, so the quick-buy button buys it (try 'coins 0')";
            return false;
        }
        pointer.Tap(At(quickBuy));
        backend.RunFrame();
    }
    engine::Button* watch = offer->_ButtonWatch.get();
    // The offer is tested again because the tap may have had no effect; the button pointer is
    // tested too before it is followed.
    if (!offer->IsOpen() || !watch) {
        error = "'" + c.text + "': the quick-buy button did not open the free-car offer (is the board full?)";
        return false;
    }
    pointer.Tap(At(watch->gameObject()));
    const engine::IAdNetwork& ads = engine::Services::Ads();
    // Either sign counts as an answer: an ad on screen, or the offer having closed. Only an offer
    // still open with no ad after kAnswerSeconds is a failure.
    if (!RunUntil(backend, kAnswerSeconds, [&] { return ads.IsShowingFullScreen() || !offer->IsOpen(); })) {
        error = "'" + c.text + "': the watch button found no video to show";
        return false;
    }
    return true;
}

bool WatchAd(const ScriptCommand& c, ScenePointer& pointer, engine::HeadlessBackend& backend, std::string& error) {
    if (WatchFullScreenAd(pointer, backend, error)) return true;
    // The shared function's message does not name the command, so its text is put in front here.
    error = "'" + c.text + "': " + error;
    return false;
}

}  // namespace

bool WatchFullScreenAd(ScenePointer& pointer, engine::HeadlessBackend& backend, std::string& error) {
    const engine::IAdNetwork& ads = engine::Services::Ads();
    if (!ads.IsShowingFullScreen()) {
        error = "no full-screen ad is showing";
        return false;
    }
    // A rewarded video may close once it paid; both formats once their time ran out.
    const bool rewarded = static_cast<bool>(MobileAdsHelper::_RewardedVideoCallback);
    const engine::Settings& settings = engine::Services::Settings();
    const double seconds = rewarded ? settings.GetDouble("ad_rewarded_seconds", kDefaultVideoSeconds)
                                    : settings.GetDouble("ad_interstitial_close_seconds", kDefaultInterstitialSeconds);
    // The result is ignored on purpose of the flow below: a timeout also leads to the close tap.
    // With the default settings the wait is at most about 30.5 seconds for a rewarded video and
    // 5.5 for an interstitial.
    RunUntil(backend, seconds + kCloseMargin, [&] {
        return !ads.IsShowingFullScreen() || (rewarded && !MobileAdsHelper::_RewardedVideoCallback);
    });
    backend.RunSeconds(kCloseMargin);
    // An ad that went away during the wait counts as watched, and no tap is sent that could land
    // on the game behind it.
    if (!ads.IsShowingFullScreen()) return true;
    engine::GameObject* close = engine::GameObject::Find(kAdCloseName);
    if (!close) {
        error = std::string("the ad on screen has no close button '") + kAdCloseName + "'";
        return false;
    }
    pointer.Tap(At(close));
    if (!RunUntil(backend, kAnswerSeconds, [&] { return !ads.IsShowingFullScreen(); })) {
        error = "the ad stayed on screen after its close button was tapped";
        return false;
    }
    // Closing the ad can hand control back to a board that is still animating, so the next command
    // waits for it.
    Settle(backend);
    return true;
}

namespace {
// Not owned here. Whoever sets the clock must keep it alive while it is set, or set null before it
// goes.
engine::TestClock* runClock = nullptr;
}  // namespace

void SetRunClock(engine::TestClock* clock) { runClock = clock; }
engine::TestClock* RunClock() { return runClock; }

bool BuyCarForCoins(int level, std::string& error) {
    // A command with one argument stands in for a script line: having no row and column sends the
    // car to a random free cell, and the text 'buy 3' appears in messages for level 3.
    ScriptCommand command{"buy", {static_cast<double>(level)}, "buy " + std::to_string(level)};
    return Buy(command, level, error);
}

bool ParseScript(const std::string& script, std::vector<ScriptCommand>& commands, std::string& error) {
    commands.clear();
    // New lines become ';' so that one separator splits the script. A '#' comment therefore ends
    // at the next ';' as well: in '# note; wait 1' the wait is played.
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
        auto found = Verbs().find(command.verb);
        if (found == Verbs().end()) {
            error = "unknown script command '" + command.verb + "'";
            return false;
        }
        const VerbArguments& wanted = found->second;
        std::vector<std::string> given;
        std::string word;
        while (words >> word) given.push_back(word);
        if (std::find(wanted.counts.begin(), wanted.counts.end(), given.size()) == wanted.counts.end()) {
            error = "'" + part + "': wrong number of arguments";
            return false;
        }
        // The first bad argument stops the whole parse. Commands read before it stay in
        // `commands`, so the caller has to look at the return value before playing them.
        for (std::size_t i = 0; i < given.size(); ++i) {
            double value = 0;
            std::string problem;
            if (!ReadNumber(given[i], wanted.rules[i], value, problem)) {
                error = "'" + part + "': " + problem;
                return false;
            }
            command.args.push_back(value);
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
        // The amount is entered in unit 0 and passed through FixUnit before saving, and the
        // refresh event is posted last so that listeners see the final balance.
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
    if (verb == "tutorial-play") {
        constexpr double kTutorialSeconds = 600;  // far more than a player needs
        std::string why;
        if (PlayTutorial(world, backend, kTutorialSeconds, why)) return true;
        error = "'" + c.text + "': " + why;
        return false;
    }
    if (verb == "wait") {
        backend.RunSeconds(std::max(0.0, c.args[0]));
        return true;
    }
    if (verb == "free-car") return FreeCar(c, pointer, backend, error);
    if (verb == "watch-ad") return WatchAd(c, pointer, backend, error);
    // The whole autoplay family is matched by prefix and its options are read from the rest of the
    // name: 'autoplay-shop-rewards' gives the shop buyer with rewards, and rewards turn boosts on.
    if (verb.rfind("autoplay", 0) == 0) {
        if (!GameManager::Instance()) {
            error = "'" + c.text + "': the scene has no board";
            return false;
        }
        AutoPlayOptions options;
        options.buyer = verb.find("shop") != std::string::npos ? AutoBuyer::Shop : AutoBuyer::QuickBuy;
        // A player who chases rewards uses every boost too.
        options.rewards = verb.find("rewards") != std::string::npos;
        options.boosts = options.rewards || verb.find("boosts") != std::string::npos;
        constexpr double kHourOfPlay = 3600;
        // The second argument is raised to at least 1 second, so an interval of 0 becomes 1.
        // Without it the player leaves after each 3600 seconds of play; without boosts awayEvery
        // keeps its default.
        if (options.boosts) options.awayEvery = c.args.size() > 1 ? std::max(1.0, c.args[1]) : kHourOfPlay;
        AutoPlay(world, backend, std::max(0.0, c.args[0]), options, out);
        return true;
    }

    engine::Vector3 from;
    if (!CellCenter(c, 0, from, error)) return false;
    // The board can be used without a null check because CellCenter has just succeeded. A tap may
    // hit an empty cell, but a drag needs a car to pick up.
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
            // The remaining verb is merge. Its target only has to be a usable cell; whether a car
            // stands there is not checked, so the board decides what the drop does.
            to = GameManager::Instance()->transform_delete_house->transform()->position();
        } else if (!CellCenter(c, 2, to, error)) {
            return false;
        }
        pointer.Drag(from, to);
        frames = 8;
    }
    // These frames run before Settle so the board can react to the release first; a board that
    // still reported ready would end Settle at once.
    backend.RunFrames(frames);
    Settle(backend);
    return true;
}

}  // namespace carmerge
