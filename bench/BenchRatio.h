#pragma once
// Pairs each engine benchmark with its outside baseline and prints the ratio after the run.
//
// Name the pair "tav/CASE" and "base/CASE" (anything Google Benchmark appends, such as
// "/threads:8" or an argument, is part of CASE). After the usual table, one line per case:
//   CASE: engine 12.3 ns, baseline 10.1 ns, engine speed = 0.82x baseline
// where the speed ratio is baseline time / engine time (above 1: the engine is faster).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace tavbench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      const std::string name = run.benchmark_name();
      const size_t slash = name.find('/');
      if (slash == std::string::npos) continue;
      const std::string side = name.substr(0, slash), key = name.substr(slash + 1);
      const double t = run.GetAdjustedRealTime();
      if (side == "tav")
        m_pairs[key].first = t;
      else if (side == "base")
        m_pairs[key].second = t;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-44s %14s %14s %10s\n", "ratio (engine vs baseline)", "engine", "baseline", "speed");
    for (const auto& [key, times] : m_pairs) {
      if (times.first <= 0 || times.second <= 0) continue;
      std::printf("%-44s %14.1f %14.1f %9.2fx\n", key.c_str(), times.first, times.second,
                  times.second / times.first);
    }
    std::fflush(stdout);
  }

private:
  std::map<std::string, std::pair<double, double>> m_pairs;
};

inline int runMain(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace tavbench

#define TAV_BENCH_MAIN() \
  int main(int argc, char** argv) { return tavbench::runMain(argc, argv); }
