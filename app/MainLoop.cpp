#include "app/MainLoop.h"

#include <GL/glew.h>
#include <SDL/SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/FramePacer.h"
#include "app/SDLApp.h"
#include "app/ShellModules.h"
#include "app/TestHooks.h"
#include "engine/core/object/Assert.h"
#include "engine/files/DataFolderCheck.h"
#include "engine/kernel/ShellServices.h"
#include "game/framework/ProfileLock.h"
#include "game/framework/ProfileManager.h"
#include "platform/DisplayLoss.h"
#include "platform/EndSignals.h"
#include "platform/Output.h"
#include "platform/Folders.h"

std::string dataPathFromArgument(const char* argument) {
  std::string path = argument ? argument : "";
  while (!path.empty() && (path.back() == '\\' || path.back() == '/' || path.back() == '"')) path.pop_back();
  if (!path.empty()) path += "/";
  return path;
}

std::string dataPathFromWorkingFolder(const char* workingFolder) {
  if (!workingFolder) return std::string();
  std::string path = std::string(workingFolder) + "/Data/";
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

void initGLState(uint16_t width, uint16_t height) {
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClearDepth(1.0);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_DEPTH_TEST);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_BLEND);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glEnable(GL_CULL_FACE);
  const GLfloat ambient[4] = {0.2f, 0.2f, 0.2f, 0.2f};
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  glEnable(GL_LIGHT0);
  glEnable(GL_DITHER);
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glOrtho(0.0, 1.0, 1.0, 0.0, 0.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

uint32_t runMainLoop(uint32_t maxPasses) {
  SDLApp* app = SDLApp::peekInstance();
  if (!app) return 0;
  uint32_t frames = 0, passes = 0;
  bool done = false;
  FramePacer pacer;
  while (!done) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) {
        done = true;  // keep polling
        setQuitPending(true);
      } else if (event.type == SDL_VIDEORESIZE) {
        // dropped
      } else if (event.type == SDL_KEYDOWN &&
                 (event.key.keysym.sym == SDLK_LALT || event.key.keysym.sym == SDLK_TAB)) {
        // dropped
      } else {
        // This event first, then the rest of the queue, in their order.
        pumpOneEvent(*app, event);
        app->pumpEvents();
      }
    }
    app->checkOutsideEnds();  // a hang-up, the window destroyed from outside
    if (app->takeQuitRequest()) done = true;  // a close the pump drained behind another event
    // A window destroyed from outside has nothing to draw into: the loop ends without a frame.
    if (platformIsGameWindowLost()) break;
    if (!app->isInactive()) {
      app->runFrame();
      ++frames;
      afterFrameTestHooks(frames);
      // A close that arrived during the frame (drained while a load refreshed the screen) ends
      // the loop now rather than after one more frame, which may start another long load.
      if (app->takeQuitRequest()) done = true;
    }
    if (maxPasses && ++passes >= maxPasses) break;
    pacer.waitForNextFrame();
  }
  return frames;
}

void setUpFolders(int argc, char** argv) {
  // The data folder.
  std::string dataPath;
  if (argc > 1) {
    dataPath = dataPathFromArgument(argv[1]);
    logMessageAt(SourcePosition("main", __LINE__), "Setting the data path to \"%s\"", dataPath.c_str());
    setResourceDataPath(dataPath.c_str());
  } else {
    char cwd[512];
    if (platformGetWorkingFolder(cwd, sizeof cwd)) setResourceDataPath(dataPathFromWorkingFolder(cwd).c_str());
  }
  dataPath = getResourceDataPath();

  // The user folder (the profile): the data folder, unless the application-data folder is
  // known and can be made. Each fallback is logged.
  setResourceUserPath(dataPath.c_str());
  char folder[1024];
  if (platformGetAppDataFolder(folder, sizeof folder)) {
    std::string user = std::string(folder) + "/Velkor Games";
    if (platformCreateFolder(user.c_str())) {
      user += "/";
      setResourceUserPath(user.c_str());
    } else {
      logMessageAt(SourcePosition("main", __LINE__), "Can't create the user folder \"%s\" (%s): the profile goes to the data folder \"%s\"",
                   user.c_str(), std::strerror(errno), dataPath.c_str());
    }
  } else {
    logMessageAt(SourcePosition("main", __LINE__),
                 "No application-data folder (XDG_DATA_HOME and HOME unusable): the profile goes to the data folder \"%s\"",
                 dataPath.c_str());
  }

  // The cache folder (decoded textures): the data folder, unless the temporary folder is
  // known and its folders can be made. Each fallback is logged.
  setResourceCachePath(dataPath.c_str());
  if (platformGetCacheFolder(folder, sizeof folder)) {
    std::string cache = std::string(folder) + "VLR";
    bool made = platformCreateFolder(cache.c_str());
    cache += "/Cache";
    made = made && platformCreateFolder(cache.c_str());
    if (made) {
      cache += "/";
      setResourceCachePath(cache.c_str());
    } else {
      logMessageAt(SourcePosition("main", __LINE__), "Can't create the cache folder \"%s\" (%s): the cache goes to the data folder \"%s\"",
                   cache.c_str(), std::strerror(errno), dataPath.c_str());
    }
  } else {
    logMessageAt(SourcePosition("main", __LINE__),
                 "No cache folder (XDG_CACHE_HOME and HOME unusable): the cache goes to the data folder \"%s\"",
                 dataPath.c_str());
  }

  // The archive; without it every read goes to the native files.
  mountDataArchive((dataPath + "default.efs").c_str());
}

