#include "platform/WaveOut.h"

#include <SDL/SDL.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/AlsaMessages.h"
#include "platform/LogOutput.h"
#include "platform/Output.h"

namespace {

constexpr size_t kFrameBytes = kWaveOutChannels * sizeof(int16_t);

struct Device {
  bool open;
  uint32_t generation;    // part of the handle, so a stale handle never names a reopened device
  WaveOutCallback callback;
  uintptr_t instance;
  WAVEHDR* head;          // oldest header not yet done
  WAVEHDR* tail;          // newest header
  WAVEHDR* current;       // header being played (head, or a later one inside a loop)
  WAVEHDR* loopStart;     // first header of the loop being played, null outside loops
  uint32_t loopsLeft;     // passes of that loop still to play, this one included
  size_t loopFrames;      // frames played in the current pass of the loop
  uint32_t deliveries;    // done notifications collected and not yet delivered
};

struct Layer {
  std::mutex lock;        // guards everything below
  Device devices[kWaveOutDeviceCount];
  bool manual = false;
  bool sdlOpen = false;        // SDL audio opened by the layer
  bool sdlInitialised = false; // the SDL audio subsystem was started by the layer
  // The player was told that there is no sound, and SDL audio has not started since (the game's
  // two mixers each try to open a device: they are told once).
  std::atomic<bool> silenceSaid{false};
};

Layer& layer() {
  static Layer s_layer;
  return s_layer;
}

// One done notification to deliver after the lock is released.
struct Done {
  Device* device;
  HWAVEOUT handle;
  WAVEHDR* header;
};

// Handles are (generation << 8) | (device index + 1), never null.
HWAVEOUT makeHandle(size_t index, uint32_t generation) {
  return reinterpret_cast<HWAVEOUT>((uintptr_t(generation) << 8) | uintptr_t(index + 1));
}

// The open device a handle names, or null. Called under the lock.
Device* findDevice(HWAVEOUT handle) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(handle);
  const uintptr_t index = (value & 0xFF) - 1;
  if (value == 0 || index >= kWaveOutDeviceCount) return nullptr;
  Device& d = layer().devices[index];
  if (!d.open || makeHandle(index, d.generation) != handle) return nullptr;
  return &d;
}

// Room for the longest text the callers make (512 bytes) with the prefix and the line's end.
void logError(const char* text) {
  char line[512 + 32];
  std::snprintf(line, sizeof line, "ERROR: Audio: %s\n", text);
  platformLogOutput(line, 0);
}

using DoneList = std::vector<Done>;

// Marks a header done and out of the queue, and records its notification.
void retire(Device& d, size_t index, WAVEHDR* header, DoneList& done) {
  header->dwFlags = (header->dwFlags & ~uint32_t(WHDR_INQUEUE)) | WHDR_DONE;
  header->lpNext = nullptr;
  header->reserved = 0;
  if (d.callback) {
    done.push_back({&d, makeHandle(index, d.generation), header});
    ++d.deliveries;
  }
}

// Retires the headers from the head up to and including last.
void retireThrough(Device& d, size_t index, WAVEHDR* last, DoneList& done) {
  for (;;) {
    WAVEHDR* h = d.head;
    d.head = h->lpNext;
    if (!d.head) d.tail = nullptr;
    retire(d, index, h, done);
    if (h == last) break;
  }
}

// Takes up to `frames` frames of a device's queue, adding them into acc (interleaved stereo).
// Headers that finish are retired into done. A header of no whole frame finishes as soon as
// it is reached.
void takeFrames(Device& d, size_t index, int32_t* acc, size_t frames, DoneList& done) {
  size_t filled = 0;
  while (d.current && filled < frames) {
    WAVEHDR* h = d.current;
    if (h->reserved == 0 && (h->dwFlags & WHDR_BEGINLOOP) && !d.loopStart) {
      d.loopStart = h;
      d.loopsLeft = h->dwLoops == 0 ? 1 : h->dwLoops;
      d.loopFrames = 0;
    }
    const size_t total = h->dwBufferLength / kFrameBytes;
    const size_t at = size_t(h->reserved);
    const size_t take = (total - at < frames - filled) ? total - at : frames - filled;
    const int16_t* src = reinterpret_cast<const int16_t*>(h->lpData) + at * kWaveOutChannels;
    int32_t* dst = acc + filled * kWaveOutChannels;
    for (size_t i = 0; i < take * kWaveOutChannels; ++i) dst[i] += src[i];
    filled += take;
    d.loopFrames += take;
    h->reserved = at + take;
    if (h->reserved < total) break;  // the output is full; the header goes on next time

    // The header has played: go on to the next one, closing or repeating a loop. A loop that
    // holds no frame at all ends after one pass (it would otherwise spin here).
    WAVEHDR* next = h->lpNext;
    if (d.loopStart && (h->dwFlags & WHDR_ENDLOOP)) {
      if (d.loopsLeft > 1 && d.loopFrames > 0) {
        --d.loopsLeft;
        d.loopFrames = 0;
        for (WAVEHDR* x = d.loopStart; x != next; x = x->lpNext) x->reserved = 0;
        d.current = d.loopStart;
      } else {
        d.loopStart = nullptr;
        retireThrough(d, index, h, done);
        d.current = next;
      }
    } else if (d.loopStart && next) {
      d.current = next;
    } else if (d.loopStart) {
      // The queue ends inside a loop that has no end header: the loop closes here, so its
      // buffers come back and the device can drain.
      d.loopStart = nullptr;
      retireThrough(d, index, h, done);
      d.current = nullptr;
    } else {
      retireThrough(d, index, h, done);
      d.current = next;
    }
  }
}

