#include "app/TestHooks.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/object/Assert.h"
#include "engine/scene/CreateByClassName.h"
#include "engine/scene/SceneModule.h"
#include "engine/kernel/input/InputListeners.h"
#include "platform/Gamma.h"
#include "platform/Tick.h"

namespace {
const char* g_gammaLog = nullptr;
const char* g_inputLog = nullptr;
const char* g_frameFile = nullptr;
uint32_t g_frameWritten = 0;
uint32_t g_assertFrame = 0;
const char* g_classLog = nullptr;

void appendLine(const char* file, const char* text) {
  if (FILE* f = std::fopen(file, "a")) {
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

void logClassByName(const char* name) {
  TavObject* object = createByClassName(name);
  char line[96];
  std::snprintf(line, sizeof line, "%s %s", name, object && object->getClassID() == hashString(name) ? "made" : "none");
  appendLine(g_classLog, line);
  delete object;
}
}  // namespace

void installTestHooksFromEnvironment() {
  const char* gamma = std::getenv("TAV_TEST_GAMMA_LOG");
  if (gamma && *gamma) {
    g_gammaLog = gamma;
    platformSetGammaBackend(&kRecording);
  }
  const char* input = std::getenv("TAV_TEST_INPUT_LOG");
  if (input && *input) g_inputLog = input;
  const char* frames = std::getenv("TAV_TEST_FRAME_FILE");
  if (frames && *frames) g_frameFile = frames;
  const char* classes = std::getenv("TAV_TEST_CLASS_LOG");
  if (classes && *classes) g_classLog = classes;
  const char* frame = std::getenv("TAV_TEST_FORCE_ASSERT");
  if (frame && *frame) {
    long n = std::strtol(frame, nullptr, 10);
    g_assertFrame = n > 0 ? static_cast<uint32_t>(n) : 1;
  }
}

void afterFrameTestHooks(uint32_t frame) {
  g_framesRun = frame;
  if (g_frameFile && platformGetTickCount() - g_frameWritten >= 50) {
    g_frameWritten = platformGetTickCount();
    if (FILE* f = std::fopen(g_frameFile, "w")) {
      std::fprintf(f, "%u\n", frame);
      std::fclose(f);
    }
  }
  if (g_inputLog && !g_inputListener) g_inputListener = new InputLogListener();
  if (g_classLog && frame == 1) {
    for (const char* name : kCommonClassNames) logClassByName(name);
    logClassByName("StateGameBase");
  }
  if (g_assertFrame && frame == g_assertFrame) {
    TAV_ASSERT_MSG(false, "Forced assertion for the tests");
  }
}

uint32_t testFramesRun() { return g_framesRun; }

void logTestInputLine(const char* text) {
  if (g_inputLog) appendLine(g_inputLog, text);
}

void logTestInput(const char* text) {
  if (!g_inputLog) return;
  char line[160];
  std::snprintf(line, sizeof line, "%s frame %u", text, g_framesRun);
  appendLine(g_inputLog, line);
}
