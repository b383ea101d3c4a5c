#include "app/TestHooks.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/memory/SimpleHeap.h"
#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/TestFolder.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/graphics/sprite/GxActor2DSprite.h"
#include "engine/kernel/StateManager.h"
#include "engine/kernel/input/InputListeners.h"
#include "engine/scene/CreateByClassName.h"
#include "engine/scene/SceneModule.h"
#include "engine/ui/UIActorButton.h"
#include "engine/ui/UIActorText.h"
#include "engine/ui/UIActorTextField.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UILayerKeyboard.h"
#include "engine/ui/UIListener.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/UINames.h"
#include "game/framework/GameState.h"
#include "game/frontend/IntroScreen.h"
#include "platform/Gamma.h"
#include "platform/Tick.h"

namespace {
// TAV_TEST_FOLDER, where every file below is: a hook's file elsewhere leaves that hook off.
TestFolder g_testFolder;
// Each hook's file ("" while the hook is off).
std::string g_gammaLog;
std::string g_inputLog;
std::string g_frameFile;
uint32_t g_frameWritten = 0;
uint32_t g_assertFrame = 0;
// TAV_TEST_SIGNAL_AT: the start step named and the signal raised there, once (0: none or done).
std::string g_signalStep;
int g_signalAtStep = 0;
std::string g_classLog;
std::string g_screenFile;
std::string g_loadingLog;
std::string g_lastScreen;
std::string g_splashLog;
std::string g_lastSplash;
std::string g_targetCheckLog;
std::string g_heapLog;
std::string g_lastHeapScreen;
uint32_t g_heapSettledFrame = 0;  // the frame at which the current screen is logged again

// Opens a hook's file for writing (appended to, or emptied first), never through a link: a link
// in the test's folder leaves what it leads to alone.
FILE* openHookFile(const std::string& file, bool append) {
  const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  const int fd = ::open(file.c_str(), flags, 0666);
  if (fd < 0) return nullptr;
  FILE* f = ::fdopen(fd, append ? "a" : "w");
  if (!f) ::close(fd);
  return f;
}

void appendLine(const std::string& file, const char* text) {
  if (FILE* f = openHookFile(file, true)) {
    std::fputs(text, f);
    std::fputc('\n', f);
    std::fclose(f);
  }
}

bool recordingGet(GammaRamp& ramp, void*) {
  for (int i = 0; i < 256; ++i) ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<uint16_t>(i * 257);
  appendLine(g_gammaLog, "get");
  return true;
}

bool recordingSet(const GammaRamp& ramp, void*) {
  bool identity = true;
  for (int i = 0; i < 256; ++i) {
    uint16_t v = static_cast<uint16_t>(i * 257);
    if (ramp.red[i] != v || ramp.green[i] != v || ramp.blue[i] != v) identity = false;
  }
  appendLine(g_gammaLog, identity ? "set saved" : "set other");
  return true;
}

constexpr GammaBackend kRecording{&recordingGet, &recordingSet, nullptr};

// Logs the stylus events as the listeners receive them, after the kernel's dispatch.
class InputLogListener : public StylusListener {
public:
  void onStylusMove(StylusEvent) override {}
  void onStylusDown(StylusEvent e) override { log("down", e); }
  void onStylusUp(StylusEvent e) override { log("up", e); }

private:
  static void log(const char* what, const StylusEvent& e) {
    char text[96];
    std::snprintf(text, sizeof text, "listener %s %u %d %d", what, e.getButton(), e.getX(), e.getY());
    appendLine(g_inputLog, text);
  }
};
InputLogListener* g_inputListener = nullptr;  // lives to the end of the process
uint32_t g_framesRun = 0;                      // frames completed so far

// The current game screen's UI manager, or null.
UIManager* currentScreenUI() {
  StateManager* states = StateManager::peekInstance();
  GameState* screen = states ? dynamic_cast<GameState*>(states->getCurrentState()) : nullptr;
  return screen ? screen->getUIManager() : nullptr;
}

// Logs every UI command the current game screen hears, with the frame that delivered it, the
// changes of its text fields and what an on-screen keyboard shows after each key.
class UICommandLogListener : public UIListener {
public:
  void onUIEvent(UIEvent* event) override {
    UIManager* ui = currentScreenUI();
    if (!event || !ui) return;
    std::string line;
    if (event->m_event == UINames::kAction) {
      // After the keyboard typed: what its "KBText" shows.
      UILayerKeyboard* keyboard = dynamic_cast<UILayerKeyboard*>(ui->getLayer(event->m_target));
      UIActorText* target = keyboard ? keyboard->getTarget() : nullptr;
      if (!target) return;
      line = std::string("ui kbtext ") + TavWStringToChar(target->getText()).c_str();
    } else if (event->m_event == "textChanged" || event->m_event == "textCleared") {
      UIActorTextField* field = dynamic_cast<UIActorTextField*>(ui->findUIObject(event->m_target));
      if (!field) return;
      line = std::string("ui text ") + TavWStringToChar(event->m_target).c_str() + " " +
             TavWStringToChar(field->getText()).c_str();
    } else {
      return;
    }
    appendLine(g_inputLog, line.c_str());
  }
  void onUICommand(UICommand* command) override {
    if (!command) return;
    char text[160];
    const TavWStringToChar name(command->m_command);
    const TavWStringToChar param(command->getParam());
    if (param.c_str()[0]) {
      std::snprintf(text, sizeof text, "ui %.40s %.40s frame %u", name.c_str(), param.c_str(), g_framesRun + 1);
    } else {
      std::snprintf(text, sizeof text, "ui %.40s frame %u", name.c_str(), g_framesRun + 1);
    }
    appendLine(g_inputLog, text);
  }
};
UICommandLogListener* g_uiListener = nullptr;  // lives to the end of the process

// The listener joins the current game screen's UI (a repeat is dropped by the manager).
void listenToCurrentScreen() {
  UIManager* ui = currentScreenUI();
  if (!ui) return;
  if (!g_uiListener) g_uiListener = new UICommandLogListener();
  g_uiListener->registerWith(ui);
}

// Writes text to file through file.part renamed over it, so that a reader never sees it partial.
void replaceFile(const std::string& file, const std::string& text) {
  const std::string partial = file + ".part";
  if (FILE* f = openHookFile(partial, false)) {
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (std::fclose(f) == 0 && written) std::rename(partial.c_str(), file.c_str());
  }
}

// What an actor shows, without spaces in the sprite's names (a text may hold them: it comes last).
std::string actorShows(UIActor* actor) {
  if (UIActorText* text = dynamic_cast<UIActorText*>(actor)) {
    if (!text->getText().isEmptyString()) return std::string("text=") + TavWStringToChar(text->getText()).c_str();
  }
  if (UIActorTextField* field = dynamic_cast<UIActorTextField*>(actor)) {
    if (!field->getText().isEmptyString()) return std::string("text=") + TavWStringToChar(field->getText()).c_str();
  }
  if (UIActorButton* button = dynamic_cast<UIActorButton*>(actor)) {
    if (!button->getSpriteResourceId().isEmptyString()) {
      return std::string("sprite=") + TavWStringToChar(button->getSpriteResourceId()).c_str() + ":" +
             TavWStringToChar(button->getSpriteAnim()).c_str();
    }
  }
  return "-";
}

// Whether the graphics manager draws the layer: listed among its active layers, or among its
// loading layers while it draws the loading list. A layer taken off the lists keeps its own
// visible flag (a popup removed after its fade-out), but nothing of it is on the screen.
bool isDrawn(GxLayer* layer) {
  GraphicsManager* g = GraphicsManager::peekInstance();
  if (!g) return false;
  const TavList<GxLayer*>& active = g->getActiveLayers();
  if (active.find(layer) != active.end()) return true;
  const TavList<GxLayer*>& loading = g->getLoadingLayers();
  return g->isLoading() && loading.find(layer) != loading.end();
}

}  // namespace

