#include "app/SDLApp.h"

#include <GL/glew.h>
#include <SDL/SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/MainLoop.h"
#include "app/ShellAudio.h"
#include "app/ShellModules.h"
#include "app/TestHooks.h"
#include "engine/core/object/Assert.h"
#include "engine/kernel/ShellServices.h"
#include "game/framework/EmergencySave.h"
#include "game/framework/ProfileSaveNotice.h"
#include "platform/Backdrop.h"
#include "platform/Browser.h"
#include "platform/Cursor.h"
#include "platform/DisplayLoss.h"
#include "platform/GLDriver.h"
#include "platform/EndSignals.h"
#include "platform/Output.h"
#include "platform/Resources.h"
#include "platform/Tick.h"
#include "platform/Window.h"

namespace {
SDLApp* g_app = nullptr;

// Whether the last createWindow gave up because the system asked the game to end while it waited
// for the display (nothing had failed yet).
bool g_displayWaitEnded = false;

// The exit code of a game that ends because no window opened: 0 when the wait for the display
// stopped on the system's request to end, 1 when the window or the display had failed (a signal
// that came afterwards, while its box showed, does not make that a success).
int exitCodeWithoutWindow() { return g_displayWaitEnded ? 0 : 1; }

// Process-wide values kept beside the shell.
GammaRamp g_savedRamp;
bool g_gammaSaved = false;
bool g_sdlInitialised = false;
bool g_backdropAlive = false;
SDL_Surface* g_icon = nullptr;

void backdropClosed() {
  if (g_backdropAlive) SDLApp::quit();
}

// The assertion channel's halt: the error screen, then wait for the window to close.
void assertHalt(const char* message, const char* file, int32_t line) {
  SDLApp* app = SDLApp::peekInstance();
  if (!app) {
    platformErrorOutput("Assertion halt without a window; ending the process\n");
    std::_Exit(3);
  }
  showGraphicsErrorScreen(message, file, line);
  while (!app->pumpHaltedFrame()) {
  }
}

// The window's icon, from the compiled-in "ICON" bitmap.
SDL_Surface* loadIcon() {
  int w = 0, h = 0;
  if (!platformBitmapSize("ICON", w, h)) return nullptr;
  SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
  if (!s) return nullptr;
  if (s->pitch != w * 4 || !platformLoadBitmap("ICON", static_cast<uint32_t*>(s->pixels), (size_t)w * (size_t)h)) {
    SDL_FreeSurface(s);
    return nullptr;
  }
  return s;
}

// Sets the video mode of one try; null when SDL refuses it.
SDL_Surface* setVideoMode(const SDLApp::VideoModeTry& t) {
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, t.plain || testWindowWithoutMultisample() ? 0 : 1);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
  SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, t.plain ? 0 : 1);  // vertical sync, where the driver offers it
  Uint32 flags = SDL_OPENGL | (t.fullScreen ? SDL_NOFRAME : 0);
  SDL_EnableUNICODE(1);
  if (!t.fullScreen) {
    if (!g_icon) g_icon = loadIcon();
    if (g_icon) SDL_WM_SetIcon(g_icon, nullptr);
  }
  // The plain try takes the display's own colour depth.
  SDL_Surface* surface = SDL_SetVideoMode(t.width, t.height, t.plain ? 0 : 24, flags);
  if (!surface && !t.plain) {
    // Some drivers offer no multisample visual at all: try once more without asking for one.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    surface = SDL_SetVideoMode(t.width, t.height, 24, flags);
  }
  return surface;
}

// How long the start of SDL's video waits for a display that refuses connections (an X server
// whose client slots are all taken, or one still starting), and the pause between two tries.
constexpr auto kVideoStartWait = std::chrono::seconds(15);
constexpr uint32_t kVideoRetryPauseMs = 100;

