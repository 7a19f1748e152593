// The diamond shop played the way a player does: the HUD's diamond counter opens it and
// the free offer's button is pressed with the real pointer. The offer pays for a video
// watched to the end, the diamonds fly to the counter, and the next offer waits 120 s
// from the stored stamp, counted down on screen and recomputed when the shop opens,
// when the game comes back from a pause and after a restart.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "board/GameActionManager.h"
#include "engine/core/Log.h"
#include "engine/core/GameObject.h"
#include "engine/services/AdNetwork.h"
#include "engine/ui/Widgets.h"
#include "frame/PoolEnums.h"
#include "frame/PoolManager.h"
#include "progression/DiamondItemView.h"
#include "progression/DiamondManager.h"
#include "progression/UIDiamondManager.h"
#include "state/Helper.h"
#include "state/PlayerData.h"
#include "tests/harness/GameHarness.h"
#include "ui/ApplicationLanguage.h"
#include "ui/UIGameManager.h"

namespace {

using carmerge::testing::GameHarness;
using carmerge::testing::HarnessOptions;
using engine::AdFormat;
using engine::ScriptedAdNetwork;

// Gives the world position that the harness pointer is aimed at, so a press lands on the object
// wherever the scene has placed it.
engine::Vector3 At(const engine::GameObject* object) { return object->transform()->position(); }

// These three accessors look the object up on every call and keep no pointer, so a test can go on
// using them after Restart or with the next harness of a loop.
DiamondManager& Shop() { return *DiamondManager::Instance(); }
UIDiamondManager& View() { return *Shop()._UiDiamondManager; }
DiamondItemView& Offer() { return *View()._ItemViewFree; }

// An ASSERT inside a helper returns from the helper alone, so after a failure here the calling
// test still runs on.
void OpenFromHud(GameHarness& game) {
    engine::GameObject* counter = engine::GameObject::Find("DiamondsBox");
    ASSERT_NE(counter, nullptr);
    game.Tap(At(counter));
    ASSERT_TRUE(Shop().IsOpen()) << "the diamond counter did not open the shop";
}

// Checks nothing itself, because the tests also press the offer while it is locked and expect the
// press to be refused.
void PressOffer(GameHarness& game) { game.Tap(At(Offer()._ButtonBuy->gameObject())); }

void CloseShop(GameHarness& game) {
    game.Tap(At(View()._ButtonClose->gameObject()));
    ASSERT_FALSE(Shop().IsOpen());
}

const std::string& WaitText() { return View()._TextNextTimeViewFree->text(); }

// Seconds since the stored stamp of the last offer taken.
double SinceStamp() { return Helper::GetElapsedSeconds(PlayerData::_LastTimeWatchAdsForFreeDiamonds); }

// Moves the clock (no frames) to `seconds` after the stored stamp.
void ClockTo(GameHarness& game, double seconds) {
    // Time already run since the stamp is taken off first: 2 s after the stamp, a target of 50
    // moves the clock by 48.
    const double ahead = seconds - SinceStamp();
    // Callers therefore have to ask for rising times after one stamp.
    ASSERT_GE(ahead, 0) << "the clock cannot go back for this";
    // No frame runs here, so the count-down on screen has had no chance to tick along; the next
    // open or resume has to work the wait out from the stamp.
    game.AdvanceClock(std::chrono::duration<double>(ahead));
}

// Diamond pieces out of their pool: the ones in flight.
class Flight {
public:
    // Takes the resting count as the baseline, so build it before the press that sends diamonds
    // off.
    Flight() : resting_(Pooled()) {}
    // Both counts are cast to int before subtracting. With 20 at rest and 14 pooled now, 6 are
    // flying; if the pool held more than at the start, the result would be negative instead of a
    // huge unsigned number.
    int Flying() const { return static_cast<int>(resting_) - static_cast<int>(Pooled()); }

private:
    static std::size_t Pooled() {
        return PoolManager::Instance()->PooledCount(static_cast<std::int32_t>(PoolEnums::PoolId::FxItem_Diamond));
    }
    std::size_t resting_;
};

// Follows one offer from the press through the flight, the locked wait and the reopening, then
// takes a second one to show that the cycle repeats.
TEST(DiamondShopSceneTest, FreeDiamondsFlyToTheCounterAndTheNextOfferWaitsItsWholeTimer) {
    GameHarness game;
    const int before = game.Diamonds();
    // Read from the scene's own values, so retuning the amount in the data does not break the
    // test.
    const int paid = game.SceneValues().diamonds->FreeDiamonds.Diamonds;
    const Flight flight;
    OpenFromHud(game);
    EXPECT_EQ(WaitText(), ApplicationLanguage::Text_label_watch_now);
    EXPECT_FALSE(Offer().IsLocked);

    PressOffer(game);
    ASSERT_TRUE(game.RunUntil([&] { return flight.Flying() > 0; }, 2)) << "no diamond flies";
    // Credited on arrival, not before.
    EXPECT_EQ(game.Diamonds(), before);
    // Waits for the balance and for the empty air together, since the amount could be complete
    // while the last piece is still on its way back to the pool.
    ASSERT_TRUE(game.RunUntil([&] { return game.Diamonds() == before + paid && flight.Flying() == 0; }, 5));
    EXPECT_EQ(UIGameManager::Instance()->_TextDiamonds->text(), std::to_string(before + paid));
    EXPECT_TRUE(Offer().IsLocked);
    EXPECT_TRUE(Shop().IsOpen()) << "the shop stays open on its count-down";

    // Half-way the count-down is on screen and a press is refused.
    game.RunSeconds(50);
    // Whole seconds gone, taken from 120: 53.4 s after the stamp leaves 120 - 53 = 67, the same as
    // 66.6 rounded up. The tolerance of 1 below covers a count-down that ticks at another moment
    // than this reading.
    const int left = 120 - static_cast<int>(std::floor(SinceStamp()));
    EXPECT_NEAR(Shop().TimeForWaiting(), left, 1);
    EXPECT_EQ(WaitText(), Helper::ConvertToTime(Shop().TimeForWaiting()));
    // The refusal is checked twice: the balance shows that nothing was paid, and the show count
    // that no video was played for nothing.
    PressOffer(game);
    game.RunSeconds(3);
    EXPECT_EQ(game.Diamonds(), before + paid);
    EXPECT_EQ(game.Ads().ShowCount(AdFormat::RewardedVideo), 1);

    // The count-down reaches the end on screen and the offer opens once 120 s are over.
    ASSERT_TRUE(game.RunUntil([] { return Shop().IsFreeOfferReady(); }, 80));
    // The lower bound catches an offer that opens early; the upper one leaves 1.5 s for the tick
    // that notices the end.
    EXPECT_GE(SinceStamp(), 120.0);
    EXPECT_LT(SinceStamp(), 121.5);
    EXPECT_EQ(WaitText(), ApplicationLanguage::Text_label_watch_now);
    PressOffer(game);
    ASSERT_TRUE(game.RunUntil([&] { return game.Diamonds() == before + 2 * paid; }, 5));
    EXPECT_EQ(game.Ads().ShowCount(AdFormat::RewardedVideo), 2);
}

// Moves the clock while the shop is closed, so the text seen on opening must come from the stamp
// and not from a count-down that kept running.
TEST(DiamondShopSceneTest, OpeningTheShopShowsTheWaitLeftByTheStamp) {
    GameHarness game;
    OpenFromHud(game);
    PressOffer(game);
    // The offer turning unready is the sign that the video was rewarded and the stamp stored;
    // ClockTo measures from that stamp.
    ASSERT_TRUE(game.RunUntil([] { return !Shop().IsFreeOfferReady(); }, 2));
    CloseShop(game);

    struct Row {
        double after;  // seconds after the offer was taken
        std::string shown;
        bool locked;
    };
    // The rows rise in time because the clock cannot go back. 120 - 50 leaves 70 s, shown as
    // 01:10. The few frames of opening do no harm, as 50.3 s gone leaves 69.7, which rounds up to
    // the same 70.
    const std::vector<Row> rows = {
        {50, "01:10", true},
        {119, "00:01", true},
        {120, ApplicationLanguage::Text_label_watch_now, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("opened " + std::to_string(row.after) + " s after the offer");
        ClockTo(game, row.after);
        OpenFromHud(game);
        EXPECT_EQ(WaitText(), row.shown);
        EXPECT_EQ(Offer().IsLocked, row.locked);
        CloseShop(game);
    }
}

// Checks resuming with the shop left open, once inside the wait and once after its end.
TEST(DiamondShopSceneTest, ComingBackFromAPauseRecomputesTheWait) {
    GameHarness game;
    OpenFromHud(game);
    PressOffer(game);
    ASSERT_TRUE(game.RunUntil([] { return !Shop().IsFreeOfferReady(); }, 2));
    // The clock moves between pause and resume, so the 90 s pass while the game is away; the
    // single frame after the resume is far too short to count them down.
    game.World().SendApplicationPause(true);
    ClockTo(game, 90);
    game.World().SendApplicationPause(false);
    game.RunFrames(1);
    EXPECT_EQ(WaitText(), "00:30");
    // Here the clock jumps before the pause, and an immediate pause and resume must notice that
    // 125 s is past the end.
    ClockTo(game, 125);
    game.World().SendApplicationPause(true);
    game.World().SendApplicationPause(false);
    game.RunFrames(1);
    EXPECT_TRUE(Shop().IsFreeOfferReady());
    EXPECT_FALSE(Offer().IsLocked);
}

// The wait has to be rebuilt from saved data: with 30 s gone at the restart, 90 s remain, shown as
// 01:30.
TEST(DiamondShopSceneTest, TheWaitSurvivesARestart) {
    GameHarness game;
    OpenFromHud(game);
    PressOffer(game);
    ASSERT_TRUE(game.RunUntil([] { return !Shop().IsFreeOfferReady(); }, 2));
    ClockTo(game, 30);
    game.Restart();
    OpenFromHud(game);
    EXPECT_EQ(WaitText(), "01:30");
    EXPECT_TRUE(Offer().IsLocked);
}

// Every alert the message layer showed while `log` was capturing.
std::vector<std::string> AlertsShown(const engine::LogCapture& log) {
    // The text after this mark is the alert itself, so "[Message] abc" yields "abc"; lines without
    // the mark are skipped and the order is kept.
    static const std::string kMark = "[Message] ";
    std::vector<std::string> alerts;
    for (const std::string& line : log.Lines())
        if (std::size_t at = line.find(kMark); at != std::string::npos) alerts.push_back(line.substr(at + kMark.size()));
    return alerts;
}

// What the network does with the video, and what the player must then see.
struct Outcome {
    const char* name;
    ScriptedAdNetwork::LoadAnswer load;
    ScriptedAdNetwork::ShowAnswer show;
    // A pointer, because the table is built before a game exists, while the text is read at the
    // comparison, with the value it holds by then.
    const std::string* alert;
};

TEST(DiamondShopSceneTest, WithoutAWatchedVideoNothingIsGrantedAndThePlayerIsToldWhy) {
    using Load = ScriptedAdNetwork::LoadAnswer;
    using Show = ScriptedAdNetwork::ShowAnswer;
    // In the first two rows the show answer is Rewarded on purpose: if the game went on to show a
    // video that did not load, the reward would give it away.
    const std::vector<Outcome> outcomes = {
        {"no fill", Load::NoFill, Show::Rewarded, &ApplicationLanguage::Text_description_no_more_ads},
        {"load fails", Load::Fail, Show::Rewarded, &ApplicationLanguage::Text_description_no_more_ads},
        {"fails to show", Load::Fill, Show::FailToShow, &ApplicationLanguage::Text_description_no_more_ads},
        {"closed early", Load::Fill, Show::ClosedEarly,
         &ApplicationLanguage::Text_description_reward_needs_whole_video},
    };
    for (const Outcome& outcome : outcomes) {
        SCOPED_TRACE(outcome.name);
        HarnessOptions options;
        // Passed in through the options, so the answers are scripted from the start of the game
        // and not after it has asked for a video.
        options.scriptAds = [&](ScriptedAdNetwork& ads) {
            ads.SetLoadAnswer(AdFormat::RewardedVideo, outcome.load);
            ads.SetShowAnswer(outcome.show);
        };
        GameHarness game(options);
        const int before = game.Diamonds();
        // A copy of the text, as the comparison below must not follow a later change of the field.
        const std::string stamp = PlayerData::_LastTimeWatchAdsForFreeDiamonds;
        OpenFromHud(game);
        // Capturing starts after the shop is open and before the press, so the list holds the
        // alerts of this press.
        engine::LogCapture log;
        PressOffer(game);
        game.RunSeconds(3);
        EXPECT_EQ(game.Diamonds(), before);
        EXPECT_EQ(PlayerData::_LastTimeWatchAdsForFreeDiamonds, stamp);
        EXPECT_TRUE(Shop().IsFreeOfferReady()) << "a failed video must not start the wait";
        // Comparing the whole list also catches a repeated alert or a second, different one.
        EXPECT_EQ(AlertsShown(log), std::vector<std::string>{*outcome.alert});
    }
}

TEST(DiamondShopSceneTest, ADamagedStampLoadsAsNeverAndTheOfferStillWaitsOnlyItsTimer) {
    struct Damage {
        const char* name;
        // A function and not a string, so that the stamp ahead of the clock is computed when its
        // own game is already running.
        std::function<std::string()> stamp;
    };
    // The last row is well formed but lies in the future. Plain subtraction would make its wait
    // 120 + 86400 = 86520 s, over a day, instead of opening the offer.
    const std::vector<Damage> damages = {
        {"garbled", [] { return std::string("yesterday at noon"); }},
        {"impossible date", [] { return std::string("02/30/2024 10:00:00"); }},
        {"empty", [] { return std::string(); }},
        {"a day ahead of the clock",
         [] { return Helper::ToTimeString(Helper::GetUtcTime() + std::chrono::hours(24)); }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        GameHarness game;
        PlayerData::_LastTimeWatchAdsForFreeDiamonds = damage.stamp();
        // Saved and then restarted, so the damaged text goes through loading instead of being read
        // from memory.
        PlayerData::SaveLastTimeWatchAdsForFreeDiamonds();
        game.Restart();
        const int before = game.Diamonds();
        const Flight flight;
        OpenFromHud(game);
        EXPECT_TRUE(Shop().IsFreeOfferReady());
        EXPECT_EQ(WaitText(), ApplicationLanguage::Text_label_watch_now);

        PressOffer(game);
        // Waits for some gain rather than the exact one, so a wrong amount fails at the next line
        // with both numbers shown instead of as a timeout.
        ASSERT_TRUE(game.RunUntil([&] { return game.Diamonds() > before && flight.Flying() == 0; }, 5));
        EXPECT_EQ(game.Diamonds(), before + game.SceneValues().diamonds->FreeDiamonds.Diamonds);
        // A good stamp is stored again: the next offer waits exactly its timer.
        EXPECT_LE(Shop().TimeForWaiting(), 120);
        // The run above may take up to 5 s of the timer, and 120 - 5 = 115.
        EXPECT_GE(Shop().TimeForWaiting(), 115);
        PressOffer(game);
        game.RunSeconds(3);
        EXPECT_EQ(game.Ads().ShowCount(AdFormat::RewardedVideo), 1);
    }
}

// Rounding up keeps the last fraction of a second counted: 119.2 s gone leaves 0.8, which is still
// 1. A negative or NaN elapsed time gives 0, so a bad stamp opens the offer instead of locking it.
// NaN needs its own row because it fails ordinary comparisons and has no defined conversion to
// int.
TEST(DiamondShopTest, TheWaitIsRoundedUpAndNeverRunsPastItsTimer) {
    struct Row {
        double elapsed;
        int wait;
    };
    const std::vector<Row> rows = {
        {0, 120},     {0.4, 120}, {50, 70},   {50.9, 70}, {119.2, 1}, {120, 0},
        {3600, 0},    {-0.5, 0},  {-86400, 0}, {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.elapsed);
        EXPECT_EQ(DiamondManager::WaitSeconds(row.elapsed, 120), row.wait);
    }
}

}  // namespace
