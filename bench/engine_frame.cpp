// One headless frame with 2,000 active objects that each update, 200 running tweens
// and 200 waiting routines. Reports allocations per frame in the steady state.
#include <benchmark/benchmark.h>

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

class Waiter : public engine::Component {
public:
    engine::Routine WaitLong() {
        while (true) co_await engine::WaitForSeconds(1e6);
    }
};

void BM_HeadlessFrame(benchmark::State& state) {
    engine::World world;
    engine::HeadlessBackend backend(world);
    for (int i = 0; i < 2000; ++i) engine::GameObject::Create("obj")->AddComponent<Spinner>();
    for (int i = 0; i < 200; ++i) {
        engine::GameObject* o = engine::GameObject::Create("tweened");
        engine::Tween::Move(o->transform(), {static_cast<float>(i), 5, 0}, 1.0f).SetLoops(-1, engine::LoopType::Yoyo);
    }
    for (int i = 0; i < 200; ++i) {
        auto* w = engine::GameObject::Create("waiter")->AddComponent<Waiter>();
        w->StartCoroutine(w->WaitLong());
    }
    backend.RunFrames(10);  // past Start and the first tween steps

    long long before = bench_support::Allocations();
    for (auto _ : state) backend.RunFrame();
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench_support::Allocations() - before) / static_cast<double>(state.iterations());
    state.counters["tweens"] = static_cast<double>(world.tweens().ActiveCount());
    state.counters["routines"] = static_cast<double>(world.routines().Count());
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
