// JSON parse and write throughput: the engine's JOM reader and writer against nlohmann::json,
// RapidJSON and (parsing only) simdjson on the same documents: a small profile-like file and
// files of mixed content of about 64 KB, 1 MB and 8 MB. The baselines allocate with the
// process's malloc. RapidJSON builds a fresh document each iteration on its own pool allocator;
// simdjson reuses one parser (its documented use), so its row is the cost of a parse alone.
#include <cstdio>
#include <random>
#include <string>

#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <simdjson.h>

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

// About bytes long: objects with strings, integers, fractions, booleans and nested arrays.
std::string largeDocument(size_t bytes) {
  std::mt19937 rng(42);
  std::string s = "{\"items\":[";
  int i = 0;
  while (s.size() < bytes) {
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

enum Document { kProfile, k64KB, k1MB, k8MB, kDocumentCount };
const char* const kNames[kDocumentCount] = {"profile", "64KB", "1MB", "8MB"};

const std::string& document(int which) {
  static const std::string texts[kDocumentCount] = {profileDocument(), largeDocument(64000), largeDocument(1000000),
                                                    largeDocument(8000000)};
  return texts[which];
}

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

void rapidParse(benchmark::State& state, int which) {
  const std::string& text = document(which);
  for (auto _ : state) {
    rapidjson::Document doc;
    doc.Parse(text.data(), text.size());
    if (doc.HasParseError()) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(doc.MemberCount());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void simdParse(benchmark::State& state, int which) {
  const std::string& text = document(which);
  const simdjson::padded_string padded(text);
  simdjson::dom::parser parser;
  for (auto _ : state) {
    simdjson::dom::element root;
    if (parser.parse(padded).get(root) != simdjson::SUCCESS) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(root);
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

void rapidWrite(benchmark::State& state, int which) {
  rapidjson::Document doc;
  doc.Parse(document(which).c_str());
  size_t bytes = 0;
  for (auto _ : state) {
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    doc.Accept(writer);
    bytes = out.GetSize();
    benchmark::DoNotOptimize(out.GetString());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

// RapidJSON writing UTF-16 text from its UTF-8 document (the same transcoding the engine's UTF-16
// writer does the other way round).
void rapidWriteWide(benchmark::State& state, int which) {
  rapidjson::Document doc;
  doc.Parse(document(which).c_str());
  using WideBuffer = rapidjson::GenericStringBuffer<rapidjson::UTF16<>>;
  for (auto _ : state) {
    WideBuffer out;
    rapidjson::Writer<WideBuffer, rapidjson::UTF8<>, rapidjson::UTF16<>> writer(out);
    doc.Accept(writer);
    benchmark::DoNotOptimize(out.GetString());
  }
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

// A row pair: the engine against one baseline under the case name "NAME (BASELINE)". Rows on
// documents of 1 MB and more take ten iterations a repetition.
void pair(const std::string& name, const char* baseline, void (*tav)(benchmark::State&, int),
          void (*base)(benchmark::State&, int), int which) {
  const std::string key = name + "_" + kNames[which] + " (" + baseline + ")";
  auto* t = benchmark::RegisterBenchmark(("tav/" + key).c_str(), tav, which);
  auto* b = benchmark::RegisterBenchmark(("base/" + key).c_str(), base, which);
  if (which >= k1MB) {
    tavbench::slowRow(t);
    tavbench::slowRow(b);
  }
}

int registerAll() {
  for (int which : {kProfile, k1MB}) {
    pair("parse", "nlohmann", tavParse, baseParse, which);
    pair("parse", "RapidJSON", tavParse, rapidParse, which);
    pair("parse", "simdjson", tavParse, simdParse, which);
    pair("write_utf16", "nlohmann UTF-8", tavWriteWide, baseWrite, which);
    pair("write_utf16", "RapidJSON", tavWriteWide, rapidWriteWide, which);
  }
  for (int which : {kProfile, k64KB, k1MB, k8MB}) {
    if (which != k64KB && which != k8MB) pair("write", "nlohmann", tavWrite, baseWrite, which);
    pair("write", "RapidJSON", tavWrite, rapidWrite, which);
  }
  return 0;
}
const int kRegistered = registerAll();

}  // namespace

TAV_BENCH_MAIN()
