// Offline earnings in the game scene: a player leaves with a car on the track (a quit,
// a pause or the process killed), the test clock moves on, and the board's start-up on
// the same store offers the coins of the time away on the welcome-back panel. The
// panel's buttons are pressed with the pointer, as a player does.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "board/GameManager.h"
#include "board/ItemNodeData.h"
#include "board/NodeComponent.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Camera.h"
#include "engine/services/AdNetwork.h"
#include "engine/services/Audio.h"
#include "engine/ui/Widgets.h"
#include "frame/ApplicationManager.h"
#include "income/EarningManager.h"
#include "income/OfflineManager.h"
#include "income/UIOfflineManager.h"
#include "state/DataHelper.h"
#include "state/Helper.h"
#include "state/PlayerData.h"
#include "tests/harness/GameHarness.h"
#include "ui/ApplicationLanguage.h"
#include "ui/StringExtensions.h"

namespace {

using carmerge::testing::GameHarness;
using carmerge::testing::HarnessOptions;
using namespace std::chrono_literals;

// So long a lap that no lap ends while a test watches the balance.
constexpr float kLapSeconds = 1000;

// Level-1 cars earn `profit` (at `unit`) a second.
HarnessOptions CarsEarning(float profit, int unit = 0) {
    HarnessOptions options;
    options.completeFirstTutorial = true;
    options.editData = [profit, unit](carmerge::SceneData& data) {
        for (ItemNodeData& entry : data.catalogue._ItemNodeDatas) {
            if (entry.Level != 1) continue;
            entry.PerCircleTime = kLapSeconds;
            entry.ProfitPerSec = profit;
            entry.ProfitPerSecUnit = unit;
        }
    };
    return options;
}

double Total(double value, int unit) { return value * std::pow(1000.0, unit); }

// A player with one car on the track, about to leave.
class OfflineScene {
public:
    explicit OfflineScene(HarnessOptions options = CarsEarning(10)) : game(std::move(options)) {
        game.PlaceCar(1, 0, 0);
        game.DragTo(game.CellPoint(0, 0), game.TrackPoint());
        // Played a while: an absence counted from the start instead of the leaving is off
        // by more than the second a stamp may lose.
        game.RunSeconds(5);
    }

    // Quits, stays away `away`, and starts the game again.
    void QuitFor(std::chrono::duration<double> away) {
        game.World().SendApplicationQuit();
        game.AdvanceClock(away);
        game.Restart();
    }

    OfflineManager& Offline() const { return *OfflineManager::Instance(); }
    UIOfflineManager& Panel() const { return *Offline()._UiOfflineManager; }
    double Offer() const { return Total(Offline()._RevenueOffline, Offline()._RevenueUnit); }
    double Rate() const { return Total(game.Earning()->ProfitPerSec(), game.Earning()->ProfitUnit()); }
    void Press(const engine::Ref<engine::Button>& button) { game.Tap(button->transform()->position()); }
    std::string TextOf(const engine::Ref<engine::Text>& text) const { return text->text(); }

