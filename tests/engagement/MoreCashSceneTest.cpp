// More cash in the game scene, played with the real pointer on the test clock: the
// panel opened from the HUD, videos that add boost time up to the cap, the x3 on every
// coin income and its end, the remaining time across a restart, damaged stored values,
// the HUD's time label and the end of the timed coin multiplier.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <string>

#include "board/GameManager.h"
#include "board/ItemNodeData.h"
#include "engagement/MessageManager.h"
#include "engagement/MoreCashManager.h"
#include "engagement/UIMoreCashHub.h"
#include "engine/core/GameObject.h"
#include "engine/services/AdNetwork.h"
#include "engine/ui/Widgets.h"
#include "frame/ApplicationManager.h"
#include "frame/Contains.h"
#include "frame/GameConfig.h"
#include "frame/GameData.h"
#include "income/EquipmentData.h"
#include "state/Helper.h"
#include "state/PlayerData.h"
#include "tests/harness/GameHarness.h"
#include "ui/ApplicationLanguage.h"
#include "ui/StringExtensions.h"
#include "ui/UIGameManager.h"

namespace {

using carmerge::testing::GameHarness;
using carmerge::testing::HarnessOptions;

// Each test here writes a player's coins-boost state to the store, starts the game scene on it,
// then taps or lets the test clock run and compares three views of the result: the stored seconds,
// the static multiplier in Contains, and the widgets. Player() builds the options and must be
// complete before the GameHarness is constructed, because its lambdas fill the data the scene
// starts from. OpenPanel comes before WatchAndWaitForTime, which taps a button of that panel.
// PlayerData and Contains are static, so every case sets the boost afresh and builds its own
// harness.
constexpr float kProfit = 60;  // level-1 cars: coins a second
// At 60 coins a second, a lap of 4 s is worth 240 coins; the expected lap, tap and idle payouts
// below are all worked out from that amount.
constexpr float kLap = 4;      // seconds a lap; idle payouts every 2 s

// Searches depth first, starting with the node itself, and returns the first match in child order,
// so of two objects with the same name the earlier branch wins. Returns null when the whole
// subtree has no such name.
engine::GameObject* FindUnder(engine::Transform* node, const std::string& name) {
    if (node->gameObject()->name() == name) return node->gameObject();
    for (engine::Transform* child : node->children())
        if (engine::GameObject* found = FindUnder(child, name)) return found;
    return nullptr;
}

engine::Vector3 At(const engine::Component* widget) { return widget->transform()->position(); }

// A player past the tutorial with level-1 cars of kProfit and kLap, and `boost` seconds
// of more cash in the store with the stamp `stamp` gives (by default: saved just now).
HarnessOptions Player(int boost, std::function<std::string()> stamp = [] { return Helper::GetUtcTimeString(); }) {
    HarnessOptions options;
    options.completeFirstTutorial = true;
    options.editData = [](carmerge::SceneData& data) {
        for (ItemNodeData& entry : data.catalogue._ItemNodeDatas) {
            // Only level 1 is changed, as the payout tests place no other car; the remaining
            // levels keep the scene's own values.
            if (entry.Level != 1) continue;
            entry.PerCircleTime = kLap;
            entry.ProfitPerSec = kProfit;
            // With unit 0 the profit is a plain number of coins, so a test can multiply kProfit
            // directly without scaling it.
            entry.ProfitPerSecUnit = 0;
        }
    };
    // Both parameters are captured by value because the harness calls this lambda after Player has
    // returned and its arguments are gone.
    options.preparePlayer = [boost, stamp] {
        PlayerData::TotalTimeMoreCash = boost;
        PlayerData::SaveTotalTimeMoreCash();
        // The stamp is asked for here, when the store is being filled, and not when the options
        // are built, so "saved just now" stays true however long the options wait.
        PlayerData::_LastTimeForMoreCash = stamp();
        PlayerData::SaveTimeForMoreCash();
    };
    return options;
}

// Reads the saved preference, not the running counter in TotalTimeMoreCash. The fallback of -1
// tells a key that was never written from a stored 0, which means that the boost is over.
int StoredRemaining() { return PlayerData::LoadPref(PlayerData::KeyTimeTotalMoreCash, -1); }

// Throws when the scene has no manager, so a test stops with a readable message instead of
// dereferencing null.
MoreCashManager& MoreCash() {
    MoreCashManager* manager = MoreCashManager::Instance();
    if (!manager) throw std::runtime_error("no MoreCashManager in the scene");
    return *manager;
}

// Presses the HUD's more-cash button where it is drawn.
void OpenPanel(GameHarness& game) {
    engine::GameObject* button = FindUnder(UIGameManager::Instance()->transform(), "MoreCash");
    // An ASSERT leaves only this helper, not the test that called it: the failure is recorded and
    // the caller carries on with its next line.
    ASSERT_NE(button, nullptr);
    game.Tap(button->transform()->position());
    game.RunFrames(1);
    ASSERT_TRUE(MoreCash().IsOpen());
}

// Looks only at the direct children of the HUD, unlike FindUnder, and returns null when none of
// them carries the component.
UIMoreCashHub* Hub() {
    for (engine::Transform* child : UIGameManager::Instance()->transform()->children())
        if (auto* hub = child->gameObject()->GetComponent<UIMoreCashHub>()) return hub;
    return nullptr;
}

// Presses the watch button and waits for the video to pay (true) or not.
bool WatchAndWaitForTime(GameHarness& game) {
    // Read before the tap, since a difference from this number is the only sign that the video has
    // paid.
    const int before = StoredRemaining();
    game.Tap(At(MoreCash().button_watch_ads.get()));
    // Any change ends the wait, not only a rise, so callers compare the new number themselves.
    // Starting from 600, for instance, the wait ends when the store reads 1800. False means
    // nothing changed within 30 s.
    return game.RunUntil([&] { return StoredRemaining() != before; }, 30);
}

TEST(MoreCashSceneTest, AVideoWithTenMinutesLeftFillsTheBoostToItsCapAndLocksTheButton) {
    GameHarness game(Player(600));
    OpenPanel(game);
    MoreCashManager& moreCash = MoreCash();
    // An open panel takes touches away from the board; the end of the test checks that closing it
    // gives them back and clears the current dialog.
    EXPECT_FALSE(game.Board()->_IsTouchReady);
    EXPECT_EQ(game.Application()->CurrentDialog(), &moreCash);
    EXPECT_EQ(moreCash.text_watch_ads->text(), ApplicationLanguage::Text_label_gimme_that);
    EXPECT_EQ(moreCash.label_get_profit->text(),
              StringExtensions::Format(ApplicationLanguage::Text_label_get_x_profit,
                                       std::to_string(GameConfig::RevenueCanGetFromMoreCash)));
    ASSERT_TRUE(moreCash.button_watch_ads->interactable);

    ASSERT_TRUE(WatchAndWaitForTime(game));
    EXPECT_EQ(StoredRemaining(), GameConfig::TimeMoreCash) << "600 s + 1800 s is capped, not 2400 s";
    EXPECT_FALSE(moreCash.button_watch_ads->interactable);
    EXPECT_EQ(moreCash.text_time_duration->text(), Helper::ConvertToTime(moreCash.CurrentTime()));
    // The cast comes before the division because two integers would give 0 for every time below
    // the cap. With 900 s left of 1800 the bar would be at 0.5.
    EXPECT_NEAR(moreCash.time_process_bar->fillAmount,
                static_cast<float>(moreCash.CurrentTime()) / GameConfig::TimeMoreCash, 1e-6);
    // The field holds the extra shares on top of the plain one, so 2 gives three times the income;
    // MultiplierTest measures that in coins.
    EXPECT_EQ(Contains::MultiRewardFromCoins, 2);
    EXPECT_TRUE(UIGameManager::Instance()->FxMultiCoins->isPlaying());

    std::ifstream journal(game.DataDirectory() / "analytics.jsonl");
    std::stringstream text;
    text << journal.rdbuf();
    // The quotes are part of the search text, so a longer event name that merely contains these
    // words does not match.
    EXPECT_NE(text.str().find("\"watch_ads_more_cash\""), std::string::npos);

    game.Tap(At(moreCash.button_close.get()));
    EXPECT_FALSE(moreCash.IsOpen());
    EXPECT_TRUE(game.Board()->_IsTouchReady);
    EXPECT_EQ(game.Application()->CurrentDialog(), nullptr);
}

TEST(MoreCashSceneTest, WithoutAVideoNothingChangesAndThePlayerIsTold) {
    HarnessOptions options = Player(0);
    options.scriptAds = [](engine::ScriptedAdNetwork& ads) {
        // The network answers every rewarded video request with no fill, so the tap on the watch
        // button finds nothing to play.
        ads.SetLoadAnswer(engine::AdFormat::RewardedVideo, engine::ScriptedAdNetwork::LoadAnswer::NoFill);
    };
    GameHarness game(options);
    OpenPanel(game);
    // Counted after the panel is open, so loads asked for at the start of the scene or on opening
    // are not mistaken for the one the tap causes.
    const int loads = game.Ads().LoadCount(engine::AdFormat::RewardedVideo);
    game.Tap(At(MoreCash().button_watch_ads.get()));
    game.RunFrames(2);
    EXPECT_EQ(MessageManager::Instance()->ShownMessage(), ApplicationLanguage::Text_description_no_more_ads);
    EXPECT_GT(game.Ads().LoadCount(engine::AdFormat::RewardedVideo), loads) << "a new load is asked for";
    // Time passes after the message so that a grant arriving late would still show up in the
    // checks below.
    game.RunSeconds(3);
    EXPECT_EQ(StoredRemaining(), 0);
    EXPECT_EQ(Contains::MultiRewardFromCoins, 0);
    EXPECT_TRUE(MoreCash().IsOpen());
}

struct ButtonCase {
    const char* name;
    int remaining;  // seconds left when the panel opens
    bool open;
};

// GoogleTest finds this overload through the argument's type and prints the case name in a failure
// instead of the bytes of the struct. The other parameter structs have one for the same reason.
void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }

