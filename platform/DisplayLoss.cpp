#include "platform/DisplayLoss.h"

#include <SDL/SDL.h>
#include <SDL/SDL_syswm.h>
#include <X11/Xlib.h>
#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/Backdrop.h"
#include "platform/Output.h"
#include "platform/Tick.h"
#include "platform/Window.h"

namespace {

// GLX's errors of a drawable or window that is gone, as offsets from the extension's first error
// (the protocol's numbers; its header does not stand alone).
constexpr int kGLXBadDrawable = 2;
constexpr int kGLXBadCurrentWindow = 5;
constexpr int kGLXBadCurrentDrawable = 11;
constexpr int kGLXBadWindow = 12;

// The game window's X windows: SDL's drawing window, its top-level window, the backdrop.
constexpr size_t kWatchedWindows = 3;
std::atomic<unsigned long> g_windows[kWatchedWindows];
std::atomic<int> g_glxErrorBase{0};
std::atomic<bool> g_windowLost{false};
std::atomic<bool> g_connectionLost{false};
std::atomic<bool> g_ending{false};
std::atomic<DisplayLostSave> g_save{nullptr};

// The handlers in place before ours (SDL's), and Xlib's own default error handler.
XErrorHandler g_nextError = nullptr;
XErrorHandler g_defaultError = nullptr;
bool g_installed = false;
pthread_t g_watcher;
std::atomic<bool> g_haveWatcher{false};

// Set while this thread's error goes down the chain: when the chain comes back to us (SDL put
// its handler in front again and calls ours as its "previous"), the error goes to Xlib's default.
thread_local int t_chainDepth = 0;

// The display's name for the last line, kept where the handler can read it without a request.
char g_displayName[128] = "";

int onXError(Display* dpy, XErrorEvent* error) {
  unsigned long windows[kWatchedWindows];
  for (size_t i = 0; i < kWatchedWindows; ++i) windows[i] = g_windows[i].load(std::memory_order_relaxed);
  if (platformIsLostWindowError(error->error_code, error->resourceid, windows, kWatchedWindows,
                                g_glxErrorBase.load(std::memory_order_relaxed), g_windowLost.load())) {
    g_windowLost.store(true);
    return 0;
  }
  XErrorHandler next = t_chainDepth > 0 || !g_nextError ? g_defaultError : g_nextError;
  if (!next) return 0;
  ++t_chainDepth;
  const int result = next(dpy, error);
  --t_chainDepth;
  return result;
}

int onXIOError(Display* dpy) {
  if (g_displayName[0] == 0 && dpy) {
    std::snprintf(g_displayName, sizeof g_displayName, "%s", DisplayString(dpy) ? DisplayString(dpy) : "");
  }
  const bool watcher = g_haveWatcher.load() && pthread_equal(pthread_self(), g_watcher);
  if (!watcher && g_haveWatcher.load()) {
    // The watching thread ends the process at its next check; this one must not go back into
    // Xlib, which would end the process without the save.
    g_connectionLost.store(true);
    for (;;) platformSleepMs(1000);
  }
  platformEndAfterConnectionLoss();
}

// SDL's queue takes the window's system events only when one tells of its destruction: every X
// event would otherwise come twice, and the queue of a long frame (128 events) would drop input.
int keepWindowDestruction(const SDL_Event* event) {
  if (event->type != SDL_SYSWMEVENT) return 1;
  return platformCheckWindowSystemEvent(event->syswm.msg) ? 1 : 0;
}

}  // namespace

bool platformIsLostWindowError(int errorCode, unsigned long resource, const unsigned long* windows, size_t count,
                               int glxErrorBase, bool windowLost) {
  if (windowLost) return true;
  bool goneKind = errorCode == BadWindow || errorCode == BadDrawable;
  if (glxErrorBase > 0) {
    const int glx = errorCode - glxErrorBase;
    goneKind = goneKind || glx == kGLXBadDrawable || glx == kGLXBadWindow || glx == kGLXBadCurrentWindow ||
               glx == kGLXBadCurrentDrawable;
  }
  if (!goneKind || resource == 0) return false;
  for (size_t i = 0; i < count; ++i) {
    if (windows[i] != 0 && windows[i] == resource) return true;
  }
  return false;
}

void platformWatchDisplay() {
  g_watcher = pthread_self();
  g_haveWatcher.store(true);
  if (!g_installed) {
    // Xlib's default error handler: installing none puts it in place and the next call hands it back.
    XErrorHandler current = XSetErrorHandler(nullptr);
    g_defaultError = XSetErrorHandler(current);
    g_installed = true;
  }
  XErrorHandler previous = XSetErrorHandler(&onXError);
  if (previous != &onXError) g_nextError = previous;
  XSetIOErrorHandler(&onXIOError);

  PlatformWindowHandles handles;
  if (platformGetWindowHandles(handles)) {
    Display* dpy = static_cast<Display*>(handles.display);
    g_windows[0].store(handles.window);
    g_windows[1].store(handles.wmWindow);
    std::snprintf(g_displayName, sizeof g_displayName, "%s", DisplayString(dpy) ? DisplayString(dpy) : "");
    int opcode = 0, event = 0, error = 0;
    if (handles.lock) handles.lock();
    if (XQueryExtension(dpy, "GLX", &opcode, &event, &error)) g_glxErrorBase.store(error);
    // The top-level window's destruction reaches SDL's queue as a system event (the masks SDL
    // chose stay; its drawing window goes with it).
    XWindowAttributes attributes;
    if (XGetWindowAttributes(dpy, handles.wmWindow, &attributes)) {
      XSelectInput(dpy, handles.wmWindow, attributes.your_event_mask | StructureNotifyMask);
    }
    XFlush(dpy);
    if (handles.unlock) handles.unlock();
    SDL_SetEventFilter(&keepWindowDestruction);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  }
  g_windows[2].store(platformBackdropWindow());
}

void platformForgetGameWindow() {
  for (auto& w : g_windows) w.store(0);
  g_windowLost.store(false);
}

bool platformIsGameWindowLost() { return g_windowLost.load(); }

void platformNoteGameWindowLost() { g_windowLost.store(true); }

bool platformCheckWindowSystemEvent(const void* sdlSysWMmsg) {
  const SDL_SysWMmsg* message = static_cast<const SDL_SysWMmsg*>(sdlSysWMmsg);
  if (!message || message->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& event = message->event.xevent;
  if (event.type != DestroyNotify) return false;
  const unsigned long gone = event.xdestroywindow.window;
  for (const auto& w : g_windows) {
    if (gone != 0 && w.load() == gone) {
      g_windowLost.store(true);
      return true;
    }
  }
  return false;
}

void platformSetDisplayLostSave(DisplayLostSave save) { g_save.store(save); }

bool platformIsDisplayConnectionLost() { return g_connectionLost.load(); }

void platformEndAfterConnectionLoss() {
  // One thread ends the process; a second one to come here waits for that.
  if (g_ending.exchange(true)) {
    for (;;) platformSleepMs(1000);
  }
  const DisplayLostSave save = g_save.load();
  const bool saved = save && save();
  char line[320];
  std::snprintf(line, sizeof line, "The connection to the X server \"%s\" was lost: %s; the game ends.\n",
                g_displayName, saved ? "the progress is saved" : "the progress could not be saved");
  platformErrorOutput(line);
  std::fflush(stdout);
  std::_Exit(1);
}