// Starts SDL's video on the named driver, trying again until the display answers or the wait is
// over. SDL takes its driver from SDL_VIDEODRIVER only: the variable holds the driver for the
// start and is then put back as it was, so that programs the game starts inherit the player's.
bool startVideo(const char* driver, bool restart) {
  const char* previous = std::getenv("SDL_VIDEODRIVER");
  const std::string saved = previous ? previous : "";
  setenv("SDL_VIDEODRIVER", driver, 1);
  const auto end = std::chrono::steady_clock::now() + kVideoStartWait;
  bool up = false;
  for (bool first = true; !up; first = false) {
    if (!first) {
      // The system's request to end stops the wait: nothing is started yet that a leave saves.
      if (std::chrono::steady_clock::now() >= end || platformIsEndSignalPending()) break;
      platformSleepMs(kVideoRetryPauseMs);
    }
    up = (restart ? SDL_InitSubSystem(SDL_INIT_VIDEO) : SDL_Init(SDL_INIT_VIDEO)) == 0;
  }
  if (previous) setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  else unsetenv("SDL_VIDEODRIVER");
  return up;
}

const SDLApp::ModeTestHook* g_modeHook = nullptr;

// What the layers below reach of the shell (installed while the shell exists).
void serviceRequestFullScreen(bool fullScreen) {
  if (SDLApp* app = SDLApp::peekInstance()) app->m_bRequestedFullScreen = fullScreen;
}
bool serviceIsFullScreenRequested() {
  SDLApp* app = SDLApp::peekInstance();
  return app && app->m_bRequestedFullScreen;
}
bool serviceIsFullScreen() {
  SDLApp* app = SDLApp::peekInstance();
  return app && app->isFullScreen();
}
bool serviceSetGamma(float x) {
  SDLApp* app = SDLApp::peekInstance();
  return app && app->setGamma(x);
}
void serviceSetCursor(const char* name) {
  if (SDLApp* app = SDLApp::peekInstance()) app->setCursorByName(name);
}
void serviceQuit() { SDLApp::quit(); }
void serviceQuitFailed() {
  if (SDLApp* app = SDLApp::peekInstance()) app->requestQuit(1);
}

constexpr ShellServices kShellServices{&serviceRequestFullScreen, &serviceIsFullScreenRequested, &serviceIsFullScreen,
                                       &serviceSetGamma,          &serviceSetCursor,             &serviceQuit,
                                       &serviceQuitFailed};
}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and destruction

SDLApp* SDLApp::getInstance(bool fullScreen) {
  if (!g_app) {
    g_app = new SDLApp(fullScreen);
    createGraphicsManager();
    shellAudio().createManager();
  }
  return g_app;
}

SDLApp* SDLApp::peekInstance() { return g_app; }

SDLApp::SDLApp(bool fullScreen)
    : m_bRequestedFullScreen(fullScreen),
      m_bFullScreen(false),
      m_bInactive(false),
      m_bFocused(false),
      m_uLogicalWidth(1024),
      m_uLogicalHeight(768),
      m_uWindowWidth(1024),
      m_uWindowHeight(768),
      m_uDesktopWidth(0),
      m_uDesktopHeight(0),
      m_pSurface(nullptr),
      m_uStartTime(0),
      m_uLastElapsed(0),
      m_pCursor(nullptr),
      m_szCursor(nullptr),
      m_bQuitRequested(false),
      m_iExitCode(0) {
  g_app = this;  // the module start-up below may ask for the shell
  installShellServices(&kShellServices);
  // Nothing is started yet that a leave would save or put back.
  if (!createWindow(fullScreen)) std::exit(exitCodeWithoutWindow());
  startStepTestHook("after-window");
  saveGammaRamp();
  startShellModules();
  m_bInactive = false;
  m_uStartTime = getTimeMilliseconds();
  m_uLastElapsed = 0;
  setCursorByName(nullptr);
  platformSetBackdropClosedHandler(&backdropClosed);
  setAssertHaltHook(&assertHalt);
  // The display taken away from outside (platform/DisplayLoss.h), and the system's requests to
  // end (caught from the program's first line already: platform/EndSignals.h).
  platformSetDisplayLostSave(&saveProgressWithoutDisplay);
  platformCatchEndSignals();
}

