// The waveOut layer: pumped by hand for exact samples and notifications, then through SDL's
// disk and dummy audio drivers.
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <future>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "platform/Tick.h"
#include "platform/WaveOut.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace {

WAVEFORMATEX outputFormat() {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = 2;
  f.nSamplesPerSec = 22050;
  f.nAvgBytesPerSec = 88200;
  f.nBlockAlign = 4;
  f.wBitsPerSample = 16;
  return f;
}

// What a device's callback saw.
struct Recorder {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<uint32_t> messages;
  std::vector<WAVEHDR*> done;
  // Optional: called for each WOM_DONE after it is recorded (on the notifying thread).
  std::function<void(HWAVEOUT, WAVEHDR*)> onDone;

  size_t doneCount() {
    std::lock_guard<std::mutex> g(lock);
    return done.size();
  }
  bool waitForDone(size_t count) {
    std::unique_lock<std::mutex> g(lock);
    return changed.wait_for(g, std::chrono::seconds(60), [&] { return done.size() >= count; });
  }
};

void recordCallback(HWAVEOUT device, uint32_t message, uintptr_t instance, uintptr_t param1, uintptr_t) {
  Recorder& r = *reinterpret_cast<Recorder*>(instance);
  {
    std::lock_guard<std::mutex> g(r.lock);
    r.messages.push_back(message);
    if (message == WOM_DONE) r.done.push_back(reinterpret_cast<WAVEHDR*>(param1));
  }
  r.changed.notify_all();
  if (message == WOM_DONE && r.onDone) r.onDone(device, reinterpret_cast<WAVEHDR*>(param1));
}

HWAVEOUT openDevice(Recorder& recorder) {
  HWAVEOUT device = nullptr;
  const WAVEFORMATEX format = outputFormat();
  EXPECT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<uintptr_t>(&recordCallback),
                        reinterpret_cast<uintptr_t>(&recorder), CALLBACK_FUNCTION),
            MMSYSERR_NOERROR);
  return device;
}

// A buffer of `frames` frames whose every sample is its own: base + index.
struct Buffer {
  std::vector<int16_t> samples;
  WAVEHDR header{};
  Buffer(size_t frames, int base) : samples(frames * 2) {
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(base + int(i));
    header.lpData = reinterpret_cast<char*>(samples.data());
    header.dwBufferLength = uint32_t(samples.size() * 2);
  }
  Buffer(size_t frames, int16_t left, int16_t right) : samples(frames * 2) {
    for (size_t i = 0; i < frames; ++i) samples[2 * i] = left, samples[2 * i + 1] = right;
    header.lpData = reinterpret_cast<char*>(samples.data());
    header.dwBufferLength = uint32_t(samples.size() * 2);
  }
};

