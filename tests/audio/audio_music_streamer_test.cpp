// The software mixers on the waveOut layer's manual pump: every buffer the device plays is
// checked sample by sample. A new device plays the four buffers it was primed with first, and a
// change made after pump k is heard from pump k + 5 on (four buffers are always queued, mixed
// before the change).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

#include "tests/audio/MixerTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScopedEnv.h"

using namespace audiotest;

namespace {

// Shared access for the music mixer tests. The instance is fetched anew at each use because some
// tests free it between cases, and the next getInstance() then has to build a fresh one with its
// own device.
class Mixer : public MixerTest {
protected:
  AudioMusicStreamer* music() { return AudioMusicStreamer::getInstance(); }
  // The four buffers already queued when a change is made, then the first that hears it.
  static std::vector<int16_t> pumpPastQueue() {
    for (int i = 0; i < 4; ++i) pump();
    return pump();
  }
};

TEST_F(Mixer, ANewDevicePlaysFourPrimedBuffersWithoutTheNewStream) {
  // Eight buffers of ramp, so the stream cannot run out while its first buffer waits behind the
  // primed ones.
  const auto& sound = keep(wave(1, 22050, rampSamples(8 * 1024)));
  EXPECT_FALSE(music()->isDeviceOpen());
  ASSERT_TRUE(add(music(), "a", sound));
  EXPECT_TRUE(music()->isDeviceOpen());
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(silent(pump())) << "primed buffer " << i;
  const std::vector<int16_t> first = pump();
  const std::vector<int16_t> ramp = rampSamples(1024);
  // Output is interleaved stereo: a mono source must appear unchanged in both the even (left) and
  // odd (right) slots.
  for (uint32_t i = 0; i < kFrames; ++i) {
    ASSERT_EQ(first[2 * i], ramp[i]) << i;
    ASSERT_EQ(first[2 * i + 1], ramp[i]) << i;
  }
}

TEST_F(Mixer, AStreamAtTheOutputRateGivesEveryFrameOnceAcrossBuffers) {
  // 10740 frames: ten full buffers, then 500 frames of an eleventh. The twelve buffers collected
  // below hold 12288 frames, so the tail of the eleventh and the whole twelfth must be zero.
  const size_t frames = 10 * 1024 + 500;
  const std::vector<int16_t> ramp = rampSamples(frames);
  const auto& sound = keep(wave(1, 22050, ramp));
  ASSERT_TRUE(add(music(), "a", sound));
  pumpPrimed();
  std::vector<int16_t> played;
  for (int b = 0; b < 12; ++b) {
    const std::vector<int16_t> l = left(pump());
    played.insert(played.end(), l.begin(), l.end());
  }
  for (size_t i = 0; i < frames; ++i) ASSERT_EQ(played[i], ramp[i]) << "frame " << i;
  for (size_t i = frames; i < played.size(); ++i) ASSERT_EQ(played[i], 0) << "frame " << i;
  EXPECT_FALSE(music()->hasStream(TavWString("a"))) << "removed once its data ran out";
}

// Checks the mixer against a linear interpolation worked out from the absolute output frame, not
// from a running position. An error at a buffer boundary, such as a dropped fraction or a repeated
// frame, would therefore show from the second buffer on.
TEST_F(Mixer, ResamplingCarriesThePositionFromBufferToBuffer) {
  struct Case {
    uint32_t rate;
    uint32_t channels;
  } cases[] = {{11025, 1}, {11025, 2}, {44100, 1}, {44100, 2}, {16000, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    SCOPED_TRACE(c.channels);
    const size_t frames = 8 * 1024;
    const std::vector<int16_t> l = rampSamples(frames);
    std::vector<int16_t> samples;
    for (size_t i = 0; i < frames; ++i) {
      samples.push_back(l[i]);
      // The right channel mirrors the left, so swapped or merged channels would give a wrong sign.
      if (c.channels == 2) samples.push_back(int16_t(-l[i]));
    }
    const auto& sound = keep(wave(c.channels, c.rate, samples));
    ASSERT_TRUE(add(music(), "a", sound));
    pumpPrimed();
    const double ratio = double(float(c.rate) / 22050.0f);
    for (uint32_t b = 0; b < 3; ++b) {
      const std::vector<int16_t> out = pump();
      for (uint32_t i = 0; i < kFrames; ++i) {
        // At 16000 Hz the ratio is about 0.7256, so buffer 1 frame 0 sits at 1024 x 0.7256 =
        // 743.04: source frame 743 plus a small fraction that must survive from buffer 0.
        const double p = double(b * kFrames + i) * ratio;
        const size_t k = size_t(p);
        const double f = p - double(k);
        // The subtraction is done in int, so steep steps cannot overflow 16 bits. The cast
        // truncates, and the tolerance of 1 below absorbs float rounding in the position.
        const int32_t want = int32_t(float(l[k]) + float(l[k + 1] - l[k]) * float(f));
        ASSERT_NEAR(out[2 * i], want, 1) << "buffer " << b << " frame " << i;
        const int32_t right = c.channels == 2 ? int32_t(float(-l[k]) + float(l[k] - l[k + 1]) * float(f)) : want;
        ASSERT_NEAR(out[2 * i + 1], right, 1) << "buffer " << b << " frame " << i;
        // At half the output rate, even output frames fall exactly on a source frame (buffer 1
        // frame 2 is output frame 1026, source frame 513), so nothing is interpolated and the
        // match must be exact.
        if (c.rate == 11025 && i % 2 == 0) {
          ASSERT_EQ(out[2 * i], l[(b * kFrames + i) / 2]);
        }
        // At twice the output rate every position is whole: output frame 1026 is source frame
        // 2052.
        if (c.rate == 44100) {
          ASSERT_EQ(out[2 * i], l[2 * (b * kFrames + i)]);
        }
      }
    }
    // The result is not asserted: at 44100 Hz four output buffers use up all 8192 source frames,
    // and mixing runs four buffers ahead of playback, so the stream may already be gone.
    music()->stopStream(TavWString("a"), 0.0f);
    // Freeing the mixer gives the next case a new device, which is what makes pumpPrimed() right
    // at the top of each round.
    AudioMusicStreamer::freeInstance();
  }
}

TEST_F(Mixer, AFadeInAtRateTwoReachesFullVolumeExactlyAtTheEndOfBufferEleven) {
  // Thirty buffers of data: thirteen are played and four more are mixed ahead, so the stream still
  // exists when its state is read at the end.
  const auto& sound = keep(wave(1, 22050, constantSamples(30 * 1024, 16384)));
  // A rate of 2 per second needs 22050 / 2 = 11025 frames to reach full volume. Ten buffers are
  // 10240 frames, about 0.929 of the way, so the fade completes in the eleventh buffer, index 10.
  ASSERT_TRUE(add(music(), "a", sound, 0, 2.0f));
  pumpPrimed();
  std::vector<std::vector<int16_t>> buffers;
  for (int b = 0; b < 13; ++b) buffers.push_back(left(pump()));
  // Linear from silence: 16384 x 2 / 22050 per frame.
  const double slope = 16384.0 * 2.0 / 22050.0;
  EXPECT_EQ(buffers[0][0], 0);
  EXPECT_NEAR(buffers[0][1023], 1023 * slope, 3.0);
  EXPECT_NEAR(buffers[5][512], (5 * 1024 + 512) * slope, 4.0);
  // The ramp must never step down, inside a buffer or across a boundary, so the last value is
  // carried from one buffer to the next.
  int16_t previous = 0;
  for (int b = 0; b < 11; ++b) {
    for (int16_t v : buffers[b]) {
      ASSERT_GE(v, previous) << "buffer " << b;
      previous = v;
    }
  }
  EXPECT_LT(buffers[9][1023], 16384 * 0.94) << "not full before the eleventh buffer";
  // One frame's step (about 1.5) plus 1 for truncation is the largest shortfall allowed on the
  // last sample.
  EXPECT_GE(buffers[10][1023], 16384 - slope - 1) << "the eleventh buffer ends on full volume";
  for (int b = 11; b < 13; ++b)
    for (int16_t v : buffers[b]) ASSERT_EQ(v, 16384) << "buffer " << b;
  float volume = 0, target = 0;
  bool paused = true, stopping = true;
  ASSERT_TRUE(music()->getStreamState(TavWString("a"), volume, target, paused, stopping));
  EXPECT_EQ(volume, 1.0f);
}

TEST_F(Mixer, APausedStreamKeepsItsPosition) {
  const std::vector<int16_t> ramp = rampSamples(12 * 1024);
  const auto& sound = keep(wave(1, 22050, ramp));
  ASSERT_TRUE(add(music(), "a", sound));
  pumpPrimed();
  pump();  // frames 0..1023
  ASSERT_TRUE(music()->setStreamPlaying(TavWString("a"), false));
  for (int i = 0; i < 4; ++i) pump();  // frames 1024..5119, mixed before the pause
  EXPECT_TRUE(silent(pump()));
  ASSERT_TRUE(music()->setStreamPlaying(TavWString("a"), true));
  // These four buffers were mixed during the pause, so they stay silent although the stream is
  // playing again.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(silent(pump()));
  const std::vector<int16_t> resumed = left(pump());
  // Five buffers had been mixed before the pause took hold, one heard and four queued, so playback
  // resumes at frame 5 x 1024 with nothing skipped or repeated.
  for (uint32_t i = 0; i < kFrames; ++i) ASSERT_EQ(resumed[i], ramp[5 * 1024 + i]) << i;
  EXPECT_FALSE(music()->setStreamPlaying(TavWString("nothing"), true));
}

TEST_F(Mixer, AFadingStopRemovesTheStreamOnceSilent) {
  // The data loops and outlasts the fade, so only the fade can end the stream.
  const auto& sound = keep(wave(1, 22050, constantSamples(64 * 1024, 10000)));
  ASSERT_TRUE(add(music(), "a", sound, -1));
  pumpPrimed();
  ASSERT_TRUE(music()->stopStream(TavWString("a"), 1.0f));
  // 1024 / 22050 of the volume per buffer: silent within the 22nd buffer, removed at the 23rd.
  for (int b = 0; b < 22; ++b) pump();
  EXPECT_TRUE(music()->hasStream(TavWString("a")));
  pump();
  EXPECT_FALSE(music()->hasStream(TavWString("a")));
  EXPECT_FALSE(music()->stopStream(TavWString("a"), 1.0f));
}

TEST_F(Mixer, AStopAtOnceRemovesTheStreamBeforeTheNextBuffer) {
  const auto& sound = keep(wave(1, 22050, constantSamples(64 * 1024, 10000)));
  ASSERT_TRUE(add(music(), "a", sound, -1));
  pumpPrimed();
  EXPECT_FALSE(silent(pump()));
  // A rate of 0 means no fade: the stream is gone as soon as the call returns, without a pump. The
  // four buffers already mixed from it are still heard, hence pumpPastQueue() below.
  ASSERT_TRUE(music()->stopStream(TavWString("a"), 0.0f));
  EXPECT_FALSE(music()->hasStream(TavWString("a")));
  EXPECT_TRUE(silent(pumpPastQueue()));
}

TEST_F(Mixer, APausedStreamStoppedWithAFadeFadesOnlyOnceResumed) {
  const auto& sound = keep(wave(1, 22050, constantSamples(64 * 1024, 10000)));
  ASSERT_TRUE(add(music(), "a", sound, -1));
  ASSERT_TRUE(music()->setStreamPlaying(TavWString("a"), false));
  ASSERT_TRUE(music()->stopStream(TavWString("a"), 10.0f));
  // Ten mixed buffers would be far more than the fade needs, yet the volume must still be 1
  // because a paused stream is not advanced.
  for (int b = 0; b < 10; ++b) pump();
  float volume = 0, target = 0;
  bool paused = false, stopping = false;
  ASSERT_TRUE(music()->getStreamState(TavWString("a"), volume, target, paused, stopping));
  EXPECT_EQ(volume, 1.0f);
  EXPECT_TRUE(stopping);
  music()->setStreamPlaying(TavWString("a"), true);
  // At rate 10 each buffer takes 10 x 1024 / 22050 = 0.464 off the volume, so it reaches zero in
  // the third buffer and the stream is removed at the fourth.
  for (int b = 0; b < 4; ++b) pump();
  EXPECT_FALSE(music()->hasStream(TavWString("a")));
}

TEST_F(Mixer, SumsSaturateInsteadOfWrapping) {
  // Without saturation 30000 + 30000 = 60000 would wrap to -5536. The last two rows stay in range
  // and must come out as plain sums, with no limit or scaling applied.
  struct Case {
    int16_t a, b, want;
  } cases[] = {{32767, 1, 32767}, {-32768, -1, -32768}, {30000, 30000, 32767}, {-20000, -20000, -32768},
               {32767, -1, 32766}, {1000, 2000, 3000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    SCOPED_TRACE(c.b);
    ASSERT_TRUE(add(music(), "a", keep(wave(1, 22050, constantSamples(4096, c.a))), -1));
    ASSERT_TRUE(add(music(), "b", keep(wave(1, 22050, constantSamples(4096, c.b))), -1));
    pumpPrimed();
    for (int16_t v : pump()) ASSERT_EQ(v, c.want);
    // Both streams loop forever, so the mixer is freed here; otherwise the next case's add would
    // be refused as a duplicate name.
    AudioMusicStreamer::freeInstance();
  }
}

TEST_F(Mixer, AStreamThatRunsShortFillsTheStartAndSilenceFollows) {
  const std::vector<int16_t> ramp = rampSamples(100);
  ASSERT_TRUE(add(music(), "a", keep(wave(1, 22050, ramp))));
  pumpPrimed();
  const std::vector<int16_t> out = left(pump());
  for (size_t i = 0; i < 100; ++i) ASSERT_EQ(out[i], ramp[i]);
  for (size_t i = 100; i < kFrames; ++i) ASSERT_EQ(out[i], 0);
  // The count follows mixing, which is ahead of playback, so the stream has been dropped well
  // before its silence is heard.
  pump();
  EXPECT_EQ(music()->getStreamCount(), 0u);
}

TEST_F(Mixer, LoopsPlayTheDataAgainAfterAnEmptyBufferAtTheBoundary) {
  const std::vector<int16_t> ramp = rampSamples(1024);
  ASSERT_TRUE(add(music(), "a", keep(wave(1, 22050, ramp)), 2));
  pumpPrimed();
  const std::vector<int16_t> first = left(pump());
  EXPECT_EQ(first, ramp);
  EXPECT_TRUE(silent(pump()));  // the request at the end of the data gives nothing
  EXPECT_EQ(left(pump()), ramp);
  EXPECT_TRUE(silent(pump()));
  EXPECT_EQ(music()->getStreamCount(), 0u);
}

TEST_F(Mixer, NoStreamsOrOnlyPausedStreamsGiveSilence) {
  ASSERT_TRUE(add(music(), "a", keep(wave(1, 22050, constantSamples(4096, 500))), -1, 0.0f, false));
  // The first four buffers were mixed before the stream was added; only the last two show that a
  // paused stream adds nothing.
  for (int b = 0; b < 6; ++b) EXPECT_TRUE(silent(pump()));
  // The buffer starts non-zero, so mix() must overwrite it with zeros even when no stream
  // contributes.
  std::vector<int16_t> out(2048, 7);
  music()->mix(out.data(), kFrames);
  EXPECT_TRUE(silent(out));
}

TEST_F(Mixer, PauseAllThenResumeAllLeavesEveryStreamPlaying) {
  ASSERT_TRUE(add(music(), "a", keep(wave(1, 22050, constantSamples(4096, 500))), -1));
  // This stream is added paused. Resuming all starts it too: an individual pause is not remembered
  // across pauseAll().
  ASSERT_TRUE(add(music(), "b", keep(wave(1, 22050, constantSamples(4096, 500))), -1, 0.0f, false));
  music()->pauseAll(true);
  music()->pauseAll(false);
  for (const char* name : {"a", "b"}) {
    float volume = 0, target = 0;
    // Initialised to the opposite of the expected value, so a call that left the outputs untouched
    // would fail the check.
    bool paused = true, stopping = true;
    ASSERT_TRUE(music()->getStreamState(TavWString(name), volume, target, paused, stopping));
    EXPECT_FALSE(paused) << name;
  }
}

TEST_F(Mixer, ADuplicateNameIsRefusedAndAFadingStreamIsRevived) {
  ASSERT_TRUE(add(music(), "a", keep(wave(1, 22050, constantSamples(4096, 100))), -1));
  EXPECT_FALSE(add(music(), "a", keep(wave(1, 22050, constantSamples(4096, 200))), -1));
  pumpPrimed();
  for (int16_t v : pump()) ASSERT_EQ(v, 100) << "the playing stream is untouched";

  ASSERT_TRUE(music()->stopStream(TavWString("a"), 1.0f));
  for (int b = 0; b < 5; ++b) pump();
  // Adding under the name of a stream that is fading out succeeds but keeps the old data: the
  // samples checked at the end are 100, not the 200 offered here. The new rate of 1000 brings the
  // volume back to full within one buffer.
  EXPECT_TRUE(add(music(), "a", keep(wave(1, 22050, constantSamples(4096, 200))), -1, 1000.0f));
  float volume = 0, target = 0;
  bool paused = true, stopping = true;
  ASSERT_TRUE(music()->getStreamState(TavWString("a"), volume, target, paused, stopping));
  EXPECT_FALSE(stopping);
  EXPECT_EQ(target, 1.0f);
  for (int b = 0; b < 40; ++b) pump();
  ASSERT_TRUE(music()->hasStream(TavWString("a")));
  for (int16_t v : pump()) ASSERT_EQ(v, 100) << "the revived stream plays on at full volume";
}

TEST_F(Mixer, VolumesAreClampedToTheUnitRange) {
  music()->setMasterVolume(3.0f);
  EXPECT_EQ(music()->getMasterVolume(), 1.0f);
  music()->setMasterVolume(-1.0f);
  EXPECT_EQ(music()->getMasterVolume(), 0.0f);
  // A stored NaN would compare unequal to everything, so the check below fails if it ever gets
  // through.
  music()->setMasterVolume(std::nanf(""));
  EXPECT_EQ(music()->getMasterVolume(), 0.0f);
  music()->setMasterVolume(1.5f);
  ASSERT_TRUE(add(music(), "a", keep(wave(1, 22050, constantSamples(4096, -30000))), -1));
  // With a volume of 4 or a master of 1.5 let through, -30000 would saturate to -32768 instead of
  // coming out unchanged.
  ASSERT_TRUE(music()->fadeStream(TavWString("a"), 4.0f, 0.0f));
  pumpPrimed();
  for (int16_t v : pump()) ASSERT_EQ(v, -30000);
  music()->setMasterVolume(0.5f);
  for (int16_t v : pumpPastQueue()) ASSERT_EQ(v, -15000);
}

// A sound whose decoder cannot open, or that opens and holds no sample, is dropped from either
// mixer at its first buffer whatever its loop count, after one log line: it is not opened again
// for every buffer.
TEST_F(Mixer, UndecodableOrEmptyDataIsDroppedAfterOneLogLine) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* line;
  };
  const Case cases[] = {
      {"garbage", bytesOf(std::string(600, 'x')), "Ogg sound refused: no Ogg page at the start"},
      {"wave without samples", wave(1, 22050, {}), "sound holds no samples - stopped"},
  };
  AudioMusicStreamer* mixers[2] = {music(), AudioFxStreamer::getInstance()};
  for (const Case& c : cases) {
    for (AudioMusicStreamer* mixer : mixers) {
      // Played once, a finite count and endless looping: a loop must not turn into another attempt
      // to open the data.
      for (int32_t loops : {0, 3, -1}) {
        SCOPED_TRACE(std::string(c.name) + " in " + mixer->getClassName() + ", loops " + std::to_string(loops));
        const auto& sound = keep(c.bytes);
        LogCapture log;
        ASSERT_TRUE(add(mixer, "bad", sound, loops));
        // mix() is called directly, so each call is exactly one buffer with no queue in between.
        // The call must still succeed and write silence over the ones when its only stream is
        // dropped.
        for (int b = 0; b < 12; ++b) {
          std::vector<int16_t> out(size_t(kFrames) * 2, 1);
          ASSERT_TRUE(mixer->mix(out.data(), kFrames));
          EXPECT_TRUE(silent(out));
        }
        EXPECT_FALSE(mixer->hasStream(TavWString("bad")));
        const std::string text = log.debugger();
        size_t lines = 0;
        // Counts every audio error, not just the expected text, so a repeated or additional
        // message over the twelve buffers fails the case.
        for (size_t at = text.find("ERROR: Audio:"); at != std::string::npos; at = text.find("ERROR: Audio:", at + 1)) {
          ++lines;
        }
        EXPECT_EQ(lines, 1u) << text;
        EXPECT_NE(text.find(c.line), std::string::npos) << text;
      }
    }
  }
}

TEST_F(Mixer, TheTwoMixersAreSeparateDevicesSummedWithSaturation) {
  AudioFxStreamer* fx = AudioFxStreamer::getInstance();
  EXPECT_STREQ(fx->getClassName(), "AudioFxStreamer");
  EXPECT_STREQ(music()->getClassName(), "AudioMusicStreamer");
  EXPECT_NE(static_cast<AudioMusicStreamer*>(fx), music());
  ASSERT_TRUE(add(music(), "a", keep(wave(1, 22050, constantSamples(8192, 30000))), -1));
  // The same name is accepted in both mixers because each keeps its own streams.
  ASSERT_TRUE(add(fx, "a", keep(wave(1, 22050, constantSamples(8192, 30000))), -1));
  EXPECT_NE(fx->getDevice(), music()->getDevice());
  pumpPrimed();
  for (int16_t v : pump()) ASSERT_EQ(v, 32767);
  // Master volume belongs to one mixer: muting the effects leaves the music at its own 30000,
  // where the sum of 60000 was clamped before.
  fx->setMasterVolume(0.0f);
  for (int16_t v : pumpPastQueue()) ASSERT_EQ(v, 30000);
}

}  // namespace