    GameHarness game;
};

// Every alert the message layer showed while `log` was capturing.
std::vector<std::string> AlertsShown(const engine::LogCapture& log) {
    static const std::string kMark = "[Message] ";
    std::vector<std::string> alerts;
    for (const std::string& line : log.Lines())
        if (std::size_t at = line.find(kMark); at != std::string::npos)
            alerts.push_back(line.substr(at + kMark.size()));
    return alerts;
}

// How often the sound effect `clip` was played so far.
long ClipsPlayed(GameHarness& game, const std::string& clip) {
    const std::vector<std::string> issued = game.Audio().Issued(engine::AudioChannel::Effects);
    return std::count(issued.begin(), issued.end(), clip);
}

// Seconds since the stored last time online.
double SinceStoredTimeOnline() {
    return Helper::GetElapsedSeconds(DataHelper::GetString(PlayerData::KeyTimeOnline, ""));
}

TEST(OfflineSceneTest, TimeAwayPaysTheCappedTimeAtTheShareOfTheRowItSelects) {
    // data/offline.json: 100 % for hours 0 and 1, five points less each hour after, 70 %
    // for hours 7 and 8, and 8 hours at most. The stamp keeps whole seconds, so up to
    // one second more may count.
    struct Absence {
        const char* name;
        std::chrono::seconds away;
        double paidSeconds;
        const char* timeShown;
    };
    const std::vector<Absence> absences = {
        {"30 minutes, all of it", 30min, 1800, "00:30:00"},
        {"5 hours at 80 %", 5h, 5 * 3600 * 0.80, "04:00:00"},
        {"3 days, capped at 8 hours at 70 %", 72h, 8 * 3600 * 0.70, "05:36:00"},
    };
    for (const Absence& absence : absences) {
        SCOPED_TRACE(absence.name);
        OfflineScene scene;
        scene.QuitFor(absence.away);

        ASSERT_TRUE(scene.Offline().IsOpen());
        EXPECT_FALSE(scene.game.Board()->_IsTouchReady);
        const double rate = scene.Rate();
        ASSERT_GT(rate, 10) << "one car of 10 coins a second, plus the earnings bonus";
        EXPECT_NEAR(scene.Offline().PaidSeconds(), absence.paidSeconds, 1.0);
        EXPECT_NEAR(scene.Offer(), rate * absence.paidSeconds, rate * 1.0);
        EXPECT_EQ(
            scene.TextOf(scene.Panel()._DescriptionTimeGoAway),
            StringExtensions::Format(ApplicationLanguage::Text_description_get_revenue_for_times, absence.timeShown));
        EXPECT_EQ(scene.TextOf(scene.Panel()._TextRevenue),
                  scene.game.Application()->AppendFromCashUnit(scene.Offline()._RevenueOffline,
                                                               scene.Offline()._RevenueUnit));
    }
}

TEST(OfflineSceneTest, EachWayToCollectPaysWhatItsButtonPromised) {
    struct Way {
        const char* name;
        engine::Ref<engine::Button> UIOfflineManager::*button;
        engine::Ref<engine::Text> UIOfflineManager::*promise;
        double times;
        int diamondsPaid;
        int videosShown;
    };
    const std::vector<Way> ways = {
        {"plain", &UIOfflineManager::_ButtonCollect, &UIOfflineManager::_TextRevenue, 1, 0, 0},
        {"after a video", &UIOfflineManager::_WatchAds, &UIOfflineManager::_TextRevenueWatchAds, 7, 0, 1},
        {"for 5 diamonds, all the player has", &UIOfflineManager::_ButtonDiamonds,
         &UIOfflineManager::_TextRevenueBuyDiamond, 3, 5, 0},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        OfflineScene scene;
        scene.QuitFor(2h);
        ASSERT_TRUE(scene.Offline().IsOpen());
        PlayerData::Diamonds = 5;
        const double offer = scene.Offer();
        const double before = scene.game.CoinsTotal();
        const std::string promised = scene.TextOf(scene.Panel().*way.promise);
        ASSERT_GT(SinceStoredTimeOnline(), 7200);
        EXPECT_EQ(ClipsPlayed(scene.game, "welcome"), 1) << "the panel opened with its sound";

        scene.Press(scene.Panel().*way.button);
        scene.game.RunSeconds(1.5);  // the coins fly into the counter

        EXPECT_FALSE(scene.Offline().IsOpen());
        EXPECT_TRUE(scene.game.Board()->_IsTouchReady);
        EXPECT_NEAR(scene.game.CoinsTotal() - before, offer * way.times, offer * 1e-9);
        EXPECT_EQ(scene.game.Application()->AppendFromCashUnit(offer * way.times, 0), promised);
        EXPECT_EQ(scene.game.Diamonds(), 5 - way.diamondsPaid);
        EXPECT_EQ(scene.game.Ads().ShowCount(engine::AdFormat::RewardedVideo), way.videosShown);
        EXPECT_EQ(ClipsPlayed(scene.game, "offline_coins"), 1);
        // The payout is the new leaving time: the next absence counts from it.
        EXPECT_LT(SinceStoredTimeOnline(), 3);
        scene.game.Restart();
        EXPECT_LT(scene.Offline().PaidSeconds(), 3);
    }
}

TEST(OfflineSceneTest, ARefusedVideoOrTooFewDiamondsLeaveTheOfferAsItWas) {
    struct Refusal {
        const char* name;
        engine::ScriptedAdNetwork::LoadAnswer video;
        int diamonds;
        engine::Ref<engine::Button> UIOfflineManager::*button;
        const std::string* alert;
    };
    const std::vector<Refusal> refusals = {
        {"no video to show", engine::ScriptedAdNetwork::LoadAnswer::NoFill, 20, &UIOfflineManager::_WatchAds,
         &ApplicationLanguage::Text_description_no_more_ads},
        {"4 diamonds of 5", engine::ScriptedAdNetwork::LoadAnswer::Fill, 4, &UIOfflineManager::_ButtonDiamonds,
         &ApplicationLanguage::Text_description_not_enough_diamonds},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        HarnessOptions options = CarsEarning(10);
        options.scriptAds = [&](engine::ScriptedAdNetwork& ads) {
            ads.SetLoadAnswer(engine::AdFormat::RewardedVideo, refusal.video);
        };
        OfflineScene scene(options);
        scene.QuitFor(1h);
        ASSERT_TRUE(scene.Offline().IsOpen());
        PlayerData::Diamonds = refusal.diamonds;
        const double offer = scene.Offer();
        const double before = scene.game.CoinsTotal();

        engine::LogCapture log;
        scene.Press(scene.Panel().*refusal.button);
        scene.game.RunSeconds(1.5);

        EXPECT_EQ(AlertsShown(log), std::vector<std::string>{*refusal.alert});
        EXPECT_TRUE(scene.Offline().IsOpen());
        EXPECT_FALSE(scene.game.Board()->_IsTouchReady);
        EXPECT_DOUBLE_EQ(scene.Offer(), offer);
        EXPECT_DOUBLE_EQ(scene.game.CoinsTotal(), before);
        EXPECT_EQ(scene.game.Diamonds(), refusal.diamonds);

        // The plain collect still pays the offer once.
        scene.Press(scene.Panel()._ButtonCollect);
        scene.game.RunSeconds(1.5);
        EXPECT_NEAR(scene.game.CoinsTotal() - before, offer, offer * 1e-9);
    }
}

TEST(OfflineSceneTest, TheDimmedVideoButtonLooksIdleAndIgnoresTaps) {
    OfflineScene scene;
    scene.QuitFor(1h);
    ASSERT_TRUE(scene.Offline().IsOpen());
    UIOfflineManager& panel = scene.Panel();
    ASSERT_TRUE(panel.IsWatchAds());
    ASSERT_NE(panel._GroupWatchAds.get(), nullptr);
    EXPECT_FLOAT_EQ(panel._GroupWatchAds->alpha, 1.0f);
    const double offer = scene.Offer();

    panel.DisableWatchAds();
    EXPECT_FLOAT_EQ(panel._GroupWatchAds->alpha, UIOfflineManager::kDimmedAlpha);
    scene.Press(panel._WatchAds);
    scene.game.RunSeconds(1.5);

    EXPECT_EQ(scene.game.Ads().ShowCount(engine::AdFormat::RewardedVideo), 0);
    EXPECT_TRUE(scene.Offline().IsOpen());
    EXPECT_DOUBLE_EQ(scene.Offer(), offer);
}

TEST(OfflineSceneTest, OnlyARateOfAtLeastOneCoinASecondOrAnyHigherUnitQualifies) {
    struct Rate {
        float profit;
        int unit;
        bool offered;
    };
    // The earnings bonus adds 1 %: 0.9 stays below one coin, 1 rises above it.
    const std::vector<Rate> rates = {{0.9f, 0, false}, {1, 0, true}, {0.9f, 1, true}};
    for (const Rate& rate : rates) {
        SCOPED_TRACE(std::to_string(rate.profit) + " at unit " + std::to_string(rate.unit));
        OfflineScene scene(CarsEarning(rate.profit, rate.unit));
        scene.QuitFor(30min);
        EXPECT_EQ(scene.Offline().IsOpen(), rate.offered);
        EXPECT_EQ(scene.game.Board()->_IsTouchReady, !rate.offered);
    }
}

TEST(OfflineSceneTest, AClockSetBackOffersNothingAndTheNextAbsenceCountsAgain) {
    OfflineScene scene;
    scene.QuitFor(-2h);
    EXPECT_FALSE(scene.Offline().IsOpen());
    EXPECT_DOUBLE_EQ(scene.game.CoinsTotal(), 0);

    // The board answers as usual.
    ASSERT_NE(scene.game.PlaceCar(1, 1, 0), nullptr);
    ASSERT_NE(scene.game.PlaceCar(1, 1, 1), nullptr);
    scene.game.DragTo(scene.game.CellPoint(1, 0), scene.game.CellPoint(1, 1));
    scene.game.RunSeconds(1);
    ASSERT_NE(scene.game.ItemAt(1, 1), nullptr);
    EXPECT_EQ(scene.game.ItemAt(1, 1)->GetLevel(), 2);

    scene.QuitFor(30min);
    ASSERT_TRUE(scene.Offline().IsOpen());
    EXPECT_NEAR(scene.Offline().PaidSeconds(), 1800, 1.0);
}

TEST(OfflineSceneTest, AStoredTimeThatDoesNotReadCountsAsNowAndPaysNothing) {
    for (const char* stamp : {"not a time", "02/30/2024 10:00:00", "03/14/2024 25:00:00", ""}) {
        SCOPED_TRACE(stamp);
        OfflineScene scene;
        PlayerData::_LastTimeOnline = stamp;
        PlayerData::SaveLastTimeOnline();
        scene.game.AdvanceClock(3h);
        scene.game.Restart();  // killed: nothing stored since

        EXPECT_FALSE(scene.Offline().IsOpen()) << "read as the year 2000 it would pay the cap";
        EXPECT_DOUBLE_EQ(scene.game.CoinsTotal(), 0);
        ASSERT_TRUE(Helper::TryParseTimeString(PlayerData::_LastTimeOnline).has_value());
        EXPECT_LT(SinceStoredTimeOnline(), 1);
    }
}

TEST(OfflineSceneTest, AResumeFromAPausePaysNothingTheNextStartPaysFromThePause) {
    OfflineScene scene;
    scene.game.World().SendApplicationPause(true);
    scene.game.AdvanceClock(2h);
    scene.game.World().SendApplicationPause(false);
    scene.game.RunSeconds(1);
    EXPECT_FALSE(scene.Offline().IsOpen());
    EXPECT_DOUBLE_EQ(scene.game.CoinsTotal(), 0);
    EXPECT_TRUE(scene.game.Board()->_IsTouchReady);

    scene.game.Restart();  // killed after the resume: the pause was the last leaving
    ASSERT_TRUE(scene.Offline().IsOpen());
    EXPECT_NEAR(scene.Offline().PaidSeconds(), (7200 + 1) * 0.95, 1.0);
}

TEST(OfflineSceneTest, AnotherPanelTakingTheSlotCollectsTheOfferInsteadOfLosingIt) {
    OfflineScene scene;
    scene.QuitFor(1h);
    ASSERT_TRUE(scene.Offline().IsOpen());
    const double offer = scene.Offer();
    const double before = scene.game.CoinsTotal();

    // Any panel opening now; a bare one stands for them all.
    ApplicationManager* application = scene.game.Application();
    struct Other : IDialog {
        void EnableHud() override {}
        void DisableHud() override {}
    } other;
    application->SetDialog(&other);
    scene.game.RunSeconds(1.5);

    EXPECT_FALSE(scene.Offline().IsOpen());
    EXPECT_EQ(application->CurrentDialog(), &other);
    EXPECT_NEAR(scene.game.CoinsTotal() - before, offer, offer * 1e-9);
    application->UnSetDialog(&other);
}

}  // namespace

