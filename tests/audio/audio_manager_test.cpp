// The audio manager over loaded data resources, with both mixers on the manual pump; the audio
// module's registration and its shut-down.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <thread>
#include <string>
#include <vector>

#include "engine/audio/AudioManager.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioResource.h"
#include "engine/files/DataResource.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/ResourceModule.h"
#include "engine/kernel/EventManager.h"
#include "tests/audio/MixerTestSupport.h"
#include "tests/support/LogCapture.h"

using namespace audiotest;

namespace {

// Drives the audio manager from loaded resource to heard samples: a test loads sound bytes under a
// resource name, calls the manager, then reads the mixers' stream state or pumps buffers and
// compares the output. Time passes only as buffers are pumped, so fades and stream ends are
// counted in buffers of 1024 frames at 22050 Hz, about 46 ms each. Manager, resources and mixers
// are process-wide, so the fixture reopens the manager before a test and unloads, destroys and
// reopens after it. The last test replaces this single-threaded stepping with a separate device
// thread to exercise locking and shut-down.
class AudioManagerTest : public MixerTest {
protected:
  void SetUp() override {
    MixerTest::SetUp();
    // The modules are registered once per process, while the fixture runs once per test; the
    // registration has to outlast the managers that TearDown destroys.
    static bool s_modules = false;
    if (!s_modules) {
      s_modules = true;
      initResourceModule();
      initAudioModule();
    }
    // A destroyed manager stays closed and ignores calls, so it must be reopened before
    // getInstance hands out one that plays.
    AudioManager::reopen();
    audio = AudioManager::getInstance();
  }
  void TearDown() override {
    // Resources go first, while the manager and mixers still exist to stop sounds that borrow
    // their bytes. The lower-case prefix also matches the names loaded here as "Sound/...".
    ResourceManager::getInstance()->unloadResource(TavWString("sound/"));
    AudioManager::destroyInstance();
    EventManager::destroyInstance();
    AudioManager::reopen();
    // Comes last because it frees the mixers and then expects no device to be open.
    MixerTest::TearDown();
  }

  // Loads bytes as a resource of that ID (the resource owns a copy).
  static void load(const char* resID, const std::vector<uint8_t>& bytes) {
    // The buffer comes from the resource system's own allocator because assignData hands it over
    // to the resource; the caller does not free it.
    void* data = allocateResourceBuffer(bytes.size());
    std::memcpy(data, bytes.data(), bytes.size());
    // A failed ASSERT returns from this helper only, so the calling test carries on with the
    // failure recorded.
    ASSERT_NE(ResourceManager::getInstance()->assignData(TavWString(resID), data, bytes.size()), nullptr) << resID;
  }
  // A constant level makes a gain readable from a single sample: 20000 at half volume must come
  // out as 10000. The default length is 64 buffers, about 3 s.
  static std::vector<uint8_t> dc(int16_t value, size_t frames = 64 * 1024) {
    return wave(1, 22050, constantSamples(frames, value));
  }
  // getInstance makes the mixer if there is none, so tests that expect no mixer must use
  // peekInstance.
  static AudioMusicStreamer* music() { return AudioMusicStreamer::getInstance(); }
  static AudioFxStreamer* fx() { return AudioFxStreamer::getInstance(); }
  // The defaults are values a playing stream would not show, so a check such as "not paused" does
  // not pass by accident when the lookup fills nothing in.
  struct State {
    bool found = false;
    float volume = -1, target = -1;
    bool paused = true, stopping = true;
  };
  static State state(AudioMusicStreamer* mixer, const char* name) {
    State s;
    s.found = mixer->getStreamState(TavWString(name), s.volume, s.target, s.paused, s.stopping);
    return s;
  }