class WatchButtonTest : public testing::TestWithParam<ButtonCase> {};

TEST_P(WatchButtonTest, TheButtonWorksOnlyBelowFifteenMinutesAndALockedOneSaysWhy) {
    const ButtonCase& c = GetParam();
    // The boost starts three seconds above the wanted value and is counted down to it. For the 900
    // case the store begins at 903, and the wait below ends on the frame where the counter reads
    // exactly 900, so time spent starting the scene cannot skip the boundary.
    GameHarness game(Player(c.remaining + 3));
    ASSERT_TRUE(game.RunUntil([&] { return PlayerData::TotalTimeMoreCash == c.remaining; }, 5));
    OpenPanel(game);
    engine::Button& button = *MoreCash().button_watch_ads;
    EXPECT_EQ(button.interactable, c.open);
    // The tint is compared one frame later, once the button has had an update with its new state.
    game.RunFrames(1);
    const engine::Color drawn = button.GetComponent<engine::SpriteRenderer>()->color;
    // The colour from the scene's layout is the reference, so the check does not depend on a fixed
    // tint value.
    const engine::Color own = game.SceneValues().moreCashLayout->Find("ButtonWatch")->color;
    EXPECT_EQ(drawn == own, c.open) << "a locked button is drawn with its disabled tint";

    const int shows = game.Ads().ShowCount(engine::AdFormat::RewardedVideo);
    if (c.open) {
        ASSERT_TRUE(WatchAndWaitForTime(game));
        EXPECT_EQ(StoredRemaining(), GameConfig::TimeMoreCash);
        return;
    }
    game.Tap(At(&button));
    game.RunFrames(2);
    // The count taken before the tap must stand still: a locked button may explain itself but must
    // not start a video.
    EXPECT_EQ(game.Ads().ShowCount(engine::AdFormat::RewardedVideo), shows);
    EXPECT_EQ(MessageManager::Instance()->ShownMessage(),
              StringExtensions::Format(ApplicationLanguage::Text_description_more_cash_full,
                                       Helper::ConvertToTime(MoreCashManager::kWatchAdsBelowSeconds)));
}

