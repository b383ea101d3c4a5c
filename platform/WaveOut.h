#pragma once
#include <cstddef>
#include <cstdint>

// The waveOut output interface the audio mixers are written against, on SDL 1.2 audio.
//
// Two virtual output devices exist. Each accepts 16-bit stereo PCM at 22050 samples per second
// (the only format the layer plays) and keeps a queue of prepared buffer headers. One SDL audio
// callback (22050 Hz, signed 16-bit stereo, 1024 frames) takes the next frames of both queues
// and sums them with saturation; a device whose queue runs dry contributes silence. A header
// whose frames have all been taken is marked done and reported to its device's callback with
// WOM_DONE (the header as the first parameter), in the order the headers were written.
//
// Locking: the layer has one lock of its own guarding the queues. waveOutWrite (and every other
// call) takes only that lock, never SDL's audio lock: SDL holds its lock around the audio
// callback while a mixer, priming its device under its own lock, calls waveOutWrite; taking
// SDL's lock there would deadlock. The audio callback releases the layer's lock before it calls
// the device callbacks, so a device callback may write its next buffer at once.
//
// Close: waveOutClose answers WAVERR_STILLPLAYING while buffers are queued or while done
// notifications for the device are being delivered; once it has succeeded, the device's
// callback is never called again (WOM_CLOSE is its last message, sent inside the close).
//
// Loops: a header flagged WHDR_BEGINLOOP starts a loop that ends with the header flagged
// WHDR_ENDLOOP (the same header or a later one) and plays dwLoops times in all; the headers of a
// loop are reported done when its last pass ends. waveOutBreakLoop makes the current pass the last.
// A loop whose end header has not been queued when its buffers run out ends there.
//
// Manual pump (tests): while the layer is in manual mode, opening a device does not open SDL
// audio; waveOutPumpManual runs the audio callback's work on the caller's thread, so a test sees
// every sample and every notification in order.

struct HWAVEOUT__;
using HWAVEOUT = HWAVEOUT__*;
using MMRESULT = uint32_t;

// The callback form of CALLBACK_FUNCTION: device, message, instance value, two parameters.
using WaveOutCallback = void (*)(HWAVEOUT device, uint32_t message, uintptr_t instance, uintptr_t param1,
                                 uintptr_t param2);

struct WAVEFORMATEX {
  uint16_t wFormatTag;       // WAVE_FORMAT_PCM
  uint16_t nChannels;        // 2
  uint32_t nSamplesPerSec;   // 22050
  uint32_t nAvgBytesPerSec;  // rate x block alignment
  uint16_t nBlockAlign;      // channels x bytes per sample
  uint16_t wBitsPerSample;   // 16
  uint16_t cbSize;           // extra format bytes (0)
};

struct WAVEHDR {
  char* lpData;              // the samples (interleaved signed 16-bit frames)
  uint32_t dwBufferLength;   // bytes; a trailing partial frame is not played
  uint32_t dwBytesRecorded;  // not used for output
  uintptr_t dwUser;          // the caller's own value
  uint32_t dwFlags;          // WHDR_* flags
  uint32_t dwLoops;          // passes of a loop starting at this header
  WAVEHDR* lpNext;           // reserved for the layer (queue link)
  uintptr_t reserved;        // reserved for the layer (frames already taken)
};

enum : uint32_t {
  WAVE_MAPPER = 0xFFFFFFFFu,
  WAVE_FORMAT_PCM = 1,

  CALLBACK_NULL = 0x00000000u,
  CALLBACK_FUNCTION = 0x00030000u,

  WOM_OPEN = 0x3BB,
  WOM_CLOSE = 0x3BC,
  WOM_DONE = 0x3BD,

  WHDR_DONE = 0x01,
  WHDR_PREPARED = 0x02,
  WHDR_BEGINLOOP = 0x04,
  WHDR_ENDLOOP = 0x08,
  WHDR_INQUEUE = 0x10,

  MMSYSERR_NOERROR = 0,
  MMSYSERR_ERROR = 1,
  MMSYSERR_BADDEVICEID = 2,
  MMSYSERR_ALLOCATED = 4,
  MMSYSERR_INVALHANDLE = 5,
  MMSYSERR_NODRIVER = 6,
  MMSYSERR_INVALFLAG = 10,
  MMSYSERR_INVALPARAM = 11,
  WAVERR_BADFORMAT = 32,
  WAVERR_STILLPLAYING = 33,
  WAVERR_UNPREPARED = 34,
};

// The output format of the layer.
constexpr uint32_t kWaveOutRate = 22050;
constexpr uint32_t kWaveOutChannels = 2;
constexpr uint32_t kWaveOutCallbackFrames = 1024;
constexpr uint32_t kWaveOutDeviceCount = 2;

// Opens a free virtual device (deviceId WAVE_MAPPER or 0). Errors: MMSYSERR_BADDEVICEID for
// another id, WAVERR_BADFORMAT for another format, MMSYSERR_INVALFLAG for a callback kind other
// than CALLBACK_NULL or CALLBACK_FUNCTION, MMSYSERR_ALLOCATED when both devices are open,
// MMSYSERR_NODRIVER when SDL audio cannot be opened: the first time (again only after SDL audio
// has started since), the reason is logged as an error and standard output gets one line, "No
// sound device: the game runs without sound"; a repeat is a warning in the debugger output only.
// ALSA's own messages go to the debugger output (platform/AlsaMessages.h).
MMRESULT waveOutOpen(HWAVEOUT* device, uint32_t deviceId, const WAVEFORMATEX* format, uintptr_t callback,
                     uintptr_t instance, uint32_t flags);
// Closes a device whose queue is empty; WAVERR_STILLPLAYING otherwise (nothing changes).
MMRESULT waveOutClose(HWAVEOUT device);
MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, uint32_t headerSize);
// WAVERR_STILLPLAYING while the header is queued.
MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, uint32_t headerSize);
// Queues a prepared header (WAVERR_UNPREPARED otherwise; MMSYSERR_INVALPARAM when it is queued).
MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, uint32_t headerSize);
// Marks every queued header done and reports each with WOM_DONE (on the caller's thread).
MMRESULT waveOutReset(HWAVEOUT device);
MMRESULT waveOutBreakLoop(HWAVEOUT device);

// ---- test seam ----
// Manual mode on or off; refused (false) while a device is open.
bool waveOutSetManualPump(bool manual);
// Runs one audio callback's work for `frames` frames into out (interleaved stereo), then
// delivers the done notifications. Only in manual mode (false otherwise).
bool waveOutPumpManual(int16_t* out, size_t frames);
