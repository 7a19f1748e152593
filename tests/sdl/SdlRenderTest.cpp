#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/ui/Widgets.h"
#include "tests/sdl/SdlFixture.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector3;
using sdltest::Close;
using sdltest::Near;
using sdltest::Rgb;

class SdlRenderTest : public sdltest::SdlTest {
protected:
    engine::Image* Rect(const char* name, Vector3 at, engine::Vector2 size, Color color, int order = 0,
                        engine::Transform* parent = nullptr) {
        GameObject* o = GameObject::Create(name, parent);
        o->transform()->SetPosition(at);
        auto* image = o->AddComponent<engine::Image>();
        image->size = size;
        image->color = color;
        image->sortingOrder = order;
        return image;
    }
    Rgb Sky() const {
        const Color c = backend_->renderer().background;
        return {static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f), static_cast<int>(c.b * 255 + 0.5f)};
    }
};

TEST_F(SdlRenderTest, ScreenshotShowsTheWidgetsWhereTheLayoutPutsThem) {
    Rect("red", {-2, 4}, {1, 1}, {1, 0, 0, 1});
    // Created first but ordered higher: drawn over the green one where they overlap.
    Rect("blue", {0, 4}, {1, 1}, {0, 0, 1, 1}, 5);
    Rect("green", {0.5f, 4}, {1, 1}, {0, 1, 0, 1}, 1);

    engine::Image* bar = Rect("bar", {0, 2}, {2, 0.5f}, {1, 1, 0, 1});
    bar->filled = true;
    bar->fillAmount = 0.25f;

    GameObject* hidden = GameObject::Create("hidden group");
    hidden->AddComponent<engine::CanvasGroup>()->alpha = 0;
    Rect("under hidden", {2, 2}, {1, 1}, {1, 0, 1, 1}, 0, hidden->transform());
    GameObject* half = GameObject::Create("half group");
    half->AddComponent<engine::CanvasGroup>()->alpha = 0.5f;
    Rect("under half", {2, 0}, {1, 1}, {0, 0, 0, 1}, 0, half->transform());

    GameObject* coin = GameObject::Create("coin");
    coin->transform()->SetPosition({-2, 0});
    coin->AddComponent<engine::SpriteRenderer>()->sprite.name = "fx/coin";

    engine::Image* pole = Rect("pole", {0, -2}, {0.2f, 2}, {1, 0.5f, 0, 1});
    pole->transform()->SetLocalEulerAngles({0, 0, 90});

    GameObject* label = GameObject::Create("label");
    label->transform()->SetPosition({0, -4});
    auto* text = label->AddComponent<engine::Text>();
    text->SetText("88");
    text->fontSize = 0.8f;
    text->color = {1, 1, 1, 1};

    Frame(2);
    const auto file = dir_ / "widgets.png";
    ASSERT_TRUE(backend_->SaveScreenshot(file));
    sdltest::Picture png(file);
    ASSERT_TRUE(png.loaded());
    EXPECT_EQ(png.width(), 540);
    EXPECT_EQ(png.height(), 960);

    EXPECT_PRED2(Close, png.At(8, 950), Sky());
    EXPECT_PRED2(Close, png.At(PixelX(-2), PixelY(4)), (Rgb{255, 0, 0}));
    EXPECT_PRED2(Close, png.At(PixelX(0.25f), PixelY(4)), (Rgb{0, 0, 255}));
    EXPECT_PRED2(Close, png.At(PixelX(0.8f), PixelY(4)), (Rgb{0, 255, 0}));

    // A quarter of the bar from its left end is filled; the rest shows the sky.
    EXPECT_PRED2(Close, png.At(PixelX(-0.75f), PixelY(2)), (Rgb{255, 255, 0}));
    EXPECT_PRED2(Close, png.At(PixelX(0.5f), PixelY(2)), Sky());

    EXPECT_PRED2(Close, png.At(PixelX(2), PixelY(2)), Sky());
    const Rgb sky = Sky();
    EXPECT_PRED2(Close, png.At(PixelX(2), PixelY(0)), (Rgb{sky.r / 2, sky.g / 2, sky.b / 2}));

    const Rgb gold = png.At(PixelX(-2), PixelY(0) + 12);
    EXPECT_GT(gold.r, 200) << gold;
    EXPECT_GT(gold.g, 140) << gold;
    EXPECT_LT(gold.b, 120) << gold;

    // Turned a quarter: the upright pole lies flat.
    EXPECT_PRED2(Close, png.At(PixelX(0.8f), PixelY(-2)), (Rgb{255, 128, 0}));
    EXPECT_PRED2(Close, png.At(PixelX(0), PixelY(-2.8f)), Sky());

    int white = 0, whiteOutside = 0;
    for (int y = PixelY(-3.2f); y < PixelY(-4.8f); ++y) {
        for (int x = 0; x < 540; ++x) {
            if (!Near(png.At(x, y), {255, 255, 255}, 30)) continue;
            (x > PixelX(-1) && x < PixelX(1) ? white : whiteOutside)++;
        }
    }
    EXPECT_GT(white, 200);
    EXPECT_EQ(whiteOutside, 0);
}

