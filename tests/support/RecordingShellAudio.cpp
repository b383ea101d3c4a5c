/*
 * Stands in for the audio module by appending a line per call to one shared list, which the
 * table's functions fill and a test reads or clears.
 */
#include "tests/support/RecordingShellAudio.h"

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

constexpr ShellAudio kRecording{&initModule, &shutdownModule, &createManager, &pauseMusic};

}  // namespace

const ShellAudio& recordingShellAudio() { return kRecording; }
// The reference is to the live list, so later calls and a clear show through it.
const std::vector<std::string>& recordedAudioCalls() { return calls(); }
void clearRecordedAudioCalls() { calls().clear(); }
