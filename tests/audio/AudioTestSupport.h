#pragma once
// Shared helpers of the decoder tests: fixture files, WAVE files built in memory, decoding a
// whole sound through fetch and consume.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/MemorySource.h"
#include "engine/audio/StreamReader.h"

namespace audiotest {

using Source = AudioMusicStreamer::MemorySource;
using Reader = AudioMusicStreamer::StreamReader;

inline std::vector<uint8_t> readFixture(const std::string& name) {
  std::ifstream in(std::string(TAV_AUDIO_FIXTURES) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void putLE16(std::string& s, uint32_t v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}
inline void putLE32(std::string& s, uint32_t v) {
  putLE16(s, v & 0xFFFF);
  putLE16(s, v >> 16);
}
inline std::string chunk(const char* id, const std::string& contents, bool pad = true) {
  std::string s(id, 4);
  putLE32(s, uint32_t(contents.size()));
  s += contents;
  if (pad && (contents.size() & 1)) s += '\0';
  return s;
}
// A "fmt " chunk's contents (16 bytes).
inline std::string fmtContents(uint32_t tag, uint32_t channels, uint32_t rate, uint32_t bits) {
  std::string s;
  putLE16(s, tag);
  putLE16(s, channels);
  putLE32(s, rate);
  putLE32(s, rate * channels * bits / 8);
  putLE16(s, channels * bits / 8);
  putLE16(s, bits);
  return s;
}
inline std::string riff(const std::string& chunks, const char* form = "WAVE") {
  std::string s = "RIFF";
  putLE32(s, uint32_t(4 + chunks.size()));
  return s + std::string(form, 4) + chunks;
}
// `frames` frames of a pattern no two frames share: sample i is (i * 7 + 1) & 0x7FFF.
inline std::string ramp(size_t samples) {
  std::string s;
  for (size_t i = 0; i < samples; ++i) putLE16(s, uint32_t((i * 7 + 1) & 0x7FFF));
  return s;
}
inline std::vector<uint8_t> bytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

struct Opened {
  std::vector<uint8_t> bytes;
  std::unique_ptr<Source> source;
  std::unique_ptr<Reader> reader;
  bool opened = false;
};
// Chooses a decoder by the bytes and opens it.
inline Opened openSound(std::vector<uint8_t> bytes) {
  Opened o;
  o.bytes = std::move(bytes);
  o.source.reset(new Source(o.bytes.data(), o.bytes.size()));
  o.reader.reset(Reader::createFor(o.bytes.data(), o.bytes.size()));
  o.opened = o.reader->open(*o.source);
  return o;
}

// Fetches requests of `request` bytes until one returns nothing; the samples in order.
inline std::vector<int16_t> decodeAll(Reader& reader, Source& source, size_t request, int32_t loops = 0) {
  std::vector<int16_t> out;
  for (;;) {
    size_t bytes = request;
    const int16_t* p = reader.fetch(source, bytes, loops);
    if (!p) break;
    EXPECT_LE(bytes, request);
    out.insert(out.end(), p, p + bytes / 2);
    reader.consume(bytes);
  }
  return out;
}

}  // namespace audiotest
