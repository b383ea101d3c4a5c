// Ogg Vorbis decoding: the engine's oGG decoder (libvorbis synthesis, fetched in the mixer's
// request size) against libvorbisfile's ov_read over the same file in memory.
#include <vorbis/vorbisfile.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "engine/audio/StreamReaderOGG.h"

namespace {

// Times a full decode of one Ogg file, picked by the benchmark argument, through two decoders that
// start from the same bytes in memory. fileBytes does its reading before the timed loop, so disk
// time stays out of the measure. Each timed pass opens a decoder afresh, pulls 16-bit samples
// until none are left and adds up the bytes, which become the throughput. MemoryFile and
// memoryRead feed libvorbisfile from the shared buffer.
const char* const kFiles[] = {"tests/audio/fixtures/long_stereo_22050.ogg", "data/Sound/Theme.ogg",
                              "tests/audio/fixtures/tone_mono_44100.ogg"};

// The index must be 0 to 2, as it is not checked. The bytes stay in a static, so the returned
// reference outlives the call; an empty result is read again next time.
const std::vector<uint8_t>& fileBytes(int64_t index) {
  static std::vector<uint8_t> files[3];
  std::vector<uint8_t>& bytes = files[index];
  if (bytes.empty()) {
    std::ifstream in(std::string(TAV_SOURCE_DIR) + "/" + kFiles[index], std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return bytes;
}

void tavOgg(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = fileBytes(state.range(0));
  size_t total = 0;
  for (auto _ : state) {
    AudioMusicStreamer::MemorySource source(bytes.data(), bytes.size());
    oGG reader;
    if (!reader.open(source)) {
      state.SkipWithError("cannot open");
      return;
    }
    // The mixer's request: 1024 output frames at this rate plus one frame of look-ahead.
    const size_t frameBytes = size_t(reader.getChannels()) * 2;
    // Stereo at 22050 Hz gives 1024 * 4 + 4 = 4100 bytes, mono at 44100 Hz 2048 * 2 + 2 = 4098.
    const size_t request = size_t(1024.0f * float(reader.getSampleRate()) / 22050.0f) * frameBytes + frameBytes;
    int32_t loops = 0;
    int64_t checksum = 0;
    for (;;) {
      size_t got = request;
      const int16_t* samples = reader.fetch(source, got, loops);
      if (!samples) break;
      checksum += samples[0];
      reader.consume(got);
      total += got;
    }
    benchmark::DoNotOptimize(checksum);
  }
  state.SetBytesProcessed(int64_t(total));
}

struct MemoryFile {
  const std::vector<uint8_t>* bytes;
  size_t position;
};

size_t memoryRead(void* out, size_t size, size_t count, void* user) {
  MemoryFile& f = *static_cast<MemoryFile*>(user);
  const size_t left = f.bytes->size() - f.position;
  size_t n = size * count < left ? size * count : left;
  std::memcpy(out, f.bytes->data() + f.position, n);
  f.position += n;
  return size ? n / size : 0;
}

void baseOvRead(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = fileBytes(state.range(0));
  size_t total = 0;
  char buffer[4096];
  for (auto _ : state) {
    MemoryFile file{&bytes, 0};
    // Without a seek callback libvorbisfile treats the data as a stream and decodes straight
    // through; without a close callback ov_clear leaves the MemoryFile alone.
    ov_callbacks callbacks = {memoryRead, nullptr, nullptr, nullptr};
    OggVorbis_File vf;
    if (ov_open_callbacks(&file, &vf, nullptr, 0, callbacks) != 0) {
      state.SkipWithError("cannot open");
      return;
    }
    int section = 0;
    long got;
    int64_t checksum = 0;
    // Little-endian, two-byte, signed samples. ov_read gives 0 at the end and a negative value on
    // an error, and either ends the pass.
    while ((got = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section)) > 0) {
      checksum += buffer[0];
      total += size_t(got);
    }
    benchmark::DoNotOptimize(checksum);
    ov_clear(&vf);
  }
  state.SetBytesProcessed(int64_t(total));
}

}  // namespace

// Arguments: 0 a 6-second stereo tone at 22050 Hz, 1 the sample music (stereo, 22050 Hz),
// 2 a mono tone at 44100 Hz.
BENCHMARK(tavOgg)->Name("tav/ogg decode file")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(baseOvRead)->Name("base/ogg decode file")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

TAV_BENCH_MAIN()