// The current screen's class and the visible actors of its drawn layers, one line each.
std::string describeTestScreen() {
  StateManager* states = StateManager::peekInstance();
  GameState* screen = states ? dynamic_cast<GameState*>(states->getCurrentState()) : nullptr;
  std::string text = std::string("screen ") + (screen ? screen->getClassName() : "none") + "\n";
  UIManager* ui = screen ? screen->getUIManager() : nullptr;
  if (!ui) return text;
  const TavMap<UILayerPtr, TavWString>& layers = ui->getLayers();
  for (auto* n = layers.begin(); n != layers.end(); n = layers.next(n)) {
    UILayer* layer = n->value.m_pLayer;
    // A layer renders while it is visible or active (a covered screen's layers come back active
    // but hidden).
    if (!layer || !(layer->isVisible() || layer->isActive()) || !isDrawn(layer)) continue;
    const TavWStringToChar layerId(layer->getId());
    const UILayer::ActorList& actors = layer->getActorList();
    for (UILayer::ActorNode* a = actors.begin(); a != actors.end(); a = a->next) {
      UIActor* actor = a->value;
      if (!actor || !actor->isVisible()) continue;
      const TavVector2D position = actor->getUIPosition();
      const TavRect& border = actor->getBorder();
      char line[256];
      std::snprintf(line, sizeof line, "actor %.60s %.60s %d %d %d %d %d ", layerId.c_str(),
                    TavWStringToChar(actor->getId()).c_str(), static_cast<int>(position.x),
                    static_cast<int>(position.y), static_cast<int>(border.width), static_cast<int>(border.height),
                    actor->isEnabled() ? 1 : 0);
      text += line;
      text += actorShows(actor);
      text += "\n";
    }
  }
  return text;
}

