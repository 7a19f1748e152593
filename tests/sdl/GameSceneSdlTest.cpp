// The game scene through the SDL backend on the offscreen driver. Screenshots of a fresh
// start, then of two cars merged and one sent to the track, are kept under
// <build>/screenshots/ for a look; the checks read them back at the places the layout
// gives (cells, globe, road, counter, trash). Also: a drag and a tap on the quick-buy
// button made of SDL mouse events, and the sounds the scene asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "board/GameManager.h"
#include "board/NodeComponent.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/services/Audio.h"
#include "state/PlayerData.h"
#include "ui/UIGameManager.h"
#include "tests/harness/GameHarness.h"
#include "tests/sdl/SdlFixture.h"

namespace {

using carmerge::testing::GameHarness;
using engine::Vector3;
using sdltest::Near;
using sdltest::Picture;
using sdltest::Rgb;

// A colourful pixel that is not the sky: paint of a car.
bool Paint(Rgb c) {
    return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 70 && !Near(c, {140, 204, 242}, 40);
}

class GameSceneSdlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // CTest runs these once more in a real X window under Xvfb (see tests/CMakeLists.txt).
        const char* driver = std::getenv("CARMERGE_TEST_VIDEODRIVER");
        setenv("SDL_VIDEODRIVER", driver && *driver ? driver : "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::filesystem::create_directories(dir_);
    }
    std::filesystem::path Shoot(engine::SdlBackend& backend, const char* name) {
        const auto file = dir_ / name;
        EXPECT_TRUE(backend.SaveScreenshot(file));
        return file;
    }
    // Pixels in a square of `half` world units around a point that pass the test.
    template <class Test>
    static int Count(const Picture& png, const engine::SdlRenderer& r, Vector3 at, float half, Test test) {
        const engine::Vector2 c = r.ToScreen(at);
        const int h = static_cast<int>(half * r.pixelsPerUnit());
        int n = 0;
        for (int y = std::max(0, static_cast<int>(c.y) - h); y < std::min(png.height(), static_cast<int>(c.y) + h); ++y)
            for (int x = std::max(0, static_cast<int>(c.x) - h); x < std::min(png.width(), static_cast<int>(c.x) + h); ++x)
                n += test(png.At(x, y));
        return n;
    }

    std::filesystem::path dir_ = sdltest::ScreenshotFolder();
};

const carmerge::SceneLayout& Layout(const GameHarness& game) { return game.SceneValues().layout; }

// Cars up to level 5 already met, so a merge opens no unlock panel over the board.
void KnownCars() {
    PlayerData::LastLevelUnlocked = 5;
    PlayerData::SaveUnlockItemLevel();
}

TEST_F(GameSceneSdlTest, BoardTrackAndCountersAreWhereTheLayoutPutsThem) {
    carmerge::testing::HarnessOptions options;
    options.completeFirstTutorial = true;
    options.preparePlayer = KnownCars;
    GameHarness game(options);
    game.RunSeconds(2);
    engine::SdlBackendOptions window;
    window.hidden = true;
    engine::SdlBackend backend(game.World(), window);
    const engine::SdlRenderer& drawer = backend.renderer();
    const carmerge::SceneLayout& layout = game.SceneValues().layout;
    const auto start = Shoot(backend, "game-start.png");

    ASSERT_NE(game.PlaceCar(1, 0, 0), nullptr);
    ASSERT_NE(game.PlaceCar(1, 0, 1), nullptr);
    ASSERT_NE(game.PlaceCar(2, 1, 1), nullptr);
    game.DragTo(game.CellPoint(0, 0), game.CellPoint(0, 1));
    game.RunSeconds(1.5);
    ASSERT_EQ(game.ItemAt(0, 0), nullptr);
    ASSERT_NE(game.ItemAt(0, 1), nullptr);
    ASSERT_EQ(game.ItemAt(0, 1)->GetLevel(), 2);
    const auto merged = Shoot(backend, "game-merged.png");

    game.DragTo(game.CellPoint(1, 1), game.TrackPoint());
    game.RunSeconds(3);
    ASSERT_EQ(game.Board()->_NumberBaseActive, 1);
    const auto running = Shoot(backend, "game-running.png");

    Picture first(start), before(merged), after(running);
    ASSERT_TRUE(first.loaded() && before.loaded() && after.loaded());
    EXPECT_EQ(after.width(), 540);
    EXPECT_EQ(after.height(), 960);

    // Cars stand out in colour from the grey bays: the merged one is there, the cell it
    // came from and another one are empty, as the whole board was at the start.
    const float halfCell = 0.3f * layout._WidthOffset;
    EXPECT_GT(Count(after, drawer, game.CellPoint(0, 1), halfCell, Paint), 300);
    EXPECT_LT(Count(after, drawer, game.CellPoint(0, 0), halfCell, Paint), 30);
    EXPECT_LT(Count(after, drawer, game.CellPoint(1, 0), halfCell, Paint), 30);
    EXPECT_LT(Count(first, drawer, game.CellPoint(0, 1), halfCell, Paint), 30);
    // An empty bay shows its asphalt.
    const engine::Vector2 bay = drawer.ToScreen(game.CellPoint(1, 0));
    const Rgb asphalt = after.At(static_cast<int>(bay.x), static_cast<int>(bay.y));
    EXPECT_TRUE(Near(asphalt, {83, 90, 109}, 20)) << asphalt;

    // The globe's sea at the track's centre.
    const engine::Vector2 globe = drawer.ToScreen(layout.trackPosition);
    const Rgb sea = after.At(static_cast<int>(globe.x), static_cast<int>(globe.y));
    EXPECT_GT(sea.b, sea.r + 60) << sea;

    // The running car changed the road ring between the two last pictures.
    const Vector3 p0 = layout.pathPoints.front();
    const float radius = std::sqrt(p0.x * p0.x + p0.y * p0.y) * drawer.pixelsPerUnit();
    int onRoad = 0;
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            const float d = std::hypot(x - globe.x, y - globe.y);
            onRoad += d > 0.8f * radius && d < 1.2f * radius && Paint(after.At(x, y)) && !Paint(before.At(x, y));
        }
    }
    EXPECT_GT(onRoad, 150);

    // The running-car counter's text and the trash.
    auto white = [](Rgb c) { return Near(c, {255, 255, 255}, 30); };
    EXPECT_GT(Count(after, drawer, layout.counterPosition, 0.8f, white), 30);
    auto binGrey = [](Rgb c) { return Near(c, {143, 155, 179}, 20); };
    EXPECT_GT(Count(after, drawer, layout.trashPosition, 0.4f, binGrey), 300);
}

