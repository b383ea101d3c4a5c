/*
 * Ties sound to the program's life: start-up reopens the manager and installs a hook that stops a
 * dying resource's streams, and after shutdown the hook stays installed but reaches a closed
 * manager that ignores it.
 */
#include "engine/audio/AudioModule.h"

#include <new>

#include "engine/audio/AudioManager.h"
#include "engine/audio/AudioResource.h"
#include "engine/core/object/ClassFactory.h"
#include "engine/core/object/FactoryManager.h"
#include "engine/files/DataResource.h"
#include "engine/files/ResourceManager.h"

namespace {

bool s_bRunning = false;

// A resource holding sound bytes is going: its music and effect streams stop first. Never
// creates the manager.
void stopSoundsOf(const TavWString& name) {
  AudioManager* audio = AudioManager::peekInstance();
  if (!audio) return;
  // Fade time 0 removes the stream at once; a fading one would go on decoding bytes the mixer does
  // not own.
  audio->stopMusic(name, 0, true);
  audio->stopSound(name, 0, true);
}

}  // namespace

void initAudioModule() {
  AudioManager::reopen();
  // The pointer is not kept, as shutdown unregisters by class ID; a failed allocation does not
  // stop start-up.
  new (std::nothrow) ClassFactoryInstance<AudioResource>(AudioResource::staticClassID());
  registerAudioResourceType();
  setDataResourceSoundStopHook(&stopSoundsOf);
  s_bRunning = true;
}

void registerAudioResourceType() {
  ResourceManager::getInstance()->addResourceType(AudioResource::staticClassID(), TavWString("brsar"), false);
}

void shutdownAudioModule() {
  s_bRunning = false;
  unregisterClassFactory(AudioResource::staticClassID());
  AudioManager::destroyInstance();
}

bool isAudioModuleRunning() { return s_bRunning; }
