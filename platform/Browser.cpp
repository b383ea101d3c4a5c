#include "platform/Browser.h"

#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Output.h"

extern char** environ;

namespace {
std::atomic<const char*> g_program{nullptr};

const char* const kFailureCaption = "Can't open the web page";

// Helpers still running, each watched by a thread of its own, and those ended since the last
// platformWaitOpenUrlHelpers.
pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t g_ended = PTHREAD_COND_INITIALIZER;
int g_running = 0;
int g_endedSinceWait = 0;

// What a watcher needs: the helper and, for the player's message, what it was asked to open.
struct Watch {
  pid_t pid;
  char program[256];
  char url[1024];
};

void copyText(char* to, size_t size, const char* from) { std::snprintf(to, size, "%s", from ? from : ""); }

// The player is told: the page, and why it did not open.
void tellPlayer(const char* url, const char* why) {
  char text[1600];
  std::snprintf(text, sizeof text, "The page %s could not be opened in your web browser: %s.", url, why);
  platformMessageBox(kMessageBoxWarning, kFailureCaption, text);
}

// Waits for the helper's end; the player is told when it failed (the box blocks only the
// waiting thread).
void awaitHelper(const Watch& w) {
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(w.pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  char why[400] = "";
  if (r == w.pid && WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    std::snprintf(why, sizeof why, "%s ended with exit code %d", w.program, WEXITSTATUS(status));
  } else if (r == w.pid && WIFSIGNALED(status)) {
    std::snprintf(why, sizeof why, "%s was stopped by signal %d", w.program, WTERMSIG(status));
  }
  if (why[0]) tellPlayer(w.url, why);
}

void* watch(void* arg) {
  Watch* w = static_cast<Watch*>(arg);
  // The helper counts as ended once the player has been told.
  awaitHelper(*w);
  std::free(w);
  pthread_mutex_lock(&g_lock);
  --g_running;
  ++g_endedSinceWait;
  pthread_cond_broadcast(&g_ended);
  pthread_mutex_unlock(&g_lock);
  return nullptr;
}

// Waits for the helper on a detached thread; false when no thread could be made.
bool watchHelper(const Watch& helper) {
  Watch* w = static_cast<Watch*>(std::malloc(sizeof(Watch)));
  if (!w) return false;
  *w = helper;
  pthread_attr_t attrs;
  pthread_attr_init(&attrs);
  pthread_attr_setdetachstate(&attrs, PTHREAD_CREATE_DETACHED);
  pthread_attr_setstacksize(&attrs, 256 * 1024);
  pthread_mutex_lock(&g_lock);
  ++g_running;
  pthread_mutex_unlock(&g_lock);
  pthread_t thread;
  const bool started = pthread_create(&thread, &attrs, &watch, w) == 0;
  pthread_attr_destroy(&attrs);
  if (!started) {
    pthread_mutex_lock(&g_lock);
    --g_running;
    pthread_mutex_unlock(&g_lock);
    std::free(w);
  }
  return started;
}
}  // namespace

void platformSetOpenUrlProgram(const char* program) { g_program.store(program); }

bool platformOpenUrl(const char* url) {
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
    char why[400];
    std::snprintf(why, sizeof why, "%s could not be started (%s)", program, std::strerror(err));
    tellPlayer(url, why);
    return false;
  }
  Watch helper;
  helper.pid = pid;
  copyText(helper.program, sizeof helper.program, program);
  copyText(helper.url, sizeof helper.url, url);
  // Without a watcher the helper is waited for here, at the cost of the game's time.
  if (!watchHelper(helper)) awaitHelper(helper);
  return true;
}

int platformWaitOpenUrlHelpers() {
  pthread_mutex_lock(&g_lock);
  while (g_running > 0) pthread_cond_wait(&g_ended, &g_lock);
  const int ended = g_endedSinceWait;
  g_endedSinceWait = 0;
  pthread_mutex_unlock(&g_lock);
  return ended;
}