void PushMouse(Uint32 type, engine::Vector2 at) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = static_cast<Sint32>(at.x);
        e.motion.y = static_cast<Sint32>(at.y);
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = static_cast<Sint32>(at.x);
        e.button.y = static_cast<Sint32>(at.y);
    }
    SDL_PushEvent(&e);
}

TEST_F(GameSceneSdlTest, MouseDragThroughSdlEventsMergesTwoCars) {
    carmerge::testing::HarnessOptions options;
    options.completeFirstTutorial = true;
    options.preparePlayer = KnownCars;
    GameHarness game(options);
    engine::SdlBackendOptions window;
    window.hidden = true;
    engine::SdlBackend backend(game.World(), window);
    ASSERT_NE(game.PlaceCar(1, 0, 0), nullptr);
    ASSERT_NE(game.PlaceCar(1, 0, 2), nullptr);
    backend.RunFrame(1.0 / 60);

    const engine::Vector2 from = backend.renderer().ToScreen(game.CellPoint(0, 0));
    const engine::Vector2 to = backend.renderer().ToScreen(game.CellPoint(0, 2));
    PushMouse(SDL_MOUSEBUTTONDOWN, from);
    backend.RunFrame(1.0 / 60);
    for (int step = 1; step <= 8; ++step) {
        PushMouse(SDL_MOUSEMOTION, from + (to - from) * (step / 8.0f));
        backend.RunFrame(1.0 / 60);
    }
    PushMouse(SDL_MOUSEBUTTONUP, to);
    for (int i = 0; i < 90; ++i) backend.RunFrame(1.0 / 60);

    EXPECT_EQ(game.ItemAt(0, 0), nullptr);
    ASSERT_NE(game.ItemAt(0, 2), nullptr);
    EXPECT_EQ(game.ItemAt(0, 2)->GetLevel(), 2);
}

TEST_F(GameSceneSdlTest, QuickBuyClickThroughSdlEventsPutsACarOnTheBoard) {
    carmerge::testing::HarnessOptions options;
    options.completeFirstTutorial = true;
    options.preparePlayer = [] {
        KnownCars();
        PlayerData::Coins = 5000;
        PlayerData::CoinUnit = 0;
        PlayerData::SaveCoins();
    };
    GameHarness game(options);
    engine::SdlBackendOptions window;
    window.hidden = true;
    engine::SdlBackend backend(game.World(), window);
    backend.RunFrame(1.0 / 60);
    UIGameManager* hud = UIGameManager::Instance();
    ASSERT_NE(hud, nullptr);
    ASSERT_TRUE(hud->transform_box);
    auto cars = [&] {
        int n = 0;
        for (int r = 0; r < Layout(game)._MaxRow; ++r)
            for (int c = 0; c < Layout(game)._MaxColumn; ++c) n += game.ItemAt(r, c) != nullptr;
        return n;
    };
    ASSERT_EQ(cars(), 0);

    const engine::Vector2 at = backend.renderer().ToScreen(hud->transform_box->transform()->position());
    PushMouse(SDL_MOUSEBUTTONDOWN, at);
    backend.RunFrame(1.0 / 60);
    PushMouse(SDL_MOUSEBUTTONUP, at);
    for (int i = 0; i < 180; ++i) backend.RunFrame(1.0 / 60);

    EXPECT_EQ(cars(), 1);
    EXPECT_LT(PlayerData::Coins, 5000);
}

TEST_F(GameSceneSdlTest, BoardStartsTheMusicAndAMergeSounds) {
    carmerge::testing::HarnessOptions options;
    options.completeFirstTutorial = true;
    options.preparePlayer = KnownCars;
    GameHarness game(options);
    game.RunSeconds(1.2);
    const engine::NullAudio& audio = game.Audio();
    EXPECT_EQ(audio.Issued(engine::AudioChannel::Music), (std::vector<std::string>{"music_main"}));
    EXPECT_FLOAT_EQ(audio.volume(engine::AudioChannel::Music), 0.7f);

    ASSERT_NE(game.PlaceCar(1, 0, 0), nullptr);
    ASSERT_NE(game.PlaceCar(1, 0, 1), nullptr);
    game.DragTo(game.CellPoint(0, 0), game.CellPoint(0, 1));
    game.RunSeconds(1.5);
    const std::vector<std::string> effects = audio.Issued(engine::AudioChannel::Effects);
    EXPECT_NE(std::find(effects.begin(), effects.end(), "merge"), effects.end());
}

}  // namespace
