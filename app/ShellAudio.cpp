#include "app/ShellAudio.h"

#include <cstdio>

namespace {
std::vector<std::string>& calls() {
  static std::vector<std::string>* list = new std::vector<std::string>();  // lives to the end
  return *list;
}
void record(const char* text) { calls().push_back(text); }

void initModule() { record("initAudioModule"); }
void shutdownModule() { record("shutdownAudioModule"); }
void createManager() { record("AudioManager::getInstance"); }
void pauseMusic(bool paused) { record(paused ? "pauseAll 1" : "pauseAll 0"); }
void setVolumes(float music, float effects) {
  char text[64];
  std::snprintf(text, sizeof text, "volumes %.2f %.2f", music, effects);
  record(text);
}

constexpr ShellAudio kStandin{&initModule, &shutdownModule, &createManager, &pauseMusic, &setVolumes};
const ShellAudio* g_audio = nullptr;
}  // namespace

const ShellAudio& standinAudio() { return kStandin; }
const ShellAudio& shellAudio() { return g_audio ? *g_audio : kStandin; }
void setShellAudio(const ShellAudio* audio) { g_audio = audio; }
const std::vector<std::string>& standinAudioCalls() { return calls(); }
void clearStandinAudioCalls() { calls().clear(); }
