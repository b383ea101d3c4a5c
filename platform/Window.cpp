/*
 * Reaches the X11 window behind SDL 1.2's video surface, to move it and to read where it lies on
 * the screen. Both operations fetch the handles afresh on each call, so nothing is cached, and
 * give up when that fails. Their Xlib calls run between SDL's lock and unlock functions when those
 * are non-null.
 */
#include "platform/Window.h"

#include <SDL/SDL.h>
#include <SDL/SDL_syswm.h>
#include <X11/Xlib.h>

bool platformGetWindowHandles(PlatformWindowHandles& handles) {
  handles = PlatformWindowHandles{nullptr, 0, 0, nullptr, nullptr};
  if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_GetVideoSurface()) return false;
  SDL_SysWMinfo info;
  // SDL_GetWMInfo checks this version against its own, so it must be filled in first.
  SDL_VERSION(&info.version);
  if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11) return false;
  handles.display = info.info.x11.display;
  handles.window = info.info.x11.window;
  handles.wmWindow = info.info.x11.wmwindow;
  handles.lock = info.info.x11.lock_func;
  handles.unlock = info.info.x11.unlock_func;
  return handles.display && handles.wmWindow;
}

bool platformMoveGameWindow(int x, int y) {
  PlatformWindowHandles h;
  if (!platformGetWindowHandles(h)) return false;
  Display* dpy = static_cast<Display*>(h.display);
  if (h.lock) h.lock();
  XMoveWindow(dpy, h.wmWindow, x, y);
  // Waits until the server has processed the move.
  XSync(dpy, False);
  if (h.unlock) h.unlock();
  return true;
}

bool platformGetGameWindowRect(int& x, int& y, int& width, int& height) {
  PlatformWindowHandles h;
  if (!platformGetWindowHandles(h)) return false;
  Display* dpy = static_cast<Display*>(h.display);
  if (h.lock) h.lock();
  XWindowAttributes attrs;
  Window child;
  bool ok = XGetWindowAttributes(dpy, h.window, &attrs) != 0 &&
            XTranslateCoordinates(dpy, h.window, attrs.root, 0, 0, &x, &y, &child) != 0;
  if (ok) {
    width = attrs.width;
    height = attrs.height;
  }
  if (h.unlock) h.unlock();
  return ok;
}
