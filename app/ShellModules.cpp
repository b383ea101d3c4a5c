#include "app/ShellModules.h"

#include <cstdio>
#include <string>

#include "app/SDLApp.h"
#include "app/ShellAudio.h"
#include "app/TestHooks.h"
#include "engine/core/object/CoreModule.h"
#include "engine/core/text/TavWString.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/core/threads/TavThread.h"
#include "engine/files/EFS.h"
#include "engine/files/StringManager.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/ResourceModule.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/graphics/core/GraphicsModule.h"
#include "engine/ui/UIClasses.h"
#include "engine/kernel/EventManager.h"
#include "engine/kernel/Kernel.h"
#include "engine/kernel/StateManager.h"
#include "engine/kernel/TimerManager.h"
#include "engine/kernel/debug/PerfMonitor.h"
#include "engine/kernel/input/InputEvents.h"
#include "engine/kernel/input/KeyboardManager.h"
#include "engine/kernel/input/StylusManager.h"
#include "engine/kernel/net/Network.h"
#include "engine/panes/PanesModule.h"
#include "engine/scene/SceneModule.h"
#include "engine/scene3d/Scene3DModule.h"
#include "game/framework/RootState.h"
#include "platform/Browser.h"
#include "platform/Tick.h"

namespace {
bool mouseButtonQuery(uint16_t button) { return isMouseButtonDown(button); }
void mousePositionQuery(int32_t* x, int32_t* y) {
  int mx = 0, my = 0;
  getMouseState(mx, my);
  if (x) *x = mx;
  if (y) *y = my;
}

// Between the files of a package load and the steps of a preload, which hold one frame for long:
// the window's events first (a close, or the system's request to end, is seen and the frame's
// long work can stop early; the desktop does not take the window for hung), then a loading frame
// when one is due. The queue is drained at most every 20 ms: a package of many small files does
// not pay an X round trip for each.
constexpr uint32_t kLoadingPumpIntervalMs = 20;
void shellLoadingFrame() {
  static uint32_t lastPump = 0;
  SDLApp* app = SDLApp::peekInstance();
  const uint32_t now = platformGetTickCount();
  if (app && now - lastPump >= kLoadingPumpIntervalMs) {
    lastPump = now;
    app->pumpEvents();
  }
  GraphicsManager* graphics = GraphicsManager::peekInstance();
  const uint32_t lastFrame = graphics ? graphics->getLastFrameTime() : 0;
  renderGraphicsFrameIfDue();
  if (graphics && graphics->getLastFrameTime() != lastFrame) afterLoadingFrameTestHooks();
}

// A text of the game's string tables (UTF-8, line breaks made), cut to size; false when no
// table holds the key.
bool copyPlayerText(const char* key, char* out, size_t size) {
  StringManager* strings = StringManager::peekInstance();
  TavWString text;
  if (!strings || !strings->getString(TavWString(key), text)) return false;
  std::snprintf(out, size, "%s", TavWStringToChar(text).c_str());
  return true;
}

// The browser helper's failure box in the player's language, once the tables are loaded: all of
// its words, or none (the box is then English throughout).
bool openUrlTexts(OpenUrlFailureTexts& texts) {
  return copyPlayerText("web_page_failed_title", texts.caption, sizeof texts.caption) &&
         copyPlayerText("web_page_failed_text", texts.text, sizeof texts.text) &&
         copyPlayerText("web_page_failed_not_started", texts.notStarted, sizeof texts.notStarted) &&
         copyPlayerText("web_page_failed_helper", texts.failed, sizeof texts.failed);
}

RootStateFactory g_rootStateFactory = nullptr;
GraphicsReloadHook g_graphicsReloadHook = nullptr;
State* createGameRootState() { return RootState::create(); }
}  // namespace

void setRootStateFactory(RootStateFactory factory) { g_rootStateFactory = factory; }

