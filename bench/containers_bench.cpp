// Containers against the standard library: appends, ordered-map finds and inserts (u32 and
// string keys) and list building and walking. The standard containers allocate with the system
// allocator (tavbench::SystemAllocator), the engine's with the heap manager. The 1e6 appends
// grow buffers of megabytes on both sides (whether their pages are fresh depends on how long
// the allocator keeps freed memory before it hands it back); the engine's array grows by at
// most 512 elements a step, so its appends copy the whole array about 2000 times.
#include <list>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "engine/core/containers/Array.h"
#include "engine/core/containers/List.h"
#include "engine/core/containers/Map.h"
#include "engine/core/text/TavWString.h"

namespace {

// Runs pairs of benchmarks, one on an engine container and one on its standard counterpart, with
// the same element counts and data. Fixed seeds make randomKeys and randomNames give both sides of
// a pair identical keys. The find rows build their map before the timed loop and time single
// lookups. The append, insert and list rows build a new container in every pass, so its growth and
// destruction are in the time too. DoNotOptimize keeps the compiler from dropping work whose
// result is unused.
constexpr int kAppends = 1000000;
constexpr int kMapSize = 10000;

void tavArrayAppend(benchmark::State& state) {
  for (auto _ : state) {
    TavArray<int> a;
    for (int i = 0; i < kAppends; ++i) a.add(i);
    benchmark::DoNotOptimize(a.data());
  }
  state.SetItemsProcessed(state.iterations() * kAppends);
}
void baseVectorAppend(benchmark::State& state) {
  for (auto _ : state) {
    tavbench::SysVector<int> v;
    for (int i = 0; i < kAppends; ++i) v.push_back(i);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * kAppends);
}

// The standard fixes the sequence of mt19937, so a seed gives the same keys on every run. Nothing
// removes duplicates, though among 10000 draws from 2^32 values even one is unlikely (about 1
// chance in 86).
std::vector<uint32_t> randomKeys(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint32_t> keys(n);
  for (auto& k : keys) k = rng();
  return keys;
}

void tavMapFindU32(benchmark::State& state) {
  const auto keys = randomKeys(kMapSize, 1);
  TavMap<int, uint32_t> m;
  // TavMap takes the value first and the key second, in its template arguments as in insert; the
  // standard map takes them the other way round.
  for (uint32_t k : keys) m.insert(1, k);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(m.find(keys[i]));
    // Wraps by comparison, which spares the timed loop a division. The keys come in random order,
    // not sorted, and each one was inserted above.
    if (++i == keys.size()) i = 0;
  }
}
void baseMapFindU32(benchmark::State& state) {
  const auto keys = randomKeys(kMapSize, 1);
  tavbench::SysMap<uint32_t, int> m;
  for (uint32_t k : keys) m.emplace(k, 1);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(m.find(keys[i]));
    if (++i == keys.size()) i = 0;
  }
}

void tavMapInsertU32(benchmark::State& state) {
  const auto keys = randomKeys(kMapSize, 2);
  for (auto _ : state) {
    // Declared inside the loop, so every pass starts from an empty map and also times its
    // destruction.
    TavMap<int, uint32_t> m;
    for (uint32_t k : keys) m.insert(1, k);
    benchmark::DoNotOptimize(m.count());
  }
  state.SetItemsProcessed(state.iterations() * kMapSize);
}
void baseMapInsertU32(benchmark::State& state) {
  const auto keys = randomKeys(kMapSize, 2);
  for (auto _ : state) {
    tavbench::SysMap<uint32_t, int> m;
    for (uint32_t k : keys) m.emplace(k, 1);
    benchmark::DoNotOptimize(m.size());
  }
  state.SetItemsProcessed(state.iterations() * kMapSize);
}

// Every name starts with the 14 characters Resource/Item_, so a character-by-character comparison
// must pass over them before the digits can decide. A key of 42 gives Resource/Item_42.png.
std::vector<std::string> randomNames(size_t n) {
  std::vector<std::string> names;
  for (uint32_t k : randomKeys(n, 3)) names.push_back("Resource/Item_" + std::to_string(k) + ".png");
  return names;
}

