#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/containers/Map.h"
#include "engine/core/object/Manager.h"
#include "engine/core/object/TavObject.h"
#include "engine/core/text/TavWString.h"

// A reference to a sound playing on a platform channel. This platform mixes in software and
// plays nothing on channels; the record belongs to the channel hooks below.
class SoundHandle {
public:
  SoundHandle() { reset(); }
  void reset() {
    m_pReference = nullptr;
    m_iIdentifier = -1;
    m_iChannel = -1;
  }
  void set(void* reference, int32_t identifier, int32_t channel) {
    m_pReference = reference;
    m_iIdentifier = identifier;
    m_iChannel = channel;
  }
  void* getReference() const { return m_pReference; }
  int32_t getIdentifier() const { return m_iIdentifier; }
  int32_t getChannel() const { return m_iChannel; }
  bool isPlaying() const { return false; }
  bool operator==(const SoundHandle& other) const { return m_pReference == other.m_pReference; }

private:
  void* m_pReference;
  int32_t m_iIdentifier;
  int32_t m_iChannel;
};

// The one entry point through which the program makes sound: plays, stops, pauses and resumes
// effects and music tracks named by their resource IDs ("Sound/Click_Negative1.wav"), and keeps
// the master, music and effects volumes (0..1). It owns no samples: it finds the loaded data
// resource, wraps its bytes in a MemorySource and hands them to the effects mixer
// (AudioFxStreamer) or the music mixer (AudioMusicStreamer); stream names are the resource IDs.
//
// Effects: playing one that is playing restarts it; a ".wav" name whose ".ogg" twin is loaded
// plays the twin, under the twin's name. Music: one current track; playing another stops the
// current one at once and starts the new one with its own fade-in; playing the current track
// again leaves it playing (a track fading out after a stop comes back up).
//
// A Manager on the EventManager's update list (which owns it); it does no work per frame. All
// calls come from the main thread. After shutdownAudioModule every call does nothing: a state
// destroyed late never brings the mixers back.
class AudioManager : public Manager {
public:
  TAV_CLASS_NAME(AudioManager)

  // The manager, created on the first call (audio heap) and added to the EventManager's list.
  // After the module has shut down, the closed manager (whose calls do nothing) is returned.
  static AudioManager* getInstance();
  // The manager if it exists; never creates it.
  static AudioManager* peekInstance();
  // Frees both mixers (closing their devices) and empties the music table; from then on every
  // call does nothing, until reopen. The object stays on the EventManager's list.
  static void destroyInstance();
  // Allows getInstance to make a working manager again (the module's start-up).
  static void reopen();

  AudioManager();
  ~AudioManager() override;

  bool init();
  bool isInitialised() const { return m_bInitialised; }
  bool isClosed() const { return m_bClosed; }

  // Volumes are clamped to 0..1; every setter applies all three to the mixers:
  // effects mixer := effects x master, music mixer := music x master.
  void setMasterVolume(float volume);
  void setMusicVolume(float volume);
  void setSfxVolume(float volume);
  float getMasterVolume() const { return m_fMasterVolume; }
  float getMusicVolume() const { return m_fMusicVolume; }
  float getSfxVolume() const { return m_fSfxVolume; }

  // Effects. fadeIn, fadeOut and warn are not used: effects start at full volume and stop at once.
  void playSound(const TavWString& name, int32_t loopCount, int32_t fadeIn);
  void stopSound(const TavWString& name, int32_t fadeOut, bool warn);
  void pauseSound(const TavWString& name);
  void resumeSound(const TavWString& name);

  // Music. Loop count: 0 or 1 once, n times, negative endlessly; fade times in milliseconds
  // (below 1: at once).
  void playMusic(const TavWString& name, int32_t loopCount, int32_t fadeIn);
  void stopMusic(const TavWString& name, int32_t fadeOut, bool warn);
  void pauseMusic(const TavWString& name);
  void resumeMusic(const TavWString& name);
  // Whether name is a current music track.
  bool isMusicCurrent(const TavWString& name) const;

  // The streams themselves (the bytes stay the caller's). False when the mixer refused the
  // stream (one of that name is playing) or the manager is closed.
  bool addSfxStream(const TavWString& name, const void* bytes, size_t size, int32_t loopCount);
  bool addMusicStream(const TavWString& name, const void* bytes, size_t size, int32_t loopCount, int32_t fadeIn);

  // Hooks for platforms that play music on hardware channels; this one has none.
  void* loadMusicChannel(const void* bytes, size_t size);
  void playMusicChannel(void* channel, int32_t loopCount, int32_t fadeIn);
  void pauseMusicChannel(void* channel);
  void resumeMusicChannel(void* channel);
  void stopMusicChannel(void* channel, int32_t fadeOut);
  bool hasMusicChannels() const { return true; }
  int32_t findSoundInChannel(const SoundHandle& handle);

private:
  using MusicTable = TavMap<void*, TavWString>;

  void applyVolumes();
  void removeMusicEntry(MusicTable::Node* node);

  float m_fMasterVolume;
  float m_fMusicVolume;
  float m_fSfxVolume;
  bool m_bInitialised;
  bool m_bClosed;
  MusicTable m_music;
  TavArray<MusicTable::Node*> m_activeTracks;  // at most one: the track a repeated playMusic confirmed
};
