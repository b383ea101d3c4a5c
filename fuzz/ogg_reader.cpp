// The Ogg Vorbis decoder on arbitrary bytes: open, then decode the sound twice (one loop) in
// requests of varying size. Whatever opens has a playable format; every fetch returns whole
// frames, never more than the request, and the output buffer stays within the request plus
// the largest packet.
#include "engine/audio/StreamReaderOGG.h"
#include "fuzz/FuzzSupport.h"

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
