/*
 * Binds the audio table to the engine's own module, and falls back to that binding while no other
 * table is installed.
 */
#include "app/ShellAudio.h"

#include "engine/audio/AudioManager.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioMusicStreamer.h"

namespace {

// A pause asked for while the module is not running is dropped.
void engineAudioPauseMusic(bool paused) {
  if (isAudioModuleRunning()) AudioMusicStreamer::getInstance()->pauseAll(paused);
}
void engineAudioCreateManager() { AudioManager::getInstance()->init(); }
constexpr ShellAudio kEngineAudio{&initAudioModule, &shutdownAudioModule, &engineAudioCreateManager,
                                  &engineAudioPauseMusic};

// Not copied: an installed table must outlive its use.
const ShellAudio* g_audio = nullptr;

}  // namespace

const ShellAudio& shellAudio() { return g_audio ? *g_audio : kEngineAudio; }
void setShellAudio(const ShellAudio* audio) { g_audio = audio; }
