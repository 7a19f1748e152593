// Frames drawn only where they changed, into the kept picture of the screen, must show
// the same pixels as frames drawn whole. A scene of every kind of drawing changes a
// little each frame; each frame is drawn by the window's renderer (kept picture) and by
// a second renderer that draws every frame whole, and the window's pixels are compared.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Widgets.h"
#include "tests/sdl/SdlFixture.h"

namespace {

using engine::GameObject;
using engine::Vector3;

class RetainedFrameTest : public sdltest::SdlTest {
protected:
    GameObject* Object(const char* name, Vector3 at, GameObject* parent = nullptr) {
        GameObject* o = GameObject::Create(name, parent ? parent->transform() : nullptr);
        o->transform()->SetPosition(at);
        return o;
    }
    engine::SpriteRenderer* Sprite(const char* art, Vector3 at, engine::Vector2 size, int order) {
        auto* s = Object(art, at)->AddComponent<engine::SpriteRenderer>();
        s->sprite.name = art;
        s->size = size;
        s->sortingOrder = order;
        return s;
    }
    engine::Image* Panel(Vector3 at, engine::Vector2 size, float radius, engine::Color color, int order) {
        auto* i = Object("panel", at)->AddComponent<engine::Image>();
        i->size = size;
        i->cornerRadius = radius;
        i->color = color;
        i->sortingOrder = order;
        return i;
    }

    std::vector<std::uint32_t> Pixels() {
        std::vector<std::uint32_t> pixels(540 * 960);
        EXPECT_EQ(SDL_RenderReadPixels(backend_->sdlRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                       540 * 4),
                  0);
        return pixels;
    }