void queue(HWAVEOUT device, Buffer& b) {
  ASSERT_EQ(waveOutPrepareHeader(device, &b.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutWrite(device, &b.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
}

std::vector<int16_t> pump(size_t frames) {
  std::vector<int16_t> out(frames * 2, int16_t(0x5555));
  EXPECT_TRUE(waveOutPumpManual(out.data(), frames));
  return out;
}

std::vector<int16_t> concat(std::initializer_list<const std::vector<int16_t>*> parts) {
  std::vector<int16_t> all;
  for (const auto* p : parts) all.insert(all.end(), p->begin(), p->end());
  return all;
}

class WaveOutManual : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(waveOutSetManualPump(true)); }
  void TearDown() override { EXPECT_TRUE(waveOutSetManualPump(false)) << "a device was left open"; }
};

TEST_F(WaveOutManual, BuffersPlayInOrderAndCompleteInOrder) {
  Recorder r;
  HWAVEOUT device = openDevice(r);
  Buffer a(700, 1), b(500, 3000), c(1024, -9000);
  queue(device, a);
  queue(device, b);
  queue(device, c);
  EXPECT_EQ(a.header.dwFlags & (WHDR_PREPARED | WHDR_INQUEUE | WHDR_DONE), uint32_t(WHDR_PREPARED | WHDR_INQUEUE));

  const std::vector<int16_t> first = pump(1024);
  EXPECT_EQ(r.done, std::vector<WAVEHDR*>{&a.header});
  EXPECT_TRUE(a.header.dwFlags & WHDR_DONE);
  EXPECT_FALSE(a.header.dwFlags & WHDR_INQUEUE);
  const std::vector<int16_t> second = pump(1024);
  EXPECT_EQ(r.done, (std::vector<WAVEHDR*>{&a.header, &b.header}));
  const std::vector<int16_t> third = pump(1024);
  EXPECT_EQ(r.done, (std::vector<WAVEHDR*>{&a.header, &b.header, &c.header}));

  // The three buffers back to back, then silence.
  std::vector<int16_t> expected = concat({&a.samples, &b.samples, &c.samples});
  expected.resize(3 * 1024 * 2, 0);
  EXPECT_EQ(concat({&first, &second, &third}), expected);

  EXPECT_EQ(waveOutUnprepareHeader(device, &a.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  EXPECT_FALSE(a.header.dwFlags & WHDR_PREPARED);
  EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
  EXPECT_EQ(r.messages.front(), uint32_t(WOM_OPEN));
  EXPECT_EQ(r.messages.back(), uint32_t(WOM_CLOSE));
}

TEST_F(WaveOutManual, TwoDevicesSumWithSaturation) {
  Recorder r1, r2;
  HWAVEOUT one = openDevice(r1), two = openDevice(r2);
  ASSERT_NE(one, two);
  struct Case {
    int16_t a, b, sum;
  } cases[] = {{30000, 10000, 32767}, {-30000, -10000, -32768}, {100, -50, 50}, {32767, 1, 32767}, {-32768, -1, -32768}};
  for (const Case& c : cases) {
    Buffer x(1024, c.a, c.a), y(1024, c.b, 0);
    queue(one, x);
    queue(two, y);
    const std::vector<int16_t> out = pump(1024);
    for (size_t i = 0; i < 1024; ++i) {
      ASSERT_EQ(out[2 * i], c.sum) << c.a << " + " << c.b;
      ASSERT_EQ(out[2 * i + 1], c.a);
    }
  }
  EXPECT_EQ(r1.doneCount(), 5u);
  EXPECT_EQ(r2.doneCount(), 5u);
  EXPECT_EQ(waveOutClose(one), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutClose(two), MMSYSERR_NOERROR);
}

TEST_F(WaveOutManual, ResetReturnsEveryQueuedBuffer) {
  Recorder r;
  HWAVEOUT device = openDevice(r);
  Buffer a(1024, 1), b(1024, 2), c(1024, 3);
  queue(device, a);
  queue(device, b);
  queue(device, c);
  pump(512);  // half of the first buffer
  EXPECT_EQ(r.doneCount(), 0u);
  EXPECT_EQ(waveOutClose(device), uint32_t(WAVERR_STILLPLAYING));
  EXPECT_EQ(waveOutReset(device), MMSYSERR_NOERROR);
  EXPECT_EQ(r.done, (std::vector<WAVEHDR*>{&a.header, &b.header, &c.header}));
  for (Buffer* x : {&a, &b, &c}) EXPECT_EQ(x->header.dwFlags & (WHDR_DONE | WHDR_INQUEUE), uint32_t(WHDR_DONE));
  const std::vector<int16_t> after = pump(1024);
  EXPECT_EQ(after, std::vector<int16_t>(2048, 0));
  // A reset buffer can be written again and plays from its start.
  queue(device, a);
  EXPECT_EQ(pump(1024), a.samples);
  EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
}

TEST_F(WaveOutManual, CloseRefusesWhileQueuedAndNoCallbackFollowsIt) {
  Recorder r;
  HWAVEOUT device = openDevice(r);
  Buffer a(1024, 7);
  queue(device, a);
  EXPECT_EQ(waveOutClose(device), uint32_t(WAVERR_STILLPLAYING));
  EXPECT_EQ(waveOutUnprepareHeader(device, &a.header, sizeof(WAVEHDR)), uint32_t(WAVERR_STILLPLAYING));
  pump(1024);
  EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
  const size_t seen = r.messages.size();
  EXPECT_EQ(r.messages.back(), uint32_t(WOM_CLOSE));
  pump(4096);
  EXPECT_EQ(r.messages.size(), seen);
  // The handle is dead, even when its slot is opened again.
  Recorder again;
  HWAVEOUT second = openDevice(again);
  EXPECT_NE(second, device);
  EXPECT_EQ(waveOutWrite(device, &a.header, sizeof(WAVEHDR)), uint32_t(MMSYSERR_INVALHANDLE));
  EXPECT_EQ(waveOutClose(device), uint32_t(MMSYSERR_INVALHANDLE));
  EXPECT_EQ(waveOutClose(second), MMSYSERR_NOERROR);
}

// While a done notification is being delivered on the audio thread, the device cannot close:
// a close that succeeded would otherwise be followed by that callback.
TEST_F(WaveOutManual, CloseWaitsForDeliveriesInFlight) {
  Recorder r;
  std::mutex gate;
  std::condition_variable cv;
  bool entered = false, release = false;
  r.onDone = [&](HWAVEOUT, WAVEHDR*) {
    std::unique_lock<std::mutex> g(gate);
    entered = true;
    cv.notify_all();
    cv.wait(g, [&] { return release; });
  };
  HWAVEOUT device = openDevice(r);
  Buffer a(1024, 7);
  queue(device, a);
  std::thread audio([] { pump(1024); });
  {
    std::unique_lock<std::mutex> g(gate);
    ASSERT_TRUE(cv.wait_for(g, std::chrono::seconds(60), [&] { return entered; }));
  }
  EXPECT_EQ(waveOutClose(device), uint32_t(WAVERR_STILLPLAYING));
  {
    std::lock_guard<std::mutex> g(gate);
    release = true;
  }
  cv.notify_all();
  audio.join();
  EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
}

// A callback that writes its next buffer at once (as the mixers do) keeps the output gapless.
TEST_F(WaveOutManual, CallbackMayWriteTheNextBuffer) {
  Recorder r;
  std::vector<Buffer> buffers;
  for (int i = 0; i < 4; ++i) buffers.emplace_back(1024, i * 2048);
  int written = 2;
  int next = 2;
  r.onDone = [&](HWAVEOUT device, WAVEHDR*) {
    if (written < 4) {
      waveOutWrite(device, &buffers[size_t(next)].header, sizeof(WAVEHDR));
      ++written;
      ++next;
    }
  };
  HWAVEOUT device = openDevice(r);
  for (Buffer& b : buffers) ASSERT_EQ(waveOutPrepareHeader(device, &b.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutWrite(device, &buffers[0].header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutWrite(device, &buffers[1].header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  std::vector<int16_t> out;
  for (int i = 0; i < 4; ++i) {
    const std::vector<int16_t> part = pump(1024);
    out.insert(out.end(), part.begin(), part.end());
  }
  std::vector<int16_t> expected;
  for (const Buffer& b : buffers) expected.insert(expected.end(), b.samples.begin(), b.samples.end());
  EXPECT_EQ(out, expected);
  EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
}

TEST_F(WaveOutManual, LoopsRepeatAndBreakLoopEndsThem) {
  Recorder r;
  HWAVEOUT device = openDevice(r);
  Buffer a(512, 1), b(512, 5000), c(1024, -7000);
  a.header.dwFlags = WHDR_BEGINLOOP;
  a.header.dwLoops = 3;
  b.header.dwFlags = WHDR_ENDLOOP;
  queue(device, a);
  queue(device, b);
  queue(device, c);
  const std::vector<int16_t> loop = concat({&a.samples, &b.samples});
  EXPECT_EQ(pump(1024), loop);
  EXPECT_EQ(pump(1024), loop);
  EXPECT_EQ(r.doneCount(), 0u);  // a loop's buffers return when its last pass ends
  EXPECT_EQ(pump(1024), loop);
  EXPECT_EQ(r.done, (std::vector<WAVEHDR*>{&a.header, &b.header}));
  EXPECT_EQ(pump(1024), c.samples);

  // An endless loop (with break): the pass under way is the last.
  a.header.dwLoops = 0xFFFFFFFFu;
  queue(device, a);
  queue(device, b);
  queue(device, c);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(pump(1024), loop);
  pump(256);
  EXPECT_EQ(waveOutBreakLoop(device), MMSYSERR_NOERROR);
  pump(768);
  EXPECT_EQ(pump(1024), c.samples);
  EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
}

// A loop without its end header ends where the queue does, so the device can still close.
TEST_F(WaveOutManual, LoopWithoutAnEndEndsWithTheQueue) {
  Recorder r;
  HWAVEOUT device = openDevice(r);
  Buffer a(1024, 1);
  a.header.dwFlags = WHDR_BEGINLOOP;
  a.header.dwLoops = 5;
  queue(device, a);
  EXPECT_EQ(pump(1024), a.samples);
  EXPECT_EQ(r.done, std::vector<WAVEHDR*>{&a.header});
  EXPECT_EQ(pump(1024), std::vector<int16_t>(2048, 0));
  EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
}

TEST_F(WaveOutManual, CallsThatAreRefused) {
  Recorder r;
  HWAVEOUT device = nullptr;
  WAVEFORMATEX format = outputFormat();
  const uintptr_t callback = reinterpret_cast<uintptr_t>(&recordCallback);
  const uintptr_t instance = reinterpret_cast<uintptr_t>(&r);
  EXPECT_EQ(waveOutOpen(&device, 3, &format, callback, instance, CALLBACK_FUNCTION), uint32_t(MMSYSERR_BADDEVICEID));
  format.nSamplesPerSec = 44100;
  EXPECT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, callback, instance, CALLBACK_FUNCTION), uint32_t(WAVERR_BADFORMAT));
  format = outputFormat();
  format.wBitsPerSample = 8;
  EXPECT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, callback, instance, CALLBACK_FUNCTION), uint32_t(WAVERR_BADFORMAT));
  format = outputFormat();
  EXPECT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, callback, instance, 0x00050000u), uint32_t(MMSYSERR_INVALFLAG));
  EXPECT_EQ(device, nullptr);

  Recorder r1, r2, r3;
  HWAVEOUT one = openDevice(r1), two = openDevice(r2);
  HWAVEOUT three = nullptr;
  EXPECT_EQ(waveOutOpen(&three, WAVE_MAPPER, &format, callback, reinterpret_cast<uintptr_t>(&r3), CALLBACK_FUNCTION),
            uint32_t(MMSYSERR_ALLOCATED));
  EXPECT_FALSE(waveOutSetManualPump(false));  // devices are open

  Buffer a(16, 1);
  EXPECT_EQ(waveOutWrite(one, &a.header, sizeof(WAVEHDR)), uint32_t(WAVERR_UNPREPARED));
  EXPECT_EQ(waveOutPrepareHeader(one, nullptr, sizeof(WAVEHDR)), uint32_t(MMSYSERR_INVALPARAM));
  queue(one, a);
  EXPECT_EQ(waveOutWrite(one, &a.header, sizeof(WAVEHDR)), uint32_t(MMSYSERR_INVALPARAM));  // already queued
  EXPECT_EQ(waveOutWrite(nullptr, &a.header, sizeof(WAVEHDR)), uint32_t(MMSYSERR_INVALHANDLE));
  pump(16);
  EXPECT_EQ(waveOutClose(one), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutClose(two), MMSYSERR_NOERROR);
}

// ---- through SDL ----

std::vector<int16_t> readSamples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

// Closes once the queue has drained, as the mixers do.
void closeWhenDrained(HWAVEOUT device) {
  const uint32_t start = platformGetTickCount();
  MMRESULT result;
  while ((result = waveOutClose(device)) == WAVERR_STILLPLAYING && platformGetTickCount() - start < 60000) {
    waveOutBreakLoop(device);
    platformSleepMs(1);
  }
  EXPECT_EQ(result, MMSYSERR_NOERROR);
}

// SDL's disk driver writes every callback's output to a file: the file holds the written
// buffers back to back, between stretches of silence.
TEST(WaveOutSdl, DiskDriverFileHoldsTheSamples) {
  TempDir tmp;
  const std::string file = tmp.file("out.raw");
  ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  ScopedEnv path("SDL_DISKAUDIOFILE", file.c_str());
  ScopedEnv delay("SDL_DISKAUDIODELAY", "1");
  Recorder r;
  HWAVEOUT device = openDevice(r);
  ASSERT_NE(device, nullptr);
  std::vector<Buffer> buffers;
  for (int i = 0; i < 6; ++i) buffers.emplace_back(1024, 1 + i * 3000);
  buffers.emplace_back(300, -20000);  // a short one: the callback runs on across buffers
  // Written under SDL's lock here (the test's own choice), so no callback falls between them.
  SDL_LockAudio();
  for (Buffer& b : buffers) queue(device, b);
  SDL_UnlockAudio();
  ASSERT_TRUE(r.waitForDone(buffers.size()));
  closeWhenDrained(device);

  std::vector<int16_t> expected;
  for (const Buffer& b : buffers) expected.insert(expected.end(), b.samples.begin(), b.samples.end());
  const std::vector<int16_t> got = readSamples(file);
  size_t first = 0;
  while (first < got.size() && got[first] == 0) ++first;
  ASSERT_LE(first + expected.size(), got.size());
  EXPECT_EQ(first % (1024 * 2), 0u);  // whole callbacks of silence before
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), got.begin() + long(first)));
  for (size_t i = first + expected.size(); i < got.size(); ++i) ASSERT_EQ(got[i], 0) << i;
}