SDLApp::~SDLApp() {
  setAssertHaltHook(nullptr);
  shutdownShellModules();
  m_refA.release();
  m_refB.release();
  if (m_pCursor) {
    platformFreeCursor(m_pCursor);
    m_pCursor = nullptr;
  }
}

void SDLApp::shutdown() {
  closeShell();
  platformReleaseEndSignals();
}

void SDLApp::closeShell() {
  if (!g_app) return;
  SDLApp* app = g_app;
  app->restoreGammaRamp();
  delete app;
  g_app = nullptr;
  installShellServices(nullptr);
  setQuitPending(false);
  g_backdropAlive = false;
  // After the window was destroyed from outside, SDL's video is not shut down: the OpenGL
  // driver's teardown of a context whose window is gone corrupts the heap (Mesa's software
  // driver), and the X server frees what the process held when it ends, which it does next.
  if (g_sdlInitialised && !platformIsGameWindowLost()) SDL_Quit();
  g_sdlInitialised = false;
  platformDestroyBackdrop();  // after SDL closed the game window, its child
  if (g_icon) {
    SDL_FreeSurface(g_icon);
    g_icon = nullptr;
  }
  // Once SDL's requests on a window that may be gone are done.
  platformForgetGameWindow();
  platformSetDisplayLostSave(nullptr);
}

void SDLApp::quit(int exitCode) {
  // The end signals stay caught to the process's end: one that comes while the box of a failed
  // save waits closes the box, and never ends the process in the middle of its leave.
  closeShell();
  // A leave whose last save of the profile failed has told the player so: it ends non-zero.
  if (tellFailedLeaveSave() && exitCode == 0) exitCode = 1;
  std::exit(exitCode);
}

// ---------------------------------------------------------------------------------------------
// The window

