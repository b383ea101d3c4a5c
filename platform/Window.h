#pragma once
#include <cstdint>

// The game window is SDL 1.2's; these reach its X11 handles (SDL_GetWMInfo) for what SDL itself
// does not offer: placing the window and parenting it into the backdrop.

struct PlatformWindowHandles {
  void* display;           // SDL's Display*
  unsigned long window;    // the drawing window (where SDL selects input)
  unsigned long wmWindow;  // the top-level window the window manager sees (title, icon)
  void (*lock)();          // SDL's display lock, when SDL runs an event thread
  void (*unlock)();
};

// False when there is no SDL window or it is not an X11 window.
bool platformGetWindowHandles(PlatformWindowHandles& handles);

// Moves the game window's top-level window so that its client area's top-left corner is at
// (x, y) of its parent (the screen, or the backdrop in full screen).
bool platformMoveGameWindow(int x, int y);

// The game window's client area in root (screen) coordinates.
bool platformGetGameWindowRect(int& x, int& y, int& width, int& height);