    struct Result {
        int frames = 0, partial = 0;
        int firstDifferent = -1, differentPixels = 0;
        long long partialArea = 0;  // logical pixels drawn again over the partial frames
        long long composedArea = 0;  // of those, drawn by the renderer's own loops
    };
    // Runs `frames` frames, `step(frame)` changing the scene before each, and compares
    // the window renderer's kept picture with a whole drawing frame by frame.
    Result Compare(int frames, const std::function<void(int)>& step) {
        engine::SdlRenderer& kept = backend_->renderer();
        engine::SdlRenderer whole(backend_->sdlRenderer(), 540, 960);
        whole.retainFrames = false;
        Result result;
        for (int frame = 0; frame < frames; ++frame) {
            step(frame);
            world_->RunFrame(1.0 / 60);
            kept.Draw(*world_);
            const std::vector<std::uint32_t> a = Pixels();
            if (!kept.lastDrawWhole()) {
                ++result.partial;
                result.partialArea += kept.lastDrawnArea();
                result.composedArea += kept.lastComposedArea();
            }
            whole.Draw(*world_);
            const std::vector<std::uint32_t> b = Pixels();
            ++result.frames;
            int different = 0;
            for (std::size_t i = 0; i < a.size(); ++i) different += a[i] != b[i];
            if (different && result.firstDifferent < 0) {
                result.firstDifferent = frame;
                result.differentPixels = different;
            }
        }
        return result;
    }
};

// Moving, appearing and disappearing, overlapping and reordered, translucent, fading,
// turned slowly (turned copies) and fast (rotated as drawn), plain and rounded rectangles
// turned, texts that change and that are stretched, a filling bar, pictures scaled as
// they grow, pictures cut by the screen's edge, particles.
TEST_F(RetainedFrameTest, FramesDrawnWhereTheyChangedMatchWholeFrames) {
    Sprite("track/globe", {0, 2.4f, 0}, {4.2f, 4.2f}, 0);
    Sprite("track/road", {0, 2.4f, 0}, {5.25f, 5.25f}, 1);
    Panel({0, -2.5f, 0}, {5, 3}, 0.3f, {0.9f, 0.9f, 1, 1}, 1);
    auto* label = Object("label", {0, -1.2f, 0})->AddComponent<engine::Text>();
    label->SetText("Money 0");
    label->sortingOrder = 5;
    auto* punched = Object("punched", {-1.5f, -3.6f, 0})->AddComponent<engine::Text>();
    punched->SetText("x2");
    punched->color = {1, 1, 1, 1};  // light: drawn with a shadow
    punched->sortingOrder = 5;

    engine::SpriteRenderer* mover = Sprite("cars/car_01", {-3.2f, 0, 0}, {1, 1}, 3);
    engine::SpriteRenderer* slow = Sprite("cars/car_02", {1.5f, 2.4f, 0}, {1.2f, 1.2f}, 3);
    engine::SpriteRenderer* fast = Sprite("cars/car_03", {-1.5f, 2.4f, 0}, {1.2f, 1.2f}, 3);
    engine::SpriteRenderer* ghost = Sprite("cars/car_04", {0, -2.5f, 0}, {1.4f, 1.4f}, 2);
    ghost->color = {1, 0.7f, 0.7f, 0.5f};
    engine::SpriteRenderer* blinker = Sprite("cars/car_05", {1.5f, -2.5f, 0}, {1, 1}, 2);
    engine::SpriteRenderer* grower = Sprite("cars/car_06", {1.5f, -3.8f, 0}, {0.8f, 0.8f}, 2);
    engine::SpriteRenderer* flipper = Sprite("cars/car_07", {-1.5f, -2.5f, 0}, {1, 1}, 4);
    engine::Image* tilted = Panel({2, 0.5f, 0}, {1, 0.3f}, 0, {0.2f, 0.6f, 0.2f, 0.8f}, 2);
    engine::Image* badge = Panel({-2, -0.5f, 0}, {0.9f, 0.5f}, 0.2f, {0.8f, 0.3f, 0.2f, 1}, 2);
    auto* bar = Object("bar", {0, -4.3f, 0})->AddComponent<engine::Image>();
    bar->sprite.name = "board/cell";
    bar->size = {3, 0.5f};
    bar->filled = true;
    bar->sortingOrder = 2;
    GameObject* faded = Object("faded", {2.2f, -1.3f, 0});
    auto* group = faded->AddComponent<engine::CanvasGroup>();
    auto* fadedCar = Object("fadedCar", {2.2f, -1.3f, 0}, faded)->AddComponent<engine::SpriteRenderer>();
    fadedCar->sprite.name = "cars/car_08";
    fadedCar->size = {1, 1};
    fadedCar->sortingOrder = 3;
    auto* burst = Object("burst", {0, 0.8f, 0})->AddComponent<engine::ParticleEffect>();
    burst->duration = 0.5f;
    burst->loop = true;
    burst->Play();

    const Result result = Compare(150, [&](int frame) {
        // Across the screen and out at its right edge, passing over the others.
        mover->transform()->SetPosition({-3.2f + 0.047f * frame, 0.2f * std::sin(frame * 0.1f), 0});
        slow->transform()->SetLocalEulerAngles({0, 0, 0.05f * frame});
        fast->transform()->SetLocalEulerAngles({0, 0, 7.0f * frame});
        tilted->transform()->SetLocalEulerAngles({0, 0, 3.0f * frame});
        badge->transform()->SetLocalEulerAngles({0, 0, frame < 60 ? 0 : 1.5f * frame});
        ghost->transform()->SetPosition({0.01f * frame, -2.5f, 0});
        blinker->gameObject()->SetActive(frame / 10 % 3 != 0);
        const float grow = 1 + 0.2f * std::sin(frame * 0.2f);
        grower->transform()->SetLocalScale({grow, grow, 1});
        // Under the panel's text and then over it.
        flipper->sortingOrder = frame / 25 % 2 ? 6 : 1;
        flipper->flipX = frame / 40 % 2 != 0;
        if (frame % 7 == 0) label->SetText("Money " + std::to_string(frame * 137));
        const float punch = frame % 30 < 10 ? 1 + 0.05f * (frame % 10) : 1;
        punched->transform()->SetLocalScale({punch, punch, 1});
        bar->fillAmount = 0.1f + 0.006f * frame;
        group->alpha = frame % 50 < 25 ? 1.0f : 0.02f * (frame % 25) + 0.3f;
    });
    EXPECT_EQ(result.firstDifferent, -1) << result.differentPixels << " pixels differ at frame "
                                         << result.firstDifferent;
    // Most frames were drawn in part, so the comparison saw the kept picture at work.
    EXPECT_GT(result.partial, result.frames / 2);
    EXPECT_LT(result.partialArea, static_cast<long long>(result.partial) * 540 * 960 / 2);
    // A good part of it by the renderer's own loops (not under the rounded panels,
    // which SDL draws), so they drew SDL's pixels.
    EXPECT_GT(result.composedArea, result.partialArea / 20);
}

// What an unchanged opaque picture hides (a panel over the running track) is not drawn
// again; when the picture moves or goes, what was under it shows as it is by then.
TEST_F(RetainedFrameTest, WhatAnOpaquePictureHidesIsNotDrawnAgain) {
    Sprite("track/globe", {0, 2.4f, 0}, {4.2f, 4.2f}, 0);
    engine::SpriteRenderer* hidden = Sprite("cars/car_01", {0, 0, 0}, {1, 1}, 2);
    engine::SpriteRenderer* edge = Sprite("cars/car_02", {2.4f, 1, 0}, {1, 1}, 2);     // across the panel's side
    engine::SpriteRenderer* above = Sprite("cars/car_03", {0, -1.5f, 0}, {1, 1}, 6);  // over the panel
    engine::SpriteRenderer* panel = Sprite("ui/panel", {0, 0, 0}, {5, 6}, 5);
    const Result result = Compare(120, [&](int frame) {
        hidden->transform()->SetPosition({0.3f + 0.02f * frame, 0.2f, 0});
        hidden->transform()->SetLocalEulerAngles({0, 0, 2.0f * frame});
        edge->transform()->SetPosition({2.4f, 1 - 0.03f * frame, 0});
        above->transform()->SetPosition({-1 + 0.02f * frame, -1.5f, 0});
        panel->gameObject()->SetActive(frame < 40 || frame >= 60);  // gone a while
        if (frame >= 80 && frame < 90) panel->transform()->SetPosition({0.05f * (frame - 80), 0, 0});
    });
    EXPECT_EQ(result.firstDifferent, -1) << result.differentPixels << " pixels differ at frame "
                                         << result.firstDifferent;
    EXPECT_GT(result.partial, result.frames / 2);

    // Back under the panel's middle, the hidden car moves there: nothing is drawn again.
    engine::SdlRenderer& kept = backend_->renderer();
    hidden->transform()->SetPosition({0, 0.2f, 0});
    Frame();
    for (int frame = 1; frame <= 3; ++frame) {
        hidden->transform()->SetPosition({0.1f * frame, 0.2f, 0});
        Frame();
        EXPECT_FALSE(kept.lastDrawWhole());
        EXPECT_EQ(kept.lastDrawnArea(), 0) << "frame " << frame;
    }
}

// A still scene draws nothing again, and one small change only its neighbourhood.
TEST_F(RetainedFrameTest, AStillSceneDrawsNothingAgainAndASmallChangeLittle) {
    Sprite("track/globe", {0, 2.4f, 0}, {4.2f, 4.2f}, 0);
    Panel({0, -2.5f, 0}, {5, 3}, 0.3f, {0.9f, 0.9f, 1, 1}, 1);
    engine::SpriteRenderer* car = Sprite("cars/car_01", {0, -2.5f, 0}, {1, 1}, 2);
    engine::SdlRenderer& kept = backend_->renderer();
    Frame(3);
    EXPECT_FALSE(kept.lastDrawWhole());
    EXPECT_EQ(kept.lastDrawnArea(), 0);
    car->transform()->SetPosition({0.02f, -2.5f, 0});
    Frame();
    EXPECT_FALSE(kept.lastDrawWhole());
    EXPECT_GT(kept.lastDrawnArea(), 96 * 96);
    EXPECT_LT(kept.lastDrawnArea(), 110 * 110);
}

}  // namespace
