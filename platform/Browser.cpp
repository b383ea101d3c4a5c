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

constexpr OpenUrlFailureTexts kEnglishTexts = {
    "Can't open the web page", "The page <page> could not be opened in your web browser: <why>.",
    "no program that opens web pages could be started on this computer",
    "the program that opens web pages reported a failure"};
std::atomic<OpenUrlTexts> g_texts{nullptr};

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
  OpenUrlFailureTexts texts;  // the box's words, in the player's language
};

void copyText(char* to, size_t size, const char* from) { std::snprintf(to, size, "%s", from ? from : ""); }

// The box's words as the game gives them, else the English ones.
void takeTexts(Watch& w) {
  const OpenUrlTexts texts = g_texts.load();
  OpenUrlFailureTexts& t = w.texts;
  if (!texts || !texts(t) || !t.caption[0] || !t.text[0] || !t.notStarted[0] || !t.failed[0]) t = kEnglishTexts;
}

// The cause to stderr (technical, for whoever looks into it); the player is told the page and
// the cause in the player's words.
void tellPlayer(const Watch& w, const char* cause, const char* why) {
  char line[1600];
  std::snprintf(line, sizeof line, "ERROR: Browser - %s: the page %s was not opened\n", cause, w.url);
  platformErrorOutput(line);
  // The text with its two marks replaced, each time they occur.
  char text[2600];
  size_t n = 0;
  for (const char* c = w.texts.text; *c && n + 1 < sizeof text;) {
    const char* with = nullptr;
    size_t mark = 0;
    if (std::strncmp(c, "<page>", 6) == 0) with = w.url, mark = 6;
    else if (std::strncmp(c, "<why>", 5) == 0) with = why, mark = 5;
    if (!with) {
      text[n++] = *c++;
      continue;
    }
    for (; *with && n + 1 < sizeof text; ++with) text[n++] = *with;
    c += mark;
  }
  text[n] = 0;
  platformMessageBox(kMessageBoxWarning, w.texts.caption, text);
}

// Waits for the helper's end; the player is told when it failed (the box blocks only the
// waiting thread).
void awaitHelper(const Watch& w) {
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(w.pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  char cause[400] = "";
  if (r == w.pid && WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    std::snprintf(cause, sizeof cause, "%s ended with exit code %d", w.program, WEXITSTATUS(status));
  } else if (r == w.pid && WIFSIGNALED(status)) {
    std::snprintf(cause, sizeof cause, "%s was stopped by signal %d", w.program, WTERMSIG(status));
  }
  if (cause[0]) tellPlayer(w, cause, w.texts.failed);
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

const OpenUrlFailureTexts& platformEnglishOpenUrlTexts() { return kEnglishTexts; }

void platformSetOpenUrlTexts(OpenUrlTexts texts) { g_texts.store(texts); }

bool platformOpenUrl(const char* url) {
  const char* program = g_program.load();
  if (!program) program = "xdg-open";
  if (!url || !*url) {
    platformDebugOutput("platformOpenUrl: no address given\n");
    return false;
  }
  Watch helper;
  copyText(helper.program, sizeof helper.program, program);
  copyText(helper.url, sizeof helper.url, url);
  takeTexts(helper);
  char* argv[3] = {const_cast<char*>(program), const_cast<char*>(url), nullptr};
  pid_t pid = 0;
  int err = ::posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
  if (err != 0) {
    char cause[400];
    std::snprintf(cause, sizeof cause, "%s could not be started (%s)", program, std::strerror(err));
    tellPlayer(helper, cause, helper.texts.notStarted);
    return false;
  }
  helper.pid = pid;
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