namespace {
// Before the profile is read nothing is started that a leave would save or put back: the
// system's request to end (platform/EndSignals.h) ends the game here, with exit code 0.
void endIfAskedBeforeTheProfile() {
  const int signal = platformTakeEndSignal();
  if (!signal) return;
  char text[160];
  std::snprintf(text, sizeof text, "main - %s before the profile was read: the game ends\n", platformEndSignalName(signal));
  platformDebugOutput(text);
  std::exit(0);
}
}  // namespace

int runGame(int argc, char** argv) {
  // The system's requests to end (a hang-up, SIGTERM, Ctrl-C) are noted and looked at by every
  // step below, and by the main loop at each pass: without the handlers a signal in the start-up
  // (the folders, the window, the shell's modules take seconds) would end the process at once,
  // and SDL's own handler, put in place with its video, would put a quit on a queue that the
  // window's set-up empties. The game's program has caught them before its libraries started
  // (app/main.cpp); this catch is for a caller that has not.
  platformCatchEndSignals();
  installTestHooksFromEnvironment();
  startStepTestHook("before-folders");
  endIfAskedBeforeTheProfile();

  // The data, user and cache folders, and the archive, before the window opens: a data folder the
  // game cannot start from ends the program with a message naming it, and no window appears.
  setUpFolders(argc, argv);
  char problem[1200];
  const bool usable = checkDataFolder(getResourceDataPath(), problem, sizeof problem);
  if (!usable) {
    // The start has failed: exit code 1, also when the system asks the game to end meanwhile (the
    // box is then not shown, or closes, and stderr has its text).
    platformMessageBox(kMessageBoxError, "Can't start the game", problem);
    std::exit(1);
  }
  endIfAskedBeforeTheProfile();
  // One game at a time on a profile: a second one says so and ends before it reads the profile,
  // and before its window would cover the screen of the one that runs.
  const ProfileFolderClaim claim = claimProfileFolder();
  startStepTestHook("after-profile-lock");
  endIfAskedBeforeTheProfile();
  if (claim == ProfileFolderClaim::kOtherGameRuns) {
    // In the player's language, as the profile the other game holds says.
    const OtherGameBox box = describeOtherGameRunning();
    platformMessageBox(kMessageBoxInformation, box.caption.c_str(), box.text.c_str());
    std::exit(0);
  }

  // The shell, in the mode the player's profile asks for (full screen when there is none): a
  // windowed player's game opens its window at once, and the screen never goes full screen
  // for the first frames only to drop back to a window (a second window and OpenGL context,
  // every texture uploaded again).
  SDLApp* app = SDLApp::getInstance(ProfileManager::readSavedFullScreen());

  // The driver check.
  if (!app->checkOpenGLDriver()) return -1;

  // No system cursor; typed characters on key events.
  SDL_ShowCursor(SDL_DISABLE);
  SDL_EnableUNICODE(1);

  // The OpenGL state and the graphics manager.
  initGLState(SDLApp::getLogicalScreenWidth(), SDLApp::getLogicalScreenHeight());
  app->initGraphics();

  // The frames until quit, then the display as it was; the exit code the game asked for (1 when
  // a screen could not be built from its data). From here an end signal ends the game as a
  // close does, at the loop's first look.
  startStepTestHook("before-first-frame");
  runMainLoop();
  app->restoreGammaRamp();
  if (platformIsGameWindowLost()) SDLApp::endAfterLostWindow();
  SDLApp::quit(app->getExitCode());
}
