#include "platform/EndSignals.h"

#include <signal.h>

namespace {
constexpr int kEndSignals[] = {SIGHUP, SIGINT, SIGTERM};
constexpr int kEndSignalCount = sizeof kEndSignals / sizeof kEndSignals[0];

volatile sig_atomic_t g_pending = 0;  // the first signal not taken yet, 0 for none
volatile sig_atomic_t g_asked = 0;    // the first signal that came at all, kept once taken
struct sigaction g_previous[kEndSignalCount];
bool g_ourHandler[kEndSignalCount] = {};  // our handler is in place for that signal
bool g_caught = false;

void onEndSignal(int signal) {
  if (!g_pending) g_pending = signal;
  if (!g_asked) g_asked = signal;
}
}  // namespace

void platformCatchEndSignals() {
  if (g_caught) return;
  struct sigaction action = {};
  action.sa_handler = &onEndSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : kEndSignals) sigaddset(&action.sa_mask, signal);  // one handler runs at a time
  action.sa_flags = SA_RESTART;  // the game's reads and waits go on; the note is looked at
  for (int i = 0; i < kEndSignalCount; ++i) {
    // A signal the game was started with ignored (nohup's hang-up, the interrupt of a background
    // job) stays ignored, as the shell that started it asked.
    g_ourHandler[i] = sigaction(kEndSignals[i], nullptr, &g_previous[i]) == 0 && g_previous[i].sa_handler != SIG_IGN &&
                     sigaction(kEndSignals[i], &action, nullptr) == 0;
  }
  g_caught = true;
}

void platformReleaseEndSignals() {
  if (g_caught) {
    for (int i = 0; i < kEndSignalCount; ++i) {
      if (g_ourHandler[i]) sigaction(kEndSignals[i], &g_previous[i], nullptr);
      g_ourHandler[i] = false;
    }
  }
  g_caught = false;
  g_pending = 0;
  g_asked = 0;
}

int platformTakeEndSignal() {
  const int signal = g_pending;
  if (signal) g_pending = 0;
  return signal;
}

bool platformIsEndSignalPending() { return g_pending != 0; }

bool platformIsEndAsked() { return g_asked != 0; }

const char* platformEndSignalName(int signal) {
  switch (signal) {
    case SIGHUP: return "SIGHUP";
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    default: return "a signal";
  }
}
