/*
 * Plays named effects and music out of loaded data resources by handing them to two mixers,
 * AudioFxStreamer for effects and AudioMusicStreamer for music. Effects keep no record here, while
 * current music sits in m_music, where a null value marks a track streamed by the mixer and a
 * non-null one a channel driven through the hooks at the end. m_activeTracks holds pointers to
 * nodes of that table, so a node must leave it before being erased. Shut-down sets closed flags
 * that turn play, stop, pause and resume calls into no-ops until reopen lets getInstance make a
 * new manager.
 */
#include "engine/audio/AudioManager.h"

#include <cmath>
#include <new>

#include "engine/audio/AudioFxStreamer.h"
#include "engine/audio/AudioMusicStreamer.h"
#include "engine/audio/MemorySource.h"
#include "engine/core/memory/MemoryCore.h"
#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/DataResource.h"
#include "engine/files/ResourceManager.h"
#include "engine/kernel/EventManager.h"

namespace {

AudioManager* s_pInstance = nullptr;
bool s_bClosed = false;          // the module has shut down: calls do nothing
AudioManager* s_pClosed = nullptr;  // answers getInstance after shut-down once the manager has gone

// Volume units per second of a fade lasting `milliseconds`; 0 (at once) below 1 ms.
float fadeRate(int32_t milliseconds) { return milliseconds < 1 ? 0.0f : 1000.0f / float(milliseconds); }

// The loaded data resource of a name, or null.
DataResource* findSound(const TavWString& name) {
  // peekInstance does not create a resource manager just to look a name up. A resource of another
  // type fails the cast and one with no bytes is refused, so callers can use the data and size
  // unchecked.
  ResourceManager* resources = ResourceManager::peekInstance();
  if (!resources) return nullptr;
  DataResource* resource = dynamic_cast<DataResource*>(resources->getResource(name));
  if (!resource || !resource->getData() || resource->getDataSize() == 0) return nullptr;
  return resource;
}

// Matches lower-case "wav" only and does not ask for a dot before it. The length test keeps the
// three charAt indices from going below zero.
bool endsWithWav(const TavWString& name) {
  const uint32_t length = name.length();
  return length >= 3 && name.charAt(length - 3) == 'w' && name.charAt(length - 2) == 'a' &&
         name.charAt(length - 1) == 'v';
}

// The name with "ogg" in place of its last three characters.
TavWString oggTwin(const TavWString& name) {
  // Needs a name of at least three characters, which both callers ensure by testing endsWithWav
  // first. "click.wav" has 9 characters, so the first 6, "click.", are kept and the result is
  // "click.ogg".
  return name.substring(0, static_cast<int32_t>(name.length()) - 3) + TavWString("ogg");
}

// Returns null when the allocation fails, which the two add methods report as false.
AudioMusicStreamer::MemorySource* newSource(const TavWString& name, const void* bytes, size_t size) {
  SetHeap heap(kHeapAudio);
  auto* source = new (std::nothrow) AudioMusicStreamer::MemorySource(static_cast<const uint8_t*>(bytes), size);
  if (source) source->setName(name);
  return source;
}

}  // namespace

AudioManager* AudioManager::getInstance() {
  // Tested before s_bClosed, so after shut-down callers still get the existing manager, with its
  // m_bClosed set, until it is deleted.
  if (s_pInstance) return s_pInstance;
  SetHeap heap(kHeapAudio);
  if (s_bClosed) {
    if (!s_pClosed) {
      s_pClosed = new AudioManager();
      s_pClosed->addRef();  // never deleted: late callers may keep asking to the end
      s_pClosed->m_bClosed = true;
    }
    return s_pClosed;
  }
  s_pInstance = new AudioManager();
  EventManager::getInstance()->addManager(s_pInstance);
  return s_pInstance;
}

AudioManager* AudioManager::peekInstance() {
  if (s_pInstance) return s_pInstance;
  return s_bClosed ? s_pClosed : nullptr;
}

// The flags are set before the mixers are freed, so that later calls through a manager return
// early instead of asking for a mixer again. The manager itself is not deleted here.
void AudioManager::destroyInstance() {
  s_bClosed = true;
  if (s_pInstance) {
    s_pInstance->m_bClosed = true;
    // Cleared first because its items point at nodes of m_music.
    s_pInstance->m_activeTracks.clear();
    s_pInstance->m_music.clear();
  }
  AudioFxStreamer::freeInstance();
  AudioMusicStreamer::freeInstance();
}

void AudioManager::reopen() {
  s_bClosed = false;
  // A closed manager still on an old list stays there (the list deletes it); the next
  // getInstance makes a working one.
  if (s_pInstance && s_pInstance->m_bClosed) s_pInstance = nullptr;
}

AudioManager::AudioManager()
    : m_fMasterVolume(1.0f), m_fMusicVolume(1.0f), m_fSfxVolume(1.0f), m_bInitialised(false), m_bClosed(false) {}