// The mixers' lock order: SDL's audio thread holds SDL's lock around the callback, and the device
// callback then waits for the mixer's lock; the mixer meanwhile primes its device under that
// lock. waveOutWrite must therefore never wait for SDL's lock.
TEST(WaveOutSdl, WriteNeverWaitsForSdlsAudioLock) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  std::mutex mixerLock;
  std::atomic<bool> callbackWaiting{false};
  Recorder r;
  r.onDone = [&](HWAVEOUT, WAVEHDR*) {
    callbackWaiting = true;
    std::lock_guard<std::mutex> g(mixerLock);
  };
  HWAVEOUT device = openDevice(r);
  ASSERT_NE(device, nullptr);
  Buffer a(64, 1), b(64, 2), c(64, 3);
  std::unique_lock<std::mutex> held(mixerLock);
  queue(device, a);
  const uint32_t start = platformGetTickCount();
  while (!callbackWaiting && platformGetTickCount() - start < 60000) platformSleepMs(1);
  ASSERT_TRUE(callbackWaiting);  // the audio thread now waits for the lock, inside SDL's
  auto writes = std::async(std::launch::async, [&] {
    queue(device, b);
    queue(device, c);
  });
  if (writes.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << "waveOutWrite waited for SDL's audio lock";
    std::abort();  // the audio thread and the writer are deadlocked
  }
  held.unlock();
  ASSERT_TRUE(r.waitForDone(3));
  closeWhenDrained(device);
}

