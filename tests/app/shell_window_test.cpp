// The shell in this process with a real window (the display comes from the test run's Xvfb).
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <SDL/SDL.h>
// Xlib's KeyCode typedef would clash with the engine's KeyCode: it takes another name here.
#define KeyCode XlibKeyCode
#include <SDL/SDL_syswm.h>
#undef KeyCode

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/KeyMap.h"
#include "app/MainLoop.h"
#include "app/SDLApp.h"
#include "app/ShellAudio.h"
#include "app/ShellModules.h"
#include "app/TestHooks.h"
#include "game/framework/GameManager.h"
#include "game/framework/ProfileManager.h"
#include "engine/core/object/Assert.h"
#include "engine/core/object/FactoryManager.h"
#include "engine/core/text/TavWString.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/ResourceModule.h"
#include "engine/files/StringManager.h"
#include "engine/files/StringResource.h"
#include "engine/files/IOFile.h"
#include "engine/kernel/ShellServices.h"
#include "engine/scene/SceneModule.h"
#include "engine/ui/UIClasses.h"
#include "engine/kernel/StateManager.h"
#include "engine/kernel/input/InputEvents.h"
#include "engine/kernel/input/InputListeners.h"
#include "platform/Backdrop.h"
#include "platform/Browser.h"
#include "platform/DisplayLoss.h"
#include "platform/EndSignals.h"
#include "platform/Resources.h"
#include "tests/app/ShellTestHelpers.h"
#include "tools/showcase/SampleLayer.h"
#include "tools/showcase/SampleShowcase.h"
#include <signal.h>
#include <unistd.h>
#include <sys/stat.h>
#include "platform/Window.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingShellAudio.h"
#include "tests/support/TempDir.h"

namespace {

// A display gamma ramp that reads as the identity and records every ramp set.
struct RecordingGamma {
  static std::vector<GammaRamp>& sets() {
    static std::vector<GammaRamp> s;
    return s;
  }
  static int& gets() {
    static int n = 0;
    return n;
  }
  static GammaRamp identity() {
    GammaRamp r;
    for (int i = 0; i < 256; ++i) r.red[i] = r.green[i] = r.blue[i] = static_cast<uint16_t>(i * 257);
    return r;
  }
  static bool get(GammaRamp& r, void*) {
    ++gets();
    r = identity();
    return true;
  }
  static bool set(const GammaRamp& r, void*) {
    sets().push_back(r);
    return true;
  }
  static bool isIdentity(const GammaRamp& r) { return std::memcmp(&r, &kIdentity, sizeof r) == 0; }
  static const GammaRamp kIdentity;
};
const GammaRamp RecordingGamma::kIdentity = RecordingGamma::identity();
constexpr GammaBackend kRecordingGamma{&RecordingGamma::get, &RecordingGamma::set, nullptr};

bool refuseFullScreen(const SDLApp::VideoModeTry& t) { return t.fullScreen; }
bool refuseEverything(const SDLApp::VideoModeTry&) { return true; }

// The tries the shell made, each as "full WxH", "window WxH" or "plain WxH", and which of them the
// test refuses.
struct TryRecorder {
  static std::vector<std::string>& tries() {
    static std::vector<std::string> t;
    return t;
  }
  static std::vector<std::string>& refused() {
    static std::vector<std::string> r;
    return r;
  }
  static std::string name(const SDLApp::VideoModeTry& t) {
    return std::string(t.plain ? "plain " : t.fullScreen ? "full " : "window ") + std::to_string(t.width) + "x" +
           std::to_string(t.height);
  }
  static bool refuse(const SDLApp::VideoModeTry& t) {
    tries().push_back(name(t));
    const auto& r = refused();
    return std::find(r.begin(), r.end(), name(t)) != r.end();
  }
};

// Each test makes its own shell and takes it down again.
class ShellTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    RecordingGamma::sets().clear();
    RecordingGamma::gets() = 0;
    platformSetGammaBackend(&kRecordingGamma);
    setShellAudio(&recordingShellAudio());
    clearRecordedAudioCalls();
    takeDownOtherSuitesModules();
  }
  void TearDown() override {
    SDLApp::shutdown();
    SDLApp::setModeTestHook(nullptr);
    platformSetGammaBackend(nullptr);
    setShellAudio(nullptr);
  }
  // The shell, after the window's own first events (mapping, focus) have been handled, so the
  // events a test pushes are the only ones.
  static SDLApp* start(bool fullScreen) {
    SDLApp* app = SDLApp::getInstance(fullScreen);
    for (int i = 0; i < 4; ++i) {
      SDL_Delay(30);
      runMainLoop(1);
    }
    // The root state asked for full screen: keep the mode this test wants.
    app->m_bRequestedFullScreen = fullScreen;
    for (int i = 0; i < 4; ++i) {
      SDL_Delay(30);
      runMainLoop(1);
    }
    clearRecordedAudioCalls();
    return app;
  }
  static void push(const SDL_Event& e) {
    SDL_Event copy = e;
    ASSERT_EQ(SDL_PushEvent(&copy), 0);
  }
  static SDL_Event activation(bool gain, Uint8 mask) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_ACTIVEEVENT;
    e.active.gain = gain ? 1 : 0;
    e.active.state = mask;
    return e;
  }
  static SDL_Event button(Uint8 type, Uint16 x, Uint16 y) { return mouseButtonEvent(type, SDL_BUTTON_LEFT, x, y); }
  static bool audioSaw(const std::string& call) {
    const auto& calls = recordedAudioCalls();
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  }
};

// Records the stylus events the listeners receive.
class StylusRecorder : public StylusListener {
public:
  void onStylusDown(StylusEvent e) override { events.push_back("down " + pos(e)); }
  void onStylusUp(StylusEvent e) override { events.push_back("up " + pos(e)); }
  void onStylusMove(StylusEvent) override {}
  static std::string pos(const StylusEvent& e) { return std::to_string(e.getX()) + "," + std::to_string(e.getY()); }
  std::vector<std::string> events;
};

}  // namespace

