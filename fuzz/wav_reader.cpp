// The WAVE decoder on arbitrary bytes: open, then decode the whole sound twice (one loop) in
// requests of varying size. Whatever opens has a playable format, every slice lies inside the
// data, holds whole frames and never more than the request.
#include <cstring>

#include "engine/audio/StreamReaderWAV.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavFuzzInit();
  AudioMusicStreamer::MemorySource source(data, size);
  wAV reader;
  if (!reader.open(source)) return 0;
  const int32_t channels = reader.getChannels();
  TAV_FUZZ_CHECK(channels == 1 || channels == 2);
  TAV_FUZZ_CHECK(reader.getSampleRate() >= wAV::kMinSampleRate && reader.getSampleRate() <= wAV::kMaxSampleRate);
  TAV_FUZZ_CHECK(reader.getDataSize() <= size);
  const size_t frameBytes = size_t(channels) * 2;
  int32_t loops = 2;
  size_t total = 0;
  for (size_t i = 0; i < 100000 && loops != 0; ++i) {
    const size_t request = (1 + (i * 37) % 300) * frameBytes;
    size_t bytes = request;
    const int16_t* samples = reader.fetch(source, bytes, loops);
    if (!samples) {
      TAV_FUZZ_CHECK(bytes == 0);
      continue;
    }
    const uint8_t* p = reinterpret_cast<const uint8_t*>(samples);
    TAV_FUZZ_CHECK(bytes > 0 && bytes <= request && bytes % frameBytes == 0);
    TAV_FUZZ_CHECK(p >= data && p + bytes <= data + size);
    reader.consume(bytes);
    total += bytes;
  }
  TAV_FUZZ_CHECK(loops == 0);
  TAV_FUZZ_CHECK(total == 2 * reader.getDataSize());
  return 0;
}
