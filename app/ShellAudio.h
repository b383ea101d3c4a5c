#pragma once
#include <string>
#include <vector>

// What the shell and the event pump call of the audio subsystem: the module's start-up and
// shut-down, the audio manager's creation and the music mixer's pause. Reached through this
// table so the real audio module drops in by installing its functions; the shell's own tests keep
// the stand-in below, which only records the calls.
struct ShellAudio {
  void (*initModule)();             // initAudioModule
  void (*shutdownModule)();         // shutdownAudioModule
  void (*createManager)();          // AudioManager::getInstance
  void (*pauseMusic)(bool paused);  // AudioMusicStreamer::getInstance()->pauseAll(paused)
};

// The installed table (the stand-in until the audio module installs its own).
const ShellAudio& shellAudio();
void setShellAudio(const ShellAudio* audio);  // null: the stand-in

// Stand-in audio: records each call as one line ("initAudioModule", "pauseAll 1", ...).
const ShellAudio& standinAudio();
const std::vector<std::string>& standinAudioCalls();
void clearStandinAudioCalls();
