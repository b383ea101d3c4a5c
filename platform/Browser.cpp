#include "platform/Browser.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

#include "platform/Output.h"

extern char** environ;

namespace {
std::atomic<const char*> g_program{nullptr};

// Started helpers not yet reaped; reaped without blocking on every later call, so no zombie
// outlives the next page opened.
constexpr int kMaxPending = 16;
pid_t g_pending[kMaxPending] = {};

void reap(bool block, int* reaped) {
  for (int i = 0; i < kMaxPending; ++i) {
    if (g_pending[i] <= 0) continue;
    int status = 0;
    pid_t r;
    do {
      r = ::waitpid(g_pending[i], &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r != 0) {  // done, or no longer our child
      g_pending[i] = 0;
      if (reaped && r > 0) ++*reaped;
    }
  }
}

void remember(pid_t pid) {
  for (int i = 0; i < kMaxPending; ++i) {
    if (g_pending[i] <= 0) {
      g_pending[i] = pid;
      return;
    }
  }
  // Table full: wait for the oldest one rather than leaking a zombie.
  int status = 0;
  while (::waitpid(g_pending[0], &status, 0) < 0 && errno == EINTR) {
  }
  g_pending[0] = pid;
}
}  // namespace

void platformSetOpenUrlProgram(const char* program) { g_program.store(program); }

bool platformOpenUrl(const char* url) {
  reap(false, nullptr);
  const char* program = g_program.load();
  if (!program) program = "xdg-open";
  if (!url || !*url) {
    platformDebugOutput("platformOpenUrl: no address given\n");
    return false;
  }
  char* argv[3] = {const_cast<char*>(program), const_cast<char*>(url), nullptr};
  pid_t pid = 0;
  int err = ::posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
  if (err != 0) {
    char text[512];
    std::snprintf(text, sizeof text, "Could not start %s to open %s: %s\n", program, url, std::strerror(err));
    platformDebugOutput(text);
    return false;
  }
  remember(pid);
  return true;
}

int platformWaitOpenUrlHelpers() {
  int reaped = 0;
  reap(true, &reaped);
  return reaped;
}
