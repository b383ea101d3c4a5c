#pragma once
// Shared helpers of the mixer and manager tests: WAVE sounds built from sample lists, and a
// fixture that runs both mixers on the waveOut layer's manual pump, so every buffer the devices
// play is seen sample by sample on the test thread.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/audio/AudioFxStreamer.h"
#include "engine/audio/AudioMusicStreamer.h"
#include "engine/audio/MemorySource.h"
#include "platform/WaveOut.h"
#include "tests/audio/AudioTestSupport.h"

namespace audiotest {

// A 16-bit PCM WAVE file of these interleaved samples.
inline std::vector<uint8_t> wave(uint32_t channels, uint32_t rate, const std::vector<int16_t>& samples) {
  std::string data;
  for (int16_t s : samples) putLE16(data, uint16_t(s));
  return bytesOf(riff(chunk("fmt ", fmtContents(1, channels, rate, 16)) + chunk("data", data)));
}
// `frames` mono samples, sample i = (i * 7 + 1) mod 32768 (no two neighbours alike).
inline std::vector<int16_t> rampSamples(size_t frames) {
  std::vector<int16_t> s(frames);
  for (size_t i = 0; i < frames; ++i) s[i] = int16_t((i * 7 + 1) & 0x7FFF);
  return s;
}
inline std::vector<int16_t> constantSamples(size_t samples, int16_t value) {
  return std::vector<int16_t>(samples, value);
}

class MixerTest : public ::testing::Test {
protected:
  static constexpr uint32_t kFrames = AudioMusicStreamer::kBufferFrames;

  void SetUp() override { ASSERT_TRUE(waveOutSetManualPump(true)); }
  void TearDown() override {
    AudioFxStreamer::freeInstance();
    AudioMusicStreamer::freeInstance();
    EXPECT_TRUE(waveOutSetManualPump(false)) << "a device was left open";
  }

  // The bytes of a sound, kept alive for the test (streams borrow them).
  const std::vector<uint8_t>& keep(std::vector<uint8_t> bytes) {
    m_sounds.push_back(std::move(bytes));
    return m_sounds.back();
  }
  static Source* sourceOf(const std::vector<uint8_t>& bytes) { return new Source(bytes.data(), bytes.size()); }
  bool add(AudioMusicStreamer* mixer, const char* name, const std::vector<uint8_t>& bytes, int32_t loops = 0,
           float fadeIn = 0.0f, bool play = true) {
    const bool added = mixer->addStream(TavWString(name), sourceOf(bytes), loops, fadeIn);
    if (play) mixer->setStreamPlaying(TavWString(name), true);
    return added;
  }

  // One buffer as the device plays it (interleaved stereo, kFrames frames).
  static std::vector<int16_t> pump() {
    std::vector<int16_t> out(size_t(kFrames) * 2, 12345);
    EXPECT_TRUE(waveOutPumpManual(out.data(), kFrames));
    return out;
  }
  // Plays the four buffers a new device was primed with.
  static void pumpPrimed() {
    for (int i = 0; i < 4; ++i) pump();
  }
  static std::vector<int16_t> left(const std::vector<int16_t>& stereo) {
    std::vector<int16_t> l(stereo.size() / 2);
    for (size_t i = 0; i < l.size(); ++i) l[i] = stereo[2 * i];
    return l;
  }
  static bool silent(const std::vector<int16_t>& samples) {
    for (int16_t s : samples)
      if (s != 0) return false;
    return true;
  }

private:
  std::deque<std::vector<uint8_t>> m_sounds;  // references stay valid as it grows
};

}  // namespace audiotest