// Calls the device callbacks for the collected notifications (the lock is not held), then
// lets a waiting close go ahead.
void deliver(const DoneList& done) {
  for (const Done& n : done) {
    n.device->callback(n.handle, WOM_DONE, n.device->instance, reinterpret_cast<uintptr_t>(n.header), 0);
  }
  if (done.empty()) return;
  std::lock_guard<std::mutex> guard(layer().lock);
  for (const Done& n : done) --n.device->deliveries;
}

// The work of one audio callback: mixes `frames` frames of both devices into out, then reports
// the headers that finished.
void mixAndDeliver(int16_t* out, size_t frames) {
  // Reused by every call on a thread; grows only when more headers finish at once than before.
  thread_local DoneList done;
  int32_t acc[kWaveOutCallbackFrames * kWaveOutChannels];
  while (frames > 0) {
    const size_t chunk = frames < kWaveOutCallbackFrames ? frames : kWaveOutCallbackFrames;
    done.clear();
    std::memset(acc, 0, chunk * kWaveOutChannels * sizeof(int32_t));
    {
      std::lock_guard<std::mutex> guard(layer().lock);
      for (size_t i = 0; i < kWaveOutDeviceCount; ++i) {
        Device& d = layer().devices[i];
        if (d.open) takeFrames(d, i, acc, chunk, done);
      }
    }
    // Audio sums saturate; they never wrap.
    for (size_t i = 0; i < chunk * kWaveOutChannels; ++i) {
      const int32_t v = acc[i];
      out[i] = int16_t(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
    }
    deliver(done);
    out += chunk * kWaveOutChannels;
    frames -= chunk;
  }
}

void sdlAudioCallback(void* /*user*/, Uint8* stream, int length) {
  if (length <= 0) return;
  mixAndDeliver(reinterpret_cast<int16_t*>(stream), size_t(length) / kFrameBytes);
}

// A failed start of SDL audio. The first since SDL audio last ran says why, as an error line,
// and that the game goes on without sound, on standard output. Each of the game's two mixers
// tries at start-up: a repeat goes to the debugger output alone, as a warning, so that the player
// reads the cause once.
void reportNoSound(const char* what) {
  char line[512];
  if (layer().silenceSaid.exchange(true)) {
    std::snprintf(line, sizeof line, "WARNING: Audio: %s (again): %s\n", what, SDL_GetError());
    platformLogOutput(line, 0);
    return;
  }
  std::snprintf(line, sizeof line, "%s: %s", what, SDL_GetError());
  logError(line);
  platformStdOutput("No sound device: the game runs without sound\n");
}

// Starts SDL audio for the first open device. Called without the layer's lock (SDL's audio
// thread takes it as soon as it runs).
bool openSdlAudio() {
  Layer& l = layer();
  // SDL's look for a device (its alsa driver's above all) goes through ALSA, whose messages go
  // to the debugger output, not to stderr.
  routeAlsaMessages();
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
      reportNoSound("cannot start SDL audio");
      return false;
    }
    l.sdlInitialised = true;
  }
  SDL_AudioSpec wanted;
  std::memset(&wanted, 0, sizeof wanted);
  wanted.freq = int(kWaveOutRate);
  wanted.format = AUDIO_S16SYS;
  wanted.channels = Uint8(kWaveOutChannels);
  wanted.samples = Uint16(kWaveOutCallbackFrames);
  wanted.callback = sdlAudioCallback;
  // Without an "obtained" record SDL converts this format to whatever the hardware wants.
  if (SDL_OpenAudio(&wanted, nullptr) < 0) {
    reportNoSound("cannot open the audio device");
    if (l.sdlInitialised) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      l.sdlInitialised = false;
    }
    return false;
  }
  SDL_PauseAudio(0);
  l.silenceSaid = false;
  return true;
}

void closeSdlAudio() {
  Layer& l = layer();
  SDL_CloseAudio();
  if (l.sdlInitialised) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    l.sdlInitialised = false;
  }
}

bool anyOpen() {
  for (const Device& d : layer().devices) {
    if (d.open) return true;
  }
  return false;
}

bool validHeader(const WAVEHDR* header, uint32_t headerSize) {
  return header && headerSize >= sizeof(WAVEHDR) && header->lpData;
}

}  // namespace

