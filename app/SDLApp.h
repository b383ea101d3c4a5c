#pragma once
#include <cstdint>

#include "engine/core/containers/SmartPointer.h"
#include "platform/Gamma.h"

class KeyEvent;
class StylusEvent;
class State;
union SDL_Event;
struct SDL_Surface;
struct SDL_Cursor;

// The application shell over SDL 1.2 and X11: the game window (1024 by 768, or in full screen a
// borderless 4:3 window of the desktop's height centred over the backdrop window), the gamma
// ramp, cursors, the OpenGL driver check, module start-up and shut-down, and one frame at a time.
// One instance, created by main through getInstance; it lives until quit.
class SDLApp {
public:
  // The first call creates the shell with that mode (window, gamma ramp, module start-up), then
  // the graphics manager and the audio manager; later calls return it and ignore the argument.
  static SDLApp* getInstance(bool fullScreen);
  // The shell when it exists, else null (never creates it).
  static SDLApp* peekInstance();

  // Restores the gamma ramp, deletes the shell (its modules' shut-down saves the profile, as any
  // leave does), shuts SDL down and ends the process with the exit code (0 for a player's leave,
  // 1 when the game cannot go on).
  [[noreturn]] static void quit(int exitCode = 0);
  // quit without ending the process (tests): the shell is gone, SDL is shut down afterwards and
  // the end signals' dispositions are put back as they were before the shell.
  static void shutdown();

  // One frame: a pending mode change, the frame clock, the kernel's update, the root state.
  void runFrame();
  // Drains SDL's event queue into engine events (EventPump.cpp).
  void pumpEvents();

  bool isInactive() const { return m_bInactive; }
  bool isFocused() const { return m_bFocused; }
  bool isFullScreen() const { return m_bFullScreen; }
  // True once when the event pump drained a window close, or the game asked to end, since the
  // last call.
  bool takeQuitRequest() {
    bool q = m_bQuitRequested;
    m_bQuitRequested = false;
    return q;
  }
  // The game asks to end with that exit code once the frame now running is done (the main loop
  // ends, and the program quits with the code). A failure's code is kept over a later 0.
  void requestQuit(int exitCode) {
    m_bQuitRequested = true;
    if (exitCode != 0) m_iExitCode = exitCode;
  }
  // The code the program ends with: 0 unless the game asked to end with another.
  int getExitCode() const { return m_iExitCode; }

  uint16_t getLogicalWidth() const { return m_uLogicalWidth; }
  uint16_t getLogicalHeight() const { return m_uLogicalHeight; }
  static uint16_t getLogicalScreenWidth() { return 1024; }
  static uint16_t getLogicalScreenHeight() { return 768; }
  uint16_t getScreenWidth() const;
  uint16_t getScreenHeight() const;
  void getDesktopSize(uint16_t& width, uint16_t& height) const;
  uint16_t getWindowWidth() const { return m_uWindowWidth; }
  uint16_t getWindowHeight() const { return m_uWindowHeight; }

  void swapBuffers();
  static uint32_t getTimeMilliseconds();
  static uint64_t getTimeMicroseconds();

  // Scales the saved ramp by the exponent 2^-x and sets it; false when no ramp was saved or the
  // display refused. The saved ramp never changes, so repeated calls do not compound.
  bool setGamma(float x);
  bool saveGammaRamp();
  void restoreGammaRamp();
  bool isGammaSaved() const;

  // "CURSOR", "BLANK", or null for no cursor (the window shows none).
  void setCursorByName(const char* name);
  const char* getCursorName() const { return m_szCursor; }
  // Makes the window's cursor the current one again (the pump does it on every mouse event).
  void reapplyCursor();

  // GLEW and the multitexture entry point; on failure shows the driver dialog's text and opens
  // its support page, and returns false.
  bool checkOpenGLDriver();
  // The graphics manager's initialisation and the desktop size handed to it.
  void initGraphics();

  // One step of the wait after a failed assertion: one event (a close, an end signal or the window
  // destroyed from outside ends the process), a buffer swap and 100 ms of sleep. Returns false
  // (never done).
  bool pumpHaltedFrame();

  // What ends the game from outside the window's events (platform/DisplayLoss.h,
  // platform/EndSignals.h): an end signal and a window destroyed by another client count as a quit
  // request (takeQuitRequest, isQuitPending); a connection lost on another thread ends the
  // process here, after the save. The event pump and the main loop look at every pass.
  void checkOutsideEnds();
  // The end after the game window was destroyed from outside: one line on stderr, then quit with
  // exit code 1 (every screen saves as at a close; no window is made again).
  [[noreturn]] static void endAfterLostWindow();