// A quick mouse click can press and release between two frames. The collect button
// closes the panel on the release and gives the board its touch back; the same click
// must not then reach the running car under the button and call it home.
TEST(OfflineSceneTest, AQuickClickOnCollectDoesNotAlsoTapTheCarUnderIt) {
    GameHarness game(CarsEarning(10));
    const engine::Vector3 button = OfflineManager::Instance()->_UiOfflineManager->_ButtonCollect->transform()->position();
    const NodeIndex cell = game.Board()->GetIndexWithPosition(button);
    ASSERT_GE(cell.x, 0) << "the button lies over the board";
    game.PlaceCar(1, cell.y, cell.x);
    game.DragTo(game.CellPoint(cell.y, cell.x), game.TrackPoint());
    ASSERT_EQ(game.Board()->_NumberBaseActive, 1);
    game.World().SendApplicationQuit();
    game.AdvanceClock(2h);
    game.Restart();
    ASSERT_TRUE(OfflineManager::Instance()->IsOpen());

    engine::World& world = game.World();
    const engine::Vector3 screen = world.mainCamera()->WorldToScreenPoint(button);
    world.input().SetPointer({screen.x, screen.y}, true);
    world.input().SetPointer({screen.x, screen.y}, false);
    game.RunSeconds(1.5);

    EXPECT_FALSE(OfflineManager::Instance()->IsOpen()) << "the click still collects";
    EXPECT_EQ(game.Board()->_NumberBaseActive, 1) << "the car stays on the track";
}