// The limit itself is already locked: 900 s keeps the button closed, 899 s opens it.
INSTANTIATE_TEST_SUITE_P(Remaining, WatchButtonTest,
                         testing::Values(ButtonCase{"FifteenMinutes", 900, false},
                                         ButtonCase{"OneSecondLess", 899, true}),
                         [](const testing::TestParamInfo<ButtonCase>& info) { return info.param.name; });

enum class Payout { Lap, Tap, Idle };

struct PayoutCase {
    const char* name;
    Payout payout;
    bool boostRunning;  // else the boost has just run out
};

void PrintTo(const PayoutCase& c, std::ostream* os) { *os << c.name; }

class MultiplierTest : public testing::TestWithParam<PayoutCase> {};

// The first payout of the given kind from a fresh level-1 car.
double MeasurePayout(GameHarness& game, Payout payout) {
    // No payout can be negative, so -1 makes the caller's comparison fail when the car could not
    // be placed.
    if (!game.PlaceCar(1, 0, 0)) return -1;
    const double before = game.CoinsTotal();
    switch (payout) {
        case Payout::Lap:
            game.DragTo(game.CellPoint(0, 0), game.TrackPoint());
            // Stops at the first rise in coins so that a second lap is not added to the result;
            // the extra second leaves room for the drag and the drive to the line.
            game.RunUntil([&] { return game.CoinsTotal() > before; }, kLap + 1);
            break;
        case Payout::Tap:
            game.Tap(game.CellPoint(0, 0));
            game.RunSeconds(1.2);  // every piece lands before the first idle payout can come
            break;
        case Payout::Idle: game.RunUntil([&] { return game.CoinsTotal() > before; }, kLap); break;
    }
    return game.CoinsTotal() - before;
}