TEST_F(ShellTest, FullScreenIsADesktopHighFourThreeWindowOverTheBackdrop) {
  SDLApp* app = SDLApp::getInstance(true);
  uint16_t dw = 0, dh = 0;
  app->getDesktopSize(dw, dh);
  ASSERT_GT(dw, 0);
  uint16_t wantH = dh, wantW = static_cast<uint16_t>(1024u * dh / 768u);
  if (wantW > dw) {
    wantW = dw;
    wantH = static_cast<uint16_t>(768u * dw / 1024u);
  }
  EXPECT_TRUE(app->isFullScreen());
  EXPECT_EQ(app->getScreenWidth(), wantW);
  EXPECT_EQ(app->getScreenHeight(), wantH);
  EXPECT_TRUE(platformHasBackdrop());
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(platformGetGameWindowRect(x, y, w, h));
  EXPECT_EQ(x, (dw - wantW) / 2);
  EXPECT_EQ(y, (dh - wantH) / 2);
  EXPECT_EQ(w, wantW);
  EXPECT_EQ(h, wantH);
  // Start-up: the gamma ramp was read once; audio module, then the audio manager.
  EXPECT_EQ(RecordingGamma::gets(), 1);
  ASSERT_GE(recordedAudioCalls().size(), 2u);
  EXPECT_EQ(recordedAudioCalls()[0], "initAudioModule");
  EXPECT_EQ(recordedAudioCalls()[1], "AudioManager::getInstance");
  char* title = nullptr;
  SDL_WM_GetCaption(&title, nullptr);
  ASSERT_NE(title, nullptr);
  EXPECT_STREQ(title, "Wendrick");
}

