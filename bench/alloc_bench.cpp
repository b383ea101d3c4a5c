// The engine's global operator new/delete (the heap manager) against malloc/free, on one and on
// eight threads. Each iteration allocates a batch of mixed small sizes and frees it.
#include <cstdlib>

#include "bench/BenchRatio.h"

namespace {
constexpr int kBatch = 64;
constexpr size_t kSizes[8] = {16, 24, 40, 64, 100, 256, 512, 1000};

void tavNewDelete(benchmark::State& state) {
  char* blocks[kBatch];
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) blocks[i] = new char[kSizes[i & 7]];
    benchmark::DoNotOptimize(blocks);
    for (int i = 0; i < kBatch; ++i) delete[] blocks[i];
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
void baseMallocFree(benchmark::State& state) {
  void* blocks[kBatch];
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) blocks[i] = std::malloc(kSizes[i & 7]);
    benchmark::DoNotOptimize(blocks);
    for (int i = 0; i < kBatch; ++i) std::free(blocks[i]);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
}  // namespace

BENCHMARK(tavNewDelete)->Name("tav/alloc batch of 64")->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(baseMallocFree)->Name("base/alloc batch of 64")->Threads(1)->Threads(8)->UseRealTime();

TAV_BENCH_MAIN()