namespace {

void writeScreenFile(uint32_t frame) {
  const std::string now = describeTestScreen();
  if (now == g_lastScreen) return;
  g_lastScreen = now;
  replaceFile(g_screenFile, now + "frame " + std::to_string(frame) + "\n");
}

void logSplash(uint32_t frame) {
  StateManager* states = StateManager::peekInstance();
  IntroScreen* intro = states ? dynamic_cast<IntroScreen*>(states->getCurrentState()) : nullptr;
  GxActor2DSprite* sprite = intro ? intro->getSplashSprite() : nullptr;
  if (!sprite) return;
  char now[64];
  std::snprintf(now, sizeof now, "splash %d %u", static_cast<int>(intro->getSplashIndex()) + 1,
                static_cast<unsigned>(sprite->getColor().r));
  if (g_lastSplash == now) return;
  g_lastSplash = now;
  appendLine(g_splashLog, (g_lastSplash + " frame " + std::to_string(frame)).c_str());
}

// A line for each change of the current screen's class: the engine heaps' used bytes (allocated
// so far: no block sizes are kept) and the resources loaded as the new screen runs its first frame.
void logHeap(uint32_t frame) {
  StateManager* states = StateManager::peekInstance();
  GameState* top = states ? dynamic_cast<GameState*>(states->getCurrentState()) : nullptr;
  const std::string screen = top ? top->getClassName() : "none";
  if (screen != g_lastHeapScreen) {
    g_lastHeapScreen = screen;
    g_heapSettledFrame = frame + 60;
  } else if (frame != g_heapSettledFrame) {
    return;
  }
  size_t bytes = 0;
  for (int32_t heap = 0; heap < MemoryCore::getHeapCount(); ++heap) {
    if (const SimpleHeap* h = MemoryCore::getSimpleHeap(heap)) bytes += h->getUsedBytes();
  }
  ResourceManager* resources = ResourceManager::peekInstance();
  char line[192];
  std::snprintf(line, sizeof line, "screen %.60s heap %zu malloc %zu resources %u frame %u", screen.c_str(), bytes,
                MemoryCore::getProcessMallocBytes(), resources ? resources->getResourceCount() : 0u, frame);
  appendLine(g_heapLog, line);
}

void logTargetCheck(GxLayer*, bool samePicture) {
  appendLine(g_targetCheckLog,
             ((samePicture ? "same frame " : "differs frame ") + std::to_string(g_framesRun)).c_str());
}

void logClassByName(const char* name) {
  TavObject* object = createByClassName(name);
  char line[96];
  std::snprintf(line, sizeof line, "%s %s", name, object && object->getClassID() == hashString(name) ? "made" : "none");
  appendLine(g_classLog, line);
  delete object;
}
}  // namespace

namespace {
// The file the hook named variable writes, in file: the variable's value, a relative one taken in
// TAV_TEST_FOLDER (folder, its value). Whether the hook is on: the variable set, and that file
// directly in the folder; a hook set but left off says why in one line on stderr (folderProblem:
// what is wrong with TAV_TEST_FOLDER, null when it names a folder).
bool hookFile(const char* variable, const char* folder, const char* folderProblem, std::string& file) {
  file.clear();
  const char* value = std::getenv(variable);
  if (!value || !*value) return false;
  if (folderProblem) {
    std::fprintf(stderr, "WARNING: test hook %s is off: TAV_TEST_FOLDER (%s): %s\n", variable, folder ? folder : "",
                 folderProblem);
    return false;
  }
  const std::string path = value[0] == '/' ? std::string(value) : std::string(folder) + "/" + value;
  if (!g_testFolder.holds(path)) {
    std::fprintf(stderr, "WARNING: test hook %s is off: %s is not directly in TAV_TEST_FOLDER (%s)\n", variable, value,
                 folder);
    return false;
  }
  file = path;
  return true;
}
}  // namespace

bool testWindowWithoutMultisample() {
  const char* plain = std::getenv("TAV_TEST_NO_MULTISAMPLE");
  return plain && *plain && std::strcmp(plain, "0") != 0;
}

