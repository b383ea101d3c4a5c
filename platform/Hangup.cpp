#include "platform/Hangup.h"

#include <signal.h>

namespace {
volatile sig_atomic_t g_hangup = 0;
struct sigaction g_previous;
bool g_caught = false;

void onHangup(int) { g_hangup = 1; }
}  // namespace

void platformCatchHangup() {
  if (g_caught) return;
  struct sigaction action = {};
  action.sa_handler = &onHangup;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // the game's reads and waits go on; the flag is looked at
  g_caught = sigaction(SIGHUP, &action, &g_previous) == 0;
}

void platformReleaseHangup() {
  if (g_caught) sigaction(SIGHUP, &g_previous, nullptr);
  g_caught = false;
  g_hangup = 0;
}

bool platformTakeHangup() {
  if (!g_hangup) return false;
  g_hangup = 0;
  return true;
}
