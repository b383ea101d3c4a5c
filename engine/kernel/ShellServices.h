#pragma once

// What code below the application shell (the game framework, the front end, the debug console)
// asks of the shell: the display mode it requests, the display's gamma, the window's cursor and
// the end of the application. The shell sits on top of every layer, so it installs these
// entries at its start-up and removes them when it goes; until then every call is answered as
// "no shell" and changes nothing.
struct ShellServices {
  // The mode the game wants; the shell applies a difference at the start of its next frame.
  void (*requestFullScreen)(bool fullScreen);
  bool (*isFullScreenRequested)();
  // The mode of the current window.
  bool (*isFullScreen)();
  // Scales the gamma ramp saved at start-up by the exponent 2^-x and sets it on the display;
  // false when no ramp was saved or the display refused it.
  bool (*setGamma)(float x);
  // "CURSOR" or "BLANK" (the window's cursor resources), or null for no cursor.
  void (*setCursor)(const char* name);
  // Restores the gamma ramp, shuts every module down and ends the process with exit code 0.
  void (*quit)();
  // The game cannot go on (a screen its data cannot build, after its message box): the frame
  // now running finishes, then the shell ends as quit does but with exit code 1.
  void (*quitFailed)();
};

// Installs the shell's entries (the table must outlive its use); null removes them.
void installShellServices(const ShellServices* services);
// The installed entries, or null when no shell is running.
const ShellServices* getShellServices();

// The game's calls, each forwarding to the installed shell.
// The requested display mode (no shell: ignored).
void requestFullScreen(bool fullScreen);
// The requested mode and the current one (no shell: false).
bool isFullScreenRequested();
bool isFullScreenActive();
// The display's gamma, 2 g - 1 for the player's gamma option g (no shell: false).
bool setDisplayGamma(float x);
// The window's cursor by resource name (no shell: ignored).
void setWindowCursor(const char* name);
// Ends the application through the shell's quit routine, which does not return. Without a shell
// the request is logged and the call returns.
void quitApplication();
// Asks the shell to end the application with exit code 1 once the frame now running is done;
// returns at once. Without a shell the request is logged.
void quitApplicationFailed();

// Whether the player has closed the window (or the system asked the program to end) and the
// shell's main loop will end after the frame now running. The shell sets it when it sees the
// close; work that holds one frame for long (a preload) may stop early when it is set.
void setQuitPending(bool pending);
bool isQuitPending();
