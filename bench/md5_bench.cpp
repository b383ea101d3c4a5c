// TavMD5 against OpenSSL's MD5 on 1 MB and 64 MB.
#include <openssl/md5.h>

#include <vector>

#include "bench/BenchRatio.h"
#include "engine/core/math/MD5.h"

namespace {
// Returns a shared buffer of at least the requested size. It only grows, so after a 64 MB request
// a 1 MB request still gets all 64 MB; callers must hash their own byte count, not the vector's
// size.
const std::vector<unsigned char>& data(size_t bytes) {
  static std::vector<unsigned char> buffer;
  if (buffer.size() < bytes) {
    buffer.resize(bytes);
    // Restarting from a fixed seed at each growth gives both rows the same input, and a longer
    // buffer begins with the same bytes as a shorter one.
    uint32_t x = 12345;
    for (auto& b : buffer) {
      x = x * 1664525u + 1013904223u;
      // The top byte is used because the low bits of a power-of-two modulus generator repeat after
      // short periods.
      b = static_cast<unsigned char>(x >> 24);
    }
  }
  return buffer;
}

void tavMd5(benchmark::State& state) {
  // The argument counts binary megabytes: 1 becomes 1048576 bytes.
  const size_t bytes = static_cast<size_t>(state.range(0)) << 20;
  const auto& d = data(bytes);
  uint8_t digest[16];
  for (auto _ : state) {
    TavMD5 md5;
    md5.update(d.data(), bytes);
    md5.final(digest);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
void baseMd5(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(state.range(0)) << 20;
  const auto& d = data(bytes);
  unsigned char digest[16];
  for (auto _ : state) {
    // The context is set up anew in each iteration, as in the engine's row, so both timings
    // include initialisation and finalisation.
    MD5_CTX ctx;
    MD5_Init(&ctx);
    MD5_Update(&ctx, d.data(), bytes);
    MD5_Final(digest, &ctx);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
}  // namespace

BENCHMARK(tavMd5)->Name("tav/md5 MB")->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(baseMd5)->Name("base/md5 MB")->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(tavMd5)->Name("tav/md5 MB")->Arg(64)->Iterations(tavbench::kSlowRowIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(baseMd5)->Name("base/md5 MB")->Arg(64)->Iterations(tavbench::kSlowRowIterations)->Unit(benchmark::kMillisecond);

TAV_BENCH_MAIN()