TEST_F(SdlRenderTest, LetterBoxedWindowStillShootsTheWholeScreen) {
    Rect("corner", {-2.5f, 4.7f}, {0.5f, 0.5f}, {1, 0, 0, 1});
    SDL_SetWindowSize(backend_->window(), 1000, 700);
    Frame();
    const auto file = dir_ / "resized.png";
    ASSERT_TRUE(backend_->SaveScreenshot(file));
    sdltest::Picture png(file);
    ASSERT_TRUE(png.loaded());
    EXPECT_EQ(png.width(), 540);
    EXPECT_EQ(png.height(), 960);
    EXPECT_PRED2(Close, png.At(PixelX(-2.5f), PixelY(4.7f)), (Rgb{255, 0, 0}));
}

TEST_F(SdlRenderTest, SpritesFlipAndTintAndFollowTheCamera) {
    // A picture that is not mirror-symmetric: the finish line starts with a dark square
    // at its top left and a white one at its top right.
    GameObject* o = GameObject::Create("flag");
    auto* sprite = o->AddComponent<engine::SpriteRenderer>();
    sprite->sprite.name = "track/finish_line";
    sprite->size = {2, 8};
    Frame();
    auto shot = [&](const char* name) {
        const auto file = dir_ / name;
        EXPECT_TRUE(backend_->SaveScreenshot(file));
        return file;
    };
    // The picture's first column of squares sits left of the centre line.
    const auto plain = shot("plain.png");
    sprite->flipX = true;
    const auto flipped = shot("flipped.png");
    sprite->flipX = false;
    sprite->color = {1, 0, 0, 1};
    const auto tinted = shot("tinted.png");
    sprite->color = {1, 1, 1, 1};
    world_->mainCamera()->gameObject()->transform()->SetPosition({1, 0, 0});
    const auto moved = shot("moved.png");

    const int x = PixelX(-0.4f), y = PixelY(3.3f);
    sdltest::Picture a(plain), b(flipped), c(tinted), d(moved);
    ASSERT_TRUE(a.loaded() && b.loaded() && c.loaded() && d.loaded());
    const Rgb left = a.At(x, y), mirrored = b.At(x, y);
    EXPECT_LT(left.r + left.g + left.b, 200) << left;
    EXPECT_GT(mirrored.r + mirrored.g + mirrored.b, 600) << mirrored;
    const Rgb right = a.At(PixelX(0.4f), y);
    EXPECT_PRED2(Close, c.At(PixelX(0.4f), y), (Rgb{right.r, 0, 0}));
    // The camera moved one unit right: the picture moved one unit left on screen.
    EXPECT_PRED2(Close, d.At(PixelX(-1.4f), y), left);
}

TEST_F(SdlRenderTest, PositiveAnglesTurnCounterClockwise) {
    // Half-filled bars: the filled half starts on the left, so a quarter turn to the left
    // puts it below the centre. One bar shows a picture, the other is a plain colour.
    for (const char* art : {"board/cell", ""}) {
        const float x = *art ? -1.5f : 1.5f;
        engine::Image* bar = Rect(art, {x, 0}, {2, 0.4f}, {1, 0, 0, 1});
        bar->sprite.name = art;
        bar->filled = true;
        bar->fillAmount = 0.5f;
        bar->transform()->SetLocalEulerAngles({0, 0, 90});
    }
    Frame();
    const auto file = dir_ / "turned.png";
    ASSERT_TRUE(backend_->SaveScreenshot(file));
    sdltest::Picture png(file);
    ASSERT_TRUE(png.loaded());
    for (float x : {-1.5f, 1.5f}) {
        const Rgb below = png.At(PixelX(x), PixelY(-0.5f));
        EXPECT_FALSE(Near(below, Sky(), 30)) << x << " " << below;
        EXPECT_GT(below.r, below.g + 30) << x << " " << below;
        EXPECT_PRED2(Close, png.At(PixelX(x), PixelY(0.5f)), Sky());
    }
}