MMRESULT waveOutOpen(HWAVEOUT* device, uint32_t deviceId, const WAVEFORMATEX* format, uintptr_t callback,
                     uintptr_t instance, uint32_t flags) {
  if (!device) return MMSYSERR_INVALPARAM;
  *device = nullptr;
  if (deviceId != WAVE_MAPPER && deviceId != 0) return MMSYSERR_BADDEVICEID;
  if (!format || format->wFormatTag != WAVE_FORMAT_PCM || format->nChannels != kWaveOutChannels ||
      format->nSamplesPerSec != kWaveOutRate || format->wBitsPerSample != 16 || format->nBlockAlign != kFrameBytes)
    return WAVERR_BADFORMAT;
  if (flags != CALLBACK_NULL && flags != CALLBACK_FUNCTION) return MMSYSERR_INVALFLAG;
  if (flags == CALLBACK_FUNCTION && callback == 0) return MMSYSERR_INVALPARAM;

  Layer& l = layer();
  std::unique_lock<std::mutex> guard(l.lock);
  size_t index = kWaveOutDeviceCount;
  for (size_t i = 0; i < kWaveOutDeviceCount; ++i) {
    if (!l.devices[i].open) {
      index = i;
      break;
    }
  }
  if (index == kWaveOutDeviceCount) return MMSYSERR_ALLOCATED;
  const bool startSdl = !l.manual && !l.sdlOpen;
  if (startSdl) l.sdlOpen = true;  // claimed with the device; a failure gives both back
  Device& d = l.devices[index];
  const uint32_t generation = (d.generation + 1) & 0xFFFFFFu;
  d = Device{};
  d.generation = generation;
  d.callback = flags == CALLBACK_FUNCTION ? reinterpret_cast<WaveOutCallback>(callback) : nullptr;
  d.instance = instance;
  d.open = true;
  guard.unlock();

  // SDL's audio thread takes the layer's lock as soon as it runs: start it without the lock.
  if (startSdl && !openSdlAudio()) {
    guard.lock();
    d.open = false;
    l.sdlOpen = false;
    return MMSYSERR_NODRIVER;
  }
  *device = makeHandle(index, generation);
  if (d.callback) d.callback(*device, WOM_OPEN, d.instance, 0, 0);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT device) {
  Layer& l = layer();
  std::unique_lock<std::mutex> guard(l.lock);
  Device* d = findDevice(device);
  if (!d) return MMSYSERR_INVALHANDLE;
  if (d->head || d->deliveries > 0) return WAVERR_STILLPLAYING;
  WaveOutCallback callback = d->callback;
  const uintptr_t instance = d->instance;
  d->open = false;
  d->callback = nullptr;
  const bool stopSdl = l.sdlOpen && !anyOpen();
  if (stopSdl) l.sdlOpen = false;
  guard.unlock();
  if (callback) callback(device, WOM_CLOSE, instance, 0, 0);
  if (stopSdl) closeSdlAudio();
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, uint32_t headerSize) {
  std::lock_guard<std::mutex> guard(layer().lock);
  if (!findDevice(device)) return MMSYSERR_INVALHANDLE;
  if (!validHeader(header, headerSize)) return MMSYSERR_INVALPARAM;
  header->dwFlags |= WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, uint32_t headerSize) {
  std::lock_guard<std::mutex> guard(layer().lock);
  if (!findDevice(device)) return MMSYSERR_INVALHANDLE;
  if (!header || headerSize < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  header->dwFlags &= ~uint32_t(WHDR_PREPARED);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, uint32_t headerSize) {
  std::lock_guard<std::mutex> guard(layer().lock);
  Device* d = findDevice(device);
  if (!d) return MMSYSERR_INVALHANDLE;
  if (!validHeader(header, headerSize)) return MMSYSERR_INVALPARAM;
  if (!(header->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
  if (header->dwFlags & WHDR_INQUEUE) return MMSYSERR_INVALPARAM;
  header->dwFlags = (header->dwFlags & ~uint32_t(WHDR_DONE)) | WHDR_INQUEUE;
  header->lpNext = nullptr;
  header->reserved = 0;
  if (d->tail) d->tail->lpNext = header;
  else d->head = header;
  d->tail = header;
  if (!d->current) d->current = header;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutReset(HWAVEOUT device) {
  DoneList done;
  {
    std::lock_guard<std::mutex> guard(layer().lock);
    Device* d = findDevice(device);
    if (!d) return MMSYSERR_INVALHANDLE;
    const size_t index = size_t(d - layer().devices);
    d->loopStart = nullptr;
    d->current = nullptr;
    if (d->head) retireThrough(*d, index, d->tail, done);
  }
  deliver(done);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutBreakLoop(HWAVEOUT device) {
  std::lock_guard<std::mutex> guard(layer().lock);
  Device* d = findDevice(device);
  if (!d) return MMSYSERR_INVALHANDLE;
  if (d->loopStart) d->loopsLeft = 1;
  return MMSYSERR_NOERROR;
}

bool waveOutSetManualPump(bool manual) {
  std::lock_guard<std::mutex> guard(layer().lock);
  if (anyOpen()) return false;
  layer().manual = manual;
  return true;
}

bool waveOutPumpManual(int16_t* out, size_t frames) {
  {
    std::lock_guard<std::mutex> guard(layer().lock);
    if (!layer().manual || !out) return false;
  }
  mixAndDeliver(out, frames);
  return true;
}
