// Frames of the SDL backend on SDL's offscreen driver with the software renderer at
// 540 x 960: about 60 sprites (a full board of cells and cars, cars on the track, the
// globe and road, coins) and 20 texts. Reports frames per second and heap allocations
// per frame (none expected while no text changes).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/AllocationCounter.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/data/DataLoader.h"
#include "engine/input/Camera.h"
#include "engine/ui/Widgets.h"

namespace {

using engine::GameObject;

struct Scene {
    Scene() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        engine::SetDataRoot(CARMERGE_SOURCE_DIR "/data");
        GameObject::Create("Main Camera")->AddComponent<engine::Camera>()->orthographicSize = 8;
        Sprite("globe", "track/globe", {0, 4.4f}, 4.2f, 0);
        Sprite("road", "track/road", {0, 4.4f}, 5.25f, 1);
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < 4; ++c) {
                const engine::Vector3 at{-2.4f + c * 1.6f, -0.6f - r * 1.4f};
                Sprite("cell", "board/cell", at, 1.4f, 2);
                char name[16];
                std::snprintf(name, sizeof name, "cars/car_%02d", 1 + (r * 4 + c) % 30);
                Sprite("car", name, at, 1.2f, 3);
                auto* level = GameObject::Create("level")->AddComponent<engine::Text>();
                level->transform()->SetPosition({at.x - 0.5f, at.y + 0.45f});
                level->SetText(std::to_string(1 + (r * 4 + c) % 30));
                level->fontSize = 0.35f;
                level->sortingOrder = 4;
            }
        }
        for (int i = 0; i < 12; ++i) {
            const float a = i * 6.2832f / 12;
            auto* car = Sprite("runner", "cars/car_05", {2.1f * std::cos(a), 4.4f + 2.1f * std::sin(a)}, 0.9f, 5);
            car->transform()->SetLocalEulerAngles({0, 0, a * 57.3f + 90});
            runners.push_back(car->transform());
        }
        for (int i = 0; i < 8; ++i) Sprite("coin", "fx/coin", {-3.5f + i, 7.2f}, 0.5f, 6);
        auto* bar = GameObject::Create("exp")->AddComponent<engine::Image>();
        bar->transform()->SetPosition({2.7f, 7.4f});
        bar->size = {1.8f, 0.3f};
        bar->filled = true;
        bar->fillAmount = 0.6f;
        bar->color = {0.3f, 0.9f, 0.3f, 1};
        bar->sortingOrder = 7;
        const char* hud[] = {"1.25 K", "37", "Lv 12", "3/8", "FREE", "Boost x2", "Shop", "Wheel", "Mission", "Speed",
                             "9.5 M", "0:42:10"};
        float x = -3.5f;
        for (int i = 0; i < 12 && texts.size() < 20; ++i, x += 0.7f) {
            auto* t = GameObject::Create("hud")->AddComponent<engine::Text>();
            t->transform()->SetPosition({x, 6.6f - (i % 2) * 0.5f});
            t->SetText(hud[i]);
            t->fontSize = 0.3f;
            t->sortingOrder = 8;
            texts.push_back(t);
        }
        engine::SdlBackendOptions options;
        options.hidden = true;
        options.softwareRenderer = true;
        backend = std::make_unique<engine::SdlBackend>(world, options);
    }

    engine::SpriteRenderer* Sprite(const char* name, const char* art, engine::Vector3 at, float size, int order) {
        GameObject* o = GameObject::Create(name);
        o->transform()->SetPosition(at);
        auto* s = o->AddComponent<engine::SpriteRenderer>();
        s->sprite.name = art;
        s->size = {size, size};
        s->sortingOrder = order;
        return s;
    }

    // Moves the running cars a little, as the track would.
    void Animate(long frame) {
        for (std::size_t i = 0; i < runners.size(); ++i) {
            const float a = (i + frame * 0.01f) * 6.2832f / runners.size();
            runners[i]->SetLocalPosition({2.1f * std::cos(a), 4.4f + 2.1f * std::sin(a), 0});
            runners[i]->SetLocalEulerAngles({0, 0, a * 57.3f + 90});
        }
    }

    engine::World world;
    std::vector<engine::Transform*> runners;
    std::vector<engine::Text*> texts;
    std::unique_ptr<engine::SdlBackend> backend;
};

void BM_SdlFrame(benchmark::State& state) {
    Scene scene;
    const bool changingText = state.range(0) != 0;
    long frame = 0;
    for (int i = 0; i < 30; ++i) scene.backend->RunFrame(1.0 / 60);  // pictures and texts loaded
    const long long before = bench_support::Allocations();
    for (auto _ : state) {
        scene.Animate(frame);
        if (changingText) scene.texts[0]->SetText(std::to_string(frame));
        scene.backend->RunFrame(1.0 / 60);
        ++frame;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["allocs_per_frame"] = static_cast<double>(bench_support::Allocations() - before) / frames;
    state.counters["drawn"] = scene.backend->renderer().drawnCount();
    state.SetLabel(scene.backend->rendererName() + (changingText ? ", one text changes every frame" : ", texts unchanged"));
}
BENCHMARK(BM_SdlFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
