#pragma once
// Pairs each engine benchmark with its outside baseline and prints the ratio after the run.
//
// Name the pair "tav/CASE" and "base/CASE" (anything Google Benchmark appends, such as
// "/threads:8" or an argument, is part of CASE). After the usual table, one line per case:
//   CASE: engine 12.3 ns, baseline 10.1 ns, engine speed = 0.82x baseline
// where the speed ratio is baseline time / engine time (above 1: the engine is faster). The time
// is the CPU time of the thread that measures, or the wall-clock time for rows that ask for it
// (UseRealTime, UseManualTime).
//
// Unless the command line says otherwise, every benchmark runs as several repetitions in random
// interleaving (Google Benchmark's --benchmark_repetitions and
// --benchmark_enable_random_interleaving), so a pair's engine and baseline runs take turns
// through the whole program, and the ratio is taken between the medians of the repetitions.
// With one repetition (no aggregates) the single runs are used.
//
// Baselines allocate with the process's malloc (mimalloc in an optimised build, as under the
// engine heaps): this program's global operator new is the engine's heap manager, so the
// standard containers of a baseline take SystemAllocator (below).
//
// Rows slower than 10 ms an iteration take slowRow (below): a fixed count of iterations in each
// repetition, so that the median does not rest on one or two iterations.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <list>
#include <map>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace tavbench {

// A standard allocator on malloc and free, for the baselines' containers and strings.
template <typename T>
struct SystemAllocator {
  using value_type = T;
  SystemAllocator() = default;
  template <typename U>
  SystemAllocator(const SystemAllocator<U>&) {}
  T* allocate(size_t n) {
    if (void* p = std::malloc(n * sizeof(T))) return static_cast<T*>(p);
    throw std::bad_alloc();
  }
  void deallocate(T* p, size_t) { std::free(p); }
  template <typename U>
  bool operator==(const SystemAllocator<U>&) const { return true; }
  template <typename U>
  bool operator!=(const SystemAllocator<U>&) const { return false; }
};

using SysString = std::basic_string<char, std::char_traits<char>, SystemAllocator<char>>;
using SysU16String = std::basic_string<char16_t, std::char_traits<char16_t>, SystemAllocator<char16_t>>;
using SysWString = std::basic_string<wchar_t, std::char_traits<wchar_t>, SystemAllocator<wchar_t>>;
template <typename T>
using SysVector = std::vector<T, SystemAllocator<T>>;
template <typename T>
using SysList = std::list<T, SystemAllocator<T>>;
template <typename K, typename V>
using SysMap = std::map<K, V, std::less<K>, SystemAllocator<std::pair<const K, V>>>;
template <typename K, typename V, typename H = std::hash<K>>
using SysUnorderedMap = std::unordered_map<K, V, H, std::equal_to<K>, SystemAllocator<std::pair<const K, V>>>;

// The iterations of each repetition of a row slower than 10 ms an iteration.
constexpr int kSlowRowIterations = 10;
inline benchmark::internal::Benchmark* slowRow(benchmark::internal::Benchmark* b) {
  return b->Iterations(kSlowRowIterations);
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (!median && run.run_type != Run::RT_Iteration) continue;
      const std::string name = run.run_name.str();
      const size_t slash = name.find('/');
      if (slash == std::string::npos) continue;
      const std::string side = name.substr(0, slash), key = name.substr(slash + 1);
      Times& times = m_pairs[key];
      // The CPU time of the measuring thread, which other work on a shared machine disturbs
      // less than the wall clock; rows that measure the wall clock on purpose (threads, a
      // decoder thread, manual timing) are named so.
      const bool wallClock = name.find("/real_time") != std::string::npos || name.find("/manual_time") != std::string::npos;
      const double t = wallClock ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
      double* slot = side == "tav" ? times.engine : side == "base" ? times.baseline : nullptr;
      if (!slot) continue;
      if (median) {
        slot[1] = t;  // the median, preferred
      } else if (slot[1] <= 0) {
        slot[0] = t;  // a single run, used only without repetitions
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-52s %14s %14s %10s\n", "ratio (engine vs baseline, medians)", "engine", "baseline", "speed");
    for (const auto& [key, times] : m_pairs) {
      const double e = times.engine[1] > 0 ? times.engine[1] : times.engine[0];
      const double b = times.baseline[1] > 0 ? times.baseline[1] : times.baseline[0];
      if (e <= 0 || b <= 0) continue;
      std::printf("%-52s %14.1f %14.1f %9.2fx\n", key.c_str(), e, b, b / e);
    }
    std::fflush(stdout);
  }

private:
  struct Times {
    double engine[2] = {0, 0};    // a single run, the median of the repetitions
    double baseline[2] = {0, 0};
  };
  std::map<std::string, Times> m_pairs;
};

// Runs the benchmarks named on the command line, which holds Google Benchmark's flags and nothing
// else; prepare (when given) runs once the flags are taken, before the first benchmark.
inline int runMain(int argc, char** argv, void (*prepare)() = nullptr) {
  // Defaults first: flags given on the command line come later and win.
  std::vector<char*> args;
  args.push_back(argv[0]);
  static char repetitions[] = "--benchmark_repetitions=9";
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  static char minTime[] = "--benchmark_min_time=0.05";
  static char aggregatesOnly[] = "--benchmark_display_aggregates_only=true";
  args.insert(args.end(), {repetitions, interleave, minTime, aggregatesOnly});
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  // Initialize takes out every flag it knows; a word left is refused before anything runs.
  if (count > 1) {
    const char* slash = std::strrchr(argv[0], '/');
    std::fprintf(stderr,
                 "%s: \"%s\" is not a word it takes: it takes Google Benchmark's flags "
                 "(--benchmark_filter=REGEX, --benchmark_repetitions=N, ...; --help lists them)\n",
                 slash ? slash + 1 : argv[0], args[1]);
    return 2;
  }
  if (prepare) prepare();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace tavbench

#define TAV_BENCH_MAIN() \
  int main(int argc, char** argv) { return tavbench::runMain(argc, argv); }