  AudioManager* audio = nullptr;
};

// The name is mapped to the twin on stop as well as on play; otherwise stopping x.wav would leave
// x.ogg running. y.wav has no twin and plays under its own name.
TEST_F(AudioManagerTest, AWavNameWithALoadedOggTwinPlaysTheTwin) {
  load("Sound/x.wav", dc(100));
  load("Sound/x.ogg", readFixture("tone_mono_22050.ogg"));
  load("Sound/y.wav", dc(100));
  audio->playSound(TavWString("Sound/x.wav"), 0, 0);
  EXPECT_TRUE(fx()->hasStream(TavWString("Sound/x.ogg")));
  EXPECT_FALSE(fx()->hasStream(TavWString("Sound/x.wav")));
  EXPECT_FALSE(state(fx(), "Sound/x.ogg").paused);
  audio->stopSound(TavWString("Sound/x.wav"), 0, false);
  EXPECT_EQ(fx()->getStreamCount(), 0u);

  audio->playSound(TavWString("Sound/y.wav"), 0, 0);
  EXPECT_TRUE(fx()->hasStream(TavWString("Sound/y.wav")));
  audio->stopSound(TavWString("Sound/y.wav"), 0, false);
  EXPECT_EQ(fx()->getStreamCount(), 0u);
}

// The ramp does not repeat within its 16384 frames, so a buffer starting 1, 8, 15 can only be the
// start of the sound.
TEST_F(AudioManagerTest, AnEffectPlaysAtFullVolumeAndRestartsWhenPlayedAgain) {
  load("Sound/ramp.wav", wave(1, 22050, rampSamples(16 * 1024)));
  audio->playSound(TavWString("Sound/ramp.wav"), 0, 5000);
  pumpPrimed();
  pump();
  audio->playSound(TavWString("Sound/ramp.wav"), 0, 0);
  // Still one stream: the second play restarts the effect rather than layering a copy over it.
  EXPECT_EQ(fx()->getStreamCount(), 1u);
  // Four buffers mixed before the restart are still queued. Three are played here and the fourth
  // by the first pass of the next loop, so the value kept is the fifth buffer, the first one mixed
  // after the restart.
  for (int i = 0; i < 3; ++i) pump();
  std::vector<int16_t> restarted;
  for (int i = 0; i < 2; ++i) restarted = pump();
  const std::vector<int16_t> ramp = rampSamples(1024);
  EXPECT_EQ(left(restarted), ramp) << "from its start at full volume";
}

// A missing effect is silent, unlike missing music, which is logged.
TEST_F(AudioManagerTest, AnEffectThatIsNotLoadedChangesAndLogsNothing) {
  LogCapture log;
  audio->playSound(TavWString("Sound/missing.wav"), 0, 0);
  audio->stopSound(TavWString("Sound/missing.wav"), 0, true);
  EXPECT_EQ(fx()->getStreamCount(), 0u);
  EXPECT_EQ(log.debugger(), "");
  EXPECT_EQ(log.stdOut(), "");
}

// The fade-in time given for the new track does not soften the end of the old one: a is gone as
// soon as playMusic returns.
TEST_F(AudioManagerTest, PlayingAnotherTrackStopsTheCurrentOneAtOnce) {
  load("Sound/a.wav", dc(1000));
  load("Sound/b.wav", dc(2000));
  audio->playMusic(TavWString("Sound/a.wav"), -1, 0);
  State a = state(music(), "Sound/a.wav");
  ASSERT_TRUE(a.found);
  EXPECT_FALSE(a.paused);
  EXPECT_EQ(a.volume, 1.0f);
  audio->playMusic(TavWString("Sound/b.wav"), -1, 2000);
  EXPECT_FALSE(music()->hasStream(TavWString("Sound/a.wav"))) << "stopped without a fade";
  EXPECT_FALSE(audio->isMusicCurrent(TavWString("Sound/a.wav")));
  EXPECT_TRUE(audio->isMusicCurrent(TavWString("Sound/b.wav")));
  State b = state(music(), "Sound/b.wav");
  ASSERT_TRUE(b.found);
  EXPECT_FALSE(b.paused);
  EXPECT_EQ(b.volume, 0.0f) << "from silence";
  EXPECT_EQ(b.target, 1.0f);
  // 0.5 of the volume per second: ten buffers are 10 x 1024 / 22050 s.
  for (int i = 0; i < 10; ++i) pump();
  // Volume advances as buffers are mixed, not as they are heard, so the primed buffers need no
  // skipping here. Ten buffers are 0.464 s, which gives about 0.232.
  EXPECT_NEAR(state(music(), "Sound/b.wav").volume, 0.5 * 10 * 1024 / 22050.0, 1e-4);
}

// The manager tolerates one repeated play of the current track and logs from the next one on;
// neither repeat adds a stream.
TEST_F(AudioManagerTest, TheSecondPlayOfATrackIsQuietAndTheThirdIsLogged) {
  load("Sound/a.wav", dc(1000));
  LogCapture log;
  audio->playMusic(TavWString("Sound/a.wav"), -1, 0);
  audio->playMusic(TavWString("Sound/a.wav"), -1, 0);
  EXPECT_EQ(log.debugger().find("Already playing music"), std::string::npos);
  audio->playMusic(TavWString("Sound/a.wav"), -1, 0);
  EXPECT_NE(log.debugger().find("Already playing music: Sound/a.wav"), std::string::npos) << log.debugger();
  EXPECT_EQ(music()->getStreamCount(), 1u);
}

// The manager forgets the track at once, but the mixer keeps the stream until its fade is over.
// After ten buffers (0.464 s) about 0.07 of the volume is left, so the eleventh reaches zero.
TEST_F(AudioManagerTest, AFadeOutRemovesTheStreamAfterItsTime) {
  load("Sound/a.wav", dc(1000));
  audio->playMusic(TavWString("Sound/a.wav"), -1, 0);
  audio->stopMusic(TavWString("Sound/a.wav"), 500, true);
  EXPECT_FALSE(audio->isMusicCurrent(TavWString("Sound/a.wav"))) << "leaves the table at once";
  State a = state(music(), "Sound/a.wav");
  ASSERT_TRUE(a.found);
  EXPECT_TRUE(a.stopping);
  // Two volume units per second: silent within 11 buffers (0.51 s), removed at the 12th.
  for (int i = 0; i < 11; ++i) pump();
  EXPECT_TRUE(music()->hasStream(TavWString("Sound/a.wav")));
  pump();
  EXPECT_FALSE(music()->hasStream(TavWString("Sound/a.wav")));
}

// The name has left the manager's table while its stream is still in the mixer, so playing it must
// revive that stream; adding a second one under the same name would be refused.
TEST_F(AudioManagerTest, PlayingATrackThatIsFadingOutBringsItBack) {
  load("Sound/a.wav", dc(1000));
  audio->playMusic(TavWString("Sound/a.wav"), -1, 0);
  audio->stopMusic(TavWString("Sound/a.wav"), 500, true);
  // Three buffers take the volume down to about 0.72, so the stream is caught in mid-fade.
  for (int i = 0; i < 3; ++i) pump();
  audio->playMusic(TavWString("Sound/a.wav"), -1, 250);
  EXPECT_TRUE(audio->isMusicCurrent(TavWString("Sound/a.wav")));
  State a = state(music(), "Sound/a.wav");
  ASSERT_TRUE(a.found);
  EXPECT_FALSE(a.stopping);
  EXPECT_FALSE(a.paused);
  // The 250 ms fade-in needs at most six buffers and four more may be queued, so thirty leave
  // ample room before the samples are checked.
  for (int i = 0; i < 30; ++i) pump();
  for (int16_t v : pump()) ASSERT_EQ(v, 1000) << "A plays on at full volume";
}

// Stopping or pausing a name that was never played is quiet; playing one that is not loaded logs
// both the failed load and the failed play.
TEST_F(AudioManagerTest, StoppingOrPlayingUnknownTracks) {
  LogCapture log;
  audio->stopMusic(TavWString("Sound/never.wav"), 0, true);
  audio->pauseMusic(TavWString("Sound/never.wav"));
  EXPECT_EQ(log.debugger(), "");
  load("Sound/a.wav", dc(1000));
  audio->playMusic(TavWString("Sound/a.wav"), -1, 0);
  audio->playMusic(TavWString("Sound/missing.ogg"), -1, 0);
  EXPECT_NE(log.debugger().find("Couldn't load music from resource: Sound/missing.ogg"), std::string::npos);
  EXPECT_NE(log.debugger().find("Couldn't play music: Sound/missing.ogg"), std::string::npos);
  // The current track is stopped before the new one is looked up, so a failed play leaves silence
  // instead of the old music.
  EXPECT_FALSE(music()->hasStream(TavWString("Sound/a.wav"))) << "the previous track was stopped first";
  EXPECT_FALSE(audio->isMusicCurrent(TavWString("Sound/missing.ogg")));
}

TEST_F(AudioManagerTest, AStreamTheMixerRefusesIsReportedAndNotMadeCurrent) {
  load("Sound/a.wav", dc(1000));
  // A stream of that name already plays in the music mixer, outside the manager's table.
  const auto& other = keep(dc(2000));
  // Added straight to the mixer, which keys streams by name, so the manager's own add under that
  // name must fail.
  ASSERT_TRUE(add(music(), "Sound/a.wav", other, -1));
  LogCapture log;
  EXPECT_FALSE(audio->addMusicStream(TavWString("Sound/a.wav"), other.data(), other.size(), -1, 0));
  audio->playMusic(TavWString("Sound/a.wav"), -1, 0);
  EXPECT_NE(log.debugger().find("Couldn't load music to mixer: Sound/a.wav"), std::string::npos) << log.debugger();
  EXPECT_NE(log.debugger().find("Couldn't play music: Sound/a.wav"), std::string::npos);
  EXPECT_FALSE(audio->isMusicCurrent(TavWString("Sound/a.wav")));
  // The primed buffers were filled when the device opened, so they are skipped before samples are
  // compared.
  pumpPrimed();
  for (int16_t v : pump()) ASSERT_EQ(v, 2000) << "the playing stream is untouched";
}

// 100 frames fit in one buffer, so the stream soon ends by itself. The mixer does not tell the
// manager, whose entry stays until stopMusic clears it.
TEST_F(AudioManagerTest, ATrackThatEndedStaysCurrentAndReportsItsStreamMissing) {
  load("Sound/short.wav", dc(1000, 100));
  audio->playMusic(TavWString("Sound/short.wav"), 0, 0);
  for (int i = 0; i < 3; ++i) pump();
  EXPECT_FALSE(music()->hasStream(TavWString("Sound/short.wav")));
  EXPECT_TRUE(audio->isMusicCurrent(TavWString("Sound/short.wav")));
  LogCapture log;
  // The entry exists but its stream does not, which is logged; pausing a name without an entry is
  // not.
  audio->pauseMusic(TavWString("Sound/short.wav"));
  EXPECT_NE(log.debugger().find("music not loaded: Sound/short.wav"), std::string::npos);
  log.clear();
  audio->stopMusic(TavWString("Sound/short.wav"), 0, false);
  EXPECT_EQ(log.debugger(), "");
  EXPECT_FALSE(audio->isMusicCurrent(TavWString("Sound/short.wav")));
}

// The pause flag changes within the call, so no buffer has to be pumped between the checks.
TEST_F(AudioManagerTest, PauseAndResumeMusic) {
  load("Sound/a.wav", dc(1000));
  audio->playMusic(TavWString("Sound/a.wav"), -1, 0);
  audio->pauseMusic(TavWString("Sound/a.wav"));
  EXPECT_TRUE(state(music(), "Sound/a.wav").paused);
  audio->resumeMusic(TavWString("Sound/a.wav"));
  EXPECT_FALSE(state(music(), "Sound/a.wav").paused);
}

// Each mixer's volume is the master times its own setting, with the factors clamped to 0..1 before
// they are multiplied.
TEST_F(AudioManagerTest, VolumesMultiplyIntoTheMixersAndAreClamped) {
  enum Which { kMaster, kMusic, kSfx };
  struct Step {
    Which which;
    float value;
    float music, fx;
  };
  // The steps build on each other. Sfx 7 counts as 1, giving 1 x 0.5 = 0.5 for effects; master -2
  // counts as 0 and silences both. Master 1 then brings back 0.5 and 1, which shows that the
  // separate settings survived the zero.
  const Step steps[] = {{kMusic, 0.5f, 0.5f, 1.0f}, {kMaster, 0.5f, 0.25f, 0.5f}, {kSfx, 0.5f, 0.25f, 0.25f},
                        {kSfx, 7.0f, 0.25f, 0.5f},  {kMaster, -2.0f, 0.0f, 0.0f}, {kMaster, 1.0f, 0.5f, 1.0f}};
  for (const Step& s : steps) {
    if (s.which == kMaster) audio->setMasterVolume(s.value);
    if (s.which == kMusic) audio->setMusicVolume(s.value);
    if (s.which == kSfx) audio->setSfxVolume(s.value);
    EXPECT_FLOAT_EQ(music()->getMasterVolume(), s.music) << s.value;
    EXPECT_FLOAT_EQ(fx()->getMasterVolume(), s.fx) << s.value;
  }
  EXPECT_EQ(audio->getSfxVolume(), 1.0f);
  EXPECT_FALSE(music()->isDeviceOpen()) << "volumes make the mixers, not their devices";

  // Heard: music at 0.5 halves the samples.
  load("Sound/a.wav", dc(20000));
  audio->setMusicVolume(0.5f);
  audio->playMusic(TavWString("Sound/a.wav"), -1, 0);
  pumpPrimed();
  for (int16_t v : pump()) ASSERT_EQ(v, 10000);
}

// Streams read the resource's bytes in place, so unloading must remove them from both mixers, and
// the track from the manager's table, before the memory goes.
TEST_F(AudioManagerTest, AResourceFreedWhileItsSoundsPlayStopsThemFirst) {
  load("Sound/a.wav", dc(1000));
  load("Sound/b.ogg", readFixture("tone_mono_22050.ogg"));
  audio->playMusic(TavWString("Sound/a.wav"), -1, 0);
  audio->playSound(TavWString("Sound/b.ogg"), -1, 0);
  pumpPrimed();
  pump();
  ResourceManager::getInstance()->unloadResource(TavWString("sound/"));
  EXPECT_EQ(music()->getStreamCount(), 0u);
  EXPECT_EQ(fx()->getStreamCount(), 0u);
  EXPECT_FALSE(audio->isMusicCurrent(TavWString("Sound/a.wav")));
  for (int i = 0; i < 5; ++i) pump();  // nothing reads the freed bytes (the sanitizers watch)
}

// The sound stays loaded throughout, so it is the closed manager, not a missing resource, that
// keeps the mixers from being made.
TEST_F(AudioManagerTest, AfterShutDownCallsDoNothingAndMakeNoMixers) {
  load("Sound/a.wav", dc(1000));
  audio->playMusic(TavWString("Sound/a.wav"), -1, 0);
  AudioManager::destroyInstance();
  EXPECT_EQ(AudioMusicStreamer::peekInstance(), nullptr);
  EXPECT_EQ(AudioFxStreamer::peekInstance(), nullptr);
  // A state destroyed late stops its music and plays a sound.
  AudioManager* late = AudioManager::getInstance();
  // getInstance still returns an object after shut-down, so late callers need no null check.
  ASSERT_NE(late, nullptr);
  EXPECT_TRUE(late->isClosed());
  late->stopMusic(TavWString("Sound/a.wav"), 100, true);
  late->playSound(TavWString("Sound/a.wav"), 0, 0);
  late->playMusic(TavWString("Sound/a.wav"), -1, 0);
  late->setMasterVolume(0.2f);
  EXPECT_EQ(AudioMusicStreamer::peekInstance(), nullptr);
  EXPECT_EQ(AudioFxStreamer::peekInstance(), nullptr);
  // Even once the event manager has released the manager itself.
  EventManager::destroyInstance();
  AudioManager::getInstance()->playMusic(TavWString("Sound/a.wav"), -1, 0);
  EXPECT_EQ(AudioMusicStreamer::peekInstance(), nullptr);
  // Asking for the audio manager must not bring the event manager back to life either.
  EXPECT_EQ(EventManager::peekInstance(), nullptr);
}

// The name's extension decides the resource class: .brsar gets the audio module's own class, while
// .wav keeps the plain data class.
TEST_F(AudioManagerTest, BrsarFilesLoadAsAudioResourcesAndSoundsStayDataResources) {
  void* data = allocateResourceBuffer(4);
  std::memcpy(data, "RSAR", 4);
  TavResource* bank = ResourceManager::getInstance()->assignData(TavWString("Sound/bank.brsar"), data, 4);
  ASSERT_NE(bank, nullptr);
  EXPECT_STREQ(static_cast<AudioResource*>(bank)->getClassName(), "AudioResource");
  EXPECT_EQ(bank->getClassID(), hashString("AudioResource"));
  EXPECT_EQ(static_cast<AudioResource*>(bank)->getDataSize(), 4u);
  load("Sound/a.wav", dc(1, 16));
  TavResource* sound = ResourceManager::getInstance()->getResource(TavWString("Sound/a.wav"));
  ASSERT_NE(sound, nullptr);
  EXPECT_STREQ(static_cast<DataResource*>(sound)->getClassName(), "DataResource");
  // This hook, set once the audio module is registered, is how a data resource being freed gets
  // its sounds stopped.
  EXPECT_NE(getDataResourceSoundStopHook(), nullptr);
}

}  // namespace

