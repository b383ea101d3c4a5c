// Software mixing: the music mixer's mix of 1, 8 and 32 looping stereo streams into one
// 1024-frame buffer at 22050 Hz, from sounds at 22050 Hz and resampled from 11025 and 44100 Hz,
// against SDL 1.2 doing the same mixes: SDL_MixAudio of each stream (after SDL_ConvertAudio to
// 22050 Hz for the resampled cases). The strongest baseline keeps SDL's conversion but mixes
// with SSE2: eight samples at a time scaled by the volume (a 16-bit multiply keeping the high
// half) and summed with signed saturation. "core%" is the share of one core that a second of mixed
// audio costs.
#include <SDL/SDL.h>
#include <emmintrin.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "engine/audio/AudioMusicStreamer.h"
#include "engine/audio/MemorySource.h"
#include "platform/WaveOut.h"

namespace {

constexpr int kFrames = 1024;
constexpr int kSeconds = 4;

// A stereo 16-bit WAVE file of kSeconds at rate, with a changing signal of modest level.
tavbench::SysVector<uint8_t> makeWave(uint32_t rate, uint32_t seed) {
  const uint32_t frames = rate * kSeconds;
  tavbench::SysVector<uint8_t> bytes(44 + size_t(frames) * 4);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&bytes[at], &v, 4); };
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&bytes[at], &v, 2); };
  std::memcpy(&bytes[0], "RIFF", 4);
  put32(4, uint32_t(bytes.size() - 8));
  std::memcpy(&bytes[8], "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, 1);
  put16(22, 2);
  put32(24, rate);
  put32(28, rate * 4);
  put16(32, 4);
  put16(34, 16);
  std::memcpy(&bytes[36], "data", 4);
  put32(40, frames * 4);
  uint32_t x = seed * 2654435761u + 1;
  for (uint32_t i = 0; i < frames * 2; ++i) {
    x = x * 1664525u + 1013904223u;
    const int16_t s = int16_t(int32_t(x >> 16) % 4000);
    std::memcpy(&bytes[44 + size_t(i) * 2], &s, 2);
  }
  return bytes;
}

const uint32_t kRates[] = {22050, 11025, 44100};

struct Sounds {
  tavbench::SysVector<uint8_t> files[3][32];
};
Sounds& sounds() {
  static Sounds* s = [] {
    Sounds* all = new Sounds();
    for (int r = 0; r < 3; ++r)
      for (uint32_t i = 0; i < 32; ++i) all->files[r][i] = makeWave(kRates[r], i + 1);
    return all;
  }();
  return *s;
}

void audioCounters(benchmark::State& state) {
  const double audioSeconds = double(state.iterations()) * kFrames / 22050.0;
  state.counters["core%"] = benchmark::Counter(audioSeconds / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// range(0): streams; range(1): index of the source rate.
void tavMix(benchmark::State& state) {
  const int streams = int(state.range(0));
  const int rate = int(state.range(1));
  waveOutSetManualPump(true);  // the device opens without SDL; nothing plays the buffers
  AudioMusicStreamer* mixer = AudioMusicStreamer::getInstance();
  mixer->setMasterVolume(0.8f);
  for (int i = 0; i < streams; ++i) {
    const auto& file = sounds().files[rate][i];
    const TavWString name(("s" + std::to_string(i)).c_str());
    mixer->addStream(name, new AudioMusicStreamer::MemorySource(file.data(), file.size()), -1, 0.0f);
    mixer->setStreamPlaying(name, true);
  }
  static int16_t out[kFrames * 2];
  for (auto _ : state) {
    mixer->mix(out, kFrames);
    benchmark::DoNotOptimize(out[0]);
  }
  AudioMusicStreamer::freeInstance();
  waveOutSetManualPump(false);
  audioCounters(state);
}

// Adds the 16-bit samples of in, scaled by volume (0 to 1), to out with signed saturation.
void mixSse2(int16_t* out, const int16_t* in, size_t samples, float volume) {
  // x * v as the high half of x * (v * 16384) (which fits a signed 16-bit lane), times four.
  const __m128i half = _mm_set1_epi16(int16_t(volume * 16384.0f + 0.5f));
  size_t i = 0;
  for (; i + 8 <= samples; i += 8) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const __m128i scaled = _mm_slli_epi16(_mm_mulhi_epi16(x, half), 2);
    const __m128i sum = _mm_adds_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i)), scaled);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), sum);
  }
  for (; i < samples; ++i) {
    const int v = out[i] + int(in[i] * volume);
    out[i] = int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
  }
}

template <bool kSse2>
void baseMix(benchmark::State& state) {
  const int streams = int(state.range(0));
  const int rate = int(state.range(1));
  const uint32_t sourceRate = kRates[rate];
  const size_t sourceBytes = size_t(kFrames) * 4 * sourceRate / 22050;  // one buffer's worth of source
  SDL_AudioCVT cvt;
  const bool convert = sourceRate != 22050;
  if (convert && SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 2, int(sourceRate), AUDIO_S16SYS, 2, 22050) < 0) {
    state.SkipWithError("no SDL conversion");
    return;
  }
  tavbench::SysVector<uint8_t> work(convert ? sourceBytes * size_t(cvt.len_mult) : 0);
  std::vector<size_t> position(size_t(streams), 44);
  alignas(16) static uint8_t out[kFrames * 4];
  const int volume = int(SDL_MIX_MAXVOLUME * 0.8f);
  for (auto _ : state) {
    std::memset(out, 0, sizeof out);
    for (int i = 0; i < streams; ++i) {
      const auto& file = sounds().files[rate][i];
      size_t& at = position[size_t(i)];
      if (at + sourceBytes > file.size()) at = 44;
      const uint8_t* src = &file[at];
      at += sourceBytes;
      if (convert) {
        std::memcpy(work.data(), src, sourceBytes);
        cvt.buf = work.data();
        cvt.len = int(sourceBytes);
        SDL_ConvertAudio(&cvt);
        src = work.data();
      }
      if (kSse2) {
        mixSse2(reinterpret_cast<int16_t*>(out), reinterpret_cast<const int16_t*>(src), sizeof out / 2, 0.8f);
      } else {
        SDL_MixAudio(out, src, sizeof out, volume);
      }
    }
    benchmark::DoNotOptimize(out[0]);
  }
  audioCounters(state);
}

void cases(benchmark::internal::Benchmark* b) {
  for (int rate = 0; rate < 3; ++rate)
    for (int streams : {1, 8, 32}) b->Args({streams, rate});
  b->ArgNames({"streams", "rate(22050,11025,44100)"})->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK(tavMix)->Name("tav/mix")->Apply(cases);
BENCHMARK(baseMix<false>)->Name("base/mix")->Apply(cases);
BENCHMARK(tavMix)->Name("tav/mix (SSE2 saturating mix)")->Apply(cases);
BENCHMARK(baseMix<true>)->Name("base/mix (SSE2 saturating mix)")->Apply(cases);

TAV_BENCH_MAIN()