void startShellModules() {
  setMouseStateQueries(&mouseButtonQuery, &mousePositionQuery);
  initCoreModule();
  initThreadModule();
  initKernelModule();
  initResourceModule();
  initPlatformModule();
  // The graphics module's registration: its resource types and the GraphicsManager, which
  // creates the EventManager, with the clear colour (0, 0, 0, 0). Package loads refresh the
  // loading screen through it.
  setGraphicsManagerAccessor(&graphicsManagerAccessor);
  setUIClassHooks(registerUIClasses, unregisterUIClasses);
  registerGraphicsResourceTypes();
  ResourceManager::setLoadingFrameHook(&shellLoadingFrame);
  // The 3D module: the model actors' shared state.
  initScene3DModule();
  // Scene states: the common module's actor, camera and controller classes (registered by the
  // root state's initCommonModule), and the 3D model and ".bsprite" file types.
  initSceneModule();
  // Pane layouts: ".arc" archives load as GxUIResource; panes are made by class name.
  initPanesModule();
  shellAudio().initModule();
  initStateModule();
  // The StateManager before the input managers (made at the first input): each frame updates the
  // screens before the input managers deliver, so a click reaches a screen's UI in the frame
  // after the one that delivered it, as the UI expects.
  StateManager::getInstance();
  initTimerModule();
  initNetworkModule();
  platformSetOpenUrlTexts(&openUrlTexts);
}

void shutdownShellModules() {
  platformSetOpenUrlTexts(nullptr);
  shellAudio().shutdownModule();
  shutdownTimerModule();
  shutdownPanesModule();
  unregisterGraphicsResourceTypes();
  ResourceManager::setLoadingFrameHook(nullptr);
  shutdownKernelModule();
  // After the states, which own the model actors.
  shutdownScene3DModule();
  shutdownSceneModule();
  setMouseStateQueries(nullptr, nullptr);
  setGraphicsManagerAccessor(nullptr);
  shutdownResourceModule();
  shutdownThreadModule();
  destroyPerfMonitor();
  // Not needed by a process that ends next, but a shell made again (the tests) registers the
  // core classes again.
  shutdownNetworkModule();
  shutdownCoreModule();
}

void updateKernel(uint32_t milliseconds) { Kernel::getInstance()->update(milliseconds); }

void createRootStateIfNoneCurrent() {
  StateManager* states = StateManager::getInstance();
  if (states->getCurrentState()) return;
  // The game's root state, unless a test installed a factory of its own.
  RootStateFactory factory = g_rootStateFactory ? g_rootStateFactory : &createGameRootState;
  if (State* root = factory()) states->pushState(root);
}

void createGraphicsManager() { GraphicsManager::getInstance(); }

void initGraphicsManager() { GraphicsManager::getInstance()->initGraphics(); }

void setGraphicsDesktopSize(uint16_t width, uint16_t height) {
  GraphicsManager* g = GraphicsManager::getInstance();
  g->setDesktopWidth(width);
  g->setDesktopHeight(height);
}

void showGraphicsErrorScreen(const char* message, const char* file, int32_t line) {
  GraphicsManager::getInstance()->showErrorScreen(message, nullptr, file, line);
}

void reloadGraphicsResources() {
  // The graphics module's textures, fonts and render targets, then the textures a program keeps
  // of its own.
  restoreGraphicsAfterNewContext();
  if (g_graphicsReloadHook) g_graphicsReloadHook();
}

void setGraphicsReloadHook(GraphicsReloadHook hook) { g_graphicsReloadHook = hook; }

void queueKeyEvent(const KeyEvent& event) {
  char text[96];
  std::snprintf(text, sizeof text, "key %u %u %u", event.getState(), event.getCode(), event.getCharacter());
  logTestInput(text);
  KeyboardManager::getInstance()->queueKeyEvent(event);
}

void queueStylusEvent(const StylusEvent& event) {
  char text[96];
  std::snprintf(text, sizeof text, "stylus %u %u %d %d", event.getState(), event.getButton(), event.getX(), event.getY());
  logTestInput(text);
  StylusManager::getInstance()->queueStylusEvent(event);
}

void setResourceDataPath(const char* path) { ResourceManager::getInstance()->setDataPath(TavWString(path)); }
void setResourceUserPath(const char* path) { ResourceManager::getInstance()->setUserPath(TavWString(path)); }
void setResourceCachePath(const char* path) { ResourceManager::getInstance()->setCachePath(TavWString(path)); }

const char* getResourceDataPath() {
  static std::string* path = new std::string();  // lives to the end of the process
  *path = TavWStringToChar(ResourceManager::getInstance()->getDataPath()).c_str();
  return path->c_str();
}

void mountDataArchive(const char* path) { mountArchive(TavWString(path)); }