TEST_F(SdlRenderTest, TextIsRenderedOnceUntilItChanges) {
    GameObject* o = GameObject::Create("counter");
    auto* text = o->AddComponent<engine::Text>();
    text->SetText("1,250 K");
    engine::SdlTextCache& cache = backend_->renderer().texts();
    ASSERT_TRUE(cache.hasFont());
    Frame();
    const auto first = cache.renderCount();
    EXPECT_EQ(first, 1u);

    Frame(10);
    text->SetText("1,250 K");  // the same text: no new version
    text->color = {1, 0, 0, 0.5f};
    o->transform()->SetLocalScale({1.3f, 1.3f, 1});
    Frame(10);
    EXPECT_EQ(cache.renderCount(), first);

    text->SetText("1,300 K");
    Frame(5);
    EXPECT_EQ(cache.renderCount(), first + 1);

    text->fontSize *= 2;
    Frame();
    EXPECT_EQ(cache.renderCount(), first + 2);

    // A text that is gone gives its texture back after a while.
    GameObject::Destroy(o);
    Frame(2 * engine::SdlTextCache::kEvictAfterFrames + 1);
    EXPECT_EQ(cache.size(), 0u);
}

TEST_F(SdlRenderTest, ChineseTextUsesTheCjkFont) {
    GameObject* o = GameObject::Create("label");
    auto* text = o->AddComponent<engine::Text>();
    text->SetText("金币");
    text->fontSize = 1;
    Frame();
    const auto file = dir_ / "cjk.png";
    ASSERT_TRUE(backend_->SaveScreenshot(file));
    sdltest::Picture png(file);
    ASSERT_TRUE(png.loaded());
    // DejaVu has no such glyphs and would draw two narrow boxes; the CJK font draws two
    // full-width characters, each about as wide as the font is high (96 px here).
    int left = 540, right = -1;
    for (int y = PixelY(0.6f); y < PixelY(-0.6f); ++y) {
        for (int x = 0; x < 540; ++x) {
            if (!Near(png.At(x, y), {255, 255, 255}, 40)) continue;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    EXPECT_GT(right - left, 160);
    EXPECT_LT(right - left, 200);
}

TEST_F(SdlRenderTest, ParticleBurstSpreadsAndFades) {
    GameObject* o = GameObject::Create("burst");
    auto* fx = o->AddComponent<engine::ParticleEffect>();
    fx->duration = 1;
    fx->color = {1, 1, 1, 1};
    fx->Play();
    auto lit = [&](const char* name) {
        const auto file = dir_ / name;
        EXPECT_TRUE(backend_->SaveScreenshot(file));
        sdltest::Picture png(file);
        int count = 0;
        for (int y = PixelY(1.5f); y < PixelY(-1.5f); ++y) {
            for (int x = PixelX(-1.5f); x < PixelX(1.5f); ++x) count += !Near(png.At(x, y), Sky(), 20);
        }
        return count;
    };
    Frame(12);  // 0.2 s in
    const int early = lit("early.png");
    EXPECT_GT(early, 300);
    Frame(70);  // over
    EXPECT_FALSE(fx->isPlaying());
    EXPECT_EQ(lit("late.png"), 0);

    // Hidden, then shown and played again, as a pooled effect is: a fresh burst.
    o->SetActive(false);
    Frame(3);
    o->SetActive(true);
    fx->Play();
    Frame(12);
    EXPECT_NEAR(lit("again.png"), early, early / 5);
    // Played again while still playing: the burst starts over instead of ending early.
    Frame(40);
    ASSERT_TRUE(fx->isPlaying());
    fx->Play();
    Frame(30);
    EXPECT_TRUE(fx->isPlaying());
    EXPECT_GT(lit("replayed.png"), 0);
}

TEST_F(SdlRenderTest, MissingPictureDrawsNothingAndIsReportedOnce) {
    GameObject* o = GameObject::Create("ghost");
    o->AddComponent<engine::SpriteRenderer>()->sprite.name = "cars/no_such_car";
    engine::LogCapture log;
    Frame(3);
    EXPECT_EQ(log.Count("no_such_car"), 1u);
    EXPECT_EQ(backend_->renderer().drawnCount(), 0);
}

}  // namespace