// Laps and idle payouts are tripled while the boost runs; a tap pays its plain share
// either way (taps take neither the equipment bonus nor any multiplier).
TEST_P(MultiplierTest, TheBoostTriplesLapsAndIdlePayoutsAndEndsWithItsTime) {
    const PayoutCase& c = GetParam();
    // Three seconds are enough for the scene to start with the boost on and then see it run out,
    // which covers the ending itself and not just a player who never had a boost.
    GameHarness game(Player(c.boostRunning ? GameConfig::TimeMoreCash : 3));
    if (!c.boostRunning) {
        ASSERT_TRUE(game.RunUntil([] { return !MoreCash().IsReadyToUse(); }, 6));
        EXPECT_EQ(StoredRemaining(), 0);
        EXPECT_FALSE(UIGameManager::Instance()->FxMultiCoins->isPlaying());
    }
    double base = 0;
    switch (c.payout) {
        case Payout::Lap: {
            const double bonus = game.Data()->GetEquipmentPercents(static_cast<int>(AbilityId::IncreaseEarnCoins));
            // The bonus is a percentage: at 10 a lap pays 240 * 1.1 = 264 coins, and at 0 it stays
            // 240. Only the lap takes it here, so the idle and tap bases leave it out.
            base = kProfit * kLap * (1 + bonus / 100);
            break;
        }
        case Payout::Tap: base = kProfit * kLap * GameConfig::PercentCoinEarnFromHitItem; break;
        case Payout::Idle: base = kProfit * kLap * GameConfig::PercentCoinEarnFromIdle; break;
    }
    // Without an equipment bonus a lap pays 240 * 3 = 720 coins during the boost and 240 after it.
    const bool tripled = c.boostRunning && c.payout != Payout::Tap;
    EXPECT_NEAR(MeasurePayout(game, c.payout), base * (tripled ? 3 : 1), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Payouts, MultiplierTest,
                         testing::Values(PayoutCase{"LapWhileRunning", Payout::Lap, true},
                                         PayoutCase{"TapWhileRunningIsNotTripled", Payout::Tap, true},
                                         PayoutCase{"IdleWhileRunning", Payout::Idle, true},
                                         PayoutCase{"LapAfterTheEnd", Payout::Lap, false},
                                         PayoutCase{"TapAfterTheEnd", Payout::Tap, false},
                                         PayoutCase{"IdleAfterTheEnd", Payout::Idle, false}),
                         [](const testing::TestParamInfo<PayoutCase>& info) { return info.param.name; });

// The store's files as they are now, and putting them back: a process killed now
// leaves exactly these behind.
using StoreFiles = std::map<std::string, std::string>;

// Takes the regular files directly in the folder, keyed by bare name, and skips subfolders. They
// are read in binary so that writing them back gives the same bytes.
StoreFiles ReadStore(const std::filesystem::path& folder) {
    StoreFiles files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        files[entry.path().filename().string()] = content.str();
    }
    return files;
}

void PutBackStore(const std::filesystem::path& folder, const StoreFiles& files) {
    // Everything is removed first; otherwise a file created after the snapshot would survive and
    // the restart would find a mixture of two states.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file()) std::filesystem::remove(entry.path());
    // Each stream is a temporary that closes at the end of its own pass, so the contents are on
    // disk before the scene starts again.
    for (const auto& [name, content] : files) std::ofstream(folder / name, std::ios::binary) << content;
}

// Kill gives the game no notice, Quit and Pause send the matching application event first, and
// Destroy keeps whatever the scene saves while it is torn down.
enum class Leaving { Kill, Quit, Pause, Destroy };

struct RestartCase {
    const char* name;
    Leaving leaving;
};

void PrintTo(const RestartCase& c, std::ostream* os) { *os << c.name; }

class RestartTest : public testing::TestWithParam<RestartCase> {};

