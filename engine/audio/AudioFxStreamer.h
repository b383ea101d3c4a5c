#pragma once
#include "engine/audio/AudioMusicStreamer.h"

// The effects mixer: the music mixer's twin with its own device, streams, master volume and
// lock; only its class name and ID differ.
class AudioFxStreamer : public AudioMusicStreamer, public TavSingleton<AudioFxStreamer, kHeapAudio> {
public:
  using TavSingleton<AudioFxStreamer, kHeapAudio>::getInstance;
  using TavSingleton<AudioFxStreamer, kHeapAudio>::peekInstance;
  using TavSingleton<AudioFxStreamer, kHeapAudio>::destroyInstance;
  static void freeInstance() { destroyInstance(); }

  uint32_t getClassID() const override { return hashString("AudioFxStreamer"); }
  const char* getClassName() const override { return "AudioFxStreamer"; }

private:
  friend class TavSingleton<AudioFxStreamer, kHeapAudio>;
  AudioFxStreamer() = default;
};
