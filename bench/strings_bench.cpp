// Engine text against outside baselines: TavWString building and equality against
// std::u16string, UTF-8 to UTF-16 against iconv, number text against std::to_chars / strtol.
#include <iconv.h>

#include <charconv>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "engine/core/text/TavWString.h"
#include "engine/core/text/Utf.h"

namespace {

const std::string& sampleUtf8() {
  static const std::string text = [] {
    std::string t;
    for (int i = 0; i < 64; ++i) t += "Caf\xC3\xA9 na\xC3\xAFve \xE2\x82\xAC" "42 \xF0\x9F\x98\x80 plain ascii words; ";
    return t;
  }();
  return text;
}

const std::vector<uint16_t>& sampleUnits() {
  static const std::vector<uint16_t> units = [] {
    const std::string& t = sampleUtf8();
    std::vector<uint16_t> u(t.size() + 1);
    u.resize(utf8ToUtf16(t.data(), t.size(), u.data()));
    return u;
  }();
  return units;
}

const char* kName = "Interface/MainMenu/ButtonPlay";

void tavBuild(benchmark::State& state) {
  const auto& u = sampleUnits();
  for (auto _ : state) {
    TavWString s(u.data(), static_cast<uint32_t>(u.size()));
    benchmark::DoNotOptimize(s.units());
  }
}
void baseBuild(benchmark::State& state) {
  const auto& u = sampleUnits();
  for (auto _ : state) {
    std::u16string s(reinterpret_cast<const char16_t*>(u.data()), u.size());
    benchmark::DoNotOptimize(s.data());
  }
}

void tavEqual(benchmark::State& state) {
  TavWString a(kName), b(kName);
  for (auto _ : state) {
    benchmark::DoNotOptimize(a == b);
    benchmark::ClobberMemory();
  }
}
void baseEqual(benchmark::State& state) {
  std::string n(kName);
  std::u16string a(n.begin(), n.end()), b(n.begin(), n.end());
  for (auto _ : state) {
    benchmark::DoNotOptimize(a == b);
    benchmark::ClobberMemory();
  }
}

void tavUtf8ToUtf16(benchmark::State& state) {
  const std::string& t = sampleUtf8();
  std::vector<uint16_t> out(t.size() + 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(utf8ToUtf16(t.data(), t.size(), out.data()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.size()));
}
void baseIconv(benchmark::State& state) {
  const std::string& t = sampleUtf8();
  std::vector<char> out(t.size() * 2 + 4);
  iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    state.SkipWithError("iconv_open failed");
    return;
  }
  for (auto _ : state) {
    char* in = const_cast<char*>(t.data());
    size_t inLeft = t.size(), outLeft = out.size();
    char* o = out.data();
    iconv(cd, &in, &inLeft, &o, &outLeft);
    benchmark::DoNotOptimize(o);
    benchmark::ClobberMemory();
  }
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.size()));
}

void tavIntToText(benchmark::State& state) {
  int32_t v = -123456789;
  for (auto _ : state) {
    TavWString s = TavWString::fromInt(v);
    benchmark::DoNotOptimize(s.units());
    v += 7919;
  }
}
void baseIntToText(benchmark::State& state) {
  int32_t v = -123456789;
  for (auto _ : state) {
    char buffer[16];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    std::u16string s(buffer, r.ptr);  // the engine's result is UTF-16 text too
    benchmark::DoNotOptimize(s.data());
    v += 7919;
  }
}

void tavTextToInt(benchmark::State& state) {
  TavWString s("-123456789");
  for (auto _ : state) benchmark::DoNotOptimize(s.toInt());
}
void baseTextToInt(benchmark::State& state) {
  const char* s = "-123456789";
  for (auto _ : state) benchmark::DoNotOptimize(std::strtol(s, nullptr, 10));
}

}  // namespace

BENCHMARK(tavBuild)->Name("tav/wstring build (3.5k units)");
BENCHMARK(baseBuild)->Name("base/wstring build (3.5k units)");
BENCHMARK(tavEqual)->Name("tav/wstring equality (29 units)");
BENCHMARK(baseEqual)->Name("base/wstring equality (29 units)");
BENCHMARK(tavUtf8ToUtf16)->Name("tav/utf8 to utf16");
BENCHMARK(baseIconv)->Name("base/utf8 to utf16");
BENCHMARK(tavIntToText)->Name("tav/int to text");
BENCHMARK(baseIntToText)->Name("base/int to text");
BENCHMARK(tavTextToInt)->Name("tav/text to int");
BENCHMARK(baseTextToInt)->Name("base/text to int");

TAV_BENCH_MAIN()
