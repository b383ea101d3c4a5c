#pragma once

// The full-screen backdrop: an Xlib window covering the screen, black, showing the "BACKDROP"
// bitmap stretched by the game window's scale and centred; the game window becomes its child.
// It has its own connection to the X server, so SDL never sees its events; the shell pumps them.

// Where the stretched bitmap goes in a client area of clientW x clientH: the bitmap of bw x bh
// pixels scaled by surfaceW / 1024 and surfaceH / 768, centred (offsets truncated toward zero).
struct BackdropRect {
  int x, y, width, height;
};
BackdropRect platformBackdropPlacement(int clientW, int clientH, int bitmapW, int bitmapH, int surfaceW,
                                       int surfaceH);

// Called when the backdrop is closed from outside (the window manager's close request). Not
// called for platformDestroyBackdrop, nor when another client destroys the backdrop: the game
// window, its child, is gone with it, and that is noted as the game window lost
// (platform/DisplayLoss.h).
using BackdropClosedHandler = void (*)();
void platformSetBackdropClosedHandler(BackdropClosedHandler handler);

// Creates the backdrop at (0, 0) with the screen's size, asks the window manager for full
// screen, and parents the game window (SDL's top-level window) into it at (gameX, gameY).
// surfaceW x surfaceH is the game window's size (the picture's scale). Replaces an existing
// backdrop. False when the X server cannot be reached or no game window exists.
bool platformCreateBackdrop(int gameX, int gameY, int surfaceW, int surfaceH);

// Destroys the backdrop (the game window must have been closed or parented elsewhere first,
// or it goes with it) and closes the connection.
void platformDestroyBackdrop();

bool platformHasBackdrop();
unsigned long platformBackdropWindow();

// Handles the backdrop's pending events: repaints, size changes, close requests.
void platformPumpBackdropEvents();
