// Speed-up in the game scene, played through its dialog's real buttons: ads and
// diamonds add time up to the cap, running cars lap half again as often while it
// runs, the HUD's speed-up button shows the time left, and the time left survives a
// restart (after a kill and after a quit) and damaged stored values.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board/GameManager.h"
#include "engagement/MessageManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/services/AdNetwork.h"
#include "engine/services/Analytics.h"
#include "engine/services/Services.h"
#include "engine/services/Storage.h"
#include "engine/ui/Widgets.h"
#include "frame/GameConfig.h"
#include "income/BasePlaneComponent.h"
#include "income/BasePlaneMoving.h"
#include "income/GameMovingManager.h"
#include "income/SpeedUpManager.h"
#include "income/UISpeedUpHub.h"
#include "state/DataHelper.h"
#include "state/Helper.h"
#include "state/PlayerData.h"
#include "tests/harness/GameHarness.h"
#include "ui/ApplicationLanguage.h"
#include "ui/UIGameManager.h"

namespace {

using carmerge::testing::GameHarness;
using carmerge::testing::HarnessOptions;
using engine::ScriptedAdNetwork;
using namespace std::chrono_literals;

constexpr float kLapSeconds = 3;

engine::Vector3 At(const engine::GameObject* object) { return object->transform()->position(); }

// Level-1 cars lap in 3 s and earn 10 coins a second; the player holds `diamonds`.
HarnessOptions Player(int diamonds, std::function<void()> more = {}) {
    HarnessOptions options;
    options.completeFirstTutorial = true;
    options.editData = [](carmerge::SceneData& data) {
        for (ItemNodeData& entry : data.catalogue._ItemNodeDatas) {
            if (entry.Level != 1) continue;
            entry.PerCircleTime = kLapSeconds;
            entry.ProfitPerSec = 10;
            entry.ProfitPerSecUnit = 0;
        }
    };
    options.preparePlayer = [diamonds, more] {
        PlayerData::Diamonds = diamonds;
        PlayerData::SaveDiamonds();
        if (more) more();
    };
    return options;
}

// The stored speed-up of a player who left `ago` before the scene starts.
std::function<void()> StoredSpeedUp(int seconds, std::string stamp) {
    return [seconds, stamp] {
        PlayerData::TotalTimeSpeedUp = seconds;
        PlayerData::_LastTimeForSpeedUp = stamp;
        PlayerData::SaveTotalTimeSpeedUp();
        PlayerData::SaveTimeForSpeedUp();
    };
}

std::string StampFromNow(std::chrono::seconds offset) { return Helper::ToTimeString(Helper::GetUtcTime() + offset); }

class SpeedUpScene {
public:
    explicit SpeedUpScene(HarnessOptions options) : game(std::move(options)) {}

    SpeedUpManager* Manager() const { return SpeedUpManager::Instance(); }
    // Opens the dialog with the HUD's speed-up button.
    void Open() {
        game.Tap(At(UIGameManager::Instance()->transform_speed_up_button.get()));
        game.RunFrames(1);
    }
    void Close() {
        game.Tap(At(Manager()->_ButtonClose->gameObject()));
        game.RunFrames(1);
    }
    void PressDiamonds() {
        game.Tap(At(Manager()->_ButtonDiamonds->gameObject()));
        game.RunFrames(1);
    }
    void PressFree() {
        game.Tap(At(Manager()->_ButtonFree->gameObject()));
        game.RunSeconds(1);
    }
    int TimeLeft() const { return PlayerData::TotalTimeSpeedUp; }
    std::string Alert() const {
        const MessageManager* messages = MessageManager::Instance();
        return messages ? messages->ShownMessage() : std::string();
    }
    UISpeedUpHub* Hub() const {
        return UIGameManager::Instance()->transform_speed_up_button->GetComponent<UISpeedUpHub>();
    }
    BasePlaneComponent* SendToTrack(int row, int column) {
        game.PlaceCar(1, row, column);
        game.DragTo(game.CellPoint(row, column), game.TrackPoint());
        game.RunSeconds(0.3);
        return dynamic_cast<BasePlaneComponent*>(game.ItemAt(row, column));
    }
    int Laps(const BasePlaneComponent* car) const {
        return game.Track()->GetTween(car->GetPlaneMoving()).CompletedLoops();
    }

