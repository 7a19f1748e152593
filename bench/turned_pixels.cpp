// Turning the track's large pictures as the software renderer does for its turned
// copies: a 400x400 globe (a filled disc with a soft edge) and a 500x500 road ring (its
// middle clear), each turned by a few angles into the box the renderer would make.
// `ns_per_px` is the time per output pixel; Turn is the path the renderer takes,
// TurnReference the plain one it must equal. BM_Prepare is the one-off cost of a picture.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "engine/backend/sdl/TurnedPixels.h"

namespace {

// A textured disc (or ring, when `inner` > 0) whose alpha ramps over a few pixels at its
// edges; the colour varies from pixel to pixel as a drawn picture's does.
std::vector<std::uint32_t> RoundPicture(int side, double outer, double inner) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(side) * side);
    std::uint32_t noise = 12345;
    const double c = side * 0.5;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double d = std::hypot(x + 0.5 - c, y + 0.5 - c);
            const double cover = std::clamp(std::min(outer - d, inner > 0 ? d - inner : outer) / 2.5, 0.0, 1.0);
            noise = noise * 1664525u + 1013904223u;
            const std::uint32_t a = static_cast<std::uint32_t>(std::lround(cover * 255));
            const std::uint32_t r = (static_cast<std::uint32_t>(x) * 255 / side + (noise >> 28)) & 0xFF;
            const std::uint32_t g = (static_cast<std::uint32_t>(y) * 255 / side + (noise >> 24 & 0xF)) & 0xFF;
            const std::uint32_t b = 0x60 + (noise >> 20 & 0x1F);
            pixels[static_cast<std::size_t>(y) * side + x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    return pixels;
}

const engine::TurnSource& Picture(int shape) {
    static const std::vector<std::uint32_t> globe = RoundPicture(400, 196, 0), ring = RoundPicture(500, 248, 170);
    static const engine::TurnSource sources[] = {engine::TurnSource(globe.data(), 400, 400, 400),
                                                 engine::TurnSource(ring.data(), 500, 500, 500)};
    return sources[shape];
}

// The turned copy's box as SdlRenderer::MakeTurned sizes it.
void Box(const engine::TurnSource& source, double degrees, int& w, int& h) {
    const double radians = degrees * std::numbers::pi / 180;
    const double c = std::fabs(std::cos(radians)), s = std::fabs(std::sin(radians));
    const int round = 2 * static_cast<int>(std::ceil(source.reach())) + 2;
    w = std::min(static_cast<int>(std::ceil(source.width() * c + source.height() * s)) + 2, round + (source.width() & 1));
    h = std::min(static_cast<int>(std::ceil(source.width() * s + source.height() * c)) + 2, round + (source.height() & 1));
}

template <bool kReference>
void BM_Turn(benchmark::State& state) {
    const engine::TurnSource& source = Picture(static_cast<int>(state.range(0)));
    const double degrees = static_cast<double>(state.range(1));
    int w = 0, h = 0;
    Box(source, degrees, w, h);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h);
    for (auto _ : state) {
        if constexpr (kReference)
            source.TurnReference(degrees, false, false, out.data(), w, h);
        else
            source.Turn(degrees, false, false, out.data(), w, h);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(state.range(0) == 0 ? "globe" : "ring");
    state.counters["ns_per_px"] = benchmark::Counter(static_cast<double>(w) * h,
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

// Preparing a picture to be turned, once per picture the renderer keeps.
void BM_Prepare(benchmark::State& state) {
    static const std::vector<std::uint32_t> ring = RoundPicture(500, 248, 170);
    for (auto _ : state) {
        engine::TurnSource source(ring.data(), 500, 500, 500);
        benchmark::DoNotOptimize(source);
    }
    state.counters["ns_per_px"] = benchmark::Counter(500.0 * 500, benchmark::Counter::kIsIterationInvariantRate |
                                                                      benchmark::Counter::kInvert);
}
BENCHMARK(BM_Prepare)->Unit(benchmark::kMicrosecond);

// {picture: 0 globe, 1 ring; degrees clockwise}
void Angles(benchmark::internal::Benchmark* b) {
    b->ArgNames({"picture", "deg"})->ArgsProduct({{0, 1}, {7, 33, 60, 135}})->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Turn<false>)->Name("BM_Turn")->Apply(Angles);
BENCHMARK(BM_Turn<true>)->Name("BM_TurnReference")->Apply(Angles);

}  // namespace

BENCHMARK_MAIN();