AudioManager::~AudioManager() {
  // After reopen and a new getInstance, an older closed manager may be deleted late; the test
  // keeps it from wiping the pointer to its successor.
  if (s_pInstance == this) s_pInstance = nullptr;
}

bool AudioManager::init() {
  m_bInitialised = true;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Volumes

void AudioManager::applyVolumes() {
  // While closed, the setters still store their value but nothing reaches the mixers. Otherwise
  // each mixer gets a product: effects at 0.5 under a master of 0.5 play at 0.25.
  if (m_bClosed) return;
  AudioFxStreamer::getInstance()->setMasterVolume(m_fSfxVolume * m_fMasterVolume);
  AudioMusicStreamer::getInstance()->setMasterVolume(m_fMusicVolume * m_fMasterVolume);
}

void AudioManager::setMasterVolume(float volume) {
  m_fMasterVolume = AudioMusicStreamer::clampVolume(volume);
  applyVolumes();
}

void AudioManager::setMusicVolume(float volume) {
  m_fMusicVolume = AudioMusicStreamer::clampVolume(volume);
  applyVolumes();
}

void AudioManager::setSfxVolume(float volume) {
  m_fSfxVolume = AudioMusicStreamer::clampVolume(volume);
  applyVolumes();
}

// ---------------------------------------------------------------------------------------------
// Effects

void AudioManager::playSound(const TavWString& name, int32_t loopCount, int32_t) {
  if (m_bClosed) return;
  AudioFxStreamer* mixer = AudioFxStreamer::getInstance();
  TavWString candidate;
  DataResource* resource = nullptr;
  if (endsWithWav(name)) {
    // A name ending in "wav" is tried as its ogg twin first, and the name as given is used only if
    // the twin is not loaded. Any stream already running under the tried name is stopped, so a
    // repeated sound starts afresh.
    candidate = oggTwin(name);
    mixer->stopStream(candidate, 0.0f);
    resource = findSound(candidate);
  }
  if (!resource) {
    candidate = name;
    mixer->stopStream(candidate, 0.0f);
    resource = findSound(candidate);
  }
  if (!resource) return;  // not loaded: silently not played
  // The stream is registered under the name that was found, which may be the twin, so the start
  // call must use candidate and not name.
  if (addSfxStream(candidate, resource->getData(), resource->getDataSize(), loopCount)) {
    mixer->setStreamPlaying(candidate, true);
  }
}

void AudioManager::stopSound(const TavWString& name, int32_t, bool) {
  if (m_bClosed) return;
  AudioFxStreamer* mixer = AudioFxStreamer::getInstance();
  // playSound may have registered either name, so the twin is tried first and the plain name only
  // if no twin was stopped.
  if (endsWithWav(name) && mixer->stopStream(oggTwin(name), 0.0f)) return;
  mixer->stopStream(name, 0.0f);
}

void AudioManager::pauseSound(const TavWString& name) {
  if (m_bClosed) return;
  AudioFxStreamer::getInstance()->setStreamPlaying(name, false);
}

void AudioManager::resumeSound(const TavWString& name) {
  if (m_bClosed) return;
  AudioFxStreamer::getInstance()->setStreamPlaying(name, true);
}

bool AudioManager::addSfxStream(const TavWString& name, const void* bytes, size_t size, int32_t loopCount) {
  if (m_bClosed) return false;
  AudioMusicStreamer::MemorySource* source = newSource(name, bytes, size);
  if (!source) return false;
  return AudioFxStreamer::getInstance()->addStream(name, source, loopCount, 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Music

void AudioManager::removeMusicEntry(MusicTable::Node* node) {
  // find gives an index not below size() when the node is absent. The pointer has to go before
  // erase, or m_activeTracks would keep one to a dead node.
  const uint32_t index = m_activeTracks.find(node);
  if (index < m_activeTracks.size()) m_activeTracks.remove(index);
  m_music.erase(node);
}

// True for a paused track too, since pausing leaves the entry in the table.
bool AudioManager::isMusicCurrent(const TavWString& name) const { return m_music.find(name) != m_music.end(); }

void AudioManager::playMusic(const TavWString& name, int32_t loopCount, int32_t fadeIn) {
  if (m_bClosed) return;
  MusicTable::Node* entry = m_music.find(name);
  if (entry != m_music.end()) {
    // A current track keeps playing without restarting.
    if (!hasMusicChannels() || m_activeTracks.find(entry) >= m_activeTracks.size()) {
      // For a streamed track the value is null and the hook here does nothing, so the mixer's
      // stream simply carries on.
      playMusicChannel(entry->value, loopCount, fadeIn);
      m_activeTracks.clear();
      m_activeTracks.add(entry);
    } else {
      TAV_LOG_AT("Already playing music: %s\n", TavWStringToChar(name).c_str());
    }
    return;
  }

  // Another track replaces the current one, which stops at once.
  AudioMusicStreamer* mixer = AudioMusicStreamer::getInstance();
  for (MusicTable::Node* node = m_music.begin(); node != m_music.end();) {
    // Fetched before the body, because removeMusicEntry erases the node. Entries with a channel
    // are left in the table.
    MusicTable::Node* next = m_music.next(node);
    if (!node->value) {
      mixer->stopStream(node->key, 0.0f);
      removeMusicEntry(node);
    }
    node = next;
  }

  const TavWStringToChar text(name);
  DataResource* resource = findSound(name);
  if (!resource) {
    TAV_LOG_AT("Couldn't load music from resource: %s\n", text.c_str());
    TAV_LOG_AT("Couldn't play music: %s\n", text.c_str());
    return;
  }
  if (addMusicStream(name, resource->getData(), resource->getDataSize(), loopCount, fadeIn)) {
    SetHeap heap(kHeapAudio);
    // The value comes first and the key second; null marks the track as streamed. The entry must
    // exist before resumeMusic, which looks the name up and returns without starting anything if
    // it is not there.
    m_music.insert(nullptr, name);
    resumeMusic(name);
    return;
  }
  // Tried only when the mixer did not take the stream. The loadMusicChannel below returns null,
  // and control then falls through to the two log lines.
  if (void* channel = loadMusicChannel(resource->getData(), resource->getDataSize())) {
    SetHeap heap(kHeapAudio);
    MusicTable::Node* node = m_music.insert(channel, name);
    if (node != m_music.end()) {
      playMusicChannel(channel, loopCount, fadeIn);
      m_activeTracks.clear();
      m_activeTracks.add(node);
    }
    return;
  }
  TAV_LOG_AT("Couldn't load music to mixer: %s\n", text.c_str());
  TAV_LOG_AT("Couldn't play music: %s\n", text.c_str());
}

void AudioManager::stopMusic(const TavWString& name, int32_t fadeOut, bool warn) {
  if (m_bClosed) return;
  MusicTable::Node* entry = m_music.find(name);
  if (entry == m_music.end()) return;
  if (entry->value) {
    stopMusicChannel(entry->value, fadeOut);
  } else {
    // fadeRate turns milliseconds into volume units per second: 2000 gives 0.5, 500 gives 2, and 0
    // stops at once. The entry is removed whatever the fade length, so isMusicCurrent turns false
    // immediately. An entry with a channel stays in the table.
    if (!AudioMusicStreamer::getInstance()->stopStream(name, fadeRate(fadeOut)) && warn) {
      TAV_LOG_AT("music not loaded: %s\n", TavWStringToChar(name).c_str());
    }
    removeMusicEntry(entry);
  }
  m_activeTracks.clear();
}

void AudioManager::pauseMusic(const TavWString& name) {
  if (m_bClosed) return;
  MusicTable::Node* entry = m_music.find(name);
  if (entry == m_music.end()) return;
  if (entry->value) {
    pauseMusicChannel(entry->value);
  } else if (!AudioMusicStreamer::getInstance()->setStreamPlaying(name, false)) {
    TAV_LOG_AT("music not loaded: %s\n", TavWStringToChar(name).c_str());
  }
}

void AudioManager::resumeMusic(const TavWString& name) {
  if (m_bClosed) return;
  MusicTable::Node* entry = m_music.find(name);
  if (entry == m_music.end()) return;
  if (entry->value) {
    resumeMusicChannel(entry->value);
  } else if (!AudioMusicStreamer::getInstance()->setStreamPlaying(name, true)) {
    TAV_LOG_AT("music not loaded: %s\n", TavWStringToChar(name).c_str());
  }
}

bool AudioManager::addMusicStream(const TavWString& name, const void* bytes, size_t size, int32_t loopCount,
                                  int32_t fadeIn) {
  if (m_bClosed) return false;
  AudioMusicStreamer::MemorySource* source = newSource(name, bytes, size);
  if (!source) return false;
  // Unlike effects, which pass a rate of 0, music can fade in: a fadeIn of 4000 ms becomes 0.25
  // units per second.
  return AudioMusicStreamer::getInstance()->addStream(name, source, loopCount, fadeRate(fadeIn));
}

// ---------------------------------------------------------------------------------------------
// Channel hooks (none on this platform)

void* AudioManager::loadMusicChannel(const void*, size_t) { return nullptr; }
void AudioManager::playMusicChannel(void*, int32_t, int32_t) {}
void AudioManager::pauseMusicChannel(void*) {}
void AudioManager::resumeMusicChannel(void*) {}
void AudioManager::stopMusicChannel(void*, int32_t) {}

// With no channels to search, the answer is -1 for any handle.
int32_t AudioManager::findSoundInChannel(const SoundHandle&) {
  TAV_LOG_AT("Couldn't find sound file in a channel");
  return -1;
}