namespace {

// The mixers on SDL's own audio thread (the dummy driver): streams added, stopped, paused and
// faded from this thread while SDL's thread mixes, then the mixers freed while it plays. Run
// under ThreadSanitizer by scripts/tsan; a deadlock fails at the deadline instead of hanging.
TEST(MixerOnSdl, PlayStopStormWhileSdlsThreadMixes) {
  // Set before the first getInstance(), because SDL reads the driver name when its audio is
  // initialised.
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  const std::vector<uint8_t> a = wave(1, 22050, constantSamples(2048, 1000));
  const std::vector<uint8_t> b = wave(2, 44100, rampSamples(4096));
  const std::vector<uint8_t> c = wave(1, 11025, rampSamples(1500));
  // Written by the worker and read only after the future is ready, which orders the two accesses
  // without a lock.
  bool mixed = false;
  auto storm = std::async(std::launch::async, [&] {
    AudioMusicStreamer* mixers[] = {AudioMusicStreamer::getInstance(), AudioFxStreamer::getInstance()};
    const std::vector<uint8_t>* sounds[] = {&a, &b, &c};
    const char* names[] = {"a", "b", "c"};
    for (int i = 0; i < 4000; ++i) {
      AudioMusicStreamer* mixer = mixers[i % 2];
      const TavWString name(names[i % 3]);
      const std::vector<uint8_t>& sound = *sounds[(i / 2) % 3];
      switch (i % 6) {
        case 0: mixer->addStream(name, new Source(sound.data(), sound.size()), i % 4 - 1, float(i % 3)); break;
        case 1: mixer->setStreamPlaying(name, true); break;
        case 2: mixer->stopStream(name, float(i % 2) * 20.0f); break;
        case 3: mixer->pauseAll(i % 4 == 3); break;
        case 4: mixer->setMasterVolume(float(i % 5) / 4.0f); break;
        case 5: mixer->fadeStream(name, 0.3f, 5.0f); break;
      }
      if (i % 500 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));  // let SDL's thread in
    }
    // SDL's thread does mix: a short stream runs out and is removed by the mix.
    mixers[0]->addStream(TavWString("end"), new Source(c.data(), c.size()), 0, 0.0f);
    mixers[0]->setStreamPlaying(TavWString("end"), true);
    // The sound lasts 1500 / 11025 = 0.14 s, so 30 s is reached only if nothing is mixing. It is
    // also well under the 120 s limit below, so that case is reported as a failed check and not as
    // a deadlock.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (mixers[0]->hasStream(TavWString("end")) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    mixed = !mixers[0]->hasStream(TavWString("end"));
    AudioFxStreamer::freeInstance();
    AudioMusicStreamer::freeInstance();
  });
  if (storm.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
    std::fprintf(stderr, "mixer storm: no progress within 120 s (deadlock?)\n");
    // A normal return would hang: the destructor of a future from std::async waits for its thread.
    // _Exit ends the process without running destructors.
    std::_Exit(1);
  }
  EXPECT_TRUE(mixed) << "SDL's thread never mixed";
  EXPECT_EQ(AudioMusicStreamer::peekInstance(), nullptr);
}

}  // namespace
