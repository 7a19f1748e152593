// What the HTTP client costs a frame when nothing is in flight: the one Poll the frame
// loop makes whether or not a request was sent.
#include <benchmark/benchmark.h>

#include "engine/net/Http.h"

namespace {

void BM_HttpPollIdle(benchmark::State& state) {
    engine::CurlHttpClient http;
    for (auto _ : state) http.Poll();
}
BENCHMARK(BM_HttpPollIdle);

}  // namespace

BENCHMARK_MAIN();