TEST_F(ShellTest, RootStateRequestsFullScreenAndWindowedModeComesAtTheNextFrame) {
  SDLApp* app = SDLApp::getInstance(true);
  initGLState(1024, 768);
  // Frame 1 creates the root state and pushes it, frame 2 completes the push.
  app->runFrame();
  app->runFrame();
  ASSERT_NE(StateManager::getInstance()->getCurrentState(), nullptr);
  EXPECT_EQ(StateManager::getInstance()->getCurrentState()->getClassID(), hashString("RootState"));
  EXPECT_TRUE(app->m_bRequestedFullScreen);
  // The default gamma 0.5 is applied: one ramp set (the float round trip lowers some values).
  ASSERT_EQ(RecordingGamma::sets().size(), 1u);
  // Frame 3: no second root state; the game manager hands the intro over above the root.
  app->runFrame();
  const TavArray<State*>& stack = StateManager::getInstance()->getStateStack();
  ASSERT_EQ(stack.size(), 2u);
  EXPECT_EQ(stack[0]->getClassID(), hashString("RootState"));
  EXPECT_EQ(stack[1]->getClassID(), hashString("IntroScreen"));

  clearRecordedAudioCalls();
  app->m_bRequestedFullScreen = false;
  EXPECT_TRUE(app->isFullScreen());  // not before the next frame
  app->runFrame();
  EXPECT_FALSE(app->isFullScreen());
  EXPECT_EQ(app->getScreenWidth(), 1024);
  EXPECT_EQ(app->getScreenHeight(), 768);
  EXPECT_FALSE(platformHasBackdrop());
  uint16_t dw = 0, dh = 0;
  app->getDesktopSize(dw, dh);
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(platformGetGameWindowRect(x, y, w, h));
  EXPECT_EQ(x, (dw - 1024) / 2);
  EXPECT_EQ(y, (dh - 768) / 2);
  EXPECT_TRUE(audioSaw("pauseAll 0"));  // the music resumes after the change
  // The new context has the start-up OpenGL state again.
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  GLint depthFunc = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
  EXPECT_EQ(depthFunc, GL_LEQUAL);
  GLfloat projection[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  EXPECT_FLOAT_EQ(projection[0], 2.0f);   // x: 0..1 -> -1..1
  EXPECT_FLOAT_EQ(projection[5], -2.0f);  // y points down
  // The frames go on, and the state stack survived the change.
  app->runFrame();
  EXPECT_EQ(StateManager::getInstance()->getStateCount(), 2u);
  EXPECT_EQ(StateManager::getInstance()->getCurrentState()->getClassID(), hashString("IntroScreen"));
}

TEST_F(ShellTest, RefusedFullScreenModeFallsBackToTheWindow) {
  SDLApp::ModeTestHook hook{0, 0, &refuseFullScreen};
  SDLApp::setModeTestHook(&hook);
  LogCapture log;
  SDLApp* app = SDLApp::getInstance(true);
  EXPECT_FALSE(app->isFullScreen());
  EXPECT_FALSE(app->m_bRequestedFullScreen);
  EXPECT_EQ(app->getScreenWidth(), 1024);
  EXPECT_EQ(app->getScreenHeight(), 768);
  EXPECT_FALSE(platformHasBackdrop());
  EXPECT_TRUE(log.contains("Couldn't set the full-screen video mode"));
}

TEST_F(ShellTest, ModeSizesFollowTheDesktop) {
  struct Case {
    uint16_t dw, dh, w, h;
  } cases[] = {{1920, 1080, 1440, 1080}, {1280, 1024, 1280, 960}, {1024, 768, 1024, 768}, {1280, 720, 960, 720}};
  for (const Case& c : cases) {
    SDLApp::ModeTestHook hook{c.dw, c.dh, nullptr};
    SDLApp::setModeTestHook(&hook);
    SDLApp* app = SDLApp::getInstance(true);
    EXPECT_EQ(app->getWindowWidth(), c.w) << c.dw << "x" << c.dh;
    EXPECT_EQ(app->getWindowHeight(), c.h) << c.dw << "x" << c.dh;
    SDLApp::shutdown();
  }
}

// Also when the system asks the game to end while it fails (the box then closes, or is not shown):
// the start has failed, and the signal does not make that a success.
TEST_F(ShellTest, NoModeOpeningEndsWithOneAndAMessageBoxSayingWhy) {
  SDLApp::ModeTestHook hook{0, 0, &refuseEverything};
  SDLApp::setModeTestHook(&hook);
  for (bool signalled : {false, true}) {
    SCOPED_TRACE(signalled ? "SIGTERM while the window fails" : "no signal");
    EXPECT_EXIT(
        {
          if (signalled) {
            platformCatchEndSignals();
            raise(SIGTERM);
          }
          SDLApp::getInstance(false);
        },
        ::testing::ExitedWithCode(1), "Couldn't open the game window(.|\n)*\\[message box: error\\] Can't open the game window");
  }
}

// A start or a switch that cannot open the asked mode tries the other mode, then the plain 1024
// by 768 window, and carries on in the first that opens; the mode it ends in is also the mode
// requested, so the next frame does not try again.
TEST_F(ShellTest, RefusedModesFallBackToTheOtherModeThenThePlainWindow) {
  struct Case {
    bool start;                        // the mode asked for at the start
    std::vector<std::string> refused;  // the tries that fail
    std::vector<std::string> tries;    // the tries made, in order
    bool fullScreen;                   // the mode the game goes on in
    int width, height;
  } cases[] = {
      {true, {}, {"full 1440x1080"}, true, 1440, 1080},
      {false, {}, {"window 1024x768"}, false, 1024, 768},
      {true, {"full 1440x1080"}, {"full 1440x1080", "window 1024x768"}, false, 1024, 768},
      {false, {"window 1024x768"}, {"window 1024x768", "full 1440x1080"}, true, 1440, 1080},
      {false, {"window 1024x768", "full 1440x1080"}, {"window 1024x768", "full 1440x1080", "plain 1024x768"}, false, 1024, 768},
      {true, {"full 1440x1080", "window 1024x768"}, {"full 1440x1080", "window 1024x768", "plain 1024x768"}, false, 1024, 768},
  };
  // No root state: its options would request a mode of their own.
  setRootStateFactory([]() -> State* { return nullptr; });
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start ? "full screen" : "windowed") + ", refused " + std::to_string(c.refused.size()));
    TryRecorder::tries().clear();
    TryRecorder::refused() = c.refused;
    SDLApp::ModeTestHook hook{1920, 1080, &TryRecorder::refuse};
    SDLApp::setModeTestHook(&hook);
    SDLApp* app = SDLApp::getInstance(c.start);
    EXPECT_EQ(TryRecorder::tries(), c.tries);
    EXPECT_EQ(app->isFullScreen(), c.fullScreen);
    EXPECT_EQ(app->m_bRequestedFullScreen, c.fullScreen);
    EXPECT_EQ(platformHasBackdrop(), c.fullScreen);
    EXPECT_EQ(app->getScreenWidth(), c.width);
    EXPECT_EQ(app->getScreenHeight(), c.height);

    // A switch to the other mode falls back the same way: from the mode the game is in, the
    // refused tries of the asked mode lead back to the mode it came from.
    TryRecorder::tries().clear();
    const bool target = !app->isFullScreen();
    TryRecorder::refused() = {target ? "full 1440x1080" : "window 1024x768"};
    app->m_bRequestedFullScreen = target;
    app->runFrame();
    ASSERT_GE(TryRecorder::tries().size(), 2u);
    EXPECT_EQ(TryRecorder::tries()[0], target ? "full 1440x1080" : "window 1024x768");
    EXPECT_EQ(TryRecorder::tries()[1], target ? "window 1024x768" : "full 1440x1080");
    EXPECT_EQ(app->isFullScreen(), !target);
    EXPECT_EQ(app->m_bRequestedFullScreen, !target);
    // The next frame leaves the window alone.
    TryRecorder::tries().clear();
    app->runFrame();
    EXPECT_TRUE(TryRecorder::tries().empty());
    SDLApp::shutdown();
  }
  TryRecorder::refused().clear();
  setRootStateFactory(nullptr);
}

TEST_F(ShellTest, GammaIsScaledFromTheSavedRampAndRestoredAtShutDown) {
  SDLApp* app = SDLApp::getInstance(false);
  ASSERT_TRUE(app->isGammaSaved());
  ASSERT_TRUE(app->setGamma(1.0f));
  ASSERT_TRUE(app->setGamma(1.0f));
  ASSERT_EQ(RecordingGamma::sets().size(), 2u);
  EXPECT_EQ(std::memcmp(&RecordingGamma::sets()[0], &RecordingGamma::sets()[1], sizeof(GammaRamp)), 0);  // no compounding
  EXPECT_GT(RecordingGamma::sets()[0].red[64], RecordingGamma::kIdentity.red[64]);  // brighter
  SDLApp::shutdown();
  ASSERT_EQ(RecordingGamma::sets().size(), 3u);
  EXPECT_TRUE(RecordingGamma::isIdentity(RecordingGamma::sets().back()));
  EXPECT_EQ(recordedAudioCalls().back(), "shutdownAudioModule");
}

TEST_F(ShellTest, RefusedGammaIsNotAnError) {
  platformSetGammaBackend(nullptr);  // Xvfb's own: refuses to set
  SDLApp* app = SDLApp::getInstance(false);
  app->setGamma(0.5f);  // whatever the display says, nothing breaks
  app->runFrame();
  SUCCEED();
}

