// The engine's global operator new/delete (the heap manager, counting over the process's malloc,
// which is mimalloc in this build) against three allocators alone, on one and on eight threads:
// glibc's malloc/free (called by its own names, since malloc itself is mimalloc here), mimalloc's
// mi_malloc/mi_free, and jemalloc's mallocx/dallocx (loaded privately with dlopen, so that it
// does not become the process's malloc). Each iteration allocates a batch of mixed small sizes
// and frees it.
//
// jemalloc keeps its thread data in the static TLS block, which a library loaded with dlopen may
// use only from the reserve glibc sets aside at start: the program starts itself again with a
// larger reserve (the glibc.rtld.optional_static_tls tunable) before it runs anything.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"

#if TAV_MIMALLOC
#include <mimalloc.h>
#endif

extern "C" {
void* __libc_malloc(size_t size);
void __libc_free(void* pointer);
}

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

template <void* (*Allocate)(size_t), void (*Release)(void*)>
void baseBatch(benchmark::State& state) {
  void* blocks[kBatch];
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) blocks[i] = Allocate(kSizes[i & 7]);
    benchmark::DoNotOptimize(blocks);
    for (int i = 0; i < kBatch; ++i) Release(blocks[i]);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

#if TAV_MIMALLOC
void* mimallocAllocate(size_t size) { return mi_malloc(size); }
void mimallocRelease(void* pointer) { mi_free(pointer); }
#endif

// jemalloc's own entry points, from a private copy of the library.
struct Jemalloc {
  void* (*mallocx)(size_t, int) = nullptr;
  void (*dallocx)(void*, int) = nullptr;
  Jemalloc() {
    void* library = dlopen("libjemalloc.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library) return;
    mallocx = reinterpret_cast<void* (*)(size_t, int)>(dlsym(library, "mallocx"));
    dallocx = reinterpret_cast<void (*)(void*, int)>(dlsym(library, "dallocx"));
  }
};
const Jemalloc& jemalloc() {
  static const Jemalloc j;
  return j;
}

void baseJemalloc(benchmark::State& state) {
  const Jemalloc& j = jemalloc();
  if (!j.mallocx || !j.dallocx) {
    state.SkipWithError("libjemalloc.so.2 could not be loaded");
    return;
  }
  void* blocks[kBatch];
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) blocks[i] = j.mallocx(kSizes[i & 7], 0);
    benchmark::DoNotOptimize(blocks);
    for (int i = 0; i < kBatch; ++i) j.dallocx(blocks[i], 0);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
}  // namespace

// One thread on the CPU time of that thread (a busy machine's preemptions stay out of it); eight
// threads on the wall clock, which is what they share.
#define TAV_ALLOC_BENCH(function, label)                     \
  BENCHMARK(function)->Name(label)->Threads(1);              \
  BENCHMARK(function)->Name(label)->Threads(8)->UseRealTime()

TAV_ALLOC_BENCH(tavNewDelete, "tav/alloc batch of 64 (glibc)");
TAV_ALLOC_BENCH((baseBatch<__libc_malloc, __libc_free>), "base/alloc batch of 64 (glibc)");
#if TAV_MIMALLOC
TAV_ALLOC_BENCH(tavNewDelete, "tav/alloc batch of 64 (mimalloc)");
TAV_ALLOC_BENCH((baseBatch<mimallocAllocate, mimallocRelease>), "base/alloc batch of 64 (mimalloc)");
#endif
TAV_ALLOC_BENCH(tavNewDelete, "tav/alloc batch of 64 (jemalloc)");
TAV_ALLOC_BENCH(baseJemalloc, "base/alloc batch of 64 (jemalloc)");

namespace {
constexpr const char* kTlsTunable = "glibc.rtld.optional_static_tls=65536";
}  // namespace

int main(int argc, char** argv) {
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  if (!tunables || !std::strstr(tunables, "optional_static_tls")) {
    std::string value = tunables && *tunables ? std::string(tunables) + ":" + kTlsTunable : kTlsTunable;
    setenv("GLIBC_TUNABLES", value.c_str(), 1);
    execv("/proc/self/exe", argv);  // on failure jemalloc's rows report that it could not be loaded
  }
  // Each repetition runs 0.2 s: a batch takes well under a microsecond, and shorter repetitions on
  // a busy machine gave medians that moved by a third between runs. Flags given on the command
  // line come after this one and win.
  static char minTime[] = "--benchmark_min_time=0.2";
  std::vector<char*> args(argv, argv + argc);
  args.insert(args.begin() + 1, minTime);
  args.push_back(nullptr);
  return tavbench::runMain(argc + 1, args.data());
}