void installTestHooksFromEnvironment() {
  const char* folder = std::getenv("TAV_TEST_FOLDER");
  const char* folderProblem = nullptr;
  g_testFolder.name(folder, &folderProblem);
  if (hookFile("TAV_TEST_GAMMA_LOG", folder, folderProblem, g_gammaLog)) platformSetGammaBackend(&kRecording);
  hookFile("TAV_TEST_INPUT_LOG", folder, folderProblem, g_inputLog);
  hookFile("TAV_TEST_FRAME_FILE", folder, folderProblem, g_frameFile);
  hookFile("TAV_TEST_CLASS_LOG", folder, folderProblem, g_classLog);
  hookFile("TAV_TEST_SCREEN_FILE", folder, folderProblem, g_screenFile);
  hookFile("TAV_TEST_LOADING_LOG", folder, folderProblem, g_loadingLog);
  hookFile("TAV_TEST_SPLASH_LOG", folder, folderProblem, g_splashLog);
  if (hookFile("TAV_TEST_TARGET_CHECK_LOG", folder, folderProblem, g_targetCheckLog)) {
    GraphicsManager::getInstance()->setUnchangedTargetCheck(&logTargetCheck);
  }
  hookFile("TAV_TEST_HEAP_LOG", folder, folderProblem, g_heapLog);
  // "STEP:SIGNAL"; a signal other than the three the game ends on is not raised.
  const char* signalAt = std::getenv("TAV_TEST_SIGNAL_AT");
  const char* colon = signalAt ? std::strrchr(signalAt, ':') : nullptr;
  g_signalAtStep = 0;
  g_signalStep.clear();
  if (colon) {
    const std::string name = colon + 1;
    g_signalAtStep = name == "HUP" ? SIGHUP : name == "INT" ? SIGINT : name == "TERM" ? SIGTERM : 0;
    g_signalStep.assign(signalAt, colon);
  }
  const char* frame = std::getenv("TAV_TEST_FORCE_ASSERT");
  if (frame && *frame) {
    long n = std::strtol(frame, nullptr, 10);
    g_assertFrame = n > 0 ? static_cast<uint32_t>(n) : 1;
  }
}

void startStepTestHook(const char* step) {
  if (!g_signalAtStep || g_signalStep != step) return;
  const int signal = g_signalAtStep;
  g_signalAtStep = 0;
  raise(signal);
}

void afterFrameTestHooks(uint32_t frame) {
  g_framesRun = frame;
  if (g_signalAtStep) {
    StateManager* states = StateManager::peekInstance();
    if (states && dynamic_cast<IntroScreen*>(states->getCurrentState())) startStepTestHook("on-intro");
  }
  if (!g_frameFile.empty() && platformGetTickCount() - g_frameWritten >= 50) {
    g_frameWritten = platformGetTickCount();
    // Written beside the file and renamed over it, so that a reader never sees it empty.
    replaceFile(g_frameFile, std::to_string(frame) + "\n");
  }
  if (!g_inputLog.empty() && !g_inputListener) g_inputListener = new InputLogListener();
  if (!g_inputLog.empty()) listenToCurrentScreen();
  if (!g_screenFile.empty()) writeScreenFile(frame);
  if (!g_splashLog.empty()) logSplash(frame);
  if (!g_heapLog.empty()) logHeap(frame);
  if (!g_classLog.empty() && frame == 1) {
    for (const char* name : kCommonClassNames) logClassByName(name);
    logClassByName("StateGameBase");
  }
  if (g_assertFrame && frame == g_assertFrame) {
    TAV_ASSERT_MSG(false, "Forced assertion for the tests");
  }
}

uint32_t testFramesRun() { return g_framesRun; }

void afterLoadingFrameTestHooks() {
  if (g_loadingLog.empty()) return;
  // The state whose push is loading: the top of the stack while a transition is pending.
  StateManager* states = StateManager::peekInstance();
  const char* pushing = "none";
  if (states && states->isTransitionPending() && states->getStateStack().size() > 0) {
    if (GameState* top = dynamic_cast<GameState*>(states->getStateStack()[states->getStateStack().size() - 1]))
      pushing = top->getClassName();
  }
  std::string text = "loading frame after frame " + std::to_string(g_framesRun) + " pushing " + pushing + "\n" +
                     describeTestScreen() + "end";
  appendLine(g_loadingLog, text.c_str());
}

void logTestInputLine(const char* text) {
  if (!g_inputLog.empty()) appendLine(g_inputLog, text);
}

void logTestInput(const char* text) {
  if (g_inputLog.empty()) return;
  char line[160];
  std::snprintf(line, sizeof line, "%s frame %u", text, g_framesRun);
  appendLine(g_inputLog, line);
}