namespace {

// Plays, stops, pauses and fades music and effects from the main thread as fast as it can while
// another thread plays the devices' buffers (the audio notification thread), then shuts the
// audio down with that thread still running. Run under ThreadSanitizer by scripts/tsan; a
// deadlock fails the test at its deadline instead of hanging the run.
TEST_F(AudioManagerTest, PlayStopStormAgainstTheAudioThread) {
  // Short sounds in different formats, so that streams also end by themselves during the storm;
  // a.wav lasts just four buffers.
  load("Sound/a.wav", dc(1000, 4096));
  load("Sound/b.ogg", readFixture("tone_stereo_44100.ogg"));
  load("Sound/c.wav", wave(1, 11025, rampSamples(3000)));
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> buffers{0};
  // Calls the pump directly because the fixture's pump() expects success, and here there may be no
  // open device to play. The count therefore covers calls, whatever they returned.
  std::thread device([&] {
    std::vector<int16_t> out(2048);
    while (!stop.load()) {
      waveOutPumpManual(out.data(), 1024);
      buffers.fetch_add(1);
    }
  });
  auto storm = std::async(std::launch::async, [&] {
    const char* names[] = {"Sound/a.wav", "Sound/b.ogg", "Sound/c.wav"};
    for (int i = 0; i < 3000; ++i) {
      // Names cycle by 3 and actions by 7, which share no factor, so 21 steps pair each action
      // with each name.
      const TavWString name(names[i % 3]);
      switch (i % 7) {
        case 0: audio->playMusic(name, -1, i % 2 ? 0 : 300); break;
        // The loop count runs through -1, 0 and 1 as i % 3 goes from 0 to 2.
        case 1: audio->playSound(name, i % 3 - 1, 0); break;
        case 2: audio->stopMusic(name, i % 2 ? 0 : 200, true); break;
        case 3: audio->stopSound(name, 0, true); break;
        case 4: AudioMusicStreamer::getInstance()->pauseAll(i % 2 == 0); break;
        case 5: audio->setMasterVolume(float(i % 10) / 9.0f); break;
        case 6: AudioFxStreamer::getInstance()->fadeStream(name, 0.5f, 3.0f); break;
      }
    }
    AudioManager::destroyInstance();  // closes both devices while buffers are being played
  });
  const bool finished = storm.wait_for(std::chrono::seconds(120)) == std::future_status::ready;
  if (!finished) {
    std::fprintf(stderr, "audio storm: no progress within 120 s (deadlock?)\n");
    // A normal return would hang or abort: the future's destructor waits for the stuck storm, and
    // destroying a joinable thread terminates. _Exit runs no destructors.
    std::_Exit(1);
  }
  // Set only after the storm has ended, so the shut-down really meets a running device thread. The
  // join must come before TearDown switches the manual pump off.
  stop.store(true);
  device.join();
  EXPECT_GT(buffers.load(), 0u);
  EXPECT_EQ(AudioMusicStreamer::peekInstance(), nullptr);
}

}  // namespace
