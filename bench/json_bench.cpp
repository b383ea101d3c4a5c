// JSON parse and write throughput: the engine's JOM reader and writer against nlohmann::json on
// the same documents, a small profile-like file and a 1 MB file of mixed content. nlohmann::json
// allocates with the system allocator.
#include <cstdio>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "bench/BenchRatio.h"
#include "engine/files/JOM.h"

namespace {

// nlohmann::json with every string, array and object on the system allocator.
using SysJson = nlohmann::basic_json<std::map, std::vector, tavbench::SysString, bool, std::int64_t, std::uint64_t,
                                     double, tavbench::SystemAllocator>;

// Options and five profiles with a free-form progress object each, as the game saves them.
std::string profileDocument() {
  std::string s = "{\"curprofile\":2,\"fullscreen\":1,\"gamma\":0.5,\"language\":\"en\",\"musicvol\":0.8,"
                  "\"profiles\":[";
  for (int p = 0; p < 5; ++p) {
    if (p) s += ",";
    s += "{\"name\":\"Player " + std::to_string(p) + "\",\"data\":{\"chapter\":" + std::to_string(p) +
         ",\"hints\":3,\"score\":" + std::to_string(1000 * p + 17) + ",\"scenes\":[";
    for (int i = 0; i < 12; ++i) s += (i ? "," : "") + std::string("{\"done\":true,\"time\":") + std::to_string(60 + i) + ".5}";
    s += "],\"journal\":\"page \\\"one\\\" \\u00e9\"}}";
  }
  s += "],\"quality\":1,\"sfxvol\":0.7}";
  return s;
}

// About 1 MB: objects with strings, integers, fractions, booleans and nested arrays.
std::string largeDocument() {
  std::mt19937 rng(42);
  std::string s = "{\"items\":[";
  int i = 0;
  while (s.size() < 1000000) {
    if (i) s += ",";
    char number[64];
    std::snprintf(number, sizeof number, "%.6f", (rng() % 1000000) / 997.0);
    s += "{\"id\":" + std::to_string(i) + ",\"name\":\"item-" + std::to_string(rng() % 100000) +
         " caf\xC3\xA9\",\"value\":" + number + ",\"count\":" + std::to_string(rng() % 5000) +
         ",\"on\":" + (rng() & 1 ? "true" : "false") + ",\"tags\":[\"a\",\"bb\",\"ccc\"],\"pos\":[" +
         std::to_string(rng() % 1024) + "," + std::to_string(rng() % 768) + "]}";
    ++i;
  }
  s += "],\"version\":3}";
  return s;
}

const std::string& document(int which) {
  static const std::string small = profileDocument();
  static const std::string large = largeDocument();
  return which ? large : small;
}

const char* kNames[] = {"profile", "1MB"};

void tavParse(benchmark::State& state, int which) {
  const std::string& text = document(which);
  for (auto _ : state) {
    JOM doc;
    JOM::StringReader reader(text.data(), text.size());
    if (!doc.parse(reader)) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(doc.getRoot());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void baseParse(benchmark::State& state, int which) {
  const std::string& text = document(which);
  for (auto _ : state) {
    SysJson doc = SysJson::parse(text);
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void tavWrite(benchmark::State& state, int which) {
  const std::string& text = document(which);
  JOM doc;
  JOM::StringReader reader(text.data(), text.size());
  doc.parse(reader);
  size_t bytes = 0;
  for (auto _ : state) {
    TavArray<char> out;
    doc.getRoot()->toJSONUtf8(out);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void baseWrite(benchmark::State& state, int which) {
  SysJson doc = SysJson::parse(document(which));
  size_t bytes = 0;
  for (auto _ : state) {
    tavbench::SysString out = doc.dump();
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

// The UTF-16 form the game keeps (JOM::Object::toJSON) against the same baseline.
void tavWriteWide(benchmark::State& state, int which) {
  const std::string& text = document(which);
  JOM doc;
  JOM::StringReader reader(text.data(), text.size());
  doc.parse(reader);
  for (auto _ : state) {
    TavWString* out = doc.getRoot()->toJSON();
    benchmark::DoNotOptimize(out);
    delete out;
  }
}

int registerAll() {
  for (int which = 0; which < 2; ++which) {
    std::string n = kNames[which];
    benchmark::RegisterBenchmark(("tav/parse_" + n).c_str(), tavParse, which);
    benchmark::RegisterBenchmark(("base/parse_" + n).c_str(), baseParse, which);
    benchmark::RegisterBenchmark(("tav/write_" + n).c_str(), tavWrite, which);
    benchmark::RegisterBenchmark(("base/write_" + n).c_str(), baseWrite, which);
    benchmark::RegisterBenchmark(("tav/write_utf16_" + n).c_str(), tavWriteWide, which);
    benchmark::RegisterBenchmark(("base/write_utf16_" + n).c_str(), baseWrite, which);
  }
  return 0;
}
const int kRegistered = registerAll();

}  // namespace

TAV_BENCH_MAIN()
