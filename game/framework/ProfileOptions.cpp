/*
 * Copies the stored volumes and gamma into the engine; with no profile nothing changes, and with
 * no audio module running only the gamma is set.
 */
#include "game/framework/ProfileOptions.h"

#include "engine/audio/AudioManager.h"
#include "engine/audio/AudioModule.h"
#include "engine/kernel/ShellServices.h"
#include "game/framework/ProfileManager.h"

void applyProfileOptions() {
  ProfileManager* profile = ProfileManager::peekInstance();
  if (!profile) return;
  if (isAudioModuleRunning()) {
    AudioManager* audio = AudioManager::getInstance();
    audio->setMusicVolume(profile->getMusicVolume());
    audio->setSfxVolume(profile->getSfxVolume());
  }
  // A stored 0.75 gives 0.5.
  setDisplayGamma(2.0f * profile->getGamma() - 1.0f);
}
