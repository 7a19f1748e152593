// Leaving the game, by a pause or a quit, keeps what the player earned: the balances
// the game changed without saving, the time it was left (offline earnings count from
// it) and the retention reminders.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/backend/sdl/SdlBackend.h"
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

// Every way the window or the system ends the app asks the frame loop to return; the
// run then sends the quit notification (checked with the real executable).
TEST(LeavingSceneTest, ClosingTheWindowAsksTheRunToQuit) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const std::vector<std::pair<const char*, Uint32>> ways = {
        {"quit event", SDL_QUIT},
        {"window closed", SDL_WINDOWEVENT},
        {"app terminating", SDL_APP_TERMINATING},
    };
    for (const auto& [name, type] : ways) {
        SCOPED_TRACE(name);
        GameHarness game;
        engine::SdlBackendOptions window;
        window.hidden = true;
        engine::SdlBackend backend(game.World(), window);
        backend.RunFrame(1.0 / 60);
        ASSERT_FALSE(backend.quitRequested());

        SDL_Event event{};
        event.type = type;
        if (type == SDL_WINDOWEVENT) {
            event.window.event = SDL_WINDOWEVENT_CLOSE;
            event.window.windowID = SDL_GetWindowID(backend.window());
        }
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        backend.RunFrame(1.0 / 60);
        EXPECT_TRUE(backend.quitRequested());
    }
}

}  // namespace