TEST(WaveOutSdl, DummyDriverCompletesBuffers) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  Recorder r;
  HWAVEOUT device = openDevice(r);
  ASSERT_NE(device, nullptr);
  Buffer a(1024, 1), b(1024, 2);
  queue(device, a);
  queue(device, b);
  ASSERT_TRUE(r.waitForDone(2));
  closeWhenDrained(device);
  EXPECT_EQ(r.done, (std::vector<WAVEHDR*>{&a.header, &b.header}));
}

// Everything the process writes to its stderr while it lives, to a file (the sound libraries
// write there directly, past the platform's output channels).
class StderrCapture {
public:
  explicit StderrCapture(const std::string& file) : m_file(file) {
    std::fflush(stderr);
    m_saved = dup(STDERR_FILENO);
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    dup2(fd, STDERR_FILENO);
    close(fd);
  }
  ~StderrCapture() { restore(); }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;
  // Puts stderr back; what was written to it meanwhile.
  std::string restore() {
    if (m_saved >= 0) {
      std::fflush(stderr);
      dup2(m_saved, STDERR_FILENO);
      close(m_saved);
      m_saved = -1;
    }
    std::ifstream in(m_file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

private:
  std::string m_file;
  int m_saved = -1;
};

// How many times a text occurs in another.
size_t occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// A machine without a sound card: SDL's alsa driver finds no device for either of the game's
// two mixers. The player reads one line on standard output and the cause once, as one error
// line (the second mixer's failure is a warning of the debugger output); ALSA's own messages
// (eight lines a try) reach only the debugger output, and nothing reaches stderr.
TEST(WaveOutSdl, NoSoundDeviceSaysSoInOneLineAndAlsaWritesNothingToStderr) {
  // SDL audio that starts clears the line said before (by an earlier case of this process).
  {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    Recorder r;
    HWAVEOUT device = openDevice(r);
    ASSERT_NE(device, nullptr);
    closeWhenDrained(device);
  }
  TempDir tmp;
  // ALSA's configuration with a default device on a card no machine has, so that the case is the
  // same on a machine with sound cards.
  tmp.write("asound.conf", "pcm.!default { type hw card \"TavNoSuchCard\" }\n");
  ScopedEnv config("ALSA_CONFIG_PATH", tmp.file("asound.conf").c_str());
  ScopedEnv driver("SDL_AUDIODRIVER", "alsa");
  const WAVEFORMATEX format = outputFormat();
  LogCapture log;
  StderrCapture err(tmp.file("stderr.txt"));
  for (int mixer = 0; mixer < 2; ++mixer) {
    HWAVEOUT device = nullptr;
    EXPECT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NODRIVER) << mixer;
    EXPECT_EQ(device, nullptr);
  }
  EXPECT_EQ(err.restore(), "");
  EXPECT_EQ(log.stdOut(), "No sound device: the game runs without sound\n");
  EXPECT_NE(log.debugger().find("WARNING: Audio: ALSA: "), std::string::npos) << log.debugger();
  EXPECT_EQ(occurrences(log.debugger(), "ERROR: Audio: cannot open the audio device: "), 1u) << log.debugger();
  EXPECT_EQ(occurrences(log.debugger(), "ERROR:"), 1u) << log.debugger();
  EXPECT_EQ(occurrences(log.debugger(), "WARNING: Audio: cannot open the audio device (again): "), 1u)
      << log.debugger();
}

}  // namespace
