// Cost of the action bus and the object pools, which run on every refresh and effect.
// Each benchmark also reports the heap allocations per iteration (0 is the goal).
#include <benchmark/benchmark.h>

#include "bench/support/AllocationCounter.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "frame/ActionEventDispatcher.h"
#include "frame/PoolComponent.h"
#include "frame/PoolExtension.h"
#include "frame/PoolManager.h"
#include "frame/PoolRegister.h"

namespace {

class Counter : public engine::Component {
public:
    void OnRefresh(const ActionParam& param) { count += UnboxBool(param, true) ? 1 : 0; }
    long count = 0;
};

// Measures allocations made inside the timed loop only.
class AllocationMeter {
public:
    explicit AllocationMeter(benchmark::State& state) : state_(state), start_(bench_support::Allocations()) {}
    ~AllocationMeter() {
        const double made = static_cast<double>(bench_support::Allocations() - start_);
        state_.counters["allocs/iter"] = benchmark::Counter(made, benchmark::Counter::kAvgIterations);
    }

private:
    benchmark::State& state_;
    long start_;
};

// A coin refresh posted to three listeners (the HUD, the shop and a shop card).
void BM_PostToThreeListeners(benchmark::State& state) {
    engine::World world;
    auto* bus = engine::GameObject::Create("ActionEventDispatcher")->AddComponent<ActionEventDispatcher>();
    Counter* counters[3];
    for (Counter*& counter : counters) {
        counter = engine::GameObject::Create("Listener")->AddComponent<Counter>();
        bus->RegisterEvent(ActionEnums::ActionID::RefreshUICoins, ActionCallback::Bind(counter, &Counter::OnRefresh));
    }
    const ActionParam none;
    {
        AllocationMeter meter(state);
        for (auto _ : state) bus->PostEvent(ActionEnums::ActionID::RefreshUICoins, none);
    }
    benchmark::DoNotOptimize(counters[0]->count);
}
BENCHMARK(BM_PostToThreeListeners);

// An effect taken from its pool inactive, shown, and given back.
void BM_PoolTakeAndGiveBack(benchmark::State& state) {
    engine::World world;
    engine::GameObject::Create("PoolManager")->AddComponent<PoolManager>();
    const auto id = static_cast<std::int32_t>(PoolEnums::PoolId::FxTapCoins);
    PoolData row;
    row.poolID = id;
    row.quantity = 4;
    row.prefab = [id](engine::Transform* parent) {
        engine::GameObject* fx = engine::GameObject::Create("FxTapCoins", parent);
        fx->AddComponent<PoolComponent>(id, 0.0f);
        return fx;
    };
    engine::GameObject::Create("Pools")->AddComponent<PoolRegister>(std::vector<PoolData>{row});
    world.RunFrame(1.0 / 60.0);  // the register fills its pool
    {
        AllocationMeter meter(state);
        for (auto _ : state) {
            engine::GameObject* fx = PoolExtension::GetPool(id, false);
            fx->SetActive(true);
            PoolExtension::SetPool(id, fx);
        }
    }
}
BENCHMARK(BM_PoolTakeAndGiveBack);

}  // namespace

BENCHMARK_MAIN();
