#pragma once
// A shell audio table (app/ShellAudio.h) for the shell's tests: each call is recorded as one line
// ("initAudioModule", "shutdownAudioModule", "AudioManager::getInstance", "pauseAll 1", ...)
// instead of reaching the audio module. Install it with setShellAudio(&recordingShellAudio()).
#include <string>
#include <vector>

struct ShellAudio;

const ShellAudio& recordingShellAudio();
const std::vector<std::string>& recordedAudioCalls();
void clearRecordedAudioCalls();
