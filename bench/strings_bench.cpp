// Engine text against outside baselines: TavWString building and equality against
// std::u16string (on the system allocator) and memcmp, UTF-8 to UTF-16 against iconv and ICU,
// number text against std::to_chars into a stack buffer and into a new u16string, and std::from_chars.
#include <iconv.h>
#include <unicode/ustring.h>

#include <charconv>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "engine/core/text/TavWString.h"
#include "engine/core/text/Utf.h"

namespace {

// 64 times a line of 37 UTF-16 units (43 bytes of UTF-8, a surrogate pair among them): 2368 units,
// 2752 bytes.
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
    tavbench::SysU16String s(reinterpret_cast<const char16_t*>(u.data()), u.size());
    benchmark::DoNotOptimize(s.data());
  }
}

// kName and the same text with its last unit changed: equal strings compare every unit, unequal
// ones of the same length are told apart by the engine's cached hashes once both are known.
TavWString wide(const char* text) { return TavWString(text); }
tavbench::SysU16String sysWide(const char* text) {
  std::string n(text);
  return tavbench::SysU16String(n.begin(), n.end());
}
const char* kOtherName = "Interface/MainMenu/ButtonPlaY";

void tavEqual(benchmark::State& state, const char* other) {
  TavWString a = wide(kName), b = wide(other);
  a.getHash();  // as a map key's or a looked-up name's hash is
  b.getHash();
  for (auto _ : state) {
    benchmark::DoNotOptimize(a == b);
    benchmark::ClobberMemory();
  }
}
void baseEqual(benchmark::State& state, const char* other) {
  tavbench::SysU16String a = sysWide(kName), b = sysWide(other);
  for (auto _ : state) {
    benchmark::DoNotOptimize(a == b);
    benchmark::ClobberMemory();
  }
}
// The bare comparison of two unit arrays of known, equal length.
void baseMemcmp(benchmark::State& state, const char* other) {
  tavbench::SysU16String a = sysWide(kName), b = sysWide(other);
  const size_t bytes = (a.size() + 1) * sizeof(char16_t);
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::memcmp(a.c_str(), b.c_str(), bytes) == 0);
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

void baseIcu(benchmark::State& state) {
  const std::string& t = sampleUtf8();
  std::vector<UChar> out(t.size() + 1);
  for (auto _ : state) {
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    // Malformed bytes become U+FFFD, as in the engine's decoder.
    u_strFromUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, t.data(),
                         static_cast<int32_t>(t.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) state.SkipWithError("u_strFromUTF8WithSub failed");
    benchmark::DoNotOptimize(length);
    benchmark::ClobberMemory();
  }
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
    benchmark::DoNotOptimize(buffer);
    benchmark::DoNotOptimize(r.ptr);
    v += 7919;
  }
}

// to_chars building what the engine builds: a new UTF-16 string of the digits.
void baseIntToU16String(benchmark::State& state) {
  int32_t v = -123456789;
  for (auto _ : state) {
    char buffer[16];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    tavbench::SysU16String s(buffer, r.ptr);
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
  const size_t length = std::strlen(s);
  for (auto _ : state) {
    benchmark::DoNotOptimize(s);  // the text is not a constant to the compiler
    int32_t value = 0;
    std::from_chars(s, s + length, value);
    benchmark::DoNotOptimize(value);
  }
}

}  // namespace

BENCHMARK(tavBuild)->Name("tav/wstring build (2.4k units)");
BENCHMARK(baseBuild)->Name("base/wstring build (2.4k units)");
BENCHMARK_CAPTURE(tavEqual, equal, kName)->Name("tav/wstring equal (29 units, u16string ==)");
BENCHMARK_CAPTURE(baseEqual, equal, kName)->Name("base/wstring equal (29 units, u16string ==)");
BENCHMARK_CAPTURE(tavEqual, equal, kName)->Name("tav/wstring equal (29 units, memcmp)");
BENCHMARK_CAPTURE(baseMemcmp, equal, kName)->Name("base/wstring equal (29 units, memcmp)");
BENCHMARK_CAPTURE(tavEqual, unequal, kOtherName)->Name("tav/wstring unequal last unit (29 units, u16string ==)");
BENCHMARK_CAPTURE(baseEqual, unequal, kOtherName)->Name("base/wstring unequal last unit (29 units, u16string ==)");
BENCHMARK_CAPTURE(tavEqual, unequal, kOtherName)->Name("tav/wstring unequal last unit (29 units, memcmp)");
BENCHMARK_CAPTURE(baseMemcmp, unequal, kOtherName)->Name("base/wstring unequal last unit (29 units, memcmp)");
BENCHMARK(tavUtf8ToUtf16)->Name("tav/utf8 to utf16 (iconv)");
BENCHMARK(baseIconv)->Name("base/utf8 to utf16 (iconv)");
BENCHMARK(tavUtf8ToUtf16)->Name("tav/utf8 to utf16 (ICU)");
BENCHMARK(baseIcu)->Name("base/utf8 to utf16 (ICU)");
BENCHMARK(tavIntToText)->Name("tav/int to text (to_chars, stack buffer)");
BENCHMARK(baseIntToText)->Name("base/int to text (to_chars, stack buffer)");
BENCHMARK(tavIntToText)->Name("tav/int to text (to_chars, new u16string)");
BENCHMARK(baseIntToU16String)->Name("base/int to text (to_chars, new u16string)");
BENCHMARK(tavTextToInt)->Name("tav/text to int (from_chars)");
BENCHMARK(baseTextToInt)->Name("base/text to int (from_chars)");

TAV_BENCH_MAIN()