  // Opens the window (and in full screen the backdrop). Exposed for the mode change. False, once
  // a message box has said why, when no window could be opened in any mode (or no display
  // reached): the game cannot go on.
  bool createWindow(bool fullScreen);

  // The frame clock: the milliseconds one frame advances, elapsed - lastElapsed clamped to
  // 1..100.
  static uint32_t clampFrameTime(uint32_t elapsed, uint32_t lastElapsed);
  // The ramp setGamma sets for a saved ramp and x.
  static void scaleGammaRamp(const GammaRamp& saved, float x, GammaRamp& out);

  // One try at a video mode: full screen (the desktop-high 4:3 borderless window) or a window,
  // its size, and whether it asks only for the plainest visual (the display's colour depth, no
  // multisample buffer, no vertical sync).
  struct VideoModeTry {
    bool fullScreen;
    bool plain;
    uint16_t width, height;
  };
  // A window is opened by up to this many tries.
  static constexpr int kVideoModeTries = 3;
  // The tries, in order, for the mode asked for on a desktop of that size: that mode, the other
  // mode, then the plain 1024 by 768 window.
  static void videoModeTries(bool fullScreen, uint16_t desktopWidth, uint16_t desktopHeight,
                             VideoModeTry (&tries)[kVideoModeTries]);
  // The SDL video driver for the game window: with an X display, "x11" whatever SDL_VIDEODRIVER
  // asks (SDL left to itself takes a text-mode or framebuffer driver when the X server refuses a
  // connection, and none of those draws OpenGL); without one, the driver the variable names, or
  // null when it names none or "x11" (nothing can open the window).
  static const char* chooseVideoDriver(const char* display, const char* requestedDriver);

  // Test seams. A desktop size other than 0 replaces the one SDL reports; refuseMode, when set,
  // is asked before each try and makes the tries it answers true for fail. The driver check can
  // be made to fail.
  struct ModeTestHook {
    uint16_t desktopWidth, desktopHeight;
    bool (*refuseMode)(const VideoModeTry& attempt);
  };
  static void setModeTestHook(const ModeTestHook* hook);
  static void setDriverCheckFailureForTest(bool fail);

  // The mode the game wants; the root state and the options screen write it, and the next frame
  // applies a difference. Kept first, as the game expects.
  bool m_bRequestedFullScreen;

private:
  explicit SDLApp(bool fullScreen);
  ~SDLApp();
  // The leave's work shared by quit and shutdown: the gamma ramp, the shell (its modules' saves),
  // SDL, the backdrop and the icon.
  static void closeShell();
  SDLApp(const SDLApp&) = delete;
  SDLApp& operator=(const SDLApp&) = delete;

  void handleActivation(bool gain, uint8_t state);
  void createRootStateIfNeeded();

  bool m_bFullScreen;
  bool m_bInactive;
  bool m_bFocused;
  uint16_t m_uLogicalWidth;
  uint16_t m_uLogicalHeight;
  uint16_t m_uWindowWidth;
  uint16_t m_uWindowHeight;
  uint16_t m_uDesktopWidth;
  uint16_t m_uDesktopHeight;
  SDL_Surface* m_pSurface;
  uint32_t m_uStartTime;
  uint32_t m_uLastElapsed;
  SmartPointer m_refA;
  SmartPointer m_refB;

  SDL_Cursor* m_pCursor;
  const char* m_szCursor;
  bool m_bQuitRequested;
  int m_iExitCode;

  friend class SDLAppTestAccess;
  friend void pumpOneEvent(SDLApp& app, const SDL_Event& event);
};

// Turns an SDL key event into the engine's key event: the engine key code of the symbol (0 when
// unmapped), state 0 for a press and 1 for a release, and the typed character.
KeyEvent makeKeyEvent(const SDL_Event& event);
// Turns an SDL mouse event into a stylus event on the 1024 by 768 logical screen, for a window
// surface of surfaceWidth by surfaceHeight pixels.
StylusEvent makeStylusEvent(const SDL_Event& event, int surfaceWidth, int surfaceHeight);
// SDL's current mouse position in window pixels.
void getMouseState(int& x, int& y);
// Whether the StylusButton (left, right, middle, wheel up, wheel down) is held; anything else false.
bool isMouseButtonDown(int button);

// The game reaches the shell through engine/kernel/ShellServices.h (setDisplayGamma,
// setWindowCursor, requestFullScreen, quitApplication), which the shell installs at start-up.
