// TavRandom against the Mersenne Twister of the standard library, in two forms: std::mt19937,
// whose state words are uint_fast32_t (64 bits on x86-64 with libstdc++: a refill that moves
// twice the memory and mispredicts more), and the same generator on 32-bit words, the form a
// user who cares about speed picks. Both give the same draws.
#include <cstdint>
#include <random>

#include "bench/BenchRatio.h"
#include "engine/core/math/Random.h"

namespace {
constexpr int kDraws = 100000;

using Mt19937Words32 = std::mersenne_twister_engine<uint32_t, 32, 624, 397, 31, 0x9908b0dfu, 11, 0xffffffffu, 7,
                                                    0x9d2c5680u, 15, 0xefc60000u, 18, 1812433253u>;

void tavRandom(benchmark::State& state) {
  TavRandom r(5489u);
  for (auto _ : state) {
    uint32_t acc = 0;
    for (int i = 0; i < kDraws; ++i) acc += r.nextInt();
    benchmark::DoNotOptimize(acc);
  }
  state.SetItemsProcessed(state.iterations() * kDraws);
}

template <typename Engine>
void baseMersenne(benchmark::State& state) {
  Engine r(5489u);
  for (auto _ : state) {
    uint32_t acc = 0;
    for (int i = 0; i < kDraws; ++i) acc += static_cast<uint32_t>(r());
    benchmark::DoNotOptimize(acc);
  }
  state.SetItemsProcessed(state.iterations() * kDraws);
}
}  // namespace

BENCHMARK(tavRandom)->Name("tav/random 1e5 draws (std::mt19937)")->Unit(benchmark::kMicrosecond);
BENCHMARK(baseMersenne<std::mt19937>)->Name("base/random 1e5 draws (std::mt19937)")->Unit(benchmark::kMicrosecond);
BENCHMARK(tavRandom)->Name("tav/random 1e5 draws (MT, 32-bit words)")->Unit(benchmark::kMicrosecond);
BENCHMARK(baseMersenne<Mt19937Words32>)->Name("base/random 1e5 draws (MT, 32-bit words)")->Unit(benchmark::kMicrosecond);

TAV_BENCH_MAIN()
