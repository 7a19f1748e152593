// Leaving the game, by a pause or a quit, keeps what the player earned: the balances
// the game changed without saving, the time it was left (offline earnings count from
// it) and the retention reminders.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/Notifications.h"
#include "engine/services/Services.h"
#include "state/DataHelper.h"
#include "state/Helper.h"
#include "state/PlayerData.h"
#include "tests/harness/GameHarness.h"

namespace {

using carmerge::testing::GameHarness;
using carmerge::testing::HarnessOptions;

struct LeaveWay {
    const char* name;
    std::function<void(engine::World&)> leave;
};

TEST(LeavingSceneTest, PauseAndQuitStoreIdlePayoutsTimeOnlineAndReminders) {
    const std::vector<LeaveWay> ways = {
        {"quit", [](engine::World& world) { world.SendApplicationQuit(); }},
        {"pause", [](engine::World& world) { world.SendApplicationPause(true); }},
        {"pause, then quit",
         [](engine::World& world) {
             world.SendApplicationPause(true);
             world.SendApplicationQuit();
         }},
    };
    for (const LeaveWay& way : ways) {
        SCOPED_TRACE(way.name);
        HarnessOptions options;
        options.completeFirstTutorial = true;
        GameHarness game(options);
        auto recording = std::make_unique<engine::RecordingNotifications>();
        engine::RecordingNotifications* reminders = recording.get();
        engine::Services::Install(std::move(recording));

        // Parked cars only: every coin of these ten minutes is an idle payout.
        ASSERT_NE(game.PlaceCar(3, 0, 0), nullptr);
        ASSERT_NE(game.PlaceCar(3, 0, 1), nullptr);
        ASSERT_NE(game.PlaceCar(2, 1, 0), nullptr);
        game.RunSeconds(600);
        const double earned = game.Coins();
        ASSERT_EQ(game.CoinUnit(), 0);
        ASSERT_GT(earned, 1000);
        // Credits the game holds in memory only, as a coin flight's remainder would be.
        PlayerData::Diamonds = 7;
        PlayerData::Coca = 42;

        const std::string leftAt = Helper::GetUtcTimeString();
        way.leave(game.World());
        EXPECT_EQ(reminders->scheduled.size(), 2u);

        game.Restart();
        EXPECT_GE(game.Coins(), std::floor(earned));
        EXPECT_EQ(game.Diamonds(), 7);
        EXPECT_DOUBLE_EQ(PlayerData::Coca, 42);
        EXPECT_EQ(DataHelper::GetString(PlayerData::KeyTimeOnline, ""), leftAt);
    }
}

}  // namespace