TEST_F(ShellTest, MinimiseAndRestoreAsSdlOnX11ReportsThem) {
  SDLApp* app = start(false);
  EXPECT_GE(runMainLoop(3), 3u);
  clearRecordedAudioCalls();
  push(activation(false, SDL_APPACTIVE | SDL_APPINPUTFOCUS));  // minimised
  EXPECT_EQ(runMainLoop(3), 0u);
  EXPECT_TRUE(app->isInactive());
  EXPECT_FALSE(app->isFocused());
  EXPECT_TRUE(audioSaw("pauseAll 1"));
  push(activation(true, SDL_APPACTIVE));  // restored: the active state alone
  EXPECT_EQ(runMainLoop(3), 3u);
  EXPECT_FALSE(app->isInactive());
  EXPECT_TRUE(audioSaw("pauseAll 0"));
}

TEST_F(ShellTest, ActivationMasksOtherThanBothLeaveTheFramesRunning) {
  SDLApp* app = start(false);
  struct Case {
    bool gain;
    Uint8 mask;
    bool inactiveAfter;
  } cases[] = {
      {false, SDL_APPACTIVE, false},     // iconified alone: pauses, frames go on
      {false, SDL_APPMOUSEFOCUS, false},
      {false, SDL_APPINPUTFOCUS, false},
      {false, SDL_APPACTIVE | SDL_APPINPUTFOCUS, true},
      {true, SDL_APPINPUTFOCUS, true},  // input focus alone does not wake it
      {true, SDL_APPACTIVE | SDL_APPINPUTFOCUS, false},
  };
  for (const Case& c : cases) {
    clearRecordedAudioCalls();
    push(activation(c.gain, c.mask));
    runMainLoop(1);
    EXPECT_EQ(app->isInactive(), c.inactiveAfter) << int(c.mask) << " gain " << c.gain;
    EXPECT_EQ(app->isFocused(), c.gain);
    EXPECT_TRUE(audioSaw(c.gain ? "pauseAll 0" : "pauseAll 1"));
  }
}

TEST_F(ShellTest, FirstMouseMoveAfterALossRefocusesAndResumesMusic) {
  SDLApp* app = start(false);
  push(activation(false, SDL_APPINPUTFOCUS));
  runMainLoop(1);
  ASSERT_FALSE(app->isFocused());
  clearRecordedAudioCalls();
  SDL_Event move;
  std::memset(&move, 0, sizeof move);
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 5;
  push(move);
  push(move);
  runMainLoop(1);
  EXPECT_TRUE(app->isFocused());
  EXPECT_EQ(std::count(recordedAudioCalls().begin(), recordedAudioCalls().end(), "pauseAll 0"), 1);
}

TEST_F(ShellTest, ClicksReachTheListenersInOrderOneFrameLater) {
  start(false);
  StylusRecorder recorder;
  runMainLoop(1);
  push(button(SDL_MOUSEBUTTONDOWN, 100, 200));
  push(button(SDL_MOUSEBUTTONUP, 101, 202));
  runMainLoop(1);
  runMainLoop(1);
  ASSERT_EQ(recorder.events.size(), 2u);
  EXPECT_EQ(recorder.events[0], "down 100,200");
  EXPECT_EQ(recorder.events[1], "up 101,202");
}

TEST_F(ShellTest, WindowCloseEndsTheLoopAfterItsFrameEvenBehindOtherEvents) {
  start(false);
  SDL_Event quit;
  std::memset(&quit, 0, sizeof quit);
  quit.type = SDL_QUIT;
  push(quit);
  EXPECT_EQ(runMainLoop(0), 1u);  // ends by itself, with the frame of the close
  // A close drained by the pump behind a click.
  push(button(SDL_MOUSEBUTTONDOWN, 1, 1));
  push(quit);
  EXPECT_EQ(runMainLoop(0), 1u);
  // A close while inactive still ends the loop.
  push(activation(false, SDL_APPACTIVE | SDL_APPINPUTFOCUS));
  push(quit);
  EXPECT_EQ(runMainLoop(0), 0u);
}

TEST_F(ShellTest, IgnoredEventTypesDoNothing) {
  SDLApp* app = start(false);
  for (Uint8 type : {SDL_JOYAXISMOTION, SDL_JOYBALLMOTION, SDL_JOYHATMOTION, SDL_JOYBUTTONUP, SDL_SYSWMEVENT,
                     SDL_VIDEORESIZE, SDL_VIDEOEXPOSE, SDL_USEREVENT}) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    SDL_SysWMmsg msg;
    std::memset(&msg, 0, sizeof msg);
    e.syswm.msg = &msg;  // SDL copies the message of a window-manager event
    push(e);
  }
  // Two passes, two frames: none of them counts as a close.
  EXPECT_EQ(runMainLoop(2), 2u);
  EXPECT_FALSE(app->isInactive());
}