bool SDLApp::createWindow(bool fullScreen) {
  // Close what is open: the game window goes with SDL's video, then the backdrop, so the
  // backdrop (the game window's parent in full screen) never takes SDL's window with it.
  g_backdropAlive = false;
  g_displayWaitEnded = false;
  if (m_pCursor) {
    platformFreeCursor(m_pCursor);  // SDL frees the current cursor when its video goes
    m_pCursor = nullptr;
  }
  if (g_sdlInitialised) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  platformDestroyBackdrop();
  m_pSurface = nullptr;

  // The logical and window sizes start at 1024 by 768, in the mode asked for.
  m_uLogicalWidth = m_uWindowWidth = 1024;
  m_uLogicalHeight = m_uWindowHeight = 768;
  m_bFullScreen = m_bRequestedFullScreen = fullScreen;

  // The video driver: the one that draws an OpenGL window on this desktop. Without an X display
  // SDL would fall back to a text-mode driver that takes over the terminal: say what is missing
  // and end, leaving the terminal as it is.
  const char* display = std::getenv("DISPLAY");
  const char* requestedDriver = std::getenv("SDL_VIDEODRIVER");
  const char* driver = chooseVideoDriver(display, requestedDriver);
  if (!driver) {
    platformMessageBox(kMessageBoxError, "Can't start the game",
                       "No X display: the DISPLAY variable is not set. Start the game from a desktop session.");
    return false;
  }
  if (requestedDriver && *requestedDriver && std::strcmp(requestedDriver, driver) != 0) {
    char text[256];
    std::snprintf(text, sizeof text, "WARNING: SDLApp - SDL_VIDEODRIVER=%.64s is not used: the game window needs %s\n",
                  requestedDriver, driver);
    platformDebugOutput(text);
  }
  if (!startVideo(driver, g_sdlInitialised)) {
    if (platformIsEndSignalPending()) {
      platformDebugOutput("SDLApp - Asked to end while the display was awaited\n");
      g_displayWaitEnded = true;
      return false;
    }
    std::fprintf(stderr, "Couldn't initialize SDL: %s\n", SDL_GetError());
    char text[512];
    std::snprintf(text, sizeof text, "The game could not reach the display \"%.128s\" (%.200s).",
                  display ? display : "", SDL_GetError());
    platformMessageBox(kMessageBoxError, "Can't open the game window", text);
    return false;
  }
  g_sdlInitialised = true;
  startStepTestHook("after-sdl-start");

  // The desktop's size, before a mode is set (SDL reports the mode's size afterwards).
  const SDL_VideoInfo* info = SDL_GetVideoInfo();
  // A driver that does not know it reports 0: the logical size then.
  const bool known = info && info->current_w > 0 && info->current_h > 0;
  m_uDesktopWidth = known ? static_cast<uint16_t>(info->current_w) : 1024;
  m_uDesktopHeight = known ? static_cast<uint16_t>(info->current_h) : 768;
  if (g_modeHook && g_modeHook->desktopWidth) {
    m_uDesktopWidth = g_modeHook->desktopWidth;
    m_uDesktopHeight = g_modeHook->desktopHeight;
  }

  // The mode asked for, else the other mode, else the plainest 1024 by 768 window: the game
  // carries on in whichever opens, and only when none does it ends, saying why.
  VideoModeTry tries[kVideoModeTries];
  videoModeTries(fullScreen, m_uDesktopWidth, m_uDesktopHeight, tries);
  char firstError[256] = {0};
  for (const VideoModeTry& t : tries) {
    m_bFullScreen = m_bRequestedFullScreen = t.fullScreen;
    m_uWindowWidth = t.width;
    m_uWindowHeight = t.height;
    const bool refuse = g_modeHook && g_modeHook->refuseMode && g_modeHook->refuseMode(t);
    if (refuse) SDL_SetError("refused by the mode test hook");
    m_pSurface = refuse ? nullptr : setVideoMode(t);
    if (m_pSurface) break;
    if (!firstError[0]) std::snprintf(firstError, sizeof firstError, "%s", SDL_GetError());
    char text[400];
    std::snprintf(text, sizeof text, "Couldn't set the %s%s video mode %dx%d: %s\n", t.plain ? "plain " : "",
                  t.fullScreen ? "full-screen" : "windowed", t.width, t.height, SDL_GetError());
    platformDebugOutput(text);
  }
  if (!m_pSurface) {
    std::fprintf(stderr, "Couldn't open the game window: %s\n", firstError);
    char text[512];
    std::snprintf(text, sizeof text,
                  "The game could not open its OpenGL window, neither full screen nor in a window (%s). "
                  "Check that the display's OpenGL driver is installed.",
                  firstError);
    platformMessageBox(kMessageBoxError, "Can't open the game window", text);
    return false;
  }
  if (m_bFullScreen != fullScreen) {
    char text[200];
    std::snprintf(text, sizeof text, "WARNING: SDLApp - The %s mode did not open: the game goes on %s\n",
                  fullScreen ? "full-screen" : "windowed", m_bFullScreen ? "in full screen" : "in a window");
    platformDebugOutput(text);
  }
  platformPinGLDriver();  // their own leaks stay attributed to the GL libraries

  // The caption: string 0 of the string table (at most 63 characters), else the company.
  char caption[64] = {0};
  if (const char* title = platformLoadString(kStringCaption)) {
    std::strncpy(caption, title, sizeof caption - 1);
  }
  SDL_WM_SetCaption(caption[0] ? caption : "Velkor Games Inc", nullptr);

  // Centre the window on the desktop (a window larger than the desktop gets a negative
  // offset); in full screen it goes into the backdrop at that place.
  int left = (static_cast<int>(m_uDesktopWidth) - static_cast<int>(m_uWindowWidth)) / 2;
  int top = (static_cast<int>(m_uDesktopHeight) - static_cast<int>(m_uWindowHeight)) / 2;
  if (m_bFullScreen) {
    if (platformCreateBackdrop(left, top, m_pSurface->w, m_pSurface->h)) g_backdropAlive = true;
    else platformMoveGameWindow(left, top);
  } else {
    platformMoveGameWindow(left, top);
  }

  // The cursor the game chose goes into the new window too.
  if (m_szCursor) setCursorByName(m_szCursor);
  // The new window's handles for the X error handlers, which go in front of SDL's again.
  platformWatchDisplay();
  return true;
}

