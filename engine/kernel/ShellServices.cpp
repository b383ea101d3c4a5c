/*
 * Forwards calls from lower layers to a table of function pointers that the shell installs, and
 * holds a quit flag that works without the table. Each forwarder tests the table and then the
 * entry, so single entries may be null.
 */
#include "engine/kernel/ShellServices.h"

#include <atomic>

#include "engine/core/object/Assert.h"

namespace {
std::atomic<const ShellServices*> g_services{nullptr};
std::atomic<bool> g_quitPending{false};
}

void installShellServices(const ShellServices* services) { g_services.store(services); }

const ShellServices* getShellServices() { return g_services.load(); }

void requestFullScreen(bool fullScreen) {
  // The pointer is loaded once, so the test and the call use the same table even if another thread
  // removes it in between.
  const ShellServices* s = getShellServices();
  if (s && s->requestFullScreen) s->requestFullScreen(fullScreen);
}

bool isFullScreenRequested() {
  const ShellServices* s = getShellServices();
  return s && s->isFullScreenRequested && s->isFullScreenRequested();
}

bool isFullScreenActive() {
  const ShellServices* s = getShellServices();
  return s && s->isFullScreen && s->isFullScreen();
}

bool setDisplayGamma(float x) {
  const ShellServices* s = getShellServices();
  return s && s->setGamma && s->setGamma(x);
}

void setWindowCursor(const char* name) {
  const ShellServices* s = getShellServices();
  if (s && s->setCursor) s->setCursor(name);
}

void quitApplication() {
  const ShellServices* s = getShellServices();
  if (s && s->quit) {
    s->quit();
    // Returns here so that the message below is logged only when no quit entry was called.
    return;
  }
  logMessage("quitApplication: no application shell is running");
}

void quitApplicationFailed() {
  const ShellServices* s = getShellServices();
  if (s && s->quitFailed) {
    s->quitFailed();
    return;
  }
  logMessage("quitApplicationFailed: no application shell is running");
}

void setQuitPending(bool pending) { g_quitPending.store(pending); }

bool isQuitPending() { return g_quitPending.load(); }
