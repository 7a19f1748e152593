/*
 * Builds small scenes, draws them through the SDL backend and checks the pixels of the saved
 * screenshot. A typical test creates objects with the fixture's helpers, runs frames, saves a
 * picture, loads it again and probes colours at world positions turned into pixels, or measures
 * the bounds of white text. A world unit is 96 pixels in the plain fixture and 60 in the one that
 * sets the game's camera size, so a probe is only right with its own fixture's conversion. Text
 * rendering counts, cache size and log lines are read directly, since a picture can't show them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/SceneData.h"
#include "board/NodeGridComponent.h"
#include "board/NumberIcon.h"
#include "engine/services/Services.h"
#include "engine/ui/Widgets.h"
#include "frame/GameData.h"
#include "progression/LevelPlayerManager.h"
#include "tests/sdl/SdlFixture.h"
#include "ui/ToastView.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector3;
using sdltest::Close;
using sdltest::Near;
using sdltest::Rgb;

// The world, the backend and the picture directory come from the base fixture; this class adds the
// widget builders and the pixel measuring that the tests share.
class SdlRenderTest : public sdltest::SdlTest {
protected:
    // Without a sprite name the image is a plain rectangle in its own colour, which gives the
    // probes exact values to compare. The image is returned so that a test can go on to set its
    // fill, corner radius or angle.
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
    // Read from the renderer instead of being written down here, so the probes follow a change of
    // background. Adding 0.5 before the cast rounds to nearest: a channel of 0.5 gives 127.5 + 0.5
    // = 128, where a bare cast would give 127.
    Rgb Sky() const {
        const Color c = backend_->renderer().background;
        return {static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f), static_cast<int>(c.b * 255 + 0.5f)};
    }
    // The colour has to stay white, because White() finds text by looking for near-white pixels.
    engine::Text* Label(const char* name, Vector3 at, const char* shown, float fontSize) {
        GameObject* o = GameObject::Create(name);
        o->transform()->SetPosition(at);
        auto* text = o->AddComponent<engine::Text>();
        text->SetText(shown);
        text->fontSize = fontSize;
        text->color = {1, 1, 1, 1};
        return text;
    }
    // The bounds of the near-white pixels inside a pixel rectangle (empty: right < left).
    struct Extent {
        // The bounds start inside out, so the first hit sets all four through min and max. With no
        // hit at all, width() is -1 - 1048576 + 1 = -1048576: a lower limit fails when the text is
        // missing, but an upper limit alone would pass.
        int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
        // Both ends are included, hence the 1: pixels 10 to 12 are 3 wide.
        int width() const { return right - left + 1; }
        int height() const { return bottom - top + 1; }
    };
    // x1 and y1 are excluded, and the rectangle is clipped to the picture, so a caller may pass a
    // band that reaches past an edge. The tolerance lets slightly darkened edge pixels of the
    // glyphs count as text.
    static Extent White(const sdltest::Picture& png, int x0, int y0, int x1, int y1, int tolerance = 40) {
        Extent e;
        for (int y = std::max(y0, 0); y < std::min(y1, png.height()); ++y) {
            for (int x = std::max(x0, 0); x < std::min(x1, png.width()); ++x) {
                if (!Near(png.At(x, y), {255, 255, 255}, tolerance)) continue;
                e.left = std::min(e.left, x), e.right = std::max(e.right, x);
                e.top = std::min(e.top, y), e.bottom = std::max(e.bottom, y);
            }
        }
        return e;
    }
    // EXPECT rather than ASSERT, because ASSERT returns without a value and can't be used in a
    // function that returns one. A failed save is recorded and the path is still handed back.
    std::filesystem::path Shot(const char* name) {
        const auto file = dir_ / name;
        EXPECT_TRUE(backend_->SaveScreenshot(file));
        return file;
    }
};

// The game's own view: 16 world units top to bottom on the 540 x 960 screen, 60 px a unit.
class GameViewRenderTest : public SdlRenderTest {
protected:
    // The base set-up comes first, as the camera is reached through the world. Orthographic size
    // is half the height of the view, so 8 gives 16 units, and 960 / 16 = 60 pixels a unit. GameX
    // and GameY rely on that number.
    void SetUp() override {
        SdlRenderTest::SetUp();
        world_->mainCamera()->orthographicSize = 8;
    }
    // World zero is the middle of the screen, pixel (270, 480). World y grows upwards and pixel y
    // downwards, hence the minus in GameY: x = -2 gives pixel 150, y = 2 gives pixel 360.
    static int GameX(float worldX) { return static_cast<int>(270 + worldX * 60); }
    static int GameY(float worldY) { return static_cast<int>(480 - worldY * 60); }
};

// One scene holds a case for each kind of widget, spaced out so that a single screenshot can serve
// all the probes.
TEST_F(SdlRenderTest, ScreenshotShowsTheWidgetsWhereTheLayoutPutsThem) {
    Rect("red", {-2, 4}, {1, 1}, {1, 0, 0, 1});
    // Created first but ordered higher: drawn over the green one where they overlap.
    Rect("blue", {0, 4}, {1, 1}, {0, 0, 1, 1}, 5);
    // Green covers x 0 to 1 and blue -0.5 to 0.5, so they share 0 to 0.5. The probe at 0.25 must
    // be blue, as order 5 beats 1 whatever the creation order; the probe at 0.8 lies on green
    // alone.
    Rect("green", {0.5f, 4}, {1, 1}, {0, 1, 0, 1}, 1);

    engine::Image* bar = Rect("bar", {0, 2}, {2, 0.5f}, {1, 1, 0, 1});
    // The bar runs from x -1 to 1, so a fill of 0.25 colours -1 to -0.5. The probes at -0.75 and
    // 0.5 fall on either side of that end.
    bar->filled = true;
    bar->fillAmount = 0.25f;

    // A group's alpha has to reach its children. At 0 the magenta square leaves plain sky; at 0.5
    // the black square mixes evenly with the sky, which halves each sky channel.
    GameObject* hidden = GameObject::Create("hidden group");
    hidden->AddComponent<engine::CanvasGroup>()->alpha = 0;
    Rect("under hidden", {2, 2}, {1, 1}, {1, 0, 1, 1}, 0, hidden->transform());
    GameObject* half = GameObject::Create("half group");
    half->AddComponent<engine::CanvasGroup>()->alpha = 0.5f;
    Rect("under half", {2, 0}, {1, 1}, {0, 0, 0, 1}, 0, half->transform());

    GameObject* coin = GameObject::Create("coin");
    coin->transform()->SetPosition({-2, 0});
    coin->AddComponent<engine::SpriteRenderer>()->sprite.name = "fx/coin";

    // Upright, the pole would cover y -3 to -1 and be only 0.2 wide. After the turn it covers x -1
    // to 1 around y -2, so the probe at (0.8, -2) hits it and the one at (0, -2.8) must see sky.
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
    // ASSERT, since probing a picture that was never saved would only bury the real failure under
    // many others.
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

    // The coin is artwork and not a flat colour, so ranges for a golden tone are checked instead
    // of one exact value.
    const Rgb gold = png.At(PixelX(-2), PixelY(0) + 12);
    EXPECT_GT(gold.r, 200) << gold;
    EXPECT_GT(gold.g, 140) << gold;
    EXPECT_LT(gold.b, 120) << gold;

    // Turned a quarter: the upright pole lies flat.
    EXPECT_PRED2(Close, png.At(PixelX(0.8f), PixelY(-2)), (Rgb{255, 128, 0}));
    EXPECT_PRED2(Close, png.At(PixelX(0), PixelY(-2.8f)), Sky());

    // Scans a band across the full width around the label. White pixels within one unit of the
    // centre count as text and white ones further out as stray, so a misplaced or overlong label
    // fails the second check. The loop starts at -3.2 because the higher world position has the
    // smaller pixel row.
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

// The window's shape no longer matches the 540 x 960 screen, yet the screenshot must keep its size
// and its mapping from world to pixels. The square sits near the top left corner, where an added
// border or a change of scale would move it off the probe.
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
    // No frame runs between these changes and their shots, so the test relies on SaveScreenshot
    // drawing the scene as it stands at the call.
    sprite->flipX = true;
    const auto flipped = shot("flipped.png");
    sprite->flipX = false;
    sprite->color = {1, 0, 0, 1};
    const auto tinted = shot("tinted.png");
    sprite->color = {1, 1, 1, 1};
    world_->mainCamera()->gameObject()->transform()->SetPosition({1, 0, 0});
    const auto moved = shot("moved.png");

    // The sprite is 2 by 8 units around the origin, so y 3.3 is close to its top edge at 4, and x
    // -0.4 is just left of the centre line.
    const int x = PixelX(-0.4f), y = PixelY(3.3f);
    sdltest::Picture a(plain), b(flipped), c(tinted), d(moved);
    ASSERT_TRUE(a.loaded() && b.loaded() && c.loaded() && d.loaded());
    // The same pixel is read before and after the flip. The channel sums run from 0 to 765: under
    // 200 is a dark square, over 600 a white one.
    const Rgb left = a.At(x, y), mirrored = b.At(x, y);
    EXPECT_LT(left.r + left.g + left.b, 200) << left;
    EXPECT_GT(mirrored.r + mirrored.g + mirrored.b, 600) << mirrored;
    const Rgb right = a.At(PixelX(0.4f), y);
    // A tint multiplies the picture's colour, so pure red keeps the red channel and clears the
    // other two.
    EXPECT_PRED2(Close, c.At(PixelX(0.4f), y), (Rgb{right.r, 0, 0}));
    // The camera moved one unit right: the picture moved one unit left on screen.
    EXPECT_PRED2(Close, d.At(PixelX(-1.4f), y), left);
}

TEST_F(SdlRenderTest, PositiveAnglesTurnCounterClockwise) {
    // Half-filled bars: the filled half starts on the left, so a quarter turn to the left
    // puts it below the centre. One bar shows a picture, the other is a plain colour.
    for (const char* art : {"board/cell", ""}) {
        // The two bars take opposite sides of the screen, so one picture shows both ways of
        // drawing and both get the same probes.
        const float x = *art ? -1.5f : 1.5f;
        engine::Image* bar = Rect(art, {x, 0}, {2, 0.4f}, {1, 0, 0, 1});
        bar->sprite.name = art;
        bar->filled = true;
        bar->fillAmount = 0.5f;
        // Before the turn the filled half covers the bar's left unit. A counter-clockwise quarter
        // turn brings left to the bottom, so it then covers y -1 to 0; a clockwise one would fill
        // 0 to 1 and swap the results of the two probes.
        bar->transform()->SetLocalEulerAngles({0, 0, 90});
    }
    Frame();
    const auto file = dir_ / "turned.png";
    ASSERT_TRUE(backend_->SaveScreenshot(file));
    sdltest::Picture png(file);
    ASSERT_TRUE(png.loaded());
    for (float x : {-1.5f, 1.5f}) {
        // The bar with a picture needn't come out as pure red. It is enough that the pixel differs
        // from the sky and that red leads green by more than 30.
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
    // Without a font the counts below would say nothing about caching.
    ASSERT_TRUE(cache.hasFont());
    Frame();
    const auto first = cache.renderCount();
    EXPECT_EQ(first, 1u);

    Frame(10);
    text->SetText("1,250 K");  // the same text: no new version
    // Colour and transform scale must be applied while drawing the finished texture. If either
    // became part of the cache key, every fade or pop animation would render its text anew in each
    // frame.
    text->color = {1, 0, 0, 0.5f};
    o->transform()->SetLocalScale({1.3f, 1.3f, 1});
    Frame(10);
    EXPECT_EQ(cache.renderCount(), first);

    text->SetText("1,300 K");
    Frame(5);
    EXPECT_EQ(cache.renderCount(), first + 1);

    // Font size does change the glyphs themselves, so one more rendering is expected here.
    text->fontSize *= 2;
    Frame();
    EXPECT_EQ(cache.renderCount(), first + 2);

    // A text that is gone gives its texture back after a while.
    GameObject::Destroy(o);
    // Runs well past the eviction limit, so the test doesn't depend on the exact frame in which
    // the cache lets go. The size must reach 0, which means the textures of the replaced texts
    // have to be gone too.
    Frame(2 * engine::SdlTextCache::kEvictAfterFrames + 1);
    EXPECT_EQ(cache.size(), 0u);
}

TEST_F(SdlRenderTest, ATextTooLongForItsBoxIsRenderedOnceAtASizeThatFits) {
    engine::Text* price = Label("price", {0, 2}, "$1,234,567,890 a second", 0.5f);
    engine::Text* shortOne = Label("short", {0, -2}, "$5", 0.5f);
    Frame();
    // Half a unit, 48 pixels, above and below each label. The labels are 4 units apart, so neither
    // band catches the other's text.
    const int band = 48;
    sdltest::Picture free(Shot("free.png"));
    ASSERT_TRUE(free.loaded());
    const Extent wide = White(free, 0, PixelY(2) - band, 540, PixelY(2) + band);
    const Extent small = White(free, 0, PixelY(-2) - band, 540, PixelY(-2) + band);
    // 4 * 96 = 384 pixels, clearly more than the 288 of the box set below. Without this the test
    // could pass on a text that never had to shrink.
    ASSERT_GT(wide.width(), 4 * 96) << "the unboxed text is wider than the box below";

    engine::SdlTextCache& cache = backend_->renderer().texts();
    const auto renders = cache.renderCount();
    price->box = {3, 0.6f};
    shortOne->box = {3, 0.6f};
    Frame();
    // Setting a box costs one rendering for each label, also for the short one that already fits.
    // The ten frames after it must cost none.
    EXPECT_EQ(cache.renderCount(), renders + 2);
    Frame(10);
    EXPECT_EQ(cache.renderCount(), renders + 2) << "fitted once, then drawn from its texture";

    sdltest::Picture boxed(Shot("boxed.png"));
    ASSERT_TRUE(boxed.loaded());
    const Extent fitted = White(boxed, 0, PixelY(2) - band, 540, PixelY(2) + band);
    // The box is 3 units wide, 3 * 96 = 288 pixels, with 2 more allowed for soft glyph edges. The
    // next check asks for more than 216, so that shrinking too far fails as well.
    EXPECT_LE(fitted.width(), 3 * 96 + 2);
    EXPECT_GT(fitted.width(), 3 * 96 * 3 / 4) << "shrunk to the box, not further";
    EXPECT_LE(fitted.height(), static_cast<int>(0.6f * 96) + 2);
    EXPECT_NEAR((fitted.left + fitted.right) / 2, 270, 3) << "still centred";
    // A text that fits keeps its size: a box never makes a text larger or smaller than needed.
    const Extent same = White(boxed, 0, PixelY(-2) - band, 540, PixelY(-2) + band);
    EXPECT_EQ(same.width(), small.width());
    EXPECT_EQ(same.height(), small.height());

    // A left-aligned text keeps its left edge at the transform while it shrinks.
    price->align = engine::Text::Align::Left;
    // With left alignment the position is the text's left edge: -2.5 is pixel 30, and a box of 288
    // pixels ends at 318.
    price->transform()->SetPosition({-2.5f, 2});
    Frame();
    sdltest::Picture left(Shot("left.png"));
    const Extent anchored = White(left, 0, PixelY(2) - band, 540, PixelY(2) + band);
    EXPECT_NEAR(anchored.left, PixelX(-2.5f), 3);
    EXPECT_LE(anchored.width(), 3 * 96 + 2);
}

TEST_F(SdlRenderTest, PlainImagesRoundTheirCornersWhenAsked) {
    engine::Image* round = Rect("round", {0, 2}, {4, 2}, {1, 0, 0, 1});
    round->cornerRadius = 0.5f;
    Rect("square", {0, -2}, {4, 2}, {0, 0, 1, 1});
    engine::Image* bar = Rect("bar", {0, -4.2f}, {4, 0.6f}, {0, 1, 0, 1});
    // The radius is half the bar's height of 0.6, which makes its ends half circles.
    bar->cornerRadius = 0.3f;
    bar->filled = true;
    bar->fillAmount = 0.5f;
    Frame();
    sdltest::Picture png(Shot("round.png"));
    ASSERT_TRUE(png.loaded());
    const Rgb red{255, 0, 0}, blue{0, 0, 255}, green{0, 255, 0};
    EXPECT_PRED2(Close, png.At(PixelX(0), PixelY(2)), red);
    // Edges stay straight between the corners; the corner itself is cut off.
    EXPECT_PRED2(Close, png.At(PixelX(-1.95f), PixelY(2)), red);
    EXPECT_PRED2(Close, png.At(PixelX(0), PixelY(2.95f)), red);
    // The corner's arc is centred at (-1.5, 2.5). The probe is 0.45 away in both directions, about
    // 0.64 in a straight line, which is more than the radius of 0.5, so it must show sky.
    EXPECT_PRED2(Close, png.At(PixelX(-1.95f), PixelY(2.95f)), Sky());
    EXPECT_PRED2(Close, png.At(PixelX(1.95f), PixelY(1.05f)), Sky());
    EXPECT_PRED2(Close, png.At(PixelX(-1.95f), PixelY(-1.05f)), blue) << "no radius: square";
    // A filled bar keeps its left part, with round ends.
    EXPECT_PRED2(Close, png.At(PixelX(-1), PixelY(-4.2f)), green);
    // The bar runs from x -2 to 2 and is filled to 0, so x 1 lies in the empty half.
    EXPECT_PRED2(Close, png.At(PixelX(1), PixelY(-4.2f)), Sky());
    EXPECT_PRED2(Close, png.At(PixelX(-1.97f), PixelY(-3.93f)), Sky());
}

TEST_F(GameViewRenderTest, AToastShowsOverThePanelsLowOnTheScreenThenGoes) {
    // A panel over the whole screen, as the level-up panel covers the board.
    Rect("panel", {0, 0}, {9, 16}, {0, 0.6f, 0, 1}, LevelPlayerManager::kPanelSortingOrder + 5);
    // The same loaded layout builds the view and supplies the expected rectangle, so moving the
    // toast in the layout data moves the probes too.
    const Layout toast = Layout::Load("toast", ToastView::Schema());
    ASSERT_NE(ToastView::Build(nullptr, toast), nullptr);
    const LayoutElement& layout = *toast.Find("MessageHud");
    engine::Services::Toasts().Show("Reach level 2 to unlock this!", 0);
    // Frames advance the time by a sixtieth of a second, so this is a third of a second.
    Frame(20);  // taken and popped in

    sdltest::Picture png(Shot("toast.png"));
    ASSERT_TRUE(png.loaded());
    // The panel's green of 0.6 comes out as 0.6 * 255 = 153.
    const Rgb panel{0, 153, 0};
    // Adding half the height gives the top because GameY turns the axis over: the larger world y
    // becomes the smaller pixel row.
    const int top = GameY(layout.position.y + layout.size.y / 2), bottom = GameY(layout.position.y - layout.size.y / 2);
    const int left = GameX(layout.position.x - layout.size.x / 2), right = GameX(layout.position.x + layout.size.x / 2);
    EXPECT_GT(top, 480) << "the lower half of the screen";
    // Dark strip, white text on it, the panel around it.
    const Rgb strip = png.At(left + 30, (top + bottom) / 2);
    EXPECT_LT(strip.r + strip.g + strip.b, 150) << strip;
    const Extent text = White(png, left, top, right, bottom);
    EXPECT_GT(text.width(), (right - left) / 2) << "a readable line across the strip";
    EXPECT_GE(text.height(), 12);
    EXPECT_GE(text.left, left);
    EXPECT_LE(text.right, right);
    EXPECT_PRED2(Close, png.At(270, top - 10), panel);
    EXPECT_PRED2(Close, png.At(left + 2, top + 2), panel) << "rounded corner";

    // These frames come on top of the 20 already run, so the toast's whole showing time has passed
    // by the next picture.
    Frame(static_cast<int>(engine::Toast::kShortSeconds * 60));
    sdltest::Picture later(Shot("later.png"));
    EXPECT_PRED2(Close, later.At(left + 30, (top + bottom) / 2), panel);
}

TEST_F(GameViewRenderTest, ALongToastBreaksIntoReadableLinesInsideItsStrip) {
    const Layout toast = Layout::Load("toast", ToastView::Schema());
    ASSERT_NE(ToastView::Build(nullptr, toast), nullptr);
    const LayoutElement& layout = *toast.Find("MessageHud");
    // Two sentences with a long unbroken path among the words: far too much for one line, and the
    // path offers no space to break at.
    engine::Services::Toasts().Show(
        "The saved game in /home/player/.local/share/com.carmerge.game cannot be read (Permission denied). "
        "Nothing is saved until it can: fix the folder's permissions or disk and start the game again.",
        1);
    Frame(20);

    sdltest::Picture png(Shot("long-toast.png"));
    ASSERT_TRUE(png.loaded());
    const int top = GameY(layout.position.y + layout.size.y / 2), bottom = GameY(layout.position.y - layout.size.y / 2);
    const int left = GameX(layout.position.x - layout.size.x / 2), right = GameX(layout.position.x + layout.size.x / 2);
    // The bounds take in all lines together, so the height measured is that of the whole block of
    // text.
    const Extent text = White(png, left, top, right, bottom);
    // Squeezed onto one line it would be a few pixels high; broken up, it takes several
    // lines of a size one can read.
    EXPECT_GE(text.height(), 3 * 14) << "lines of at least 14 px";
    EXPECT_GE(text.left, left);
    EXPECT_LE(text.right, right);
    EXPECT_GE(text.top, top);
    EXPECT_LE(text.bottom, bottom);
}

TEST_F(GameViewRenderTest, LevelBadgeDigitsOnABoardCellAreAtLeastSixteenPixelsHigh) {
    const carmerge::SceneData data = carmerge::SceneData::Load();
    // Cell size and number icons come from the game's own scene data, so the heights measured are
    // those a player sees on the board.
    GameObject::Create("GameData")->AddComponent<GameData>()->NumberIcon = data.numberIcon;
    const engine::Vector2 cellSize{data.layout._WidthOffset, data.layout._HeightOffset};
    struct Badge {
        int level;
        float x;
    };
    // A level with one digit and one with two, left and right of the centre, so that one picture
    // shows both.
    for (Badge badge : {Badge{8, -2.2f}, Badge{28, 2.2f}}) {
        GameObject* cell = NodeGridComponent::CreateTemplate(nullptr, cellSize);
        cell->transform()->SetPosition({badge.x, 0});
        cell->GetComponent<NodeGridComponent>()->EnableLevel(badge.level);
    }
    Frame();
    sdltest::Picture png(Shot("badges.png"));
    ASSERT_TRUE(png.loaded());
    for (Badge badge : {Badge{8, -2.2f}, Badge{28, 2.2f}}) {
        SCOPED_TRACE(badge.level);
        // The badge sits in the cell's top-left corner.
        const float cx = badge.x - cellSize.x * 0.35f, cy = cellSize.y * 0.35f;
        // The search window is a square of half the cell's height around the badge. For a cell of
        // 2 by 2 units at x 0 it would be centred at (-0.7, 0.7) and reach 0.5 to each side.
        const float half = cellSize.y * 0.25f;
        const Extent digits = White(png, GameX(cx - half), GameY(cy + half), GameX(cx + half), GameY(cy - half));
        EXPECT_GE(digits.height(), 16);
        // Level 28 has two digits and must be at least 16 pixels wide; the single digit of level 8
        // may be as narrow as 8.
        EXPECT_GE(digits.width(), badge.level >= 10 ? 16 : 8);
    }
}

TEST_F(SdlRenderTest, ChineseTextUsesTheCjkFont) {
    GameObject* o = GameObject::Create("label");
    auto* text = o->AddComponent<engine::Text>();
    // The colour stays at its default, which the scan below expects to be white.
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
    // Two characters of 96 pixels make 192. The lower limit leaves room for the blank margins
    // inside the glyphs; the upper one catches glyphs that are too wide or one too many.
    EXPECT_GT(right - left, 160);
    EXPECT_LT(right - left, 200);
}

TEST_F(SdlRenderTest, ParticleBurstSpreadsAndFades) {
    GameObject* o = GameObject::Create("burst");
    auto* fx = o->AddComponent<engine::ParticleEffect>();
    fx->duration = 1;
    fx->color = {1, 1, 1, 1};
    fx->Play();
    // Counts the pixels that differ from the sky in a square of 3 by 3 units around the burst. The
    // tolerance of 20 treats particles that have all but faded as gone.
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
    // 12 + 70 = 82 frames, about 1.37 s, past the duration of 1 s.
    Frame(70);  // over
    EXPECT_FALSE(fx->isPlaying());
    EXPECT_EQ(lit("late.png"), 0);

    // Hidden, then shown and played again, as a pooled effect is: a fresh burst.
    o->SetActive(false);
    Frame(3);
    o->SetActive(true);
    fx->Play();
    Frame(12);
    // A replayed burst has to cover about as much as the first one, within a fifth, and not the
    // exact same pixels.
    EXPECT_NEAR(lit("again.png"), early, early / 5);
    // Played again while still playing: the burst starts over instead of ending early.
    Frame(40);
    // The burst is now 12 + 40 = 52 frames old, about 0.87 s, so it still plays. The 30 frames
    // after the replay would take the old run to 82, beyond its 60; only a real restart is still
    // playing then.
    ASSERT_TRUE(fx->isPlaying());
    fx->Play();
    Frame(30);
    EXPECT_TRUE(fx->isPlaying());
    EXPECT_GT(lit("replayed.png"), 0);
}

TEST_F(SdlRenderTest, MissingPictureDrawsNothingAndIsReportedOnce) {
    GameObject* o = GameObject::Create("ghost");
    o->AddComponent<engine::SpriteRenderer>()->sprite.name = "cars/no_such_car";
    // The capture must exist before the first frame, as the one report is made when the sprite is
    // first drawn.
    engine::LogCapture log;
    Frame(3);
    EXPECT_EQ(log.Count("no_such_car"), 1u);
    // Nothing may stand in for the missing picture either, so the draw count stays at 0.
    EXPECT_EQ(backend_->renderer().drawnCount(), 0);
}

}  // namespace
