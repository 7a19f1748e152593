// One headless frame with 2,000 active objects that each update, 200 running tweens
// and 200 waiting routines. Reports allocations per frame in the steady state. A second
// frame has its 2,000 updating objects eight levels deep, as in the game's panels.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/AllocationCounter.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"

namespace {

class Spinner : public engine::Component {
public:
    void Update() override {
        auto* t = transform();
        engine::Vector3 e = t->localEulerAngles();
        e.z += 90.0f * static_cast<float>(engine::Time::deltaTime());
        t->SetLocalEulerAngles(e);
    }
};

// A per-second style countdown: waits, wakes, waits again. The periods differ so that
// some routine resumes in most frames.
class Waiter : public engine::Component {
public:
    engine::Routine Tick(double period) {
        while (true) {
            co_await engine::WaitForSeconds(period);
            ++ticks;
        }
    }
    long ticks = 0;
};

void BM_HeadlessFrame(benchmark::State& state) {
    engine::World world;
    engine::HeadlessBackend backend(world);
    for (int i = 0; i < 2000; ++i) engine::GameObject::Create("obj")->AddComponent<Spinner>();

    // The tween mix of a busy board: endless moves and pops, and cars circling a loop.
    const std::vector<engine::Vector3> loop = {{0, 0, 0}, {4, 0, 0}, {5, 2, 0}, {3, 4, 0}, {-1, 3, 0}};
    engine::GameObject* earth = engine::GameObject::Create("earth");
    long laps = 0;
    for (int i = 0; i < 200; ++i) {
        const float f = static_cast<float>(i);
        if (i < 100) {
            engine::Tween::Move(engine::GameObject::Create("moving")->transform(), {f, 5, 0}, 1.0f)
                .SetLoops(-1, engine::LoopType::Yoyo);
        } else if (i < 150) {
            engine::Tween::Scale(engine::GameObject::Create("popping")->transform(), 1.3f, 0.25f)
                .SetEase(engine::Ease::OutBack)
                .SetLoops(-1, engine::LoopType::Yoyo);
        } else {
            engine::Transform* car = engine::GameObject::Create("car", earth->transform())->transform();
            engine::Tween::LocalPath(car, loop, 0.5f + 0.01f * f)
                .SetEase(engine::Ease::Linear)
                .SetLoops(-1)
                .SetOrientToPath(true, -90)
                .OnStepComplete([&laps] { ++laps; });
        }
    }
    std::vector<Waiter*> waiters;
    for (int i = 0; i < 200; ++i) {
        auto* w = engine::GameObject::Create("waiter")->AddComponent<Waiter>();
        w->StartCoroutine(w->Tick(0.2 + 0.01 * (i % 50)));
        waiters.push_back(w);
    }
    backend.RunFrames(120);  // past Start, the first loops and the first wake-ups

    const long long before = bench_support::Allocations();
    for (auto _ : state) backend.RunFrame();
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench_support::Allocations() - before) / static_cast<double>(state.iterations());
    state.counters["tweens"] = static_cast<double>(world.tweens().ActiveCount());
    state.counters["routines"] = static_cast<double>(world.routines().Count());
    long ticks = 0;
    for (const Waiter* w : waiters) ticks += w->ticks;
    benchmark::DoNotOptimize(ticks);
    benchmark::DoNotOptimize(laps);
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond);

// 20 panels, each a chain of seven nested objects holding 100 updating children;
// one panel is hidden and shown again every frame.
void BM_NestedHierarchyFrame(benchmark::State& state) {
    engine::World world;
    engine::HeadlessBackend backend(world);
    std::vector<engine::GameObject*> panels;
    for (int p = 0; p < 20; ++p) {
        engine::GameObject* panel = engine::GameObject::Create("panel");
        panels.push_back(panel);
        engine::Transform* parent = panel->transform();
        for (int depth = 0; depth < 6; ++depth) parent = engine::GameObject::Create("group", parent)->transform();
        for (int i = 0; i < 100; ++i) engine::GameObject::Create("item", parent)->AddComponent<Spinner>();
    }
    backend.RunFrames(10);
    int toggled = 0;
    for (auto _ : state) {
        engine::GameObject* panel = panels[static_cast<size_t>(toggled++ % 20)];
        panel->SetActive(false);
        panel->SetActive(true);
        backend.RunFrame();
    }
}
BENCHMARK(BM_NestedHierarchyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