void tavMapFindString(benchmark::State& state) {
  std::vector<TavWString> keys;
  for (const auto& n : randomNames(kMapSize)) keys.emplace_back(n.c_str());
  TavMap<int, TavWString> m;
  for (const auto& k : keys) m.insert(1, k);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(m.find(keys[i]));
    if (++i == keys.size()) i = 0;
  }
}
void baseMapFindString(benchmark::State& state) {
  std::vector<tavbench::SysU16String> keys;
  // Widens each char to one 16-bit unit, which is exact because the names are pure ASCII.
  for (const auto& n : randomNames(kMapSize)) keys.emplace_back(n.begin(), n.end());
  tavbench::SysMap<tavbench::SysU16String, int> m;
  for (const auto& k : keys) m.emplace(k, 1);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(m.find(keys[i]));
    if (++i == keys.size()) i = 0;
  }
}

void tavMapInsertString(benchmark::State& state) {
  // Converted up front, so the timed loop measures inserts from ready strings and not the text
  // conversion.
  std::vector<TavWString> keys;
  for (const auto& n : randomNames(kMapSize)) keys.emplace_back(n.c_str());
  for (auto _ : state) {
    TavMap<int, TavWString> m;
    for (const auto& k : keys) m.insert(1, k);
    benchmark::DoNotOptimize(m.count());
  }
  state.SetItemsProcessed(state.iterations() * kMapSize);
}
void baseMapInsertString(benchmark::State& state) {
  std::vector<tavbench::SysU16String> keys;
  for (const auto& n : randomNames(kMapSize)) keys.emplace_back(n.begin(), n.end());
  for (auto _ : state) {
    tavbench::SysMap<tavbench::SysU16String, int> m;
    for (const auto& k : keys) m.emplace(k, 1);
    benchmark::DoNotOptimize(m.size());
  }
  state.SetItemsProcessed(state.iterations() * kMapSize);
}

constexpr int kListSize = 10000;
void tavListBuildWalk(benchmark::State& state) {
  for (auto _ : state) {
    TavList<int*> l;
    // The number itself is stored as the pointer, from 0 to 9999, and is never dereferenced;
    // uintptr_t widens the int to pointer size first.
    for (int i = 0; i < kListSize; ++i) l.pushBack(reinterpret_cast<int*>(static_cast<uintptr_t>(i)));
    uintptr_t sum = 0;
    // Adding up the values makes the walk read every node; the sum is 0 + 1 + ... + 9999 =
    // 49995000.
    for (auto* n = l.begin(); n != l.end(); n = l.next(n)) sum += reinterpret_cast<uintptr_t>(n->value);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kListSize);
}
void baseListBuildWalk(benchmark::State& state) {
  for (auto _ : state) {
    tavbench::SysList<int*> l;
    for (int i = 0; i < kListSize; ++i) l.push_back(reinterpret_cast<int*>(static_cast<uintptr_t>(i)));
    uintptr_t sum = 0;
    for (int* p : l) sum += reinterpret_cast<uintptr_t>(p);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kListSize);
}

}  // namespace

BENCHMARK(tavArrayAppend)->Name("tav/array append 1e6")->Iterations(tavbench::kSlowRowIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(baseVectorAppend)->Name("base/array append 1e6")->Iterations(tavbench::kSlowRowIterations)->Unit(benchmark::kMillisecond);
// One iteration is a single find here, while one iteration of the insert rows fills a whole map of
// 10000.
BENCHMARK(tavMapFindU32)->Name("tav/map find u32 (10k)");
BENCHMARK(baseMapFindU32)->Name("base/map find u32 (10k)");
BENCHMARK(tavMapInsertU32)->Name("tav/map insert u32 (10k)")->Unit(benchmark::kMicrosecond);
BENCHMARK(baseMapInsertU32)->Name("base/map insert u32 (10k)")->Unit(benchmark::kMicrosecond);
BENCHMARK(tavMapFindString)->Name("tav/map find string (10k)");
BENCHMARK(baseMapFindString)->Name("base/map find string (10k)");
BENCHMARK(tavMapInsertString)->Name("tav/map insert string (10k)")->Unit(benchmark::kMicrosecond);
BENCHMARK(baseMapInsertString)->Name("base/map insert string (10k)")->Unit(benchmark::kMicrosecond);
BENCHMARK(tavListBuildWalk)->Name("tav/list build+walk (10k)")->Unit(benchmark::kMicrosecond);
BENCHMARK(baseListBuildWalk)->Name("base/list build+walk (10k)")->Unit(benchmark::kMicrosecond);

TAV_BENCH_MAIN()
