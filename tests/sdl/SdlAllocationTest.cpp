// Drawing a scene that does not change allocates nothing: pictures and texts come from
// their caches. (This file replaces the program's operator new to count allocations.)
#include <gtest/gtest.h>

#include "bench/support/AllocationCounter.h"
#include "engine/ui/Widgets.h"
#include "tests/sdl/SdlFixture.h"

namespace {

using engine::GameObject;

// No members of its own: the fixture's world and backend are enough, and the separate name keeps
// this test in a suite of its own.
class SdlAllocationTest : public sdltest::SdlTest {};

TEST_F(SdlAllocationTest, UnchangedSceneDrawsWithoutAllocating) {
    for (int i = 0; i < 20; ++i) {
        GameObject* o = GameObject::Create("car");
        o->transform()->SetPosition({-2.0f + (i % 5), -3.0f + i / 5});
        o->transform()->SetLocalEulerAngles({0, 0, i * 10.0f});
        auto* s = o->AddComponent<engine::SpriteRenderer>();
        s->sprite.name = i % 2 ? "cars/car_03" : "fx/coin";
        auto* t = GameObject::Create("label", o->transform())->AddComponent<engine::Text>();
        t->SetText("Lv " + std::to_string(i));
        auto* bar = GameObject::Create("bar", o->transform())->AddComponent<engine::Image>();
        bar->filled = true;
        bar->fillAmount = 0.3f;
    }
    auto* burst = GameObject::Create("burst")->AddComponent<engine::ParticleEffect>();
    burst->loop = true;
    burst->Play();
    engine::SdlRenderer& renderer = backend_->renderer();
    // Warm-up draws fill the caches before counting starts. The world is not stepped between
    // draws, so the scene stays the same.
    for (int i = 0; i < 5; ++i) renderer.Draw(*world_);

    const long long before = bench_support::Allocations();
    // Twice the text cache's eviction age, so a label dropped although it is still being drawn
    // would be built again and counted.
    for (int i = 0; i < 2 * engine::SdlTextCache::kEvictAfterFrames; ++i) renderer.Draw(*world_);
    EXPECT_EQ(bench_support::Allocations() - before, 0);
    // Twenty sprites, labels and bars make 60, so a zero count cannot come from an empty screen.
    EXPECT_GT(renderer.drawnCount(), 60);
}

}  // namespace
