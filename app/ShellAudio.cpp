#include "app/ShellAudio.h"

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

constexpr ShellAudio kStandin{&initModule, &shutdownModule, &createManager, &pauseMusic};
const ShellAudio* g_audio = nullptr;
}  // namespace

const ShellAudio& standinAudio() { return kStandin; }
const ShellAudio& shellAudio() { return g_audio ? *g_audio : kStandin; }
void setShellAudio(const ShellAudio* audio) { g_audio = audio; }
const std::vector<std::string>& standinAudioCalls() { return calls(); }
void clearStandinAudioCalls() { calls().clear(); }
