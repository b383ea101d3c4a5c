#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/core/containers/Map.h"
#include "engine/core/memory/MemoryCore.h"
#include "engine/core/object/Singleton.h"
#include "engine/core/text/TavWString.h"
#include "engine/core/threads/TavMutex.h"
#include "engine/core/threads/TavThread.h"
#include "platform/WaveOut.h"

// The music mixer: turns any number of named sound streams into one 16-bit stereo signal at
// 22050 Hz and feeds it to a waveOut device through four buffers of 1024 frames in rotation.
// There is no mixing thread: each time the device reports a finished buffer, that slot is mixed
// again and queued. AudioFxStreamer (the effects mixer) is the same with its own device.
//
// Streams are keyed by name (the sound's resource ID), start paused, and carry a volume that
// ramps towards a target at a rate in volume units per second. Mixing is integer Q15 (gain
// 32768 = unity) with a per-frame gain step; streams at other rates are resampled by linear
// interpolation, their fractional source position carried from buffer to buffer. Sums saturate.
//
// Locking: one re-entrant lock per mixer guards its stream table, every stream record and the
// master volume, for the main thread (the audio manager, the shell) and the device's
// notification thread (refill and mix). addStream primes a new device, and so mixes, while it
// holds the lock. No lock of one mixer is taken while the other's is held.
//
// The decoders are declared inside this class's scope:
//   AudioMusicStreamer::MemorySource  the bytes of one sound (MemorySource.h)
//   AudioMusicStreamer::StreamReader  the decoder base, with wAV and oGG (StreamReader.h)
class AudioMusicStreamer : public TavSingleton<AudioMusicStreamer, kHeapAudio> {
public:
  class MemorySource;
  class StreamReader;

  static constexpr uint32_t kBufferCount = 4;
  static constexpr uint32_t kBufferFrames = 1024;
  static constexpr uint32_t kBufferBytes = kBufferFrames * 4;

  // One named stream: the sound's bytes (the source record is owned, its bytes are not), its
  // decoder, its volume ramp, its pause and stop state and its loop count.
  class Stream {
  public:
    Stream();
    ~Stream() { release(); }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Stores the source, creates the decoder chosen by the data's first bytes and opens it (a
    // failed open leaves a decoder that answers every fetch with nothing).
    void setSource(MemorySource* source, int32_t loopCount);
    // Target volume (clamped to 0..1) and ramp rate in volume units per second; a rate <= 0
    // jumps to the target at once.
    void setVolume(float target, float rate);
    void setPaused(bool paused) { m_bPaused = paused; }
    // Destroys the decoder and the source record.
    void release();

    float getVolume() const { return m_fVolume; }
    float getTargetVolume() const { return m_fTargetVolume; }
    bool isPaused() const { return m_bPaused; }
    bool isStopping() const { return m_bStopping; }

  private:
    friend class AudioMusicStreamer;

    MemorySource* m_pSource;
    float m_fVolume;
    float m_fTargetVolume;
    float m_fRampRate;
    bool m_bPaused;
    bool m_bStopping;
    int32_t m_iLoopCount;
    StreamReader* m_pDecoder;
    double m_dPosition;  // fraction of a source frame already passed, 0 <= p < 1
  };

  // getInstance (creates the mixer on first use on the audio heap; the device is opened by the
  // first addStream), peekInstance, and freeInstance (closes the device and frees the mixer).
  static void freeInstance() { destroyInstance(); }

  virtual uint32_t getClassID() const { return hashString("AudioMusicStreamer"); }
  virtual const char* getClassName() const { return "AudioMusicStreamer"; }
  virtual ~AudioMusicStreamer();

  // Enters a stream under its name, paused, ramping from silence to full volume at fadeInRate
  // (volume units per second; <= 0: full volume at once). The first stream opens the device and
  // primes it with four buffers (without the new stream). Ownership of source passes to the
  // mixer in every case. When a stream of that name is fading out after a stop, that stream is
  // revived (ramping back to full volume at fadeInRate) and true is reported; a stream of that
  // name that is not stopping is kept and false reported (the new one is released).
  bool addStream(const TavWString& name, MemorySource* source, int32_t loopCount, float fadeInRate);
  // rate > 0: fades the stream to silence at that rate, then removes it; rate <= 0: removes it
  // at once. False for an unknown name.
  bool stopStream(const TavWString& name, float rate);
  // Paused := not play. False for an unknown name.
  bool setStreamPlaying(const TavWString& name, bool play);
  // Ramps the stream's volume to target at rate. False for an unknown name.
  bool fadeStream(const TavWString& name, float target, float rate);
  // Every stream paused or running.
  void pauseAll(bool paused);
  // Gain of every stream of this mixer, clamped to 0..1; takes effect from the next buffer.
  void setMasterVolume(float volume);
  float getMasterVolume();

  // Mixes count frames (interleaved stereo) into out. Always true.
  bool mix(int16_t* out, uint32_t count);
  // Mixes and queues the next buffer of the rotation; nothing without a device.
  void refillBuffer();
  // The waveOut callback: a finished buffer of this mixer's device (instance is the mixer) is
  // refilled; other messages and devices are ignored.
  static void deviceCallback(HWAVEOUT device, uint32_t message, uintptr_t instance, uintptr_t param1,
                             uintptr_t param2);

  // Inspection (tests, the console): under the lock.
  bool hasStream(const TavWString& name);
  uint32_t getStreamCount();
  // Volume, target, paused and stopping of a stream; false for an unknown name.
  bool getStreamState(const TavWString& name, float& volume, float& target, bool& paused, bool& stopping);
  bool isDeviceOpen() const { return m_bDeviceOpen; }
  HWAVEOUT getDevice() const { return m_hDevice.load(std::memory_order_acquire); }

  static constexpr float kOutputRate = 22050.0f;
  // A volume within 0..1 (NaN: 0): gains above unity would overflow the 16-bit samples.
  static float clampVolume(float volume);

protected:
  friend class TavSingleton<AudioMusicStreamer, kHeapAudio>;
  AudioMusicStreamer();

private:
  using StreamTable = TavMap<Stream*, TavWString>;

  void openDevice();
  void removeStream(StreamTable::Node* node);
  // Mixes one stream into the accumulator; false when it is to be removed.
  bool mixStream(Stream& stream, uint32_t count);

  TavSystemMutex m_lock;
  float m_fOutputRate;
  float m_fMasterVolume;
  StreamTable m_streams;
  bool m_bDeviceOpen;
  TavThread m_worker;  // never started: the device's notifications drive the mixing
  WAVEHDR m_headers[kBufferCount];
  int16_t m_buffers[kBufferCount][kBufferFrames * 2];
  std::atomic<HWAVEOUT> m_hDevice;
  int32_t m_iNextBuffer;
  // The sum of the streams of the buffer being mixed, saturated into the output at the end.
  int32_t m_accumulator[kBufferFrames * 2];
  uint32_t m_uAccumulated;  // frames of the accumulator written by some stream
};