TEST_P(RestartTest, ARestartTakesOffOnlyTheTimeAway) {
    constexpr double kPlayed = 60, kAway = 40;  // seconds
    const Leaving leaving = GetParam().leaving;
    GameHarness game(Player(0));
    OpenPanel(game);
    ASSERT_TRUE(WatchAndWaitForTime(game));
    // Taken right after the grant, because the killed case has to count from this moment.
    const auto granted = game.Clock().UtcNow();
    game.RunSeconds(kPlayed);
    const int seen = MoreCash().CurrentTime();  // what the panel shows when the player leaves
    // Shows that the countdown really ran: after 60 s at most 1741 of the 1800 may be left.
    ASSERT_LT(seen, GameConfig::TimeMoreCash - kPlayed + 2);

    // Killed: nothing saved since the video, so the count goes by the clock from the
    // grant. Otherwise the time seen on leaving, less the time away.
    int expected = seen - static_cast<int>(kAway);
    if (leaving == Leaving::Kill) {
        // The clock has not been moved yet, so the time away is added by hand. About 60 s played
        // and 40 s away make 100, which leaves about 1700.
        const double sinceGrant = std::chrono::duration<double>(game.Clock().UtcNow() - granted).count() + kAway;
        expected = GameConfig::TimeMoreCash - static_cast<int>(std::lround(sinceGrant));
    }
    // The events go out before the store is read, so whatever they save is part of the snapshot.
    if (leaving == Leaving::Quit) game.World().SendApplicationQuit();
    if (leaving == Leaving::Pause) game.World().SendApplicationPause(true);
    const StoreFiles left = ReadStore(game.DataDirectory());
    // Restart destroys the scene first (which saves as a destruction does); a process
    // that ended without that leaves the files as they were.
    game.Restart([&](carmerge::SceneData&) {
        if (leaving != Leaving::Destroy) PutBackStore(game.DataDirectory(), left);
        // The clock moves between the two scenes, so the new one sees 40 s pass while no game was
        // running to count them.
        game.AdvanceClock(std::chrono::duration<double>(kAway));
    });

    // Time stamps keep whole seconds, so the count may lose the part of a second.
    EXPECT_NEAR(StoredRemaining(), expected, 1);
    EXPECT_TRUE(MoreCash().IsReadyToUse());
    EXPECT_EQ(Contains::MultiRewardFromCoins, 2);
    ASSERT_NE(Hub(), nullptr);
    EXPECT_TRUE(Hub()->IsShown());
}

INSTANTIATE_TEST_SUITE_P(Leavings, RestartTest,
                         testing::Values(RestartCase{"Killed", Leaving::Kill}, RestartCase{"Quit", Leaving::Quit},
                                         RestartCase{"PausedThenKilled", Leaving::Pause},
                                         RestartCase{"SceneDestroyed", Leaving::Destroy}),
                         [](const testing::TestParamInfo<RestartCase>& info) { return info.param.name; });

struct DamagedCase {
    const char* name;
    int stored;
    std::function<std::string()> stamp;
    int expected;  // seconds left after the start
};

void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

class DamagedStoreTest : public testing::TestWithParam<DamagedCase> {};

// The stored number and the stamp are damaged separately, and each case names the seconds that
// must be left once the scene has loaded them.
TEST_P(DamagedStoreTest, DamagedValuesLoadAsNoBoostAndNeverMoreThanTheCap) {
    const DamagedCase& c = GetParam();
    GameHarness game(Player(c.stored, c.stamp));
    EXPECT_EQ(StoredRemaining(), c.expected);
    EXPECT_LE(PlayerData::TotalTimeMoreCash, GameConfig::TimeMoreCash);
    EXPECT_EQ(MoreCash().IsReadyToUse(), c.expected > 0);
    EXPECT_EQ(Contains::MultiRewardFromCoins, c.expected > 0 ? 2 : 0);
    // The label needs more than one second while the boost needs only more than none, hence the
    // different limit here.
    EXPECT_EQ(Hub()->IsShown(), c.expected > 1);
}

std::string Now() { return Helper::GetUtcTimeString(); }
std::string InAnHour() { return Helper::ToTimeString(Helper::GetUtcTime() + std::chrono::hours(1)); }

