// Pictures drawn from copies made at their drawn size: which sizes get a copy, that a
// new window size makes new ones (and the old ones go), and that the scene drawn from
// the copies looks as it did when every picture was scaled as it was drawn.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/ui/Widgets.h"
#include "tests/sdl/SdlFixture.h"

namespace {

using engine::GameObject;
using engine::Vector3;
using Sizes = std::vector<std::pair<int, int>>;

// How far one screenshot is from a reference: the mean difference over the painted
// pixels (those not the reference's sky), and how many differ by more than 48.
struct Difference {
    double mean = 0;
    int far = 0;
    int painted = 0;
};
Difference Compare(const sdltest::Picture& reference, const sdltest::Picture& other) {
    long long total = 0;
    Difference result;
    const sdltest::Rgb sky = reference.At(2, 2);
    for (int y = 0; y < reference.height(); ++y)
        for (int x = 0; x < reference.width(); ++x) {
            const sdltest::Rgb a = reference.At(x, y), b = other.At(x, y);
            const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            total += d;
            result.far += d > 48;
            result.painted += !sdltest::Near(a, sky, 2);
        }
    result.mean = result.painted > 0 ? static_cast<double>(total) / result.painted : 0;
    return result;
}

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
    // The screen as drawn now, against the same frame drawn again with every picture
    // scaled, rotated and tinted as it is drawn (no copies); copies are kept again after.
    Difference AgainstDrawnAsItIs() {
        EXPECT_TRUE(backend_->SaveScreenshot(dir_ / "from_copies.png"));
        Drawer().keepPicturesAtDrawnSize = false;
        Frame();
        EXPECT_TRUE(backend_->SaveScreenshot(dir_ / "as_drawn.png"));
        Drawer().keepPicturesAtDrawnSize = true;
        const sdltest::Picture fromCopies(dir_ / "from_copies.png"), asDrawn(dir_ / "as_drawn.png");
        if (!fromCopies.loaded() || !asDrawn.loaded()) return {};
        return Compare(asDrawn, fromCopies);
    }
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
    const Difference d = Compare(scaled, kept);
    ASSERT_GT(d.painted, 100000);  // the pictures cover much of the screen
    // Drawn at the size, a picture is a little sharper than one scaled from its file.
    EXPECT_LT(d.mean, 4.0);
    EXPECT_LT(d.far, d.painted / 200) << d.far << " of " << d.painted << " painted pixels differ by more than 48";
}

// A turned picture is drawn from copies turned to the nearest step: a large one that
// turns slowly (the track's globe) keeps only the copy it is drawn from, one held at an
// angle keeps its copy, and a small one going round (a car) keeps its copies, so the
// next time round it makes none. Drawn so, the scene looks as when rotated every frame.
TEST_F(PictureCopyTest, TurnedPicturesAreDrawnFromTurnedCopies) {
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
    // Two frames at each size first, so the copies at the drawn size exist.
    Frame(2);
    const int before = Drawer().turnedMade();
    for (int frame = 0; frame < kFrames; ++frame) {
        turn(frame);
        Frame();
    }
    // The globe (403 pixels) gets a copy at its first angle and one for each of its fine
    // steps it crosses (at most those of a picture reaching its corners); the held car
    // has had its copy since the first frames; the spinning car (115 pixels) needs a new
    // one every frame but the first (at 0 degrees it is not turned): 7 degrees is many of
    // its coarser steps, and it does not come back to an angle within the 100 frames.
    const int globeSteps = engine::SdlRenderer::StepsPerTurn(0.5 * std::hypot(403.0, 403.0));
    const int carSteps = engine::SdlRenderer::StepsPerTurn(0.5 * std::hypot(115.0, 115.0));
    ASSERT_GT(globeSteps, 7 * carSteps / 2);
    const int globeCopies = static_cast<int>(std::ceil(kSlow * (kFrames - 1) * globeSteps / 360));
    const int made = Drawer().turnedMade() - before;
    EXPECT_GE(made, 1 + kFrames - 1);
    EXPECT_LE(made, 1 + globeCopies + kFrames - 1);
    EXPECT_EQ(Drawer().turnedKept(), 1 + 1 + (kFrames - 1));

    // Round again through the same angles: the car's copies are drawn again, none made.
    const int afterFirst = Drawer().turnedMade();
    for (int frame = 0; frame < kFrames; ++frame) {
        spinning->transform()->SetLocalEulerAngles({0, 0, kFast * frame});
        Frame();
    }
    EXPECT_EQ(Drawer().turnedMade(), afterFirst);

    turn(kFrames - 1);
    Frame();
    const Difference d = AgainstDrawnAsItIs();
    ASSERT_GT(d.painted, 50000);
    EXPECT_LT(d.mean, 4.0);
}

// A picture drawn with the same tint frame after frame (a panel's dark cover) is drawn
// from a copy with the tint applied, and looks the same; a fading one gets none.
TEST_F(PictureCopyTest, AHeldTintIsDrawnFromATintedCopy) {
    engine::SpriteRenderer* board = Sprite("track/globe", {0, 1.5f, 0}, {4.2f, 4.2f});
    engine::SpriteRenderer* cover = Sprite("ui/panel", {0, 0, 0}, {5, 8}, 3);
    cover->color = {0, 0, 0, 0.6f};
    Frame(3);
    EXPECT_GE(Drawer().tintedMade(), 1);
    const Difference d = AgainstDrawnAsItIs();
    ASSERT_GT(d.painted, 100000);
    // Scaled from the file's size instead of a copy, edges differ a little; a tint lost
    // or applied twice would change the whole cover.
    EXPECT_LT(d.mean, 4.0);
    EXPECT_LT(d.far, d.painted / 200) << d.far << " of " << d.painted;

    const int before = Drawer().tintedMade();
    for (int frame = 0; frame < 30; ++frame) {
        cover->color = {0, 0, 0, 0.2f + 0.02f * frame};
        board->color = {1, 1, 1, 1};
        Frame();
    }
    EXPECT_EQ(Drawer().tintedMade(), before);
}

}  // namespace
