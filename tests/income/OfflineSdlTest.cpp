// The desktop window and offline earnings, on SDL's offscreen driver: the ways a player
// leaves the window store the time away counts from, and the welcome-back panel drawn
// over the game (with CARMERGE_UPDATE_DOCS set, a good picture replaces docs/screenshot-welcome-back.png).
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/backend/sdl/SdlBackend.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Widgets.h"
#include "income/OfflineManager.h"
#include "income/UIOfflineManager.h"
#include "state/DataHelper.h"
#include "state/Helper.h"
#include "state/PlayerData.h"
#include "tests/harness/GameHarness.h"
#include "tests/sdl/SdlFixture.h"

namespace {

using carmerge::testing::GameHarness;
using carmerge::testing::HarnessOptions;
using engine::Vector3;
using sdltest::At;
using sdltest::Brightness;
using sdltest::Count;
using sdltest::Green;
using sdltest::Picture;
using sdltest::Rgb;
using namespace std::chrono_literals;

// The helpers only queue SDL events or run frames. A queued event reaches the game when the
// backend runs its next frame, so each push has to be followed by RunFrame or RunWindow before its
// effect is checked.
class OfflineSdlTest : public sdltest::OffscreenTest {
protected:

    static void PushWindowEvent(engine::SdlBackend& backend, Uint8 what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = what;
        // The event carries the ID of the backend's own window, as a real one from SDL would.
        event.window.windowID = SDL_GetWindowID(backend.window());
        // SDL copies the event into its queue, so the local variable may go out of scope right
        // after.
        SDL_PushEvent(&event);
    }
    static void PushAppEvent(Uint32 type) {
        SDL_Event event{};
        event.type = type;
        SDL_PushEvent(&event);
    }

    // Frames of half a second on the window, the test clock moving with them.
    static void RunWindow(GameHarness& game, engine::SdlBackend& backend, double seconds) {
        // Frame time and the test clock are separate, so both move by the same half second: 61
        // seconds make 122 frames. 0.5 adds up exactly in binary, so no extra frame slips in; a
        // length that is no multiple of 0.5 is rounded up.
        for (double run = 0; run < seconds; run += 0.5) {
            backend.RunFrame(0.5);
            game.AdvanceClock(0.5s);
        }
    }