namespace {
// What another program does to the game's display, from a connection of its own.
enum class FromOutside { kDestroyWindow, kKillConnection };
void actFromOutside(FromOutside what, unsigned long window) {
  Display* other = XOpenDisplay(nullptr);
  if (!other) return;
  if (what == FromOutside::kDestroyWindow) XDestroyWindow(other, window);
  if (what == FromOutside::kKillConnection) XKillClient(other, window);
  XSync(other, False);
  XCloseDisplay(other);
}

// The shell's window (its top-level one, or in full screen the backdrop) destroyed by another
// program: the loop ends by itself, the requests that still go to the window are not fatal, and
// the end is the lost window's (exit code 1, its line). Runs in a child: SDL cannot close a
// window that is gone, so no other shell could follow in this process.
void loseTheWindow(bool fullScreen) {
  SDLApp* app = SDLApp::getInstance(fullScreen);
  for (int i = 0; i < 8; ++i) {
    SDL_Delay(30);
    runMainLoop(1);
  }
  PlatformWindowHandles handles;
  if (!platformGetWindowHandles(handles)) std::_Exit(10);
  actFromOutside(FromOutside::kDestroyWindow, fullScreen ? platformBackdropWindow() : handles.wmWindow);
  // The destruction reaches the shell within a few passes (2000 passes: many seconds).
  for (int pass = 0; pass < 2000 && !platformIsGameWindowLost(); ++pass) runMainLoop(1);
  if (!platformIsGameWindowLost() || !isQuitPending()) std::_Exit(11);
  // A frame and a direct request on the gone window: their errors are answered, not fatal.
  app->runFrame();
  int x = 0, y = 0, w = 0, h = 0;
  platformGetGameWindowRect(x, y, w, h);
  XSync(static_cast<Display*>(handles.display), False);
  SDLApp::endAfterLostWindow();
}

// Xlib reports the game's connection lost: the installed save runs, one line names the display
// and says the progress is saved, and the process ends with 1.
bool saveForTheTest() {
  std::fprintf(stderr, "saved through the file layer\n");
  return true;
}
void loseTheConnection() {
  SDLApp::getInstance(false);
  for (int i = 0; i < 8; ++i) {
    SDL_Delay(30);
    runMainLoop(1);
  }
  platformSetDisplayLostSave(&saveForTheTest);
  PlatformWindowHandles handles;
  if (!platformGetWindowHandles(handles)) std::_Exit(10);
  actFromOutside(FromOutside::kKillConnection, handles.wmWindow);
  for (int i = 0; i < 2000; ++i) runMainLoop(1);  // the next request meets the I/O error
  std::_Exit(12);
}
}  // namespace

TEST_F(ShellTest, AWindowDestroyedFromOutsideEndsTheGameWithOneAndItsLine) {
  for (bool fullScreen : {false, true}) {
    SCOPED_TRACE(fullScreen ? "full screen: the backdrop destroyed" : "windowed: the window destroyed");
    EXPECT_EXIT(loseTheWindow(fullScreen), ::testing::ExitedWithCode(1),
                "The game window was destroyed by another program: the game saves and ends\\.\n");
  }
}

TEST_F(ShellTest, ALostConnectionSavesThroughTheHookThenEndsWithOne) {
  EXPECT_EXIT(loseTheConnection(), ::testing::ExitedWithCode(1),
              "saved through the file layer\nThe connection to the X server \"[^\"]+\" was lost: the progress is "
              "saved; the game ends\\.\n$");
}