void SDLApp::videoModeTries(bool fullScreen, uint16_t desktopWidth, uint16_t desktopHeight,
                            VideoModeTry (&tries)[kVideoModeTries]) {
  // Full screen: a 4:3 window of the desktop's height, narrowed to the desktop's width when
  // that is too narrow.
  uint16_t fullHeight = desktopHeight;
  uint16_t fullWidth = static_cast<uint16_t>(1024u * fullHeight / 768u);
  if (fullWidth > desktopWidth) {
    fullWidth = desktopWidth;
    fullHeight = static_cast<uint16_t>(768u * fullWidth / 1024u);
  }
  const VideoModeTry full{true, false, fullWidth, fullHeight};
  const VideoModeTry window{false, false, 1024, 768};
  tries[0] = fullScreen ? full : window;
  tries[1] = fullScreen ? window : full;
  tries[2] = VideoModeTry{false, true, 1024, 768};
}

const char* SDLApp::chooseVideoDriver(const char* display, const char* requestedDriver) {
  if (display && *display) return "x11";
  if (requestedDriver && *requestedDriver && std::strcmp(requestedDriver, "x11") != 0) return requestedDriver;
  return nullptr;
}

uint16_t SDLApp::getScreenWidth() const {
  SDL_Surface* s = SDL_GetVideoSurface();
  return s ? static_cast<uint16_t>(s->w) : 0;
}

uint16_t SDLApp::getScreenHeight() const {
  SDL_Surface* s = SDL_GetVideoSurface();
  return s ? static_cast<uint16_t>(s->h) : 0;
}

void SDLApp::getDesktopSize(uint16_t& width, uint16_t& height) const {
  width = m_uDesktopWidth;
  height = m_uDesktopHeight;
}

void SDLApp::swapBuffers() { SDL_GL_SwapBuffers(); }

uint32_t SDLApp::getTimeMilliseconds() { return platformGetTickCount(); }

uint64_t SDLApp::getTimeMicroseconds() { return static_cast<uint64_t>(platformGetTickCount()) * 1000u; }

// ---------------------------------------------------------------------------------------------
// Gamma

bool SDLApp::saveGammaRamp() {
  g_gammaSaved = platformGetGammaRamp(g_savedRamp);
  return g_gammaSaved;
}

bool SDLApp::isGammaSaved() const { return g_gammaSaved; }

void SDLApp::restoreGammaRamp() {
  if (g_gammaSaved) platformSetGammaRamp(g_savedRamp);
}

void SDLApp::scaleGammaRamp(const GammaRamp& saved, float x, GammaRamp& out) {
  const float e = std::pow(2.0f, -x);
  auto scale = [e](uint16_t value) -> uint16_t {
    float v = static_cast<float>(value) / 65535.0f;
    float r = 65535.0f * std::pow(v, e);
    if (!(r >= 0.0f)) return value;  // NaN: an unusable gamma leaves the entry as saved
    if (r >= 65535.0f) return 65535;
    return static_cast<uint16_t>(r);
  };
  for (int i = 0; i < 256; ++i) {
    out.red[i] = scale(saved.red[i]);
    out.green[i] = scale(saved.green[i]);
    out.blue[i] = scale(saved.blue[i]);
  }
}

bool SDLApp::setGamma(float x) {
  if (!g_gammaSaved) return false;
  GammaRamp ramp;
  scaleGammaRamp(g_savedRamp, x, ramp);
  return platformSetGammaRamp(ramp);
}

// ---------------------------------------------------------------------------------------------
// Cursors

void SDLApp::setCursorByName(const char* name) {
  if (m_pCursor) {
    platformFreeCursor(m_pCursor);
    m_pCursor = nullptr;
  }
  m_szCursor = nullptr;
  if (name) {
    m_pCursor = platformCreateCursor(name);
    if (m_pCursor) m_szCursor = std::strcmp(name, "BLANK") == 0 ? "BLANK" : "CURSOR";
  }
  reapplyCursor();
}

void SDLApp::reapplyCursor() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  if (m_pCursor) {
    // Setting the cursor costs a round trip to the X server: only when it is not current.
    if (SDL_GetCursor() != m_pCursor) SDL_SetCursor(m_pCursor);
    SDL_ShowCursor(SDL_ENABLE);
  } else {
    SDL_ShowCursor(SDL_DISABLE);  // no cursor in the window
  }
}

