#pragma once
#include <cstddef>

// The game's display taken away from outside, in one of two ways:
//
//   | what happened                                    | how it is noticed                  | what follows                          |
//   |--------------------------------------------------|------------------------------------|---------------------------------------|
//   | the game window destroyed by another client      | its DestroyNotify (SDL passes it   | the game window counts as lost; the   |
//   | (XDestroyWindow, "xdotool windowclose"; in full  | on as a system event, the backdrop | X errors its requests meet from then  |
//   | screen the backdrop, its parent)                 | pump sees its own), or an X error  | on are not fatal; the shell ends the  |
//   |                                                  | naming one of its windows          | game as after a close, exit code 1    |
//   | the connection to the X server lost (the server  | Xlib's I/O error handler, on the   | the installed hook saves through the  |
//   | ended, the session closed, the client killed)    | thread whose request failed        | file layer alone, one line on stderr, |
//   |                                                  |                                    | the process ends with exit code 1     |
//
// Xlib's handlers are process-wide and SDL's video start puts its own in front of whatever is
// installed (calling it for what it does not handle itself): platformWatchDisplay installs ours
// again after each start, and ours reach Xlib's default handler at most once per error, however
// the chain loops back. Every other X error goes on to the handler that was in place (SDL's,
// then Xlib's default, which ends the process as before).
//
// After an I/O error Xlib allows no further request on any display and the handler must not
// return; nothing on that path calls X or OpenGL. When the error is met on a thread other than
// the one that watches the display (a message box's connection), that thread waits for ever and
// the watching thread ends the process at its next check (platformIsDisplayConnectionLost).

// Installs the handlers (again) and records the game window's X handles (SDL's window, its
// top-level window, the backdrop when there is one). Called on the main thread after every
// window is opened.
void platformWatchDisplay();
// Forgets the game window's handles (the shell is gone); the handlers stay.
void platformForgetGameWindow();

// Whether the game window has been destroyed from outside, and noting that it has (the backdrop's
// and the shell's event handling). Noted until platformForgetGameWindow.
bool platformIsGameWindowLost();
void platformNoteGameWindowLost();

// Whether SDL's system-window event (an SDL_SysWMmsg) tells that one of the game window's X
// windows was destroyed; notes the loss when it does.
bool platformCheckWindowSystemEvent(const void* sdlSysWMmsg);

// What the game saves when the connection is gone: called once, before the process ends, on the
// thread that ends it. It must use the file layer alone (no X, no OpenGL). True when the
// player's progress was written. Null: nothing is saved.
using DisplayLostSave = bool (*)();
void platformSetDisplayLostSave(DisplayLostSave save);

// Whether another thread met the lost connection and waits for the watching thread to end the
// process.
bool platformIsDisplayConnectionLost();
// Saves through the installed hook, writes one line on stderr naming the display and whether
// the progress was saved, and ends the process with exit code 1 (no X, no exit handlers).
[[noreturn]] void platformEndAfterConnectionLoss();

// The decision on one X error, apart from the handler (tests): whether it is one that a window
// gone from outside causes (BadWindow or BadDrawable, or GLX's bad drawable or window errors
// when glxErrorBase is known, 0 otherwise) on one of the game's windows, or any error once the
// window is known to be lost.
bool platformIsLostWindowError(int errorCode, unsigned long resource, const unsigned long* windows, size_t count,
                               int glxErrorBase, bool windowLost);