    std::filesystem::path Shoot(engine::SdlBackend& backend, const char* name) {
        const auto file = dir_ / name;
        // EXPECT rather than ASSERT, because a gtest ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(backend.SaveScreenshot(file));
        return file;
    }

};


// Each case compares the stored time before and after leaving. Losing the focus counts as leaving
// only after a while: 30 seconds must change nothing and 61 seconds must store a time, which
// places the limit between the two.
TEST_F(OfflineSdlTest, LeavingTheWindowStoresTheTimeAwayCountsFrom) {
    struct Leave {
        const char* name;
        std::function<void(engine::SdlBackend&)> leave;
        double staysAway;  // seconds of frames while left
        std::function<void(engine::SdlBackend&)> comeBack;
        // Whether the game should treat this as an absence: time stopped and a new time stored.
        bool left;
    };
    const std::vector<Leave> leaves = {
        {"minimised", [](engine::SdlBackend& b) { PushWindowEvent(b, SDL_WINDOWEVENT_MINIMIZED); }, 1,
         [](engine::SdlBackend& b) { PushWindowEvent(b, SDL_WINDOWEVENT_RESTORED); }, true},
        {"sent to the background", [](engine::SdlBackend&) { PushAppEvent(SDL_APP_WILLENTERBACKGROUND); }, 1,
         [](engine::SdlBackend&) { PushAppEvent(SDL_APP_DIDENTERFOREGROUND); }, true},
        {"a minute without the focus", [](engine::SdlBackend& b) { PushWindowEvent(b, SDL_WINDOWEVENT_FOCUS_LOST); },
         61, [](engine::SdlBackend& b) { PushWindowEvent(b, SDL_WINDOWEVENT_FOCUS_GAINED); }, true},
        {"half a minute without the focus",
         [](engine::SdlBackend& b) { PushWindowEvent(b, SDL_WINDOWEVENT_FOCUS_LOST); }, 30,
         [](engine::SdlBackend& b) { PushWindowEvent(b, SDL_WINDOWEVENT_FOCUS_GAINED); }, false},
    };
    for (const Leave& leave : leaves) {
        SCOPED_TRACE(leave.name);
        GameHarness game;
        engine::SdlBackendOptions window;
        window.hidden = true;
        engine::SdlBackend backend(game.World(), window);
        backend.RunFrame(1.0 / 60);
        const std::string started = DataHelper::GetString(PlayerData::KeyTimeOnline, "");
        // Puts an hour between the start-up time and the leaving, so a new stamp differs from the
        // old one, and a stamp left over from the start would show about 3600 seconds elapsed and
        // break the upper bound below.
        game.AdvanceClock(1h);

        leave.leave(backend);
        RunWindow(game, backend, leave.staysAway);
        const std::string stored = DataHelper::GetString(PlayerData::KeyTimeOnline, "");
        EXPECT_EQ(engine::Time::timeScale(), leave.left ? 0 : 1);
        if (leave.left) {
            EXPECT_NE(stored, started);
            EXPECT_GE(Helper::GetElapsedSeconds(stored), 0);
            // The stamp is taken at some point of the stay, so no more than the stay can have
            // passed since. The extra second covers the fraction lost by a stamp in whole seconds.
            EXPECT_LT(Helper::GetElapsedSeconds(stored), leave.staysAway + 1);
        } else {
            EXPECT_EQ(stored, started);
        }

        leave.comeBack(backend);
        // The return event is handled in this frame; until then an absent game still has time
        // scale 0.
        backend.RunFrame(1.0 / 60);
        EXPECT_EQ(engine::Time::timeScale(), 1);
    }
}

TEST_F(OfflineSdlTest, TheWelcomeBackPanelDrawsTheOfferAndItsButtonsOverADarkenedGame) {
    HarnessOptions options;
    options.completeFirstTutorial = true;
    options.preparePlayer = [] {
        PlayerData::Level = 6;
        PlayerData::LastLevelUnlocked = 8;
        PlayerData::Coins = 25;
        PlayerData::CoinUnit = 1;
        PlayerData::Diamonds = 12;
    };
    GameHarness game(options);
    // Levels 5, 6, 7, 5 fill the first row and 4, 5, 6 the second. The first two, of levels 5 and
    // 6, then go to the track, since without a running car there would be no earnings to offer.
    for (int column = 0; column < 4; ++column) game.PlaceCar(5 + column % 3, 0, column);
    for (int column = 0; column < 3; ++column) game.PlaceCar(4 + column, 1, column);
    for (int column = 0; column < 2; ++column) game.DragTo(game.CellPoint(0, column), game.TrackPoint());
    game.RunSeconds(2);
    // The order matters: the quit stores the leaving time, the clock then moves past it, and the
    // restart works out the offer from the difference.
    game.World().SendApplicationQuit();
    game.AdvanceClock(5h + 12min);
    game.Restart();
    OfflineManager* offline = OfflineManager::Instance();
    ASSERT_TRUE(offline->IsOpen());
    UIOfflineManager& panel = *offline->_UiOfflineManager;

    engine::SdlBackendOptions window;
    window.hidden = true;
    // Created after the restart, so the window shows the world that holds the open panel.
    engine::SdlBackend backend(game.World(), window);
    const engine::SdlRenderer& drawer = backend.renderer();
    backend.RunFrame(1.0 / 60);
    const auto open = Shoot(backend, "offline-welcome-back.png");
    panel.DisableWatchAds();
    // No frame runs between the dimming and this picture, so the screenshot itself has to draw the
    // panel's current state.
    const auto dimmed = Shoot(backend, "offline-welcome-back-dimmed.png");
    offline->DisableOfflineManager();
    // Lets the closing play out before the picture that serves as the undarkened reference.
    game.RunSeconds(1.5);
    const auto closed = Shoot(backend, "offline-closed.png");

    Picture shot(open), dim(dimmed), after(closed);
    ASSERT_TRUE(shot.loaded() && dim.loaded() && after.loaded());
    EXPECT_EQ(shot.width(), 540);
    EXPECT_EQ(shot.height(), 960);

    // The three buttons are green and carry white text.
    for (const engine::Button* button :
         {panel._WatchAds.get(), panel._ButtonDiamonds.get(), panel._ButtonCollect.get()}) {
        // Pixels are counted around the button's world position, and the text needs far fewer of
        // them than the green face. White allows a tolerance of 30, which also takes in slightly
        // blended pixels.
        const Vector3 at = button->transform()->position();
        EXPECT_GT(Count(shot, drawer, at, 1.5f, 0.4f, Green), 1500);
        EXPECT_GT(Count(shot, drawer, at, 1.5f, 0.4f, [](Rgb c) { return sdltest::Near(c, {255, 255, 255}, 30); }), 40);
    }
    // The offer, the title and the time are drawn in the panel's ink on its cream board.
    for (const engine::Text* text :
         {panel._TextRevenue.get(), panel._LabelOfflineEarning.get(), panel._DescriptionTimeGoAway.get()}) {
        EXPECT_GT(
            Count(shot, drawer, text->transform()->position(), 1.0f, 0.2f, [](Rgb c) { return Brightness(c) < 250; }),
            40)
            << text->text();
    }
    // Dimmed, the video button plainly fades: far less green than the diamond button below it.
    const Vector3 video = panel._WatchAds->transform()->position();
    const Vector3 diamonds = panel._ButtonDiamonds->transform()->position();
    // Both counts come from the same picture, with the undimmed diamond button as the yardstick,
    // so the check does not depend on an absolute number of green pixels.
    EXPECT_LT(Count(dim, drawer, video, 1.5f, 0.4f, Green), Count(dim, drawer, diamonds, 1.5f, 0.4f, Green) / 2);
    // Around the panel the game is still there, darkened by the shade; closed, it is bright again.
    for (const Vector3 outside : {Vector3{0, 7.4f, 0}, Vector3{-4.4f, -7.5f, 0}, Vector3{4.4f, 0, 0}}) {
        const Rgb was = At(after, drawer, outside), now = At(shot, drawer, outside);
        // "was" is the closed picture, although it was taken later. A brightness of 200 there must
        // fall below 110 under the shade; the 10 leaves room for spots that are nearly black
        // already, where half would be too strict.
        EXPECT_LT(Brightness(now), Brightness(was) / 2 + 10) << was << " -> " << now;
    }

    sdltest::UpdateDocsPicture(open, "screenshot-welcome-back.png");
}

}  // namespace
