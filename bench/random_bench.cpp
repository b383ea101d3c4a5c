// TavRandom against std::mt19937: 32-bit draws.
#include <random>

#include "bench/BenchRatio.h"
#include "engine/core/math/Random.h"

namespace {
constexpr int kDraws = 100000;

void tavRandom(benchmark::State& state) {
  TavRandom r(5489u);
  for (auto _ : state) {
    uint32_t acc = 0;
    for (int i = 0; i < kDraws; ++i) acc += r.nextInt();
    benchmark::DoNotOptimize(acc);
  }
  state.SetItemsProcessed(state.iterations() * kDraws);
}
void baseMt19937(benchmark::State& state) {
  std::mt19937 r(5489u);
  for (auto _ : state) {
    uint32_t acc = 0;
    for (int i = 0; i < kDraws; ++i) acc += static_cast<uint32_t>(r());
    benchmark::DoNotOptimize(acc);
  }
  state.SetItemsProcessed(state.iterations() * kDraws);
}
}  // namespace

BENCHMARK(tavRandom)->Name("tav/random 1e5 draws")->Unit(benchmark::kMicrosecond);
BENCHMARK(baseMt19937)->Name("base/random 1e5 draws")->Unit(benchmark::kMicrosecond);

TAV_BENCH_MAIN()
