#include "app/SDLApp.h"

#include <GL/glew.h>
#include <SDL/SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/MainLoop.h"
#include "app/ShellAudio.h"
#include "app/ShellModules.h"
#include "engine/core/object/Assert.h"
#include "engine/kernel/ShellServices.h"
#include "platform/Backdrop.h"
#include "platform/Browser.h"
#include "platform/Cursor.h"
#include "platform/GLDriver.h"
#include "platform/Output.h"
#include "platform/Resources.h"
#include "platform/Tick.h"
#include "platform/Window.h"

namespace {
SDLApp* g_app = nullptr;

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

// Sets the video mode; false when SDL refuses it.
SDL_Surface* setVideoMode(uint16_t width, uint16_t height, bool fullScreen) {
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
  SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, 1);  // vertical sync, where the driver offers it
  Uint32 flags = SDL_OPENGL | (fullScreen ? SDL_NOFRAME : 0);
  SDL_EnableUNICODE(1);
  if (!fullScreen) {
    if (!g_icon) g_icon = loadIcon();
    if (g_icon) SDL_WM_SetIcon(g_icon, nullptr);
  }
  SDL_Surface* surface = SDL_SetVideoMode(width, height, 24, flags);
  if (!surface) {
    // Some drivers offer no multisample visual at all: try once more without asking for one.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    surface = SDL_SetVideoMode(width, height, 24, flags);
  }
  return surface;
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

constexpr ShellServices kShellServices{&serviceRequestFullScreen, &serviceIsFullScreenRequested, &serviceIsFullScreen,
                                       &serviceSetGamma,          &serviceSetCursor,             &serviceQuit};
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
      m_bQuitRequested(false) {
  g_app = this;  // the module start-up below may ask for the shell
  installShellServices(&kShellServices);
  createWindow(fullScreen);
  saveGammaRamp();
  startShellModules();
  m_bInactive = false;
  m_uStartTime = getTimeMilliseconds();
  m_uLastElapsed = 0;
  setCursorByName(nullptr);
  platformSetBackdropClosedHandler(&backdropClosed);
  setAssertHaltHook(&assertHalt);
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
  if (!g_app) return;
  SDLApp* app = g_app;
  app->restoreGammaRamp();
  delete app;
  g_app = nullptr;
  installShellServices(nullptr);
  g_backdropAlive = false;
  if (g_sdlInitialised) SDL_Quit();
  g_sdlInitialised = false;
  platformDestroyBackdrop();  // after SDL closed the game window, its child
  if (g_icon) {
    SDL_FreeSurface(g_icon);
    g_icon = nullptr;
  }
}

void SDLApp::quit() {
  shutdown();
  std::exit(0);
}

// ---------------------------------------------------------------------------------------------
// The window

void SDLApp::createWindow(bool fullScreen) {
  // Close what is open: the game window goes with SDL's video, then the backdrop, so the
  // backdrop (the game window's parent in full screen) never takes SDL's window with it.
  g_backdropAlive = false;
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

  // Without an X display SDL would fall back to a text-mode driver that takes over the
  // terminal: say what is missing and end, leaving the terminal as it is.
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  const char* display = std::getenv("DISPLAY");
  if ((!driver || !*driver || std::strcmp(driver, "x11") == 0) && (!display || !*display)) {
    platformMessageBox(kMessageBoxError, "Can't start the game",
                       "No X display: the DISPLAY variable is not set. Start the game from a desktop session.");
    std::exit(1);
  }
  // An X server busy with a burst of connections can refuse one for a moment: a few tries.
  bool videoUp = false;
  for (int attempt = 0; attempt < 5 && !videoUp; ++attempt) {
    if (attempt > 0) platformSleepMs(200);
    videoUp = (g_sdlInitialised ? SDL_InitSubSystem(SDL_INIT_VIDEO) : SDL_Init(SDL_INIT_VIDEO)) == 0;
  }
  if (!videoUp) {
    std::fprintf(stderr, "Couldn't initialize SDL: %s\n", SDL_GetError());
    std::exit(1);
  }
  g_sdlInitialised = true;

  // The desktop's size, before a mode is set (SDL reports the mode's size afterwards).
  const SDL_VideoInfo* info = SDL_GetVideoInfo();
  m_uDesktopWidth = info ? static_cast<uint16_t>(info->current_w) : 1024;
  m_uDesktopHeight = info ? static_cast<uint16_t>(info->current_h) : 768;
  if (g_modeHook && g_modeHook->desktopWidth) {
    m_uDesktopWidth = g_modeHook->desktopWidth;
    m_uDesktopHeight = g_modeHook->desktopHeight;
  }

  // The mode; a full-screen mode that fails falls back to the window, and a window that
  // fails ends the program.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (m_bFullScreen) {
      m_uWindowHeight = m_uDesktopHeight;
      m_uWindowWidth = static_cast<uint16_t>(1024u * m_uWindowHeight / 768u);
      if (m_uWindowWidth > m_uDesktopWidth) {
        m_uWindowWidth = m_uDesktopWidth;
        m_uWindowHeight = static_cast<uint16_t>(768u * m_uWindowWidth / 1024u);
      }
    } else {
      m_uWindowWidth = 1024;
      m_uWindowHeight = 768;
    }
    bool refuse = g_modeHook && g_modeHook->refuseMode && g_modeHook->refuseMode(m_bFullScreen);
    m_pSurface = refuse ? nullptr : setVideoMode(m_uWindowWidth, m_uWindowHeight, m_bFullScreen);
    if (m_pSurface) break;
    char text[256];
    std::snprintf(text, sizeof text, "Couldn't set the %s video mode %dx%d: %s\n", m_bFullScreen ? "full-screen" : "windowed",
                  m_uWindowWidth, m_uWindowHeight, SDL_GetError());
    platformDebugOutput(text);
    if (!m_bFullScreen) break;
    m_bFullScreen = m_bRequestedFullScreen = false;
  }
  if (m_pSurface) platformPinGLDriver();  // their own leaks stay attributed to the GL libraries
  if (!m_pSurface) {
    std::fprintf(stderr, "Couldn't open the game window: %s\n", SDL_GetError());
    std::exit(1);
  }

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
  // A pending change of display mode.
  if (m_bFullScreen != m_bRequestedFullScreen) {
    createWindow(m_bRequestedFullScreen);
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
  if (SDL_PollEvent(&event) && event.type == SDL_QUIT) quit();
  platformPumpBackdropEvents();
  swapBuffers();
  platformSleepMs(100);
  return false;
}

void SDLApp::setModeTestHook(const ModeTestHook* hook) { g_modeHook = hook; }