// ---------------------------------------------------------------------------------------------
// Driver check and graphics

namespace {
bool g_forceDriverFailure = false;
}

void SDLApp::setDriverCheckFailureForTest(bool fail) { g_forceDriverFailure = fail; }

bool SDLApp::checkOpenGLDriver() {
  GLenum err = glewInit();
  bool ok = err == GLEW_OK && glActiveTexture != nullptr && !g_forceDriverFailure;
  if (ok) return true;
  // The driver dialog: its text through the message box, its support page in the browser.
  const PlatformDialog* dialog = platformGetDialog(kDialogDriverIncompatible);
  if (dialog) {
    char text[512];
    std::snprintf(text, sizeof text, "%s\n\n%s", dialog->text, dialog->siteLine);
    platformMessageBox(kMessageBoxWarning, dialog->caption, text);
    platformOpenUrl(dialog->supportUrl);
  }
  return false;
}

void SDLApp::initGraphics() {
  initGraphicsManager();
  setGraphicsDesktopSize(m_uDesktopWidth, m_uDesktopHeight);
}

// ---------------------------------------------------------------------------------------------
// Frames

uint32_t SDLApp::clampFrameTime(uint32_t elapsed, uint32_t lastElapsed) {
  uint32_t dt = elapsed - lastElapsed;
  if (dt < 1) dt = 1;
  if (dt > 100) dt = 100;
  return dt;
}

void SDLApp::runFrame() {
  // A pending change of display mode; a window destroyed from outside is not made again.
  if (m_bFullScreen != m_bRequestedFullScreen && !platformIsGameWindowLost()) {
    // A switch that opens no window at all ends the game as any leave does (the profile saved,
    // the gamma ramp put back), with exit code 1.
    if (!createWindow(m_bRequestedFullScreen)) quit(exitCodeWithoutWindow());
    initGLState(m_uLogicalWidth, m_uLogicalHeight);  // the new context starts from OpenGL's defaults
    setGraphicsDesktopSize(m_uDesktopWidth, m_uDesktopHeight);
    reloadGraphicsResources();
    shellAudio().pauseMusic(false);
  }
  platformPumpBackdropEvents();

  // The frame clock and the kernel.
  uint32_t elapsed = getTimeMilliseconds() - m_uStartTime;
  uint32_t dt = clampFrameTime(elapsed, m_uLastElapsed);
  updateKernel(dt);
  m_uLastElapsed = elapsed;

  // The root state.
  createRootStateIfNoneCurrent();
}

bool SDLApp::pumpHaltedFrame() {
  SDL_Event event;
  if (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) quit();
    if (event.type == SDL_SYSWMEVENT) platformCheckWindowSystemEvent(event.syswm.msg);
  }
  checkOutsideEnds();
  if (platformIsGameWindowLost()) endAfterLostWindow();
  if (takeQuitRequest()) quit();
  platformPumpBackdropEvents();
  swapBuffers();
  platformSleepMs(100);
  return false;
}

void SDLApp::setModeTestHook(const ModeTestHook* hook) { g_modeHook = hook; }

// ---------------------------------------------------------------------------------------------
// Ends asked for from outside the window

void SDLApp::checkOutsideEnds() {
  // A hang-up, SIGTERM or Ctrl-C: the system's request to end, taken as a close.
  if (platformTakeEndSignal()) {
    m_bQuitRequested = true;
    setQuitPending(true);
  }
  // A window destroyed from outside: the loop ends, and the game with exit code 1.
  if (platformIsGameWindowLost()) {
    m_bQuitRequested = true;
    setQuitPending(true);
  }
  // The connection lost on another thread (a message box's): saved, and the end, here.
  if (platformIsDisplayConnectionLost()) platformEndAfterConnectionLoss();
}

void SDLApp::endAfterLostWindow() {
  platformErrorOutput("The game window was destroyed by another program: the game saves and ends.\n");
  quit(1);
}
