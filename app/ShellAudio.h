#pragma once

// What the shell and the event pump call of the audio subsystem: the module's start-up and
// shut-down, the audio manager's creation and the music mixer's pause. Reached through this
// table, which holds the engine's audio module unless another table is installed (the shell's
// own tests install one that records the calls).
struct ShellAudio {
  void (*initModule)();             // initAudioModule
  void (*shutdownModule)();         // shutdownAudioModule
  void (*createManager)();          // AudioManager::getInstance
  void (*pauseMusic)(bool paused);  // AudioMusicStreamer::getInstance()->pauseAll(paused)
};

// The installed table: the engine's audio module's unless another is set.
const ShellAudio& shellAudio();
void setShellAudio(const ShellAudio* audio);  // null: the engine's audio module