    GameHarness game;
};

TEST(SpeedUpSceneTest, EachDiamondPurchaseAddsItsSecondsUpToTheCapAndTooFewDiamondsSaySo) {
    SpeedUpScene scene(Player(4 * 3 + 2));
    scene.Open();
    ASSERT_TRUE(scene.Manager()->IsOpen());
    EXPECT_FALSE(scene.game.Board()->_IsTouchReady);
    EXPECT_EQ(scene.Manager()->_UiSpeedUpManager->_TextDiamonds->text(), "3");

    // 150 s three times gives 450 s; the fourth reaches the cap of 480, not 600.
    for (int expected : {150, 300, 450, 480}) {
        const int before = scene.TimeLeft();
        scene.PressDiamonds();
        EXPECT_NEAR(scene.TimeLeft(), std::min(before + 150, 480), 1) << "after " << before << " s";
        EXPECT_NEAR(scene.TimeLeft(), expected, 2);
    }
    EXPECT_EQ(scene.game.Diamonds(), 2);
    EXPECT_EQ(UIGameManager::Instance()->_TextDiamonds->text(), "2");
    EXPECT_NEAR(scene.Manager()->_UiSpeedUpManager->_ImageProcessTime->fillAmount, 1.0f, 2.0f / 480);
    EXPECT_TRUE(scene.game.Track()->_IsSpeedUp);

    // Two diamonds are not enough: nothing is spent or added, and the player is told.
    const int before = scene.TimeLeft();
    scene.PressDiamonds();
    EXPECT_EQ(scene.game.Diamonds(), 2);
    EXPECT_LE(scene.TimeLeft(), before);
    EXPECT_EQ(scene.Alert(), ApplicationLanguage::Text_description_not_enough_diamonds);
}

TEST(SpeedUpSceneTest, TheAdButtonAddsItsSecondsOnlyForAVideoWatchedToTheEnd) {
    struct Case {
        const char* name;
        ScriptedAdNetwork::LoadAnswer load;
        ScriptedAdNetwork::ShowAnswer show;
        int added;
    };
    using Load = ScriptedAdNetwork::LoadAnswer;
    using Show = ScriptedAdNetwork::ShowAnswer;
    for (const Case& c : std::vector<Case>{{"watched", Load::Fill, Show::Rewarded, 150},
                                           {"closed early", Load::Fill, Show::ClosedEarly, 0},
                                           {"no fill", Load::NoFill, Show::Rewarded, 0}}) {
        SCOPED_TRACE(c.name);
        HarnessOptions options = Player(0);
        options.scriptAds = [&](ScriptedAdNetwork& ads) {
            ads.SetLoadAnswer(engine::AdFormat::RewardedVideo, c.load);
            ads.SetShowAnswer(c.show);
        };
        SpeedUpScene scene(options);
        auto* analytics = engine::Services::Install(std::make_unique<engine::RecordingAnalytics>());
        scene.Open();
        engine::LogCapture log;
        scene.PressFree();
        EXPECT_NEAR(scene.TimeLeft(), c.added, 1);
        EXPECT_EQ(scene.game.Track()->_IsSpeedUp, c.added > 0);
        const engine::RecordingAnalytics::Event watched{"touch_button", {{"name", std::string("watch_ads_for_speed_up")}}};
        EXPECT_EQ(std::count(analytics->events.begin(), analytics->events.end(), watched), c.added > 0 ? 1 : 0);
        if (c.load == Load::NoFill) {
            EXPECT_TRUE(log.Contains("[Message] " + ApplicationLanguage::Text_description_no_more_ads));
        }
    }
}

TEST(SpeedUpSceneTest, CarsLapHalfAgainAsOftenWhileItRunsEachLapPayingTheSameAndTheHudShowsTheTimeLeft) {
    SpeedUpScene scene(Player(3));
    BasePlaneComponent* car = scene.SendToTrack(0, 0);
    ASSERT_NE(car, nullptr);
    UISpeedUpHub* hub = scene.Hub();
    ASSERT_NE(hub, nullptr);
    EXPECT_TRUE(hub->_TransformSpeedUpIcon->activeSelf());
    EXPECT_FALSE(hub->_TransformTimeProcess->activeSelf());

    // 30 s at normal speed: ten laps.
    scene.game.RunSeconds(3);
    const auto lapsAndCoins = [&](double seconds) {
        const int laps = scene.Laps(car);
        const double coins = scene.game.CoinsTotal();
        scene.game.RunSeconds(seconds);
        return std::pair{scene.Laps(car) - laps, scene.game.CoinsTotal() - coins};
    };
    const auto [lapsBefore, coinsBefore] = lapsAndCoins(30);
    EXPECT_NEAR(lapsBefore, 10, 1);
    ASSERT_GT(lapsBefore, 0);
    const double perLap = coinsBefore / lapsBefore;

    scene.Open();
    scene.PressDiamonds();
    scene.Close();
    EXPECT_FALSE(hub->_TransformSpeedUpIcon->activeSelf());
    EXPECT_TRUE(hub->_TransformTimeProcess->activeSelf());
    scene.game.RunSeconds(1.5);  // the motion eases to its new pace
    const auto [lapsDuring, coinsDuring] = lapsAndCoins(30);
    EXPECT_NEAR(lapsDuring, 15, 1);
    EXPECT_NEAR(coinsDuring / lapsDuring, perLap, 1e-6) << "a lap pays the same at any speed";
    EXPECT_EQ(hub->_TextProcessTimeOnHud->text(), Helper::ConvertToTime(scene.TimeLeft()));
    EXPECT_NEAR(scene.TimeLeft(), 150 - 32, 2);

    // It ends one step after the count reaches zero; the cars go back to their pace.
    ASSERT_TRUE(scene.game.RunUntil([&] { return !scene.Manager()->IsRunning(); }, 130));
    EXPECT_EQ(scene.TimeLeft(), 0);
    EXPECT_FALSE(scene.game.Track()->_IsSpeedUp);
    EXPECT_TRUE(hub->_TransformSpeedUpIcon->activeSelf());
    EXPECT_FALSE(hub->_TransformTimeProcess->activeSelf());
    scene.game.RunSeconds(1);
    const auto [lapsAfter, coinsAfter] = lapsAndCoins(30);
    EXPECT_NEAR(lapsAfter, 10, 1);
    EXPECT_NEAR(coinsAfter / lapsAfter, perLap, 1e-6);
}

// Granted 150 s at T, restarted at T + 100 s: 50 s are left, whether the game was
// killed right after the grant (nothing saved since) or played 60 s and quit.
TEST(SpeedUpSceneTest, ARestartKeepsTheTimeLeftLessOnlyTheTimeAway) {
    struct Case {
        const char* name;
        std::function<void(SpeedUpScene&)> leave;  // from the grant, 100 s in all
        bool killed;
    };
    const std::vector<Case> cases = {
        {"killed right after the grant", [](SpeedUpScene& scene) { scene.game.AdvanceClock(100s); }, true},
        {"played 60 s, then quit",
         [](SpeedUpScene& scene) {
             scene.game.RunSeconds(60);
             scene.game.World().SendApplicationQuit();
             scene.game.AdvanceClock(40s);
         },
         false},
        {"played 60 s, paused, then closed",
         [](SpeedUpScene& scene) {
             scene.game.RunSeconds(60);
             scene.game.World().SendApplicationPause(true);
             scene.game.AdvanceClock(40s);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpeedUpScene scene(Player(3));
        scene.Open();
        scene.PressDiamonds();
        scene.Close();
        ASSERT_EQ(scene.TimeLeft(), 150);
        ASSERT_EQ(DataHelper::GetInt(PlayerData::KeyTimeTotalSpeedUp, -1), 150);
        // The store's copies right after the grant: all a killed game leaves behind.
        std::vector<std::pair<std::string, std::string>> copies;
        for (const std::string& name : DataHelper::CopyNames())
            copies.emplace_back(name, engine::Services::Storage().Read(name).text);

        c.leave(scene);
        scene.game.Restart([&](carmerge::SceneData&) {
            if (!c.killed) return;
            // A kill runs no hook: put back the copies as the grant left them.
            for (const auto& [name, text] : copies) ASSERT_TRUE(engine::Services::Storage().Write(name, text));
        });
        EXPECT_NEAR(scene.TimeLeft(), 50, 1);
        EXPECT_TRUE(scene.Manager()->IsRunning());
        EXPECT_TRUE(scene.game.Track()->_IsSpeedUp);

        // A second restart at once takes nothing more off.
        const int left = scene.TimeLeft();
        scene.game.Restart();
        EXPECT_NEAR(scene.TimeLeft(), left, 1);
    }
}

// The HUD indicator takes its first state from whether more than one second is left.
TEST(SpeedUpSceneTest, WithExactlyOneSecondLeftTheHudShowsNoSpeedUp) {
    for (int seconds : {0, 1, 2, 150}) {
        SCOPED_TRACE(seconds);
        SpeedUpScene scene(Player(0, StoredSpeedUp(seconds, Helper::GetUtcTimeString())));
        const bool shown = seconds > 1;
        EXPECT_EQ(SpeedUpManager::IsEnableSpeedUp(), shown);
        UISpeedUpHub* hub = scene.Hub();
        ASSERT_NE(hub, nullptr);
        EXPECT_EQ(hub->_TransformTimeProcess->activeSelf(), shown);
        EXPECT_EQ(hub->_TransformSpeedUpIcon->activeSelf(), !shown);
    }
}

// Stored values that are damaged or impossible load as no speed-up, and a clock set
// back never adds time; a grant afterwards works as for a new player.
TEST(SpeedUpSceneTest, DamagedStoredValuesLoadAsNoneLeftAndNeverPayBeyondTheCap) {
    struct Case {
        const char* name;
        int seconds;
        std::function<std::string()> stamp;
        int expected;
    };
    const std::vector<Case> cases = {
        {"a stamp that does not parse", 150, [] { return std::string("13/45/20x4 99:00"); }, 0},
        {"an empty stamp", 150, [] { return std::string(); }, 0},
        {"far beyond the cap", 1'000'000, [] { return Helper::GetUtcTimeString(); }, 0},
        {"just beyond the cap", 481, [] { return Helper::GetUtcTimeString(); }, 0},
        {"negative", -300, [] { return Helper::GetUtcTimeString(); }, 0},
        {"a clock set back a day", 150, [] { return StampFromNow(24h); }, 150},
        {"the cap itself, just saved", 480, [] { return Helper::GetUtcTimeString(); }, 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpeedUpScene scene(Player(3, [&] { StoredSpeedUp(c.seconds, c.stamp())(); }));
        EXPECT_NEAR(scene.TimeLeft(), c.expected, 1);
        EXPECT_LE(scene.TimeLeft(), 480);
        EXPECT_EQ(scene.game.Track()->_IsSpeedUp, c.expected > 0);
        EXPECT_EQ(DataHelper::GetInt(PlayerData::KeyTimeTotalSpeedUp, -1), scene.TimeLeft());
        EXPECT_TRUE(Helper::TryParseTimeString(PlayerData::_LastTimeForSpeedUp).has_value());

        scene.Open();
        scene.PressDiamonds();
        EXPECT_NEAR(scene.TimeLeft(), std::min(c.expected + 150, 480), 1);
    }
}

}  // namespace
