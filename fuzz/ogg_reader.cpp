// The Ogg Vorbis decoder on arbitrary bytes: open, then decode the sound twice (one loop) in
// requests of varying size. Whatever opens has a playable format; every fetch returns whole
// frames, never more than the request, and the output buffer stays within the request plus
// the largest packet.
#include "engine/audio/StreamReaderOGG.h"
#include "fuzz/FuzzSupport.h"

// Ogg pages carry a CRC, so nearly every mutation would be a page libogg drops at once. The
// mutator below mends the CRC of every whole page after libFuzzer's own mutation, so the
// mutations reach the Vorbis headers and packets.
extern "C" __attribute__((weak)) size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

uint32_t oggCrc(const uint8_t* p, size_t n) {
  static uint32_t table[256];
  if (!table[1]) {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
      table[i] = r;
    }
  }
  uint32_t crc = 0;
  for (size_t i = 0; i < n; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ p[i]) & 0xFF];
  return crc;
}

void mendPageCrcs(uint8_t* data, size_t size) {
  size_t at = 0;
  while (at + 27 <= size) {
    if (data[at] != 'O' || data[at + 1] != 'g' || data[at + 2] != 'g' || data[at + 3] != 'S') {
      ++at;
      continue;
    }
    const size_t segments = data[at + 26];
    if (at + 27 + segments > size) return;
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += data[at + 27 + i];
    const size_t length = 27 + segments + body;
    if (at + length > size) return;
    data[at + 22] = data[at + 23] = data[at + 24] = data[at + 25] = 0;
    const uint32_t crc = oggCrc(data + at, length);
    for (int i = 0; i < 4; ++i) data[at + 22 + size_t(i)] = uint8_t(crc >> (8 * i));
    at += length;
  }
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int /*seed*/) {
  if (!LLVMFuzzerMutate) return size;
  size = LLVMFuzzerMutate(data, size, maxSize);
  mendPageCrcs(data, size);
  return size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavFuzzInit();
  AudioMusicStreamer::MemorySource source(data, size);
  oGG reader;
  if (!reader.open(source)) return 0;
  const int32_t channels = reader.getChannels();
  TAV_FUZZ_CHECK(channels == 1 || channels == 2);
  TAV_FUZZ_CHECK(reader.getSampleRate() >= oGG::kMinSampleRate && reader.getSampleRate() <= oGG::kMaxSampleRate);
  const size_t frameBytes = size_t(channels) * 2;
  int32_t loops = 2;
  // A few seconds of sound at most: a fuzzed stream can be long, the checks are the same.
  size_t total = 0;
  for (size_t i = 0; i < 20000 && loops != 0 && total < (size_t(1) << 22); ++i) {
    const size_t request = (1 + (i * 53) % 2100) * frameBytes;
    size_t bytes = request;
    const int16_t* samples = reader.fetch(source, bytes, loops);
    if (!samples) {
      TAV_FUZZ_CHECK(bytes == 0);
      continue;
    }
    TAV_FUZZ_CHECK(bytes > 0 && bytes <= request && bytes % frameBytes == 0);
    volatile int16_t first = samples[0], last = samples[bytes / 2 - 1];
    (void)first;
    (void)last;
    // Vorbis blocks hold at most 8192 samples per channel, half of which a packet yields.
    TAV_FUZZ_CHECK(reader.getCapacity() <= 2100 * frameBytes + 8192 * frameBytes);
    reader.consume(bytes);
    total += bytes;
  }
  return 0;
}