// A hang-up, SIGTERM and Ctrl-C are the system's requests to end. Raised in the window's set-up,
// right after SDL's video started (SDL's own handler would put a quit on its queue, which the
// set-up empties), each ends the loop by itself after the frame of the pass that saw it, as a
// close does; the shell's end puts the signal's disposition back.
TEST_F(ShellTest, AnEndSignalInTheWindowsSetUpEndsTheLoopAsACloseDoes) {
  struct Case {
    const char* fault;
    const char* at;  // TAV_TEST_SIGNAL_AT
    int signal;
  } cases[] = {
      {"a hang-up in the set-up is lost", "after-sdl-start:HUP", SIGHUP},
      {"SIGTERM is left to SDL, and the window's set-up drops its quit", "after-sdl-start:TERM", SIGTERM},
      {"Ctrl-C is left to SDL, and the window's set-up drops its quit", "after-sdl-start:INT", SIGINT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    struct sigaction before = {};
    ASSERT_EQ(sigaction(c.signal, nullptr, &before), 0);
    {
      ScopedEnv at("TAV_TEST_SIGNAL_AT", c.at);
      installTestHooksFromEnvironment();
    }
    platformCatchEndSignals();  // as the program's first line does
    SDLApp::getInstance(false);
    EXPECT_EQ(runMainLoop(50), 1u) << "the loop ran on after the signal";
    EXPECT_TRUE(isQuitPending());
    SDLApp::shutdown();
    struct sigaction after = {};
    ASSERT_EQ(sigaction(c.signal, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
  }
}

namespace {
bool reportRestore(const GammaRamp& r, void*) {
  if (RecordingGamma::isIdentity(r)) fprintf(stderr, "gamma restored\n");
  return true;
}
constexpr GammaBackend kReportingGamma{&RecordingGamma::get, &reportRestore, nullptr};

void runWithUnplannedEvent(Uint8 type) {
  platformSetGammaBackend(&kReportingGamma);
  SDLApp* app = SDLApp::getInstance(false);
  app->setGamma(1.0f);
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = type;
  SDL_PushEvent(&e);
  runMainLoop(2);
}
}  // namespace

TEST_F(ShellTest, UnplannedEventEndsWithMinus99AfterRestoringGamma) {
  for (Uint8 type : {Uint8(SDL_JOYBUTTONDOWN), Uint8(14), Uint8(20)}) {
    EXPECT_EXIT(runWithUnplannedEvent(type), ::testing::ExitedWithCode(157),
                "Unplanned for SDL Event\nSDLApp encounted an unplanned for SDL Event: " + std::to_string(type) +
                    "\ngamma restored");
  }
}

namespace {
// The window pixel at (x, y), y counted from the top.
std::vector<uint8_t> readWindowPixel(GLenum buffer, int x, int y, int windowHeight = 768) {
  uint8_t px[4] = {1, 2, 3, 4};
  glFinish();
  glReadBuffer(buffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, windowHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  return {px[0], px[1], px[2]};
}
}  // namespace

TEST_F(ShellTest, FramesShowTheSampleLayerAndTheErrorScreenIsOpaqueBlueInBothBuffers) {
  // The root state comes at the end of the first frame and adds its layer when it becomes
  // current; the frame after draws it. start runs frames enough for both.
  SDLApp* app = start(false);
  // The engine's sample layer comes with the showcase program's screen, opened over the main menu.
  struct Registered {
    Registered() { registerSampleShowcase(); }
    ~Registered() { unregisterSampleShowcase(); }
  } showcase;
  GameManager::getInstance()->pushState(hashString("SampleShowcase"), TavWString(u"\uffff"), TavWString());
  for (int i = 0; i < 4; ++i) runMainLoop(1);
  initGLState(1024, 768);
  app->runFrame();
  // The middle of the picture's tile (2, 1) lands at the logical (640, 384).
  uint8_t tile[3];
  SampleLayer::tileColour(2, 1, tile);
  const std::vector<uint8_t> sample{tile[0], tile[1], tile[2]};
  const std::vector<uint8_t> blue{0, 0, 255};
  EXPECT_EQ(readWindowPixel(GL_BACK, 640, 384), sample);
  showGraphicsErrorScreen("m", "f", 1);
  EXPECT_EQ(readWindowPixel(GL_BACK, 640, 384), blue);
  app->swapBuffers();
  EXPECT_EQ(readWindowPixel(GL_BACK, 640, 384), blue);  // whichever buffer comes back is blue too
  app->runFrame();                                     // a frame while the halt is not set draws again
  EXPECT_EQ(readWindowPixel(GL_BACK, 640, 384), sample);

  // A change of display mode brings a new OpenGL context: the picture goes into it again.
  app->m_bRequestedFullScreen = true;
  app->runFrame();
  ASSERT_TRUE(app->isFullScreen());
  const int width = app->getScreenWidth(), height = app->getScreenHeight();
  ASSERT_NE(width, 1024);
  EXPECT_EQ(readWindowPixel(GL_BACK, width * 640 / 1024, height * 384 / 768, height), sample);
}

namespace {
// A folder for the profile of a shell whose leave saves, and a save there, so that the store
// knows of no failed save of the tests before (a leave whose last save failed ends with 1).
void giveTheProfileAFolder(const std::string& folder) {
  ResourceManager::getInstance()->setUserPath(TavWString((folder + "/").c_str()));
  ProfileManager::getInstance()->save();
}

void haltInChild(const std::string& userFolder) {
  setAssertMode(AssertMode::Halt);
  SDLApp::getInstance(false);
  giveTheProfileAFolder(userFolder);
  SDL_Event quit;
  std::memset(&quit, 0, sizeof quit);
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  TAV_ASSERT_MSG(false, "halting here");
  fprintf(stderr, "returned from the halt\n");
  std::_Exit(5);
}
}  // namespace

TEST_F(ShellTest, FailedAssertionHaltsOnTheWindowUntilItIsClosed) {
  TempDir home;
  EXPECT_EXIT(haltInChild(home.path()), ::testing::ExitedWithCode(0), "Assertion Failure\nhalting here");
}

TEST_F(ShellTest, DriverCheckFailureShowsTheDialogTextAndOpensTheSupportPage) {
  TempDir tmp;
  const std::string out = tmp.file("url.txt");
  tmp.write("fake-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + out + "'\n");
  const std::string helper = tmp.file("fake-open");
  chmod(helper.c_str(), 0700);
  platformSetOpenUrlProgram(helper.c_str());
  SDLApp* app = SDLApp::getInstance(false);
  EXPECT_TRUE(app->checkOpenGLDriver());
  LogCapture log;
  SDLApp::setDriverCheckFailureForTest(true);
  EXPECT_FALSE(app->checkOpenGLDriver());
  SDLApp::setDriverCheckFailureForTest(false);
  platformWaitOpenUrlHelpers();
  platformSetOpenUrlProgram(nullptr);
  EXPECT_NE(log.messageBoxes().find("Video Card Driver Incompatible\nOpenGL 2.0 incompatible video card detected."),
            std::string::npos)
      << log.messageBoxes();
  EXPECT_EQ(tmp.read("url.txt"), platformGetDialog(200)->supportUrl);
}

// The box of a web page that did not open is wholly in the player's language, with the shipped
// tables: the page, and the cause in the player's words; the technical cause (the helper and its
// error) goes to stderr alone. With xdg-open missing from PATH, as on a desktop without it.
TEST_F(ShellTest, TheWebPageBoxIsWhollyInThePlayersLanguage) {
  struct Case {
    const char* fault;
    const char* table;  // below the data folder
    std::string box;
  } cases[] = {
      {"the German box ends in English", "Loc/DE/txtUI/popups.str",
       "Die Webseite l\xC3\xA4sst sich nicht \xC3\xB6""ffnen\nDie Seite http://example.test/buch konnte nicht in "
       "deinem Webbrowser ge\xC3\xB6""ffnet werden: auf diesem Rechner l\xC3\xA4sst sich kein Programm starten, das "
       "Webseiten \xC3\xB6""ffnet."},
      {"the English box names the helper's error", "Loc/US/txtUI/popups.str",
       "Can't open the web page\nThe page http://example.test/buch could not be opened in your web browser: no "
       "program that opens web pages could be started on this computer."},
  };
  SDLApp::getInstance(false);
  StringManager* strings = StringManager::getInstance();
  // The shell's own tables, if any, out of the way: the case's table answers alone.
  std::vector<StringResource*> before;
  for (auto* n = strings->getTables().begin(); n != strings->getTables().end(); n = strings->getTables().next(n))
    before.push_back(n->value);
  for (StringResource* t : before) strings->removeStringResource(t);
  TempDir tmp;
  tmp.mkdirs("empty");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    size_t size = 0;
    void* bytes = readWholeFile(TavWString((std::string(TAV_SOURCE_DIR) + "/data/" + c.table).c_str()), size);
    ASSERT_NE(bytes, nullptr) << c.table;
    StringResource* table = new StringResource();
    ASSERT_TRUE(table->load(bytes, size));  // the table owns the buffer
    strings->addStringResource(table);
    {
      ScopedEnv path("PATH", tmp.file("empty").c_str());
      LogCapture log;
      EXPECT_FALSE(platformOpenUrl("http://example.test/buch"));
      EXPECT_EQ(log.messageBoxes(), c.box);
      EXPECT_EQ(log.debugger(), "ERROR: Browser - xdg-open could not be started (No such file or directory): the page "
                                "http://example.test/buch was not opened\n");
    }
    strings->removeStringResource(table);
    delete table;
  }
  for (StringResource* t : before) strings->addStringResource(t);
}

TEST_F(ShellTest, CursorsByNameSurviveAModeChange) {
  SDLApp* app = SDLApp::getInstance(false);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);  // no cursor at first
  app->setCursorByName("CURSOR");
  EXPECT_STREQ(app->getCursorName(), "CURSOR");
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  app->setCursorByName("BLANK");
  EXPECT_STREQ(app->getCursorName(), "BLANK");
  app->m_bRequestedFullScreen = true;
  app->runFrame();
  ASSERT_TRUE(app->isFullScreen());
  EXPECT_STREQ(app->getCursorName(), "BLANK");
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  app->setCursorByName("NO SUCH CURSOR");
  EXPECT_EQ(app->getCursorName(), nullptr);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
}

namespace {
class KeyRecorder : public KeyListener {
public:
  void onKeyDown(KeyEvent e) override { keys.push_back(getKeyName(e.getCode())); }
  std::vector<std::string> keys;
};

SDL_Event keyDown(SDLKey sym) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = sym;
  return e;
}
}  // namespace

TEST_F(ShellTest, LeftAltTabAndResizeAreDroppedOnlyAsTheFirstEventOfAPass) {
  start(false);
  KeyRecorder keys;
  StylusRecorder clicks;
  runMainLoop(1);
  // First in the pass: dropped.
  push(keyDown(SDLK_TAB));
  runMainLoop(2);
  push(keyDown(SDLK_LALT));
  runMainLoop(2);
  SDL_Event resize;
  std::memset(&resize, 0, sizeof resize);
  resize.type = SDL_VIDEORESIZE;
  resize.resize.w = 800;
  resize.resize.h = 600;
  push(resize);
  push(button(SDL_MOUSEBUTTONDOWN, 7, 8));  // behind the dropped resize: handled
  runMainLoop(2);
  EXPECT_TRUE(keys.keys.empty());
  ASSERT_EQ(clicks.events.size(), 1u);
  EXPECT_EQ(clicks.events[0], "down 7,8");
  // Behind another event the pump handles them as ordinary keys, in their order.
  push(keyDown(SDLK_a));
  push(keyDown(SDLK_TAB));
  push(keyDown(SDLK_LALT));
  runMainLoop(2);
  EXPECT_EQ(keys.keys, (std::vector<std::string>{getKeyName(mapSDLKey(SDLK_a)), "tab", "lalt"}));
}

TEST_F(ShellTest, ShellServicesReachTheRunningShellAndGoWithIt) {
  EXPECT_EQ(getShellServices(), nullptr);
  EXPECT_FALSE(setDisplayGamma(1.0f));  // no shell: nothing set
  EXPECT_EQ(RecordingGamma::sets().size(), 0u);
  quitApplication();                    // no shell: logged, returns
  SDLApp* app = SDLApp::getInstance(false);
  ASSERT_NE(getShellServices(), nullptr);
  app->runFrame();
  app->runFrame();  // the root state asked for full screen through the services
  EXPECT_TRUE(isFullScreenActive());
  requestFullScreen(false);
  EXPECT_FALSE(isFullScreenRequested());
  EXPECT_TRUE(isFullScreenActive());  // applied at the next frame
  app->runFrame();
  EXPECT_FALSE(app->isFullScreen());
  EXPECT_FALSE(isFullScreenActive());

  RecordingGamma::sets().clear();
  EXPECT_TRUE(setDisplayGamma(-1.0f));
  ASSERT_EQ(RecordingGamma::sets().size(), 1u);
  EXPECT_LT(RecordingGamma::sets()[0].red[128], RecordingGamma::kIdentity.red[128]);  // darker

  setWindowCursor("CURSOR");
  EXPECT_STREQ(app->getCursorName(), "CURSOR");
  setWindowCursor(nullptr);
  EXPECT_EQ(app->getCursorName(), nullptr);

  SDLApp::shutdown();
  EXPECT_EQ(getShellServices(), nullptr);
  EXPECT_FALSE(setDisplayGamma(1.0f));
}

namespace {
void quitThroughServices(const std::string& userFolder) {
  platformSetGammaBackend(&kReportingGamma);
  SDLApp::getInstance(false);
  giveTheProfileAFolder(userFolder);
  setDisplayGamma(1.0f);
  quitApplication();
  fprintf(stderr, "returned from quit\n");
  std::_Exit(5);
}
}  // namespace

TEST_F(ShellTest, QuitThroughServicesRestoresGammaAndEndsWithZero) {
  TempDir home;
  EXPECT_EXIT(quitThroughServices(home.path()), ::testing::ExitedWithCode(0), "gamma restored");
}

// A mode switch that opens no window in any mode ends the game as any leave does: the message
// box says why, the profile is saved, the gamma ramp the game changed is put back, and the exit
// code is 1.
TEST_F(ShellTest, ASwitchThatOpensNoWindowSavesAndPutsTheGammaBackThenEndsWithOne) {
  TempDir dir;
  auto run = [&dir]() {
    platformSetGammaBackend(&kReportingGamma);
    SDLApp* app = SDLApp::getInstance(false);
    ResourceManager::getInstance()->setUserPath(TavWString((dir.path() + "/").c_str()));
    ProfileManager::destroyInstance();  // read again, from this folder
    for (int i = 0; i < 3; ++i) app->runFrame();  // the root state, and the mode it asks for
    ProfileManager::getInstance()->setString(TavWString("switchProbe"), TavWString("kept"));
    app->setGamma(0.5f);
    static const SDLApp::ModeTestHook hook{0, 0, &refuseEverything};
    SDLApp::setModeTestHook(&hook);
    app->m_bRequestedFullScreen = !app->isFullScreen();
    app->runFrame();
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(1),
              "\\[message box: error\\] Can't open the game window(.|\n)*gamma restored\n");
  EXPECT_NE(dir.read("WendrickVN.per").find("\"switchProbe\":\"kept\""), std::string::npos) << dir.read("WendrickVN.per");
}

namespace {
std::string pathText(const TavWString& s) { return TavWStringToChar(s).c_str(); }

bool isFolderAt(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

TEST_F(ShellTest, FoldersFollowTheArgumentAndFallBackToTheDataFolder) {
  TempDir tmp;
  SDLApp::getInstance(false);
  ResourceManager* rm = ResourceManager::getInstance();
  const std::string data = tmp.path() + "/game data";
  const std::string xdgData = tmp.path() + "/xdg-data";
  const std::string xdgCache = tmp.path() + "/xdg-cache";
  {
    // Both user folders known: created, and the profile and the cache go there.
    ScopedEnv d("XDG_DATA_HOME", xdgData.c_str()), c("XDG_CACHE_HOME", xdgCache.c_str());
    std::string arg = data + "\\\"";
    char* argv[] = {const_cast<char*>("game"), const_cast<char*>(arg.c_str()), nullptr};
    LogCapture log;
    setUpFolders(2, argv);
    EXPECT_EQ(pathText(rm->getDataPath()), data + "/");
    EXPECT_TRUE(log.contains("Setting the data path to \"" + data + "/\""));
    EXPECT_EQ(pathText(rm->getUserPath()), xdgData + "/Velkor Games/");
    EXPECT_EQ(pathText(rm->getCachePath()), xdgCache + "/VLR/Cache/");
    EXPECT_TRUE(isFolderAt(xdgData + "/Velkor Games"));
    EXPECT_TRUE(isFolderAt(xdgCache + "/VLR/Cache"));
  }
  {
    // Neither known (no usable XDG variable, no home): both stay in the data folder.
    ScopedEnv d("XDG_DATA_HOME", "relative/data"), c("XDG_CACHE_HOME", nullptr), h("HOME", nullptr);
    char* argv[] = {const_cast<char*>("game"), const_cast<char*>("/srv/data/"), nullptr};
    LogCapture log;
    setUpFolders(2, argv);
    EXPECT_EQ(pathText(rm->getDataPath()), "/srv/data/");
    EXPECT_EQ(pathText(rm->getUserPath()), "/srv/data/");
    EXPECT_EQ(pathText(rm->getCachePath()), "/srv/data/");
  }
  {
    // No argument: the working folder's "Data".
    ScopedEnv d("XDG_DATA_HOME", xdgData.c_str()), c("XDG_CACHE_HOME", xdgCache.c_str());
    char cwd[1024];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    char* argv[] = {const_cast<char*>("game"), nullptr};
    setUpFolders(1, argv);
    EXPECT_EQ(pathText(rm->getDataPath()), std::string(cwd) + "/Data/");
  }
}

TEST_F(ShellTest, WindowedModeIsAFullSizeWindowWithTheIcon) {
  // The window manager sees the icon through the top-level window's hints.
  auto hasIcon = []() {
    PlatformWindowHandles h;
    if (!platformGetWindowHandles(h)) return false;
    Display* dpy = static_cast<Display*>(h.display);
    if (h.lock) h.lock();
    XWMHints* hints = XGetWMHints(dpy, h.wmWindow);
    bool icon = hints && (hints->flags & IconPixmapHint) && hints->icon_pixmap != 0;
    if (hints) XFree(hints);
    if (h.unlock) h.unlock();
    return icon;
  };
  SDLApp::getInstance(false);
  EXPECT_TRUE(hasIcon());
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(platformGetGameWindowRect(x, y, w, h));
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);
}

TEST_F(ShellTest, StartUpRegistersThePaneModule) {
  SDLApp::getInstance(false);
  FactoryManager* factories = FactoryManager::getInstance();
  for (const char* name : {"GxActorUI", "GxActorUIText", "GxUIResource"}) {
    EXPECT_TRUE(factories->isRegistered(hashString(name))) << name;
  }
  EXPECT_EQ(ResourceManager::getInstance()->getResourceClassID(TavWString("arc")), hashString("GxUIResource"));
  SDLApp::shutdown();
  EXPECT_FALSE(factories->isRegistered(hashString("GxActorUI")));
}

// The root state starts the common module once per run: a second shell's root state registers
// nothing again (a second registration would raise the factory's collision assertion, which
// aborts the tests), and the scene classes stay creatable by name; the ".bsprite" and ".gx3d"
// types are mapped by every start-up.
TEST_F(ShellTest, TheCommonModuleStartsOnceAcrossRootStates) {
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    start(false);
    ASSERT_NE(StateManager::getInstance()->getCurrentState(), nullptr);
    FactoryManager* factories = FactoryManager::getInstance();
    for (const char* name : kCommonClassNames) {
      TavObject* object = factories->create(hashString(name));
      ASSERT_NE(object, nullptr) << name;
      EXPECT_EQ(object->getClassID(), hashString(name));
      delete object;
    }
    ResourceManager* resources = ResourceManager::getInstance();
    EXPECT_EQ(resources->getResourceClassID(TavWString("bsprite")), hashString("GxSpriteResource"));
    EXPECT_EQ(resources->getResourceClassID(TavWString("gx3d")), hashString("Gx3DResource"));
    SDLApp::shutdown();
  }
}
