// Reading points along a Catmull-Rom loop: the game's track (its waypoints from
// data/scene.json, the game's 20 samples a segment) and an uneven loop, as a car does
// once a frame; building a path; and a headless frame with a full track of cars.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/CatmullRomPath.h"
#include "engine/tween/Tween.h"

namespace {

constexpr int kSamplesPerSegment = 20;

const std::vector<engine::Vector3>& TrackPoints() {
    static const std::vector<engine::Vector3> points = [] {
        std::ifstream in(std::filesystem::path(CARMERGE_SOURCE_DIR) / "data/scene.json");
        const nlohmann::json scene = nlohmann::json::parse(in);
        std::vector<engine::Vector3> out;
        for (const auto& p : scene.at("Track").at("PathPoints"))
            out.push_back({p.at(0).get<float>(), p.at(1).get<float>(), 0});
        return out;
    }();
    return points;
}

const std::vector<engine::Vector3> kUneven = {{0, 0, 0}, {8, 0, 0}, {9, 1, 0}, {9, 5, 0}, {-1, 4, 0}};

// One point and tangent a call, at distances that step round the loop by an odd
// amount so every span is visited.
void SampleAlong(benchmark::State& state, const std::vector<engine::Vector3>& waypoints) {
    engine::CatmullRomPath path;
    path.Build(waypoints, kSamplesPerSegment);
    const float step = path.Length() * 0.00731f;
    float distance = 0;
    for (auto _ : state) {
        engine::Vector3 point, tangent;
        path.Sample(distance, point, tangent);
        benchmark::DoNotOptimize(point);
        benchmark::DoNotOptimize(tangent);
        distance += step;
        if (distance > path.Length()) distance -= path.Length();
    }
}

void BM_SampleTrack(benchmark::State& state) { SampleAlong(state, TrackPoints()); }
BENCHMARK(BM_SampleTrack);

void BM_SampleUneven(benchmark::State& state) { SampleAlong(state, kUneven); }
BENCHMARK(BM_SampleUneven);

void BM_BuildTrack(benchmark::State& state) {
    for (auto _ : state) {
        engine::CatmullRomPath path;
        path.Build(TrackPoints(), kSamplesPerSegment);
        benchmark::DoNotOptimize(path.Length());
    }
}
BENCHMARK(BM_BuildTrack)->Unit(benchmark::kMicrosecond);

// A full track: 20 cars circling the loop under one parent, turned along the path.
void BM_TrackFrame(benchmark::State& state) {
    engine::World world;
    engine::HeadlessBackend backend(world);
    engine::GameObject* earth = engine::GameObject::Create("earth");
    for (int i = 0; i < 20; ++i) {
        engine::Transform* car = engine::GameObject::Create("car", earth->transform())->transform();
        engine::Tween::LocalPath(car, TrackPoints(), 4.0f + 0.1f * static_cast<float>(i), kSamplesPerSegment)
            .SetEase(engine::Ease::Linear)
            .SetLoops(-1)
            .SetOrientToPath(true)
            .GotoWaypoint(i % static_cast<int>(TrackPoints().size()));
    }
    backend.RunFrames(10);
    for (auto _ : state) backend.RunFrame();
}
BENCHMARK(BM_TrackFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