// A number above the cap is dropped, not cut down: 1801 loads as 0, whereas exactly 1800 is kept
// whole.
INSTANTIATE_TEST_SUITE_P(
    Stored, DamagedStoreTest,
    testing::Values(DamagedCase{"StampThatDoesNotParse", 600, [] { return std::string("13/45/20x4 99:00"); }, 0},
                    DamagedCase{"FarBeyondTheCap", 999999, Now, 0},
                    DamagedCase{"JustAboveTheCap", GameConfig::TimeMoreCash + 1, Now, 0},
                    DamagedCase{"Negative", -50, Now, 0},
                    // A clock set back an hour: no time added, none taken.
                    DamagedCase{"StampAheadOfTheClock", 600, InAnHour, 600},
                    DamagedCase{"AtTheCap", GameConfig::TimeMoreCash, Now, GameConfig::TimeMoreCash}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

struct HubCase {
    const char* name;
    int remaining;  // when the HUD becomes visible again
    bool shown;
};

void PrintTo(const HubCase& c, std::ostream* os) { *os << c.name; }

class HubLabelTest : public testing::TestWithParam<HubCase> {};

TEST_P(HubLabelTest, TheLabelShowsWhenTheHudAppearsOnlyWithMoreThanOneSecondLeft) {
    const HubCase& c = GetParam();
    // Starts at 4 or 5 s, where the label is still due, so the first checks hold for both cases
    // before the countdown reaches the interesting second.
    GameHarness game(Player(c.remaining + 3));
    UIMoreCashHub* hub = Hub();
    ASSERT_NE(hub, nullptr);
    EXPECT_TRUE(hub->IsShown());
    game.RunFrames(1);
    EXPECT_EQ(hub->_TextProcessTimeOnHud->text(), Helper::ConvertToTime(MoreCash().CurrentTime()));

    ASSERT_TRUE(game.RunUntil([&] { return PlayerData::TotalTimeMoreCash == c.remaining; }, 5));
    engine::GameObject* hud = UIGameManager::Instance()->gameObject();
    // Switching the HUD off and on makes it appear anew, and that is the moment at which the label
    // decides whether to show.
    hud->SetActive(false);
    hud->SetActive(true);
    EXPECT_EQ(hub->IsShown(), c.shown);

    // The label that was shown with two seconds left must also go by itself when the boost ends,
    // without another switch of the HUD.
    ASSERT_TRUE(game.RunUntil([] { return !MoreCash().IsReadyToUse(); }, c.remaining + 2));
    EXPECT_FALSE(hub->IsShown());
}

INSTANTIATE_TEST_SUITE_P(Remaining, HubLabelTest,
                         testing::Values(HubCase{"OneSecond", 1, false}, HubCase{"TwoSeconds", 2, true}),
                         [](const testing::TestParamInfo<HubCase>& info) { return info.param.name; });

TEST(MoreCashSceneTest, TheTimedCoinMultiplierRunsItsWholeLengthThenEnds) {
    GameHarness game(Player(0));
    ApplicationManager& application = *game.Application();
    UIGameManager& hud = *UIGameManager::Instance();
    const double start = game.World().time().time;
    application.AddMultiRewardCoins(60);
    EXPECT_GT(Contains::MultiRewardFromSpeed, 0);
    EXPECT_TRUE(hud.FxX5Coins->isPlaying());

    // Half-way, more time: the pending end check gives way to a later one.
    game.RunSeconds(30);
    application.AddMultiRewardCoins(60);
    // This total is the whole length counted from the first grant, not the time still left; that
    // is why the run measured from start is compared with the same constant below.
    EXPECT_EQ(PlayerData::TotalTimeMultiRewardCoins, GameConfig::MaxTimeMultiRewardCoins);
    // 30 s and 40 s make 70, which is past the 60 s at which the first grant alone would have
    // ended.
    game.RunSeconds(40);
    EXPECT_GT(Contains::MultiRewardFromSpeed, 0) << "ended at the first period's end";
    EXPECT_TRUE(hud.FxX5Coins->isPlaying());

    ASSERT_TRUE(game.RunUntil([] { return Contains::MultiRewardFromSpeed == 0; }, 60));
    const double ran = game.World().time().time - start;
    EXPECT_GE(ran, GameConfig::MaxTimeMultiRewardCoins);
    EXPECT_LE(ran, GameConfig::MaxTimeMultiRewardCoins + 2);
    EXPECT_FALSE(hud.FxX5Coins->isPlaying());
    // The end is also stored: a key that was never written would give -1 here, not 0.
    EXPECT_EQ(PlayerData::LoadPref(PlayerData::KeyTotalTimeMultiRewardCoins, -1), 0);
}

}  // namespace
