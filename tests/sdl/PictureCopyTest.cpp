// Pictures drawn from copies made at their drawn size: which sizes get a copy, that a
// new window size makes new ones (and the old ones go), and that the scene drawn from
// the copies looks as it did when every picture was scaled as it was drawn.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/ui/Widgets.h"
#include "tests/sdl/SdlFixture.h"

namespace {

using engine::GameObject;
using engine::Vector3;
using Sizes = std::vector<std::pair<int, int>>;

class PictureCopyTest : public sdltest::SdlTest {
protected:
    engine::SpriteRenderer* Sprite(const char* art, Vector3 at, engine::Vector2 size, int order = 0) {
        GameObject* o = GameObject::Create(art);
        o->transform()->SetPosition(at);
        auto* s = o->AddComponent<engine::SpriteRenderer>();
        s->sprite.name = art;
        s->size = size;
        s->sortingOrder = order;
        return s;
    }
    engine::SdlRenderer& Drawer() { return backend_->renderer(); }
};

TEST_F(PictureCopyTest, OnlyASizeHeldForMoreThanAFrameGetsACopy) {
    Sprite("cars/car_01", {-1, 0, 0}, {1, 1});
    engine::SpriteRenderer* growing = Sprite("cars/car_02", {1, 0, 0}, {1, 1});
    Frame();
    EXPECT_EQ(Drawer().KeptSizes("cars/car_01"), Sizes{});
    for (int i = 1; i <= 20; ++i) {
        growing->transform()->SetLocalScale({1 + 0.02f * i, 1 + 0.02f * i, 1});
        Frame();
    }
    // 96 pixels a world unit: the held car has its one copy, the growing one none.
    EXPECT_EQ(Drawer().KeptSizes("cars/car_01"), (Sizes{{96, 96}}));
    EXPECT_EQ(Drawer().KeptSizes("cars/car_02"), Sizes{});
    EXPECT_EQ(Drawer().keptMade(), 1);
}

TEST_F(PictureCopyTest, ANewWindowSizeMakesNewCopiesAndTheOldOnesGo) {
    Sprite("cars/car_03", {0, 0, 0}, {1, 1});
    Frame(2);
    ASSERT_EQ(Drawer().KeptSizes("cars/car_03"), (Sizes{{96, 96}}));

    // Twice the size: the letter-boxed screen is drawn at two output pixels a logical one.
    SDL_SetWindowSize(backend_->window(), 1080, 1920);
    Frame(2);
    EXPECT_EQ(Drawer().KeptSizes("cars/car_03"), (Sizes{{96, 96}, {192, 192}}));
    Frame(static_cast<int>(engine::SdlRenderer::kKeptFrames) + 120);
    EXPECT_EQ(Drawer().KeptSizes("cars/car_03"), (Sizes{{192, 192}}));
}

// Every way a picture is drawn: sizes below and above the file's, stretched, turned,
// mirrored, tinted, half transparent, an image filled in part; the same scene drawn
// from the copies and scaled every frame differs only in the anti-aliased edges.
TEST_F(PictureCopyTest, TheSceneDrawnFromCopiesLooksAsWhenScaledEveryFrame) {
    Sprite("track/globe", {0, 2.4f, 0}, {4.2f, 4.2f});
    Sprite("track/road", {0, 2.4f, 0}, {5.25f, 5.25f}, 1);
    Sprite("cars/car_04", {-2, -0.5f, 0}, {0.7f, 0.7f}, 2);
    Sprite("cars/car_05", {0, -0.5f, 0}, {1.6f, 1.6f}, 2);
    Sprite("cars/car_06", {2, -0.5f, 0}, {1.5f, 0.8f}, 2);
    Sprite("cars/car_07", {-2, -2.2f, 0}, {1.2f, 1.2f}, 2)->transform()->SetLocalEulerAngles({0, 0, 33});
    Sprite("cars/car_08", {0, -2.2f, 0}, {1.2f, 1.2f}, 2)->flipX = true;
    engine::SpriteRenderer* tinted = Sprite("cars/car_09", {2, -2.2f, 0}, {1.2f, 1.2f}, 2);
    tinted->color = {1, 0.6f, 0.6f, 0.5f};
    auto* bar = GameObject::Create("bar")->AddComponent<engine::Image>();
    bar->transform()->SetPosition({0, -3.9f, 0});
    bar->sprite.name = "board/cell";
    bar->size = {3, 1};
    bar->filled = true;
    bar->fillAmount = 0.6f;

    Drawer().keepPicturesAtDrawnSize = false;
    Frame(2);
    ASSERT_TRUE(backend_->SaveScreenshot(dir_ / "scaled.png"));
    Drawer().keepPicturesAtDrawnSize = true;
    Frame(2);
    ASSERT_TRUE(backend_->SaveScreenshot(dir_ / "kept.png"));
    for (const char* art : {"track/globe", "track/road", "cars/car_04", "cars/car_05", "cars/car_06", "cars/car_07",
                            "cars/car_08", "cars/car_09", "board/cell"}) {
        EXPECT_EQ(Drawer().KeptSizes(art).size(), 1u) << art;
    }

    sdltest::Picture scaled(dir_ / "scaled.png"), kept(dir_ / "kept.png");
    ASSERT_TRUE(scaled.loaded() && kept.loaded());
    long long total = 0;
    int far = 0, painted = 0;
    const sdltest::Rgb sky = scaled.At(2, 2);
    for (int y = 0; y < scaled.height(); ++y)
        for (int x = 0; x < scaled.width(); ++x) {
            const sdltest::Rgb a = scaled.At(x, y), b = kept.At(x, y);
            const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            total += d;
            far += d > 48;
            painted += !sdltest::Near(a, sky, 2);
        }
    ASSERT_GT(painted, 100000);  // the pictures cover much of the screen
    // Drawn at the size, a picture is a little sharper than one scaled from its file.
    EXPECT_LT(static_cast<double>(total) / painted, 4.0);
    EXPECT_LT(far, painted / 200) << far << " of " << painted << " painted pixels differ by more than 48";
}

// A picture that turns slowly, as the track's globe does, is copied from turned copies
// made once per step; one held at an angle keeps its copy; one that turns fast is
// rotated as drawn. The slow one looks as when it is rotated every frame.
TEST_F(PictureCopyTest, SlowlyTurningPicturesAreDrawnFromTurnedCopies) {
    engine::SpriteRenderer* globe = Sprite("track/globe", {0, 1.5f, 0}, {4.2f, 4.2f});
    engine::SpriteRenderer* held = Sprite("cars/car_07", {-2, -2.2f, 0}, {1.2f, 1.2f}, 2);
    engine::SpriteRenderer* spinning = Sprite("cars/car_08", {2, -2.2f, 0}, {1.2f, 1.2f}, 2);
    held->transform()->SetLocalEulerAngles({0, 0, 33});
    constexpr int kFrames = 100;
    constexpr float kSlow = 0.05f, kFast = 7;  // degrees a frame: 3 and 420 a second
    const auto turn = [&](int frame) {
        globe->transform()->SetLocalEulerAngles({0, 0, 10 + kSlow * frame});
        spinning->transform()->SetLocalEulerAngles({0, 0, kFast * frame});
    };
    for (int frame = 0; frame < kFrames; ++frame) {
        turn(frame);
        Frame();
    }
    // 5 degrees at 0.25 a step: about 20 copies of the globe, one of the held car, none
    // of the spinning one; only the steps drawn last frame are kept.
    EXPECT_GE(Drawer().turnedMade(), 18);
    EXPECT_LE(Drawer().turnedMade(), 24);
    EXPECT_EQ(Drawer().turnedKept(), 3);  // the globe's, the held car's, the spinning car's step (no copy)

    ASSERT_TRUE(backend_->SaveScreenshot(dir_ / "turned.png"));
    Drawer().keepPicturesAtDrawnSize = false;
    turn(kFrames - 1);
    Frame();
    ASSERT_TRUE(backend_->SaveScreenshot(dir_ / "rotated.png"));
    sdltest::Picture turned(dir_ / "turned.png"), rotated(dir_ / "rotated.png");
    ASSERT_TRUE(turned.loaded() && rotated.loaded());
    long long total = 0;
    int painted = 0;
    const sdltest::Rgb sky = rotated.At(2, 2);
    for (int y = 0; y < rotated.height(); ++y)
        for (int x = 0; x < rotated.width(); ++x) {
            const sdltest::Rgb a = rotated.At(x, y), b = turned.At(x, y);
            total += std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            painted += !sdltest::Near(a, sky, 2);
        }
    ASSERT_GT(painted, 50000);
    EXPECT_LT(static_cast<double>(total) / painted, 4.0);
}

}  // namespace
