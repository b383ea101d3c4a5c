// The real program under its own X server of the size each test needs: its windows, a click,
// closing it, a halt on a failed assertion, minimise and restore, what it writes to its output,
// the profile's options, the sample layer and pictures, the menu music.
// Every wait is for an event (a window, a frame, a file's text, an exit) with a deadline long
// enough for a sanitizer build on a busy two-core machine; a passing run never waits that long.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/MemorySource.h"
#include "engine/audio/StreamReader.h"
#include "platform/Backdrop.h"
#include "platform/Resources.h"
#include "tests/e2e/E2EPrograms.h"
#include "tests/e2e/E2ESupport.h"
#include "tests/support/TempDir.h"

namespace {

using namespace e2e;

// Starts a program with this process's environment, the variables of extraEnv replaced or added.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, const char* outFile) {
  return spawnProcess(args, environmentWith({}, extraEnv), outFile);
}

// The game window's title.
const char* const kTitle = "Wendrick";

// The main menu of the tests: no opening movie, one button over the whole screen that opens
// the engine's sample showcase (a screen of the showcase program, not of the game).
const char* const kTestMenu =
    "<TAV><UIManager id=\"MainMenu\" loadAll=\"true\"><UILayer id=\"GameLayer\" visible=\"true\">"
    "<UIActor id=\"menuBtn_Samples\" position=\"0,0\" border=\"0,0,1024,768\">"
    "<UIEventHandler event=\"stylusTap\"><UICommand command=\"push\" param=\"SampleShowcase\"/></UIEventHandler>"
    "</UIActor></UILayer></UIManager></TAV>\n";

// Which build of the game a test starts: the one the run chose (e2e::gamePath: under
// scripts/test the build a player runs), or the one built beside the tests (with the sanitizers
// in their build), for the run through the whole game the sanitizers are to see.
enum class GameBuild { Chosen, BesideTests };

// The game running on an X server, with its test switches and its own user folders.
class Game {
public:
  // env entries replace the defaults of the same name, and a bare NAME (no "=") takes that
  // variable out of the game's environment; prepare, when given, runs before the game starts
  // (files in the data or user folders, ...).
  Game(const XServer& x, std::vector<std::string> env = {}, const std::function<void(const Game&)>& prepare = {},
       GameBuild build = GameBuild::Chosen)
      : m_display(x.display()) {
    m_env = {"DISPLAY=" + m_display,
             "LIBGL_ALWAYS_SOFTWARE=1",
             "SDL_AUDIODRIVER=disk",
             "SDL_DISKAUDIOFILE=/dev/null",
             "XDG_DATA_HOME=" + m_tmp.file("data-home"),
             "XDG_CACHE_HOME=" + m_tmp.file("cache-home"),
             "TAV_TEST_FOLDER=" + m_tmp.path(),
             "TAV_TEST_GAMMA_LOG=" + gammaLog(),
             "TAV_TEST_INPUT_LOG=" + inputLog(),
             "TAV_TEST_FRAME_FILE=" + frameFile(),
             "TAV_TEST_SCREEN_FILE=" + screenFile(),
             "TAV_TEST_SPLASH_LOG=" + splashLog(),
             "TAV_TEST_HEAP_LOG=" + heapLog()};
    // A player's environment: no SDL_VIDEODRIVER.
    std::vector<std::string> drop{"SDL_VIDEODRIVER"};
    for (std::string& e : env) {
      if (e.find('=') == std::string::npos) {
        drop.push_back(e);
        continue;
      }
      const std::string key = e.substr(0, e.find('=') + 1);
      for (auto it = m_env.begin(); it != m_env.end();) it = it->rfind(key, 0) == 0 ? m_env.erase(it) : it + 1;
      m_env.push_back(e);
    }
    // The smallest data folder the game starts from: the common package and the game flow the
    // menu reads (without chapters).
    m_tmp.write("gamedata/Common/common.xml", "<TAV/>\n");
    m_tmp.write("gamedata/States/GameFlowPart1.xml", "<TAV><GameFlow id=\"GameFlow\"/></TAV>\n");
    m_tmp.write("gamedata/States/MainMenuPart1.xml", kTestMenu);  // a test may copy the real one over it
    if (prepare) prepare(*this);
    // The test menu opens the showcase: the showcase program (the game's shell with that one
    // screen more) runs it; a real menu runs the game.
    const bool showcase = slurp(m_tmp.file("gamedata/States/MainMenuPart1.xml")) == kTestMenu;
    const std::string game = build == GameBuild::BesideTests ? e2e::builtGamePath() : e2e::gamePath();
    m_pid = spawnProcess({showcase ? e2e::showcasePath() : game, m_tmp.file("gamedata")}, environmentWith(drop, m_env),
                         output().c_str());
  }
  // A game still running is ended; stopChild signals only a child not yet collected, whose
  // process ID no other program can have.
  ~Game() {
    if (m_exit == -1000) stopChild(m_pid, 5000);
  }
  std::string gammaLog() const { return m_tmp.file("gamma.log"); }
  std::string inputLog() const { return m_tmp.file("input.log"); }
  std::string frameFile() const { return m_tmp.file("frames.txt"); }
  // What the current screen shows (app/TestHooks.h, TAV_TEST_SCREEN_FILE).
  std::string screenFile() const { return m_tmp.file("screen.txt"); }
  // The intro's splash pictures frame by frame (app/TestHooks.h, TAV_TEST_SPLASH_LOG).
  std::string splashLog() const { return m_tmp.file("splash.log"); }
  // The engine heaps' used bytes at each change of screen (app/TestHooks.h, TAV_TEST_HEAP_LOG).
  std::string heapLog() const { return m_tmp.file("heap.log"); }
  // Stops the game where it is (its window keeps the last frame it drew), and lets it go on.
  void pause() const { kill(m_pid, SIGSTOP); }
  void resume() const { kill(m_pid, SIGCONT); }
  // Waits until the main menu (the screen after the intro) is the current screen and has drawn.
  bool waitForMainMenu() const { return waitFor(screenFile(), "screen MainMenu\n") && waitFrames(frames() + 3); }
  // The engine's sample showcase, which the sample tests use: opened from the main menu (by
  // default the test menu of kTestMenu, whose one button covers the screen) with a click in the
  // middle of the game's window, repeated until the showcase is the current screen and has drawn.
  bool waitForMenu() const {
    if (!waitForMainMenu()) return false;
    WindowInfo w;
    if (!find("name", "Wendrick", w)) return false;
    const auto end = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
    while (Clock::now() < end) {
      run({"xdotool", "mousemove", std::to_string(w.x + w.width / 2), std::to_string(w.y + w.height / 2)});
      run({"xdotool", "click", "1"});
      if (waitFor(screenFile(), "screen SampleShowcase\n", 3000)) return waitFrames(frames() + 3);
    }
    return false;
  }
  std::string output() const { return m_tmp.file("output.txt"); }
  // The profile file the game reads from its user folder.
  std::string profileFile() const { return m_tmp.file("data-home/Velkor Games/WendrickVN.per"); }
  const TempDir& tmp() const { return m_tmp; }
  pid_t pid() const { return m_pid; }

  // Runs a tool on the game's display; its standard output.
  std::string run(const std::vector<std::string>& args, int* rc = nullptr) const {
    return runTool(args, environmentWith({}, {"DISPLAY=" + m_display}), m_tmp.file("tool.txt"), rc);
  }

  // The colour ("R G B\n") of a window's pixel, as the X helper reads it.
  std::string pixel(const WindowInfo& w, int x, int y) const {
    return run({TAV_XHELPER_PATH, "pixel", std::to_string(w.id), std::to_string(x), std::to_string(y)});
  }
  // Waits until the pixel has the colour; the last colour read.
  std::string waitForPixel(const WindowInfo& w, int x, int y, const std::string& colour) const {
    const auto end = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
    std::string got;
    while ((got = pixel(w, x, y)) != colour && Clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return got;
  }

  // Waits for the window whose property how ("name", "class") is what, of that size when width
  // is given; false at the deadline or once the game has ended.
  bool find(const char* how, const char* what, WindowInfo& info, int timeoutMs = kGameDeadlineMs, int width = 0,
            int height = 0) const {
    return e2e::waitForWindow(TAV_XHELPER_PATH, m_display, how, what, m_tmp.file("tool.txt"), info, width, height, m_pid,
                         timeoutMs);
  }

  unsigned frames() const { return static_cast<unsigned>(std::strtoul(slurp(frameFile()).c_str(), nullptr, 10)); }

  // Waits until the frame count passes n.
  bool waitFrames(unsigned n, int timeoutMs = kGameDeadlineMs) const {
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < end) {
      if (frames() > n) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return false;
  }

  // Waits until no frame has come for quietMs; false when frames still come at the deadline.
  bool waitFramesStop(int quietMs, int timeoutMs = kGameDeadlineMs) const {
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    unsigned last = frames();
    auto since = Clock::now();
    while (Clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      unsigned now = frames();
      if (now != last) {
        last = now;
        since = Clock::now();
      } else if (Clock::now() - since >= std::chrono::milliseconds(quietMs)) {
        return true;
      }
    }
    return false;
  }

  bool waitFor(const std::string& file, const std::string& text, int timeoutMs = kGameDeadlineMs) const {
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < end) {
      if (slurp(file).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return false;
  }

  // Presses a key in the game's window (given the keyboard focus first: a window made again by a
  // video mode change does not get it back by itself when no window manager runs).
  void key(const WindowInfo& w, const std::string& name) const {
    WindowInfo now = w;
    find("name", kTitle, now, 2000);
    run({"xdotool", "windowfocus", "--sync", std::to_string(now.id)});
    run({"xdotool", "key", name});
  }

  // Asks the game's window to close (the window as it is now: see takeShot).
  void close(const WindowInfo& w) const {
    WindowInfo now = w;
    find("name", kTitle, now, 2000);
    run({TAV_XHELPER_PATH, "close", std::to_string(now.id)});
  }

  int exitCode(int timeoutMs = kGameDeadlineMs) {
    if (m_exit == -1000) m_exit = waitExit(m_pid, timeoutMs);
    return m_exit;
  }

private:
  TempDir m_tmp;
  std::string m_display;
  std::vector<std::string> m_env;
  pid_t m_pid = -1;
  int m_exit = -1000;
};

// Copies the named sample files of data/FOLDER into the game's data folder, under the same names.
void withSampleFiles(const Game& game, const std::string& folder, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    game.tmp().write("gamedata/" + folder + name, slurp(std::string(TAV_DATA_DIR) + "/" + folder + name));
  }
}

// The sample showcase's state XML (the screen the tests open from the main menu), which shows the
// sample UI screen and plays the theme.
void withIntroState(const Game& game) { withSampleFiles(game, "States/", {"SampleShowcase.xml"}); }

// A prepare step for Game: the data folder holds the sample sounds ("Sound/") and the intro's
// state XML, whose music is the theme.
void withSampleSounds(const Game& game) {
  withSampleFiles(game, "Sound/", {"Theme.ogg", "Click_Negative1.wav"});
  withIntroState(game);
}

// A prepare step for Game: the whole sample data and a sealed profile that is past its first run.
void withSampleDataAndProfile(const Game& g);

// Most cases start the same way: an X server of their own of one screen size and the game on it,
// both kept until the case ends (the game ends first), then a wait for the game's first screen.
class GameE2E : public ::testing::Test {
protected:
  // Starts the server and the game (env and prepare as for Game); a server that did not start or
  // a prepare step that failed ends the case.
  void start(const char* screen, std::vector<std::string> env = {},
             const std::function<void(const Game&)>& prepare = {}) {
    m_x = std::make_unique<XServer>(screen);
    ASSERT_FALSE(m_x->display().empty());
    m_game = std::make_unique<Game>(*m_x, std::move(env), prepare);
    ASSERT_FALSE(HasFatalFailure());
  }
  // As start, then waits for the first frames, the game's window (m_window) and the sample
  // showcase that the test menu opens.
  void startToShowcase(const char* screen, std::vector<std::string> env = {},
                       const std::function<void(const Game&)>& prepare = {}) {
    ASSERT_NO_FATAL_FAILURE(start(screen, std::move(env), prepare));
    ASSERT_TRUE(m_game->waitFrames(3)) << slurp(m_game->output());
    ASSERT_TRUE(m_game->find("name", kTitle, m_window)) << slurp(m_game->output());
    ASSERT_TRUE(m_game->waitForMenu()) << slurp(m_game->screenFile());
  }
  // As start on a 1024 by 768 desktop (by default on the whole sample data with a profile past
  // its first run), then waits for the game's 1024 by 768 window (m_window) and its main menu.
  void startToMainMenu(const std::function<void(const Game&)>& prepare = withSampleDataAndProfile) {
    ASSERT_NO_FATAL_FAILURE(start("1024x768x24", {}, prepare));
    ASSERT_TRUE(m_game->find("name", kTitle, m_window, kGameDeadlineMs, 1024, 768)) << slurp(m_game->output());
    ASSERT_TRUE(m_game->waitForMainMenu()) << slurp(m_game->screenFile()) << slurp(m_game->output());
  }

  std::unique_ptr<XServer> m_x;
  std::unique_ptr<Game> m_game;
  WindowInfo m_window;
};

// The colour ("R G B\n") of the backdrop's picture at a desktop point, the picture stretched for
// a game window of windowW x windowH on a desktop of desktopW x desktopH.
std::string backdropColour(int desktopW, int desktopH, int windowW, int windowH, int x, int y) {
  int bw = 0, bh = 0;
  if (!platformBitmapSize("BACKDROP", bw, bh)) return "no bitmap";
  std::vector<uint32_t> bitmap(static_cast<size_t>(bw) * bh);
  if (!platformLoadBitmap("BACKDROP", bitmap.data(), bitmap.size())) return "no bitmap";
  const BackdropRect r = platformBackdropPlacement(desktopW, desktopH, bw, bh, windowW, windowH);
  if (x < r.x || x >= r.x + r.width || y < r.y || y >= r.y + r.height) return "0 0 0\n";
  const uint32_t pixel = bitmap[static_cast<size_t>((y - r.y) * bh / r.height) * bw + (x - r.x) * bw / r.width];
  return std::to_string(pixel >> 16 & 0xFF) + " " + std::to_string(pixel >> 8 & 0xFF) + " " +
         std::to_string(pixel & 0xFF) + "\n";
}

}  // namespace

TEST_F(GameE2E, FullScreenWindowsOnTwoDesktopSizes) {
  struct Case {
    const char* screen;
    WindowInfo want;
    int desktopW, desktopH;
  } cases[] = {
      {"1920x1080x24", {0, 240, 0, 1440, 1080}, 1920, 1080},
      {"1280x1024x24", {0, 0, 32, 1280, 960}, 1280, 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    XServer x(c.screen);
    ASSERT_FALSE(x.display().empty());
    Game game(x);
    WindowInfo w, backdrop;
    ASSERT_TRUE(game.waitFrames(0)) << slurp(game.output());  // the windows are in place
    ASSERT_TRUE(game.find("name", kTitle, w)) << slurp(game.output());
    ASSERT_TRUE(game.waitForMenu()) << slurp(game.screenFile());
    EXPECT_EQ(w.x, c.want.x);
    EXPECT_EQ(w.y, c.want.y);
    EXPECT_EQ(w.width, c.want.width);
    EXPECT_EQ(w.height, c.want.height);
    ASSERT_TRUE(game.find("class", "TAVVELKORBACKDROP", backdrop));
    EXPECT_EQ(backdrop.x, 0);
    EXPECT_EQ(backdrop.y, 0);
    EXPECT_EQ(backdrop.width, c.desktopW);
    EXPECT_EQ(backdrop.height, c.desktopH);
    // Beside a window narrower than the desktop the backdrop shows its picture, stretched by the
    // window's scale and centred.
    if (w.x > 0) {
      const std::string want = backdropColour(c.desktopW, c.desktopH, w.width, w.height, w.x / 2, c.desktopH / 2);
      EXPECT_NE(want, "0 0 0\n");
      EXPECT_EQ(game.waitForPixel(backdrop, w.x / 2, c.desktopH / 2, want), want);
    }
    game.close(w);
    EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
  }
}

TEST_F(GameE2E, ClickArrivesScaledAndCloseEndsWithZeroRestoringGamma) {
  ASSERT_NO_FATAL_FAILURE(startToShowcase("1920x1080x24"));
  Game& game = *m_game;
  WindowInfo& w = m_window;
  // Window pixel (720, 540) of the 1440 by 1080 window is the logical (512, 384).
  game.run({"xdotool", "mousemove", std::to_string(w.x + 720), std::to_string(w.y + 540)});
  game.run({"xdotool", "click", "1"});
  EXPECT_TRUE(game.waitFor(game.inputLog(), "listener down 1 512 384")) << slurp(game.inputLog());
  EXPECT_TRUE(game.waitFor(game.inputLog(), "listener up 1 512 384")) << slurp(game.inputLog());
  game.run({"xdotool", "mousemove", std::to_string(w.x + 1439), std::to_string(w.y + 3)});
  game.run({"xdotool", "click", "3"});
  EXPECT_TRUE(game.waitFor(game.inputLog(), "listener down 2 1023 2")) << slurp(game.inputLog());

  game.close(w);
  EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
  // Saved at start, changed by the root state's gamma option, restored at the end.
  std::string gamma = slurp(game.gammaLog());
  EXPECT_EQ(gamma.rfind("get\n", 0), 0u) << gamma;
  // Sets: the root state's gamma option, main's restore after the loop, the quit's restore.
  size_t sets = 0;
  for (size_t at = gamma.find("set "); at != std::string::npos; at = gamma.find("set ", at + 1)) ++sets;
  EXPECT_GE(sets, 3u) << gamma;
  ASSERT_GE(gamma.size(), 10u);
  EXPECT_EQ(gamma.substr(gamma.size() - 10), "set saved\n") << gamma;
}

TEST_F(GameE2E, FailedAssertionShowsTheBlueScreenUntilTheWindowCloses) {
  ASSERT_NO_FATAL_FAILURE(start("1280x1024x24", {"TAV_TEST_FORCE_ASSERT=5"}));
  Game& game = *m_game;
  WindowInfo w;
  ASSERT_TRUE(game.find("name", kTitle, w)) << slurp(game.output());
  ASSERT_TRUE(game.waitFor(game.output(), "Forced assertion for the tests")) << slurp(game.output());
  // The box first, on the desktop over the game's window; the halt after the player's OK.
  EXPECT_TRUE(pressMessageBoxOk(TAV_XHELPER_PATH, m_x->display(), "Assertion Failure", game.tmp().file("box-tool.txt"),
                                -1))
      << slurp(game.output());
  // The halted game keeps its window blue.
  EXPECT_EQ(game.waitForPixel(w, 640, 480, "0 0 255\n"), "0 0 255\n");
  EXPECT_EQ(game.run({TAV_XHELPER_PATH, "pixel", std::to_string(w.id), "0", "0"}), "0 0 255\n");
  EXPECT_EQ(game.exitCode(500), -1000);  // still waiting
  game.close(w);
  EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
  std::string gamma = slurp(game.gammaLog());
  ASSERT_GE(gamma.size(), 10u);
  EXPECT_EQ(gamma.substr(gamma.size() - 10), "set saved\n") << gamma;
}

TEST_F(GameE2E, MinimiseStopsTheFramesAndRestoreStartsThemAgain) {
  ASSERT_NO_FATAL_FAILURE(startToShowcase("1280x1024x24"));
  Game& game = *m_game;
  WindowInfo& w = m_window;
  // Unmapping is what SDL on X11 sees of a minimise (a loss of both states), mapping of a
  // restore (a gain of the active state alone).
  // The frames stop: none for a second, where a running game draws dozens.
  game.run({TAV_XHELPER_PATH, "unmap", std::to_string(w.id)});
  EXPECT_TRUE(game.waitFramesStop(1000)) << game.frames();
  unsigned stopped = game.frames();
  game.run({TAV_XHELPER_PATH, "map", std::to_string(w.id)});
  EXPECT_TRUE(game.waitFrames(stopped + 3)) << stopped;
  game.close(w);
  EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
}

TEST_F(GameE2E, SealedProfileWithFullScreenOffStartsInA1024By768Window) {
  std::string sealOutput;
  int sealExit = -1;
  // Every window made on the desktop, from before the game starts.
  std::unique_ptr<Display, int (*)(Display*)> watcher(nullptr, XCloseDisplay);
  ASSERT_NO_FATAL_FAILURE(start("1280x1024x24", {}, [&](const Game& g) {
    watcher.reset(XOpenDisplay(m_x->display().c_str()));
    if (watcher) {
      XSelectInput(watcher.get(), DefaultRootWindow(watcher.get()), SubstructureNotifyMask);
      XSync(watcher.get(), False);
    }
    // A profile sealed with the data makers' tool, in the game's user folder.
    g.tmp().write("profile.json", "{\"fullscreen\":0}");
    g.tmp().mkdirs("data-home/Velkor Games");
    sealOutput = g.tmp().file("seal.txt");
    pid_t pid = spawn({e2e::tavtoolPath(), "profile", "seal", g.tmp().file("profile.json"), g.profileFile()}, {},
                      sealOutput.c_str());
    sealExit = pid > 0 ? waitExit(pid, kToolDeadlineMs) : -1;
  }));
  Game& game = *m_game;
  ASSERT_TRUE(watcher);
  ASSERT_EQ(sealExit, 0) << slurp(sealOutput);
  // The window opens in the profile's mode, centred on the desktop.
  WindowInfo w;
  bool windowed = false;
  auto end = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
  while (!windowed && Clock::now() < end) {
    windowed = game.find("name", kTitle, w) && w.width == 1024 && w.height == 768 && w.x == (1280 - 1024) / 2 &&
               w.y == (1024 - 768) / 2;
    if (!windowed) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(windowed) << w.width << "x" << w.height << " at " << w.x << "," << w.y << "\n" << slurp(game.output());
  WindowInfo backdrop;
  EXPECT_FALSE(game.find("class", "TAVVELKORBACKDROP", backdrop, 500));
  // It never went full screen on the way: no window as wide as the desktop (the full-screen
  // backdrop) was ever made.
  XSync(watcher.get(), False);
  int windowsMade = 0;
  XEvent event;
  while (XCheckTypedEvent(watcher.get(), CreateNotify, &event)) {
    ++windowsMade;
    EXPECT_LT(event.xcreatewindow.width, 1280) << event.xcreatewindow.width << "x" << event.xcreatewindow.height;
  }
  EXPECT_GT(windowsMade, 0);
  game.close(w);
  EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
  // The game saved its profile at shut-down: still sealed, still windowed, now with the defaults.
  int rc = -1;
  std::string text = game.run({e2e::tavtoolPath(), "profile", "dump", game.profileFile()}, &rc);
  EXPECT_EQ(rc, 0) << text;
  EXPECT_NE(text.find("\"fullscreen\":0,"), std::string::npos) << text;
  EXPECT_NE(text.find("\"musicvol\":0.5,"), std::string::npos) << text;
}

TEST_F(GameE2E, TamperedProfileIsIgnoredAndTheGameStaysFullScreen) {
  ASSERT_NO_FATAL_FAILURE(start("1280x1024x24", {}, [](const Game& g) {
    // {"fullscreen":0} with a seal that is not its own: the game must not believe it.
    g.tmp().write("data-home/Velkor Games/WendrickVN.per", "{\"fullscreen\":0}0123456789ABCDEF0123456789ABCDEF");
  }));
  Game& game = *m_game;
  ASSERT_TRUE(game.waitFrames(10)) << slurp(game.output());  // long past the root state's options
  WindowInfo w, backdrop;
  ASSERT_TRUE(game.find("name", kTitle, w)) << slurp(game.output());
  ASSERT_TRUE(game.waitForMenu()) << slurp(game.screenFile());
  EXPECT_EQ(w.width, 1280);
  EXPECT_EQ(w.height, 960);
  EXPECT_TRUE(game.find("class", "TAVVELKORBACKDROP", backdrop));
  game.close(w);
  EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
  const std::string ignored = "WARNING: Profile: the profile file is ignored (the seal does not match the text)";
  EXPECT_NE(slurp(game.output()).find(ignored), std::string::npos) << slurp(game.output());
  // The save at shut-down replaced the bad file with the fresh document.
  int rc = -1;
  std::string text = game.run({e2e::tavtoolPath(), "profile", "dump", game.profileFile()}, &rc);
  EXPECT_EQ(rc, 0) << text;
  EXPECT_NE(text.find("\"fullscreen\":1,"), std::string::npos) << text;
}

TEST_F(GameE2E, TheSampleLayerCoversTheWindowAndFramesArePacedToSixtyASecond) {
  ASSERT_NO_FATAL_FAILURE(startToShowcase("1280x1024x24"));
  Game& game = *m_game;
  WindowInfo& w = m_window;
  ASSERT_EQ(w.width, 1280);
  // The sample layer's background picture: the middle of its tile (2, 1) is the logical
  // (640, 384), the window's (800, 480) at 1.25 window pixels per logical one. Its colour is the
  // tile's (150 84 172); the tile's darker rim runs round it. The blend row and the orbiting
  // square (next test) leave these points alone.
  const std::string id = std::to_string(w.id);
  EXPECT_EQ(game.waitForPixel(w, 800, 480, "150 84 172\n"), "150 84 172\n");
  EXPECT_EQ(game.run({TAV_XHELPER_PATH, "pixel", id, "40", "40"}), "214 92 48\n");        // tile (0, 0)
  EXPECT_EQ(game.run({TAV_XHELPER_PATH, "pixel", id, "1240", "920"}), "56 142 196\n");    // tile (3, 2)
  EXPECT_EQ(game.run({TAV_XHELPER_PATH, "pixel", id, "650", "480"}), "75 42 86\n");       // its rim, half as bright
  // The badge over tile (1, 0), rendered into its render target each frame, shows tile (0, 0)'s
  // colour where the main picture is blue: logical (384, 164).
  EXPECT_EQ(game.run({TAV_XHELPER_PATH, "pixel", id, "480", "205"}), "214 92 48\n");

  // At most 60 frames a second (a few more for the clock's granularity), however fast the
  // software renderer is.
  const unsigned first = game.frames();
  const auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  const unsigned last = game.frames();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count() + 0.1;  // file rewrites lag
  EXPECT_LE(last - first, static_cast<unsigned>(seconds * 60.0 + 6.0)) << first << " " << last;
  game.close(w);
  EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
}

// The sample sprites of the data folder reach the top-left tile: the lantern (a numbered image
// sequence) and the wheel (a table over an atlas sub-image), each drawn twice its size about its
// middle. The probes lie on parts that every frame shares: the lantern's dark top bar and the
// wheel's blue rim.
TEST_F(GameE2E, SampleSpritesShowInTheTopRow) {
  auto copySprites = [](const Game& g) {
    withSampleFiles(g, "Common/",
                    {"Sprites/samples.sprite", "Sprites/Lantern/lantern.0000.png", "Sprites/Lantern/lantern.0001.png",
                     "Sprites/Lantern/lantern.0002.png", "Sprites/Lantern/lantern.0003.png", "Sprites/Atlas/sheet.png",
                     "Sprites/Atlas/sheet.atlas", "TexNotFound.PNG"});
  };
  ASSERT_NO_FATAL_FAILURE(startToShowcase("1280x1024x24", {}, copySprites));
  Game& game = *m_game;
  WindowInfo& w = m_window;
  // Window pixels, 1.25 a logical one: the lantern's bar at the logical (576, 68), the wheel's rim
  // at (688, 56).
  struct Probe {
    const char* what;
    int x, y, r, g, b;
  } probes[] = {{"lantern bar", 720, 85, 70, 50, 40}, {"wheel rim", 860, 70, 40, 170, 220}};
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.what);
    const std::string text = game.run({TAV_XHELPER_PATH, "pixel", std::to_string(w.id), std::to_string(p.x), std::to_string(p.y)});
    int r = -1, g = -1, b = -1;
    ASSERT_EQ(std::sscanf(text.c_str(), "%d %d %d", &r, &g, &b), 3) << text;
    EXPECT_NEAR(r, p.r, 6) << text;
    EXPECT_NEAR(g, p.g, 6) << text;
    EXPECT_NEAR(b, p.b, 6) << text;
  }
  EXPECT_EQ(slurp(game.output()).find("no sprite resource"), std::string::npos);
  game.close(w);
  EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
}

// The sample pictures of the data folder (PNG, JPEG, JPEG-2000, TGA and the atlas) reach the
// screen, and the first run leaves one cache file per distinct picture, which the second run
// reads instead of decoding.
TEST_F(GameE2E, SamplePicturesShowAndTheSecondRunReadsThemFromTheCache) {
  XServer x("1280x1024x24");
  ASSERT_FALSE(x.display().empty());
  TempDir shared;
  const std::string cacheHome = shared.file("cache-home");
  const std::string cacheFolder = cacheHome + "/VLR/Cache";
  auto copySamples = [](const Game& g) {
    withSampleFiles(g, "Common/Samples/",
                    {"badge.png", "photo.jpg", "glass.jp2", "stamp.tga", "Atlas/icons.png", "Atlas/icons.atlas"});
  };
  auto cacheFiles = [&cacheFolder]() {
    std::vector<std::string> names;
    if (DIR* dir = opendir(cacheFolder.c_str())) {
      while (dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.') names.push_back(entry->d_name);
      closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
  };
  // Window pixels (1.25 a logical one) inside flat areas of the pictures of the strip at the
  // logical y 340: the photo's sun, the stamp's red band (on the other side of the stamp were its
  // rows left bottom first), the atlas's disc.
  struct Probe {
    const char* what;
    int x, y, r, g, b;
  } probes[] = {{"photo.jpg sun", 370, 475, 255, 214, 90},
                {"stamp.tga band", 652, 447, 200, 40, 50},
                {"icon_disc.png", 785, 445, 240, 200, 40}};
  std::vector<std::string> firstRun;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "first run" : "second run");
    Game game(x, {"XDG_CACHE_HOME=" + cacheHome}, copySamples);
    WindowInfo w;
    ASSERT_TRUE(game.waitFrames(3)) << slurp(game.output());
    ASSERT_TRUE(game.find("name", kTitle, w)) << slurp(game.output());
    ASSERT_TRUE(game.waitForMenu()) << slurp(game.screenFile());
    for (const Probe& p : probes) {
      SCOPED_TRACE(p.what);
      const std::string text = game.run({TAV_XHELPER_PATH, "pixel", std::to_string(w.id), std::to_string(p.x), std::to_string(p.y)});
      int r = -1, g = -1, b = -1;
      ASSERT_EQ(std::sscanf(text.c_str(), "%d %d %d", &r, &g, &b), 3) << text;
      EXPECT_NEAR(r, p.r, 4) << text;
      EXPECT_NEAR(g, p.g, 4) << text;
      EXPECT_NEAR(b, p.b, 4) << text;
    }
    game.close(w);
    EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
    const std::vector<std::string> files = cacheFiles();
    EXPECT_EQ(files.size(), 5u);  // four pictures and the atlas image
    for (const std::string& name : files) EXPECT_EQ(name.size(), 32u) << name;
    if (run == 0) {
      firstRun = files;
      EXPECT_NE(slurp(game.output()).find("(96 x 72 x 32)"), std::string::npos);  // the TGA was decoded
    } else {
      EXPECT_EQ(files, firstRun);
      EXPECT_EQ(slurp(game.output()).find("(96 x 72 x 32)"), std::string::npos);  // read from the cache
    }
  }
}

namespace {

// The whole of a sound as the engine's decoders give it (interleaved 16-bit samples).
std::vector<int16_t> decodeSound(const std::string& bytes) {
  const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
  AudioMusicStreamer::MemorySource source(data, bytes.size());
  std::unique_ptr<AudioMusicStreamer::StreamReader> reader(AudioMusicStreamer::StreamReader::createFor(data, bytes.size()));
  std::vector<int16_t> out;
  if (!reader->open(source)) return out;
  int32_t loops = 0;
  for (;;) {
    size_t got = 4096;
    const int16_t* p = reader->fetch(source, got, loops);
    if (!p) break;
    out.insert(out.end(), p, p + got / 2);
    reader->consume(got);
  }
  return out;
}

// The captured output so far (16-bit stereo at 22050 Hz).
std::vector<int16_t> capturedSamples(const std::string& file) {
  const std::string bytes = slurp(file);
  std::vector<int16_t> samples(bytes.size() / 2);
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

// Waits until the capture holds `seconds` more of sound than `from` samples.
bool waitForAudio(const std::string& file, size_t from, double seconds, int timeoutMs = kGameDeadlineMs) {
  const size_t want = from * 2 + size_t(seconds * 22050) * 4;
  auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < end) {
    if (slurp(file).size() >= want) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool silentFrom(const std::vector<int16_t>& samples, size_t from) {
  for (size_t i = from; i < samples.size(); ++i)
    if (samples[i] != 0) return false;
  return true;
}

}  // namespace

TEST_F(GameE2E, TheMenuMusicPlaysAtTheAppliedVolumeAndPausesWhileTheFocusIsLost) {
  TempDir capture;
  const std::string audio = capture.file("audio.raw");
  // The disk driver writes a buffer every 10 ms: faster than real time, never behind it.
  ASSERT_NO_FATAL_FAILURE(startToShowcase("1280x1024x24", {"SDL_DISKAUDIOFILE=" + audio, "SDL_DISKAUDIODELAY=10"}, withSampleSounds));
  Game& game = *m_game;
  WindowInfo& w = m_window;
  ASSERT_TRUE(waitForAudio(audio, 0, 7.0)) << slurp(game.output());

  // The theme loops with a two-second fade-in; after it every sample is the theme's at the
  // music volume the root state applied, 0.5: (x * 16384) >> 15.
  const std::vector<int16_t> theme = decodeSound(slurp(std::string(TAV_DATA_DIR) + "/Sound/Theme.ogg"));
  ASSERT_GT(theme.size(), 22050u * 2);
  std::vector<int16_t> heard = capturedSamples(audio);
  size_t start = 0;
  while (start < heard.size() && heard[start] == 0) ++start;
  ASSERT_LT(start, heard.size()) << "no music";
  start &= ~size_t(1);
  const size_t window = 512;  // 256 frames
  int matched = 0, windows = 0;
  for (double t = 2.5; t <= 5.0; t += 0.25) {
    const size_t at = start + size_t(t * 22050) * 2;
    ASSERT_LE(at + window, heard.size());
    ++windows;
    for (size_t offset = 0; offset + window <= theme.size(); offset += 2) {
      bool same = true;
      for (size_t i = 0; i < window && same; ++i) same = heard[at + i] == int16_t((theme[offset + i] * 16384) >> 15);
      if (same) {
        ++matched;
        break;
      }
    }
  }
  // A window may span the loop's boundary (an empty buffer between two passes).
  EXPECT_GE(matched, windows - 2) << matched << " of " << windows << " windows match the theme at half volume";

  // Losing the focus (a minimise) pauses the music: silence once the queued buffers have played.
  game.run({TAV_XHELPER_PATH, "unmap", std::to_string(w.id)});
  size_t mark = capturedSamples(audio).size();
  ASSERT_TRUE(waitForAudio(audio, mark, 2.0));
  mark = capturedSamples(audio).size();
  ASSERT_TRUE(waitForAudio(audio, mark, 1.0));
  EXPECT_TRUE(silentFrom(capturedSamples(audio), mark)) << "the music still plays without the focus";
  // Regaining it resumes the music.
  game.run({TAV_XHELPER_PATH, "map", std::to_string(w.id)});
  ASSERT_TRUE(game.waitFrames(game.frames() + 2)) << slurp(game.output());
  mark = capturedSamples(audio).size();
  ASSERT_TRUE(waitForAudio(audio, mark, 1.0));
  EXPECT_FALSE(silentFrom(capturedSamples(audio), mark)) << "the music did not come back";
  game.close(w);
  EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
}

namespace {

// The game's window as it is now: the game makes a new one when it changes its video mode (a
// profile's windowed mode, say), so the window found earlier may be gone.
bool takeShot(const Game& game, const WindowInfo& w, Shot& shot) {
  const std::string path = game.tmp().file("shot.ppm");
  WindowInfo now = w;
  game.find("name", kTitle, now);
  int rc = -1;
  game.run({TAV_XHELPER_PATH, "shot", std::to_string(now.id), path}, &rc);
  return rc == 0 && shot.load(path);
}

// The middle of the magenta square in logical units; false when none is seen.
bool orbitCentre(const Shot& shot, double& x, double& y) {
  double sx = 0, sy = 0;
  long n = 0;
  for (int py = 0; py < shot.height; ++py)
    for (int px = 0; px < shot.width; ++px) {
      const unsigned char* p = shot.at(px, py);
      if (p[0] == 255 && p[1] == 0 && p[2] == 255) {
        sx += px;
        sy += py;
        ++n;
      }
    }
  if (n < 100) return false;
  x = sx / n / 1.25;
  y = sy / n / 1.25;
  return true;
}
}  // namespace

TEST_F(GameE2E, TheSampleLayerShowsTheBlendRowAndASquareCirclingThroughItsAnimatedParent) {
  ASSERT_NO_FATAL_FAILURE(startToShowcase("1280x1024x24", {}, [](const Game& g) {
    g.tmp().write("gamedata/Common/animations.xml", slurp(TAV_SOURCE_DIR "/data/Common/animations.xml"));
  }));
  Game& game = *m_game;
  WindowInfo& w = m_window;
  ASSERT_EQ(w.width, 1280);

  // Six rectangles of (60 200 240) at alpha 160 in the blend modes 0 to 5, left to right, over
  // the bottom row of tiles; each sampled 20 logical units in from its left edge at y 600.
  // Mode 2 keeps the state of the mode 1 rectangle before it.
  struct Sample {
    int x;
    int background[3];
    int mode;
  };
  const Sample samples[] = {{60, {150, 84, 172}, 0},  {220, {150, 84, 172}, 1}, {380, {232, 232, 220}, 2},
                            {540, {214, 92, 48}, 3},  {700, {214, 92, 48}, 4},  {860, {56, 142, 196}, 5}};
  const int source[3] = {60, 200, 240};
  const double alpha = 160.0 / 255.0;
  Shot shot;
  auto end = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
  bool drawn = false;
  while (!drawn && Clock::now() < end) {
    // The first frames may still be on their way.
    drawn = takeShot(game, w, shot) && shot.width == 1280 && shot.height > 480 && shot.at(800, 480)[0] == 150 &&
            shot.at(800, 480)[1] == 84 && shot.at(800, 480)[2] == 172;
    if (!drawn) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(drawn) << slurp(game.output());
  for (const Sample& s : samples) {
    const unsigned char* got = shot.at(static_cast<int>(s.x * 1.25), 750);
    for (int c = 0; c < 3; ++c) {
      const double d = s.background[c], src = source[c];
      double want = d;
      switch (s.mode) {
        case 0: want = src * alpha + d * (1 - alpha); break;
        case 1:
        case 2: want = d + src * alpha; break;
        case 3: want = src * d / 255.0; break;
        case 4: want = src + d; break;
        case 5: want = src * d / 255.0 + d * (1 - alpha); break;
      }
      want = std::min(255.0, want);
      EXPECT_NEAR(got[c], want, 3.0) << "mode " << s.mode << " channel " << c;
    }
  }

  // The square circles (832, 224) at radius 96 as "spin" turns its parent: two pictures some
  // frames apart show it at two places on that circle.
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  ASSERT_TRUE(orbitCentre(shot, x0, y0));
  EXPECT_NEAR(std::hypot(x0 - 832, y0 - 224), 96.0, 4.0) << x0 << " " << y0;
  bool moved = false;
  end = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
  while (!moved && Clock::now() < end) {
    const unsigned frames = game.frames();
    ASSERT_TRUE(game.waitFrames(frames + 5)) << slurp(game.output());
    Shot later;
    ASSERT_TRUE(takeShot(game, w, later));
    ASSERT_TRUE(orbitCentre(later, x1, y1));
    EXPECT_NEAR(std::hypot(x1 - 832, y1 - 224), 96.0, 4.0) << x1 << " " << y1;
    moved = std::hypot(x1 - x0, y1 - y0) > 10.0;
  }
  EXPECT_TRUE(moved) << x0 << " " << y0 << " / " << x1 << " " << y1;
  game.close(w);
  EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
}

// The sample effects in the middle-right tile: the photo drawn as a waving mesh and the fountain
// of orange sparks beside it.
TEST_F(GameE2E, TheSampleLayerShowsTheMeshAndTheSparks) {
  ASSERT_NO_FATAL_FAILURE(startToShowcase("1280x1024x24", {}, [](const Game& g) {
    withSampleFiles(g, "Common/",
                    {"Effects/sparkles.psi", "Effects/sparkles.png", "Effects/grid.geom", "Samples/photo.jpg"});
    withIntroState(g);
  }));
  Game& game = *m_game;
  WindowInfo& w = m_window;
  ASSERT_EQ(w.width, 1280);
  // The mesh covers the logical (814 .. 936, 368 .. 496); the tile under it is (232 232 220).
  // The photo's sea (blue) fills the lower part of the grid: logical (872, 470). Sparks: pixels
  // far more red than blue, right of the mesh over the same tile.
  const auto isTile = [](const unsigned char* p) { return p[0] == 232 && p[1] == 232 && p[2] == 220; };
  Shot shot;
  int sparks = 0;
  bool sea = false;
  auto end = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
  while ((sparks < 20 || !sea) && Clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!takeShot(game, w, shot) || shot.width != 1280 || shot.height < 640) continue;
    const unsigned char* p = shot.at(static_cast<int>(872 * 1.25), static_cast<int>(470 * 1.25));
    sea = p[2] > p[0] + 40;
    sparks = 0;
    for (int y = 300; y < 508; ++y)
      for (int xx = 946; xx < 1020; ++xx) {
        const unsigned char* q = shot.at(static_cast<int>(xx * 1.25), static_cast<int>(y * 1.25));
        if (!isTile(q) && q[0] >= 200 && q[0] >= q[2] + 60) ++sparks;
      }
  }
  EXPECT_TRUE(sea) << slurp(game.output());
  EXPECT_GE(sparks, 20);
  // Away from both, the tile shows as it is.
  EXPECT_TRUE(isTile(shot.at(static_cast<int>(790 * 1.25), static_cast<int>(470 * 1.25))));
  game.close(w);
  EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
}

// The sample movies play in the lower half of the top-right tile: the opaque one changes from
// picture to picture, and the alpha movie's transparent corner shows the tile beneath while the
// middle of its disc shows the movie.
TEST_F(GameE2E, TheSampleLayerPlaysTheOpaqueAndTheAlphaMovie) {
  ASSERT_NO_FATAL_FAILURE(startToShowcase("1280x1024x24", {}, [](const Game& g) {
    withSampleFiles(g, "Common/", {"Samples/Movies/loop.m4v", "Samples/Movies/alpha.m4v"});
    withIntroState(g);
  }));
  Game& game = *m_game;
  WindowInfo& w = m_window;
  const auto at = [](const Shot& shot, int lx, int ly) {
    const unsigned char* p = shot.at(static_cast<int>(lx * 1.25), static_cast<int>(ly * 1.25));
    return std::vector<int>{p[0], p[1], p[2]};
  };
  Shot shot;
  std::vector<std::vector<int>> looks;  // the opaque movie's middle, one entry a distinct picture
  bool cornerIsTile = false, discIsMovie = false;
  std::vector<int> lastCorner, lastTile;
  auto end = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
  while ((looks.size() < 3 || !cornerIsTile || !discIsMovie) && Clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!takeShot(game, w, shot) || shot.width != 1280 || shot.height < 640) continue;
    const std::vector<int> middle = at(shot, 848, 200);
    if (looks.empty() || looks.back() != middle) looks.push_back(middle);
    const std::vector<int> tile = at(shot, 1004, 156);  // beside the alpha movie, same tile
    // The coded alpha is near 0 there, not exactly: the tile shows through almost unchanged.
    const std::vector<int> corner = at(shot, 906, 154);
    bool close = true;
    for (int c = 0; c < 3; ++c) close = close && std::abs(corner[c] - tile[c]) <= 16;
    cornerIsTile = cornerIsTile || close;
    if (!cornerIsTile) lastCorner = corner, lastTile = tile;
    discIsMovie = discIsMovie || at(shot, 952, 200) != tile;
  }
  EXPECT_GE(looks.size(), 3u) << slurp(game.output());
  EXPECT_TRUE(cornerIsTile) << lastCorner[0] << " " << lastCorner[1] << " " << lastCorner[2] << " vs " << lastTile[0]
                            << " " << lastTile[1] << " " << lastTile[2];
  EXPECT_TRUE(discIsMovie);
  game.close(w);
  EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
}

// The engine's located log lines are debugger output: they reach the program's stderr only when
// TAV_DEBUG_OUTPUT asks for them, and then name each source file by its path in the project.
TEST_F(GameE2E, DebuggerOutputOnlyWhenAskedNamingFilesInTheProject) {
  XServer x("1280x1024x24");
  ASSERT_FALSE(x.display().empty());
  const std::string located = "engine/files/ResourceManager.cpp(";
  for (const char* asked : {"0", "1"}) {
    SCOPED_TRACE(asked);
    Game game(x, {std::string("TAV_DEBUG_OUTPUT=") + asked});
    WindowInfo w;
    ASSERT_TRUE(game.waitFrames(0)) << slurp(game.output());
    ASSERT_TRUE(game.find("name", kTitle, w)) << slurp(game.output());
    ASSERT_TRUE(game.waitForMenu()) << slurp(game.screenFile());
    game.close(w);
    ASSERT_EQ(game.exitCode(), 0) << slurp(game.output());
    std::string out = slurp(game.output());
    if (std::string(asked) == "0") {
      EXPECT_EQ(out.find(".cpp("), std::string::npos) << out;
      continue;
    }
    EXPECT_TRUE(out.rfind(located, 0) == 0 || out.find("\n" + located) != std::string::npos) << out;
    EXPECT_EQ(out.find(TAV_SOURCE_DIR), std::string::npos) << out;
    EXPECT_EQ(out.find("../"), std::string::npos) << out;
  }
}

TEST_F(GameE2E, AfterStartUpTheFactoryMakesTheSceneClassesByName) {
  // A relative name is a file in the game's test folder.
  ASSERT_NO_FATAL_FAILURE(start("1280x1024x24", {"TAV_TEST_CLASS_LOG=classes.log"}));
  Game& game = *m_game;
  const std::string classLog = game.tmp().file("classes.log");
  WindowInfo w;
  ASSERT_TRUE(game.find("name", kTitle, w)) << slurp(game.output());
  ASSERT_TRUE(game.waitForMenu()) << slurp(game.screenFile());
  ASSERT_TRUE(game.waitFor(classLog, "StateGameBase")) << slurp(game.output());
  EXPECT_EQ(slurp(classLog),
            "ActorBase made\nActorBase2D made\nActorBiped made\nActorScript made\nCameraBase made\n"
            "CameraFollow made\nControllerBase made\nControllerBiped made\nStateGameBase none\n");
  game.close(w);
  EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
}

namespace {

// Pixels of the shot inside the rectangle that the test accepts.
template <class Accept>
int countPixels(const Shot& shot, int x0, int y0, int x1, int y1, Accept accept) {
  int n = 0;
  for (int y = y0; y < y1 && y < shot.height; ++y)
    for (int x = x0; x < x1 && x < shot.width; ++x) n += accept(shot.at(x, y)) ? 1 : 0;
  return n;
}

}  // namespace

TEST_F(GameE2E, TheSampleTextsShowInAWindowedGame) {
  int sealExit = -1;
  ASSERT_NO_FATAL_FAILURE(start("1280x1024x24", {}, [&](const Game& g) {
    withSampleFiles(g, "Common/Fonts/", {"fonts.font", "DejaVuSans.ttf", "DejaVuSansMono.ttf"});
    // A windowed profile: the game opens its 1024 by 768 window at once. (The texture fonts'
    // rebuild in a new OpenGL context is checked by the text actor's tests, which draw before
    // and after a new window, and the texts after a switch by the Options popup's test.)
    g.tmp().write("profile.json", "{\"fullscreen\":0}");
    g.tmp().mkdirs("data-home/Velkor Games");
    pid_t pid = spawn({e2e::tavtoolPath(), "profile", "seal", g.tmp().file("profile.json"), g.profileFile()}, {},
                      g.tmp().file("seal.txt").c_str());
    sealExit = pid > 0 ? waitExit(pid, 30000) : -1;
  }));
  Game& game = *m_game;
  ASSERT_EQ(sealExit, 0);
  WindowInfo w;
  bool windowed = false;
  auto end = Clock::now() + std::chrono::seconds(30);
  while (!windowed && Clock::now() < end) {
    windowed = game.find("name", kTitle, w) && w.width == 1024 && w.height == 768;
    if (!windowed) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(windowed) << slurp(game.output());
  ASSERT_TRUE(game.waitForMenu()) << slurp(game.screenFile());

  // The white title (a texture font) across the top-left tile, the pale yellow paragraph below
  // it and the pale green monospaced line at the tile's bottom right, at the window's scale 1.
  // The tile is (214, 92, 48): a green channel of 200 or more is text. The paragraph's small
  // glyphs are mostly edge pixels blended with the tile, so it is found by that alone.
  auto white = [](const unsigned char* p) { return p[0] >= 243 && p[1] >= 243 && p[2] >= 243; };
  auto yellow = [](const unsigned char* p) { return p[1] >= 200 && p[2] >= 100; };
  auto green = [](const unsigned char* p) {
    return std::abs(p[0] - 200) <= 12 && p[1] >= 243 && std::abs(p[2] - 200) <= 12;
  };
  int title = 0, paragraph = 0, mono = 0;
  Shot shot;
  end = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < end) {
    const unsigned frames = game.frames();
    ASSERT_TRUE(game.waitFrames(frames + 2)) << slurp(game.output());
    ASSERT_TRUE(takeShot(game, w, shot));
    title = countPixels(shot, 8, 8, 300, 44, white);
    paragraph = countPixels(shot, 8, 50, 250, 130, yellow);
    mono = countPixels(shot, 120, 220, 252, 248, green);
    if (title > 150 && paragraph > 150 && mono > 40) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_GT(title, 150) << slurp(game.output());
  EXPECT_GT(paragraph, 150);
  EXPECT_GT(mono, 40);
  // Nothing of those colours where no text is: the middle of the top-left tile.
  EXPECT_EQ(countPixels(shot, 20, 150, 230, 200, white), 0);
  game.close(w);
  EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
}

// The sample data's first UI screen: a click on the hot spot reaches its "stylusTap" handler,
// which switches the layer, and the other layer's panel shows.
TEST_F(GameE2E, AClickOnTheSampleHotSpotSwitchesTheUIScreen) {
  ASSERT_NO_FATAL_FAILURE(startToShowcase("1024x768x24", {}, [](const Game& g) {
    g.tmp().write("gamedata/Common/UI/SampleState.xml",
                  slurp(std::string(TAV_DATA_DIR) + "/Common/UI/SampleState.xml"));
    withIntroState(g);
  }));
  Game& game = *m_game;
  WindowInfo& w = m_window;
  ASSERT_EQ(w.width, 1024);
  // The hot spot covers the logical (64, 288) to (224, 448); the game layer's panel is red.
  ASSERT_EQ(game.waitForPixel(w, 144, 368, "230 40 40\n"), "230 40 40\n") << slurp(game.output());
  // Input counts from the UI's tenth update on.
  ASSERT_TRUE(game.waitFrames(game.frames() + 12)) << slurp(game.output());
  game.run({"xdotool", "mousemove", std::to_string(w.x + 144), std::to_string(w.y + 368)});
  game.run({"xdotool", "click", "1"});
  ASSERT_TRUE(game.waitFor(game.inputLog(), "ui tapped frame ")) << slurp(game.inputLog());
  // The pump queued the release after frame `queued`; frame queued + 1 delivers it to the UI
  // manager, which queues a UI event; frame queued + 2 hands that to the hot spot as a tap.
  const std::string log = slurp(game.inputLog());
  const size_t up = log.find("stylus 1 1 144 368 frame ");
  ASSERT_NE(up, std::string::npos) << log;
  const unsigned queued = std::strtoul(log.c_str() + up + std::strlen("stylus 1 1 144 368 frame "), nullptr, 10);
  const size_t tap = log.find("ui tapped frame ");
  const unsigned tapped = std::strtoul(log.c_str() + tap + std::strlen("ui tapped frame "), nullptr, 10);
  EXPECT_EQ(tapped, queued + 2) << log;
  // The "second" layer's green panel replaces the red one.
  EXPECT_EQ(game.waitForPixel(w, 144, 368, "40 200 60\n"), "40 200 60\n") << slurp(game.output());
  game.close(w);
  EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
}

// The sample screen's sprite buttons: a click on a button's transparent corner takes no press;
// a click on its plate shows the pressed look, whose animation event runs the button's handler
// ("buttonDone" logged, then the layer switch: the green panel shows).
TEST_F(GameE2E, ASampleButtonAnswersAClickOnItsPlateButNotOnItsTransparentCorner) {
  ASSERT_NO_FATAL_FAILURE(startToShowcase("1024x768x24", {}, [](const Game& g) {
    withSampleFiles(g, "Common/",
                    {"UI/SampleState.xml", "UI/SampleStrings.str", "Sprites/button.sprite", "Sprites/button.png",
                     "Fonts/fonts.font", "Fonts/DejaVuSans.ttf", "Fonts/DejaVuSansMono.ttf"});
    withIntroState(g);
  }));
  Game& game = *m_game;
  WindowInfo& w = m_window;
  ASSERT_EQ(w.width, 1024);
  // The "Play" plate (160 by 48 about (128, 716)) at rest, above its caption; the red panel.
  ASSERT_EQ(game.waitForPixel(w, 128, 700, "40 142 192\n"), "40 142 192\n") << slurp(game.output());
  ASSERT_EQ(game.waitForPixel(w, 144, 368, "230 40 40\n"), "230 40 40\n") << slurp(game.output());
  // The white texts: three lines on the orange tile (string table, literal, missing key) and
  // the marquee on the blue one, nothing of it outside its clip (x 792 to 1004).
  auto white = [](const unsigned char* p) { return p[0] >= 200 && p[1] >= 200 && p[2] >= 200; };
  Shot shot;
  ASSERT_TRUE(takeShot(game, w, shot));
  EXPECT_GT(countPixels(shot, 530, 682, 750, 702, white), 60);
  EXPECT_GT(countPixels(shot, 530, 706, 750, 726, white), 60);
  EXPECT_GT(countPixels(shot, 530, 730, 750, 750, white), 60);
  EXPECT_GT(countPixels(shot, 792, 704, 1004, 728, white), 60);
  EXPECT_EQ(countPixels(shot, 1006, 704, 1020, 728, white), 0);
  // Input counts from the UI's tenth update on.
  ASSERT_TRUE(game.waitFrames(game.frames() + 12)) << slurp(game.output());
  auto click = [&](int x, int y) {
    game.run({"xdotool", "mousemove", std::to_string(w.x + x), std::to_string(w.y + y)});
    game.run({"xdotool", "click", "1"});
  };
  // The plate's top-left texel is transparent: inside the button's border, outside its picture.
  click(49, 693);
  ASSERT_TRUE(game.waitFor(game.inputLog(), "stylus 1 1 49 693 frame ")) << slurp(game.inputLog());
  const std::string before = slurp(game.inputLog());
  const size_t up = before.find("stylus 1 1 49 693 frame ");
  const unsigned queued = std::strtoul(before.c_str() + up + std::strlen("stylus 1 1 49 693 frame "), nullptr, 10);
  // Long enough for a pressed look (twelve frames at 30 a second) to have run out.
  ASSERT_TRUE(game.waitFrames(queued + 40)) << slurp(game.output());
  EXPECT_EQ(slurp(game.inputLog()).find("ui buttonDone"), std::string::npos) << slurp(game.inputLog());
  EXPECT_EQ(game.waitForPixel(w, 144, 368, "230 40 40\n"), "230 40 40\n");
  // The plate itself.
  click(128, 700);
  ASSERT_TRUE(game.waitFor(game.inputLog(), "ui buttonDone play frame ")) << slurp(game.inputLog());
  EXPECT_EQ(game.waitForPixel(w, 144, 368, "40 200 60\n"), "40 200 60\n") << slurp(game.output());
  EXPECT_EQ(slurp(game.inputLog()).find("ui tapped"), std::string::npos) << "the hot spot was not touched";
  game.close(w);
  EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
}

// The sample UI screen's effect and movie actors: the burst of pale blue particles shows over the
// purple tile; once it is over, a press there falls through the effect (no live particle under
// it) to the hot spot beneath, which restarts it; a press on the live particles then restarts it
// from the effect itself. Beside it the movie actor plays the sample movie.
TEST_F(GameE2E, TheSampleUIScreenRestartsItsEffectOnAClickAndPlaysItsMovie) {
  ASSERT_NO_FATAL_FAILURE(startToShowcase("1024x768x24", {}, [](const Game& g) {
    withSampleFiles(g, "Common/",
                    {"UI/SampleState.xml", "Effects/burst.psi", "Effects/sparkles.png", "Samples/Movies/loop.m4v"});
    withIntroState(g);
  }));
  Game& game = *m_game;
  WindowInfo& w = m_window;
  ASSERT_EQ(w.width, 1024);
  // The burst and its hot spot cover the logical (652, 396) to (748, 492); the movie (536, 396)
  // to (632, 492), over the purple tile.
  auto particle = [](const unsigned char* p) { return p[1] >= 140 && p[2] >= 200; };
  auto particles = [&](Shot& shot) {
    return takeShot(game, w, shot) && shot.width == 1024 ? countPixels(shot, 652, 396, 748, 492, particle) : -1;
  };
  // The movie changes from picture to picture (the first burst may be over before the first
  // picture is taken on a busy machine: the restarted one is looked for below).
  Shot shot;
  std::vector<std::vector<int>> looks;  // the movie's middle, one entry a distinct picture
  auto end = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
  while (looks.size() < 3 && Clock::now() < end) {
    if (takeShot(game, w, shot) && shot.width == 1024) {
      const unsigned char* p = shot.at(584, 444);
      const std::vector<int> middle{p[0], p[1], p[2]};
      if (looks.empty() || looks.back() != middle) looks.push_back(middle);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_GE(looks.size(), 3u) << slurp(game.output());
  // The burst ends: no particle is left, faint ones included, and the box shows the bare tile.
  auto drawn = [&](Shot& shot) {
    if (!takeShot(game, w, shot) || shot.width != 1024) return -1;
    const unsigned char* tile = shot.at(560, 300);
    return countPixels(shot, 652, 396, 748, 492, [tile](const unsigned char* p) { return std::memcmp(p, tile, 3) != 0; });
  };
  end = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
  while (drawn(shot) != 0 && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_EQ(drawn(shot), 0);
  // Input counts from the UI's tenth update on.
  ASSERT_TRUE(game.waitFrames(game.frames() + 12)) << slurp(game.output());
  game.run({"xdotool", "mousemove", std::to_string(w.x + 700), std::to_string(w.y + 444)});
  game.run({"xdotool", "click", "1"});
  ASSERT_TRUE(game.waitFor(game.inputLog(), "ui restart spot frame ")) << slurp(game.inputLog());
  // The burst shows again; a press on it now reaches the effect.
  end = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
  while (particles(shot) < 30 && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_GE(particles(shot), 30) << slurp(game.output());
  game.run({"xdotool", "click", "1"});
  ASSERT_TRUE(game.waitFor(game.inputLog(), "ui restart particles frame ")) << slurp(game.inputLog());
  EXPECT_EQ(slurp(game.inputLog()).find("ui restart particles"), slurp(game.inputLog()).rfind("ui restart")) << slurp(game.inputLog());
  game.close(w);
  EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
}

// The root state applies the gamma option of a sealed profile: 0.75 asks the display for the
// exponent 2 g - 1 = 0.5, a ramp other than the saved one; closing restores the saved ramp.
TEST_F(GameE2E, TheProfilesGammaOptionReachesTheDisplay) {
  int sealExit = -1;
  ASSERT_NO_FATAL_FAILURE(start("1280x1024x24", {}, [&](const Game& g) {
    g.tmp().write("profile.json", "{\"gamma\":0.75}");
    g.tmp().mkdirs("data-home/Velkor Games");
    pid_t pid = spawn({e2e::tavtoolPath(), "profile", "seal", g.tmp().file("profile.json"), g.profileFile()}, {},
                      g.tmp().file("seal.txt").c_str());
    sealExit = pid > 0 ? waitExit(pid, kToolDeadlineMs) : -1;
  }));
  Game& game = *m_game;
  ASSERT_EQ(sealExit, 0);
  WindowInfo w;
  ASSERT_TRUE(game.waitFrames(3)) << slurp(game.output());
  ASSERT_TRUE(game.find("name", kTitle, w)) << slurp(game.output());
  ASSERT_TRUE(game.waitForMenu()) << slurp(game.screenFile());
  EXPECT_TRUE(game.waitFor(game.gammaLog(), "get\nset other\n")) << slurp(game.gammaLog());
  game.close(w);
  EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
  const std::string gamma = slurp(game.gammaLog());
  ASSERT_GE(gamma.size(), 10u);
  EXPECT_EQ(gamma.substr(gamma.size() - 10), "set saved\n") << gamma;
}

// A press that nothing on the screen handles sounds one of the five click sounds (at the effects
// volume the root state applied, 0.5) a fifth of a second later; before it, all is silent.
TEST_F(GameE2E, AClickOnNothingSoundsAClick) {
  TempDir capture;
  const std::string audio = capture.file("audio.raw");
  ASSERT_NO_FATAL_FAILURE(start("1024x768x24", {"SDL_DISKAUDIOFILE=" + audio, "SDL_DISKAUDIODELAY=10"}, [](const Game& g) {
    for (int n = 1; n <= 5; ++n) {
      const std::string name = "Sound/Click" + std::to_string(n) + ".wav";
      g.tmp().write("gamedata/" + name, slurp(std::string(TAV_DATA_DIR) + "/" + name));
    }
    // A main menu with nothing to press.
    g.tmp().write("gamedata/States/MainMenuPart1.xml",
                  "<TAV><UIManager id=\"MainMenu\"><UILayer id=\"GameLayer\" visible=\"true\"/></UIManager></TAV>\n");
  }));
  Game& game = *m_game;
  WindowInfo w;
  ASSERT_TRUE(game.waitFrames(3)) << slurp(game.output());
  ASSERT_TRUE(game.find("name", kTitle, w)) << slurp(game.output());
  ASSERT_TRUE(game.waitForMainMenu()) << slurp(game.screenFile());
  ASSERT_TRUE(game.waitFrames(game.frames() + 12)) << slurp(game.output());
  const size_t before = capturedSamples(audio).size();
  EXPECT_TRUE(silentFrom(capturedSamples(audio), 0)) << "sound before the click";
  game.run({"xdotool", "mousemove", std::to_string(w.x + 1000), std::to_string(w.y + 20)});
  game.run({"xdotool", "click", "1"});
  ASSERT_TRUE(game.waitFor(game.inputLog(), "listener up 1 1000 20")) << slurp(game.inputLog());
  ASSERT_TRUE(waitForAudio(audio, before, 0.3)) << slurp(game.output());
  const std::vector<int16_t> heard = capturedSamples(audio);
  int peak = 0;
  for (size_t i = before; i < heard.size(); ++i) peak = std::max(peak, std::abs(int(heard[i])));
  // The loudest sample is one click's peak scaled by the volume, (x * 16384) >> 15.
  int lowest = 1 << 16, highest = 0;
  for (int n = 1; n <= 5; ++n) {
    const std::vector<int16_t> click = decodeSound(slurp(std::string(TAV_DATA_DIR) + "/Sound/Click" + std::to_string(n) + ".wav"));
    ASSERT_FALSE(click.empty());
    int clickPeak = 0;
    for (int16_t v : click) clickPeak = std::max(clickPeak, std::abs(int(v)));
    lowest = std::min(lowest, (clickPeak * 16384) >> 15);
    highest = std::max(highest, (clickPeak * 16384) >> 15);
  }
  EXPECT_GE(peak, lowest - 1) << "no click heard at half volume";
  EXPECT_LE(peak, highest + 1) << "more than a click at half volume";
  game.close(w);
  EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
}

// The sample's name field, then its on-screen keyboard, in one run: both start from the intro's
// game layer with the name field holding the focus. The game runs with no locale set, as on a
// fresh machine.
TEST_F(GameE2E, TheSampleNameFieldTakesTypedAccentedAndCyrillicLettersAndTheOnScreenKeyboardTypesItsClickedKeys) {
  ASSERT_NO_FATAL_FAILURE(startToShowcase("1024x768x24", localeVariables(), [](const Game& g) {
    withSampleFiles(g, "Common/",
                    {"UI/SampleState.xml", "Fonts/fonts.font", "Fonts/DejaVuSans.ttf", "Fonts/DejaVuSansMono.ttf"});
    withIntroState(g);
  }));
  Game& game = *m_game;
  WindowInfo& w = m_window;
  // The intro's game layer is up (its red panel shows); its name field holds the focus.
  ASSERT_EQ(game.waitForPixel(w, 144, 368, "230 40 40\n"), "230 40 40\n") << slurp(game.output());
  ASSERT_TRUE(game.waitFrames(game.frames() + 12)) << slurp(game.output());
  game.run({"xdotool", "mousemove", std::to_string(w.x + 700), std::to_string(w.y + 300)});
  int bound = -1;
  game.run({TAV_XHELPER_PATH, "bind", "eacute", "Cyrillic_ZHE"}, &bound);
  ASSERT_EQ(bound, 0);
  // SDL reports each character in the key event; é and Ж reach the field whole.
  game.run({"xdotool", "type", "--delay", "120", "A\xC3\xA9 \xD0\x96"});
  EXPECT_TRUE(game.waitFor(game.inputLog(), "ui text name A\xC3\xA9 \xD0\x96\n")) << slurp(game.inputLog());
  game.run({"xdotool", "key", "BackSpace"});
  EXPECT_TRUE(game.waitFor(game.inputLog(), "ui text name A\xC3\xA9 \n")) << slurp(game.inputLog());

  // The on-screen keyboard types its clicked keys into KBText.
  ASSERT_EQ(game.waitForPixel(w, 144, 368, "230 40 40\n"), "230 40 40\n") << slurp(game.output());
  const auto click = [&](int x, int y) {
    game.run({"xdotool", "mousemove", std::to_string(w.x + x), std::to_string(w.y + y)});
    game.run({"xdotool", "click", "1"});
  };
  // The "Keyboard" key switches to the keyboard layer: its key caps show.
  click(720, 540);
  ASSERT_EQ(game.waitForPixel(w, 206, 500, "70 72 96\n"), "70 72 96\n") << slurp(game.output());
  // Each key is typed by the "action" its tap raises; the next click waits for it.
  const auto typed = [&]() {
    const std::string log = slurp(game.inputLog());
    size_t count = 0;
    for (size_t at = log.find("ui kbtext "); at != std::string::npos; at = log.find("ui kbtext ", at + 1)) ++count;
    return count;
  };
  const auto press = [&](int x, int y) {
    const size_t before = typed();
    click(x, y);
    const auto end = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
    while (typed() == before && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(30));
  };
  press(224, 614);  // shift
  press(512, 566);  // h
  press(560, 518);  // i
  EXPECT_TRUE(game.waitFor(game.inputLog(), "ui kbtext Hi\n")) << slurp(game.inputLog());
  press(224, 662);  // special: "e" types ô
  press(320, 518);
  EXPECT_TRUE(game.waitFor(game.inputLog(), "ui kbtext Hi\xC3\xB4\n")) << slurp(game.inputLog());
  press(800, 470);  // backspace
  EXPECT_EQ(slurp(game.inputLog()).rfind("ui kbtext Hi\n"), slurp(game.inputLog()).rfind("ui kbtext ")) << slurp(game.inputLog());
  // "OK" returns to the first layer.
  click(800, 662);
  EXPECT_EQ(game.waitForPixel(w, 144, 368, "230 40 40\n"), "230 40 40\n") << slurp(game.output());
  game.close(w);
  EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
}

// The showcase program's furniture: the in-game cursor at the pointer, a tooltip while the pointer is
// over a button, the "Open a page" button pushing the sample page (its framed panel) over the
// showcase, whose "Back" pops it, and "Quit" opening the exit popup, whose "Yes" ends the program
// with exit code 0.
TEST_F(GameE2E, TheMenuPushesAPageAndPopsItAndItsExitPopupEndsTheGame) {
  ASSERT_NO_FATAL_FAILURE(startToShowcase("1024x768x24", {}, [](const Game& g) {
    for (const std::string name :
         {"States/SampleShowcase.xml", "States/SamplePage.xml", "States/ExitScreen.xml", "Common/UI/SampleState.xml", "Common/UI/SampleStrings.str",
          "Loc/US/txtUI/menu.str", "Loc/US/txtUI/screens.str", "Common/UI/Furniture.xml", "Common/UI/furniture.sprite",
          "Common/UI/panel_exit.png", "Common/UI/panel_result.png", "Common/UI/cursor.png", "Common/UI/torch.png",
          "Common/UI/glow.png", "Common/UI/dust.png", "Common/UI/plate.png", "Common/Sprites/button.sprite",
          "Common/Sprites/button.png", "Common/Fonts/fonts.font", "Common/Fonts/DejaVuSans.ttf",
          "Common/Fonts/DejaVuSansMono.ttf"}) {
      g.tmp().write("gamedata/" + name, slurp(TAV_SOURCE_DIR "/data/" + name));
    }
  }));
  Game& game = *m_game;
  WindowInfo& w = m_window;
  ASSERT_EQ(w.width, 1024);
  auto move = [&](int x, int y) {
    game.run({"xdotool", "mousemove", std::to_string(w.x + x), std::to_string(w.y + y)});
  };
  auto click = [&](int x, int y) {
    move(x, y);
    game.run({"xdotool", "click", "1"});
  };
  // The page's framed panel: its dark slate over whatever lies beneath (its top band, above its
  // texts); the warm glow overlay lifts its upper left towards grey, so only blue leads.
  auto dark = [](const unsigned char* p) {
    return std::max({p[0], p[1], p[2]}) <= 110 && p[2] >= p[0] + 3 && p[2] >= p[1];
  };
  // The tooltip's warm text.
  auto warm = [](const unsigned char* p) { return p[0] > 200 && p[1] > 180 && p[2] > 120 && p[2] < 215 && p[0] - p[2] > 35; };
  // Input counts from the UI's tenth update on.
  ASSERT_TRUE(game.waitFrames(game.frames() + 12)) << slurp(game.output());

  // The in-game cursor: its light arrow with the tip at the pointer.
  move(600, 300);
  EXPECT_EQ(game.waitForPixel(w, 603, 308, "255 250 235\n"), "255 250 235\n") << slurp(game.output());
  Shot shot;
  ASSERT_TRUE(takeShot(game, w, shot));
  const int warmBefore = countPixels(shot, 0, 732, 330, 752, warm);
  const int darkBefore = countPixels(shot, 290, 230, 740, 280, dark);

  // Over "Open a page" its tooltip shows at the bottom left.
  move(896, 40);
  ASSERT_TRUE(game.waitFrames(game.frames() + 6)) << slurp(game.output());
  ASSERT_TRUE(takeShot(game, w, shot));
  EXPECT_GT(countPixels(shot, 0, 732, 330, 752, warm), warmBefore + 80);

  click(896, 40);
  ASSERT_TRUE(game.waitFor(game.inputLog(), "ui show States/SamplePage.xml,belowstate frame ")) << slurp(game.inputLog());
  ASSERT_TRUE(game.waitFrames(game.frames() + 20)) << slurp(game.output());
  ASSERT_TRUE(takeShot(game, w, shot));
  // The band is 22500 pixels; towards its upper left the warm glow overlay, by now near full,
  // lifts the panel out of the dark range.
  EXPECT_GT(countPixels(shot, 290, 230, 740, 280, dark), darkBefore + 7000) << "no page";

  click(512, 460);
  ASSERT_TRUE(game.waitFor(game.inputLog(), "ui pop 1 frame ")) << slurp(game.inputLog());
  ASSERT_TRUE(game.waitFrames(game.frames() + 20)) << slurp(game.output());
  ASSERT_TRUE(takeShot(game, w, shot));
  EXPECT_LT(countPixels(shot, 290, 230, 740, 280, dark), darkBefore + 1000) << "the page stayed";

  click(896, 96);
  ASSERT_TRUE(game.waitFor(game.inputLog(), "ui show States/ExitScreen.xml,belowstate frame ")) << slurp(game.inputLog());
  ASSERT_TRUE(game.waitFrames(game.frames() + 20)) << slurp(game.output());
  // The game ends inside the popup's own handling of "Yes", before the log hears it.
  click(427, 440);
  EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
}

namespace {

// One actor line of the screen file, taken apart: "actor LAYER ID X Y W H ENABLED SHOWS".
struct ScreenActor {
  std::string layer, id, shows;
  int x = 0, y = 0, w = 0, h = 0, enabled = 0;
};

// The actor of one line (all zero when the line is not an actor line).
ScreenActor parseActor(const std::string& line) {
  ScreenActor a;
  std::istringstream words(line);
  std::string kind;
  if (!(words >> kind >> a.layer >> a.id >> a.x >> a.y >> a.w >> a.h >> a.enabled) || kind != "actor") return ScreenActor();
  std::getline(words, a.shows);
  if (!a.shows.empty() && a.shows[0] == ' ') a.shows.erase(0, 1);
  return a;
}

// The actor lines of a screen file, in drawing order.
std::vector<ScreenActor> screenActors(const std::string& screen) {
  std::vector<ScreenActor> out;
  std::istringstream in(screen);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("actor ", 0) == 0) out.push_back(parseActor(line));
  }
  return out;
}

// The actors of the current screen when it is of that class (empty otherwise).
std::vector<ScreenActor> screenActors(const Game& game, const std::string& screenClass) {
  const std::string screen = slurp(game.screenFile());
  if (screen.rfind("screen " + screenClass + "\n", 0) != 0) return {};
  return screenActors(screen);
}

// Waits until the screen file names that screen and the actor shows; its UI position then.
bool waitForActor(const Game& game, const std::string& screenClass, const std::string& id, int& x, int& y) {
  const auto end = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
  while (Clock::now() < end) {
    const std::string screen = slurp(game.screenFile());
    const std::string line = actorLine(screen, id);
    if (screen.rfind("screen " + screenClass + "\n", 0) == 0 && !line.empty()) {
      std::istringstream words(line);
      std::string kind, layer, name;
      if (words >> kind >> layer >> name >> x >> y) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace

// One line of the splash log: "splash K V frame N".
struct SplashStep {
  int picture = 0, brightness = 0;
  unsigned frame = 0;
};

std::vector<SplashStep> splashSteps(const Game& game) {
  std::vector<SplashStep> out;
  std::istringstream in(slurp(game.splashLog()));
  std::string line;
  while (std::getline(in, line)) {
    SplashStep step;
    if (std::sscanf(line.c_str(), "splash %d %d frame %u", &step.picture, &step.brightness, &step.frame) == 3)
      out.push_back(step);
  }
  return out;
}

// The start as a player sees it: the two splash pictures in order, each rising from black to its
// full colours and falling back to black, frame by frame as the game drew them; each centred,
// the first blue, the second brown; then the intro's title, then the menu; its "Quit" opens the
// exit popup, whose "Yes" ends the game with exit code 0. All input goes through the X server.
TEST_F(GameE2E, TheSplashesShowInOrderThenTheMenuWhoseExitPopupEndsTheGame) {
  ASSERT_NO_FATAL_FAILURE(start("1024x768x24", {}, [](const Game& g) {
    for (const std::string name :
         {"branding/splash1.png", "branding/splash2.png", "States/IntroScreen.xml", "States/SampleShowcase.xml",
          "States/ExitScreen.xml", "Common/UI/SampleState.xml", "Common/UI/SampleStrings.str",
          "Loc/US/txtUI/menu.str", "Loc/US/txtUI/screens.str", "Common/UI/Furniture.xml", "Common/UI/furniture.sprite",
          "Common/UI/panel_exit.png", "Common/UI/cursor.png", "Common/UI/torch.png", "Common/UI/glow.png",
          "Common/UI/dust.png", "Common/UI/plate.png", "Common/Sprites/button.sprite", "Common/Sprites/button.png",
          "Common/Fonts/fonts.font", "Common/Fonts/DejaVuSans.ttf", "Common/Fonts/DejaVuSansMono.ttf"}) {
      g.tmp().write("gamedata/" + name, slurp(TAV_SOURCE_DIR "/data/" + name));
    }
  }));
  Game& game = *m_game;
  WindowInfo w;
  ASSERT_TRUE(game.find("name", kTitle, w)) << slurp(game.output());
  ASSERT_EQ(w.width, 1024);

  // Each picture at its full colours, seen while the game stands still on such a frame: a point
  // on its background (the first is blue, the second brown), and the first one centred.
  const int px = 300, py = 262;
  bool seen[3] = {false, false, false};
  const auto end = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
  while (Clock::now() < end && !seen[2]) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::vector<SplashStep> steps = splashSteps(game);
    if (steps.empty() || steps.back().brightness != 255 || seen[steps.back().picture == 2 ? 2 : 1]) {
      if (!steps.empty() && steps.back().picture == 2 && !seen[1]) break;  // the first one's full phase passed
      continue;
    }
    game.pause();
    steps = splashSteps(game);
    Shot shot;
    if (!steps.empty() && steps.back().brightness == 255 && takeShot(game, w, shot) && shot.width > px &&
        shot.height > py) {
      const unsigned char* p = shot.at(px, py);
      if (steps.back().picture == 1) {
        seen[1] = true;
        // Its night-blue ground there is (18, 29, 83) in the picture; drawn, a few units darker.
        EXPECT_TRUE(p[2] >= 64 && p[2] > p[0] + 40 && p[2] > p[1] + 30) << "the first splash is not blue: " << int(p[0]) << " " << int(p[1])
                                                   << " " << int(p[2]);
        // The first picture (640 by 320) centred: its warm frame line 6 pixels inside its left
        // edge, the black screen just left of that edge.
        const unsigned char* frame = shot.at(192 + 6, 224 + 46);
        const unsigned char* outside = shot.at(192 - 3, 224 + 46);
        EXPECT_TRUE(frame[0] >= 150 && frame[0] > frame[2] + 30) << "the first splash is not centred";
        EXPECT_LT(outside[0] + outside[1] + outside[2], 24) << "the first splash is not centred";
      } else if (steps.back().picture == 2) {
        seen[2] = true;
        EXPECT_TRUE(p[0] >= 70 && p[0] > p[2] + 8) << "the second splash is not brown: " << int(p[0]) << " "
                                                   << int(p[1]) << " " << int(p[2]);
      }
    }
    game.resume();
  }
  EXPECT_TRUE(seen[1]) << "the first splash was not seen at its full colours";
  EXPECT_TRUE(seen[2]) << "the second splash was not seen at its full colours";

  // Frame by frame: each picture rises from black through at least one frame between black and
  // full (a frame advances the fade by 0.1 s at most, of its 0.5 s), holds its full colours,
  // falls back to black; the first one, then the second, and no other.
  ASSERT_TRUE(game.waitForMainMenu()) << slurp(game.screenFile());
  const std::vector<SplashStep> steps = splashSteps(game);
  std::vector<int> pictures;
  for (const SplashStep& step : steps) {
    if (pictures.empty() || pictures.back() != step.picture) pictures.push_back(step.picture);
  }
  EXPECT_EQ(pictures, (std::vector<int>{1, 2})) << slurp(game.splashLog());
  for (int picture : {1, 2}) {
    SCOPED_TRACE(picture);
    enum Phase { kRising, kFull, kFalling } phase = kRising;
    int last = -1, between = 0, full = 0;
    for (const SplashStep& step : steps) {
      if (step.picture != picture) continue;
      if (last < 0) {
        EXPECT_LT(step.brightness, 255) << "the first frame of a splash is at its full colours";
      }
      if (step.brightness > 0 && step.brightness < 255 && phase == kRising) ++between;
      if (step.brightness == 255) {
        ++full;
        if (phase == kRising) phase = kFull;
      } else if (phase == kFull) {
        phase = kFalling;
      }
      if (phase == kRising) {
        EXPECT_GT(step.brightness, last) << slurp(game.splashLog());
      }
      if (phase == kFalling) {
        EXPECT_LT(step.brightness, last) << slurp(game.splashLog());
      }
      last = step.brightness;
    }
    EXPECT_GE(between, 1) << slurp(game.splashLog());
    EXPECT_GE(full, 1) << slurp(game.splashLog());
    EXPECT_EQ(phase, kFalling) << slurp(game.splashLog());
    EXPECT_EQ(last, 0) << slurp(game.splashLog());
  }

  // The menu comes after the intro's title; the showcase opened from it has the exit button that
  // opens the popup.
  int bx = 0, by = 0;
  ASSERT_TRUE(game.waitForMenu()) << slurp(game.screenFile());
  ASSERT_TRUE(waitForActor(game, "SampleShowcase", "quitButton", bx, by)) << slurp(game.screenFile());
  ASSERT_TRUE(game.waitFrames(game.frames() + 12)) << slurp(game.output());
  game.run({"xdotool", "mousemove", std::to_string(w.x + bx), std::to_string(w.y + by)});
  game.run({"xdotool", "click", "1"});
  ASSERT_TRUE(waitForActor(game, "ShowScreen", "yesButton", bx, by)) << slurp(game.screenFile());
  ASSERT_TRUE(game.waitFrames(game.frames() + 12)) << slurp(game.output());
  game.run({"xdotool", "mousemove", std::to_string(w.x + bx), std::to_string(w.y + by)});
  game.run({"xdotool", "click", "1"});
  EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
}

// The real main menu as a player sees it: after the opening movie, the menu on its book with its
// entries enabled once the ink blotch has revealed them; "Story" leaves with a page turn
// (the turning page's shading, bluish where the parchment is warm), the forward flip movie, and
// then the story book.
// The click comes when the torch glow (which follows the stylus, and which the menu's reveal
// enables with the rest of its layer) lies over the entry: it must not take the press.
TEST_F(GameE2E, TheOpeningMovieLeadsToTheMenuWhoseStoryEntryLeavesWithAPageTurn) {
  ASSERT_NO_FATAL_FAILURE(start("1024x768x24", {}, [](const Game& g) {
    for (const std::string name :
         {"States/MainMenuPart1.xml", "States/GameFlowPart1.xml", "States/StoryBook.xml", "UI_FrontendCommon/menu.sprite",
          "UI_FrontendCommon/MenuStrings.str", "UI_FrontendCommon/Frontpages.png", "UI_FrontendCommon/Backpages.png",
          "UI_FrontendCommon/blotchmap.png", "UI_FrontendCommon/desk.png", "UI_FrontendCommon/highlight.png",
          "Effects/MainMenu/opening.m4v", "Effects/MainMenu/flip_forward.m4v", "Effects/MainMenu/flip_backward.m4v",
          "Common/UI/Furniture.xml", "Common/UI/furniture.sprite", "Common/UI/panel_exit.png", "Common/UI/cursor.png", "Common/UI/torch.png",
          "Common/UI/glow.png", "Common/UI/dust.png", "Common/UI/plate.png", "Common/Fonts/fonts.font",
          "Common/Fonts/DejaVuSans.ttf", "Common/Fonts/DejaVuSansMono.ttf"}) {
      g.tmp().write("gamedata/" + name, slurp(TAV_SOURCE_DIR "/data/" + name));
    }
  }));
  Game& game = *m_game;
  WindowInfo w;
  ASSERT_TRUE(game.find("name", kTitle, w)) << slurp(game.output());
  ASSERT_EQ(w.width, 1024);
  ASSERT_TRUE(game.waitForMainMenu()) << slurp(game.screenFile());
  auto parchment = [](const unsigned char* p) { return p[0] > 170 && p[1] > 140 && p[2] > 90 && p[0] > p[2] + 30; };
  auto bluish = [](const unsigned char* p) { return p[2] > p[0] + 4 && p[0] > 40; };
  Shot shot;
  int sx = 0, sy = 0;
  // The entries are enabled once the opening movie has ended and the blotch revealed them.
  ASSERT_TRUE(game.waitFor(game.screenFile(), "menuBtn_Story 752 393 280 44 1")) << slurp(game.screenFile());
  ASSERT_TRUE(waitForActor(game, "MainMenu", "menuBtn_Story", sx, sy)) << slurp(game.screenFile());
  ASSERT_TRUE(game.waitFrames(game.frames() + 60)) << slurp(game.output());
  // The idle menu: the book's parchment on both pages, the entries' dark letters on the right.
  ASSERT_TRUE(takeShot(game, w, shot));
  EXPECT_GT(countPixels(shot, 60, 300, 460, 640, parchment), 100000);
  auto letters = [](const unsigned char* p) { return p[0] < 120 && p[1] < 90 && p[2] < 70; };
  EXPECT_GT(countPixels(shot, 680, 280, 830, 620, letters), 300);
  EXPECT_LT(countPixels(shot, 512, 40, 1000, 660, bluish), 500);

  // "Story": the page turns (its shading shows), the flip movie plays, the story book comes.
  // The click is repeated every eight seconds until the page turns (a busy machine may be slow to
  // show it).
  int mostShaded = 0;
  auto lastClick = Clock::now() - std::chrono::seconds(60);
  const auto turnEnd = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
  while (Clock::now() < turnEnd && slurp(game.screenFile()).rfind("screen StoryBook\n", 0) != 0) {
    if (mostShaded <= 2000 && Clock::now() - lastClick > std::chrono::seconds(8)) {
      game.run({"xdotool", "mousemove", std::to_string(w.x + sx), std::to_string(w.y + sy)});
      game.run({"xdotool", "click", "1"});
      lastClick = Clock::now();
    }
    if (takeShot(game, w, shot)) mostShaded = std::max(mostShaded, countPixels(shot, 512, 40, 1000, 660, bluish));
  }
  EXPECT_EQ(slurp(game.screenFile()).rfind("screen StoryBook\n", 0), 0u) << slurp(game.screenFile());
  EXPECT_GT(mostShaded, 2000) << "no page turn seen\n" << slurp(game.inputLog()) << slurp(game.output());
  game.close(w);
  EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
}

namespace {

// A prepare step for Game: the whole sample data folder less the intro's splash pictures, which
// only the splash case and the whole-game run look at (e2e::copySampleData).
void withAllSampleData(const Game& game) {
  ASSERT_TRUE(copySampleData(TAV_DATA_DIR, game.tmp().file("gamedata"), false));
}
// A prepare step for Game: the whole sample data folder as it ships, splashes and all.
void withShippedSampleData(const Game& game) {
  ASSERT_TRUE(copySampleData(TAV_DATA_DIR, game.tmp().file("gamedata"), true));
}

// Clicks the logical point (lx, ly) of the 1024 by 768 screen in the window (scaled as drawn).
void clickLogical(const Game& game, const WindowInfo& w, int lx, int ly) {
  const int x = w.x + lx * w.width / 1024;
  const int y = w.y + ly * w.height / 768;
  game.run({"xdotool", "mousemove", std::to_string(x), std::to_string(y)});
  game.run({"xdotool", "click", "1"});
}

// Waits for the actor on that screen, lets a fade-in end, and clicks it (dx, dy from its UI
// position: a name field's position is its top left corner).
bool clickActor(const Game& game, const WindowInfo& w, const std::string& screenClass, const std::string& id,
                int dx = 0, int dy = 0) {
  int x = 0, y = 0;
  if (!waitForActor(game, screenClass, id, x, y)) return false;
  // Until it takes input (a menu enables its entries once it has come in).
  const auto end = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
  for (;;) {
    std::istringstream words(actorLine(slurp(game.screenFile()), id));
    std::string kind, layer, name;
    int ax = 0, ay = 0, width = 0, height = 0, enabled = 0;
    if (words >> kind >> layer >> name >> ax >> ay >> width >> height >> enabled && enabled == 1) break;
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!game.waitFrames(game.frames() + 30)) return false;
  clickLogical(game, w, x + dx, y + dy);
  return true;
}

// Clicks the actor until its screen is gone: a button can show enabled for a frame or two before
// its screen's start-up disables it (a mini-game's skip), and a tap then goes unanswered.
bool clickUntilTheScreenGoes(const Game& game, const WindowInfo& w, const std::string& screenClass,
                             const std::string& id) {
  const auto end = Clock::now() + std::chrono::milliseconds(2 * kGameDeadlineMs);
  auto onScreen = [&] { return slurp(game.screenFile()).rfind("screen " + screenClass + "\n", 0) == 0; };
  while (Clock::now() < end && onScreen()) {
    if (!clickActor(game, w, screenClass, id)) break;
    const auto wait = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < wait && onScreen()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return !onScreen();
}

// The window of the game once it has the size (full screen: the 4:3 picture fitted to the
// 1280 by 1024 desktop; windowed: 1024 by 768, centred).
bool waitForWindow(const Game& game, int width, int height, WindowInfo& w) {
  return game.find("name", kTitle, w, kGameDeadlineMs, width, height);
}

}  // namespace

namespace {

// The integer after "key": in the profile file's text; -1 when it is not there.
long profileNumber(const std::string& text, const std::string& key) {
  const std::string needle = "\"" + key + "\":";
  const size_t at = text.find(needle);
  return at == std::string::npos ? -1 : std::strtol(text.c_str() + at + needle.size(), nullptr, 10);
}

// A prepare step for Game after a data folder: a sealed profile past its first run (a language,
// a window).
void withUsProfile(const Game& g) {
  g.tmp().write("profile.json", "{\"fullscreen\":0,\"language\":\"US\"}");
  g.tmp().mkdirs("data-home/Velkor Games");
  const std::string sealOutput = g.tmp().file("seal.txt");
  pid_t pid = spawn({e2e::tavtoolPath(), "profile", "seal", g.tmp().file("profile.json"), g.profileFile()}, {},
                    sealOutput.c_str());
  ASSERT_EQ(pid > 0 ? waitExit(pid, kToolDeadlineMs) : -1, 0) << slurp(sealOutput);
}

void withSampleDataAndProfile(const Game& g) {
  ASSERT_NO_FATAL_FAILURE(withAllSampleData(g));
  withUsProfile(g);
}

// From the main menu: "Play", then the prologue story board's pages turned with its next button,
// up to the spot-the-difference game taking input.
bool playToTheDifferenceGame(const Game& game, const WindowInfo& w) {
  if (!game.waitForMainMenu() || !clickActor(game, w, "MainMenu", "menuBtn_Play")) return false;
  const auto end = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
  int sx = 0, sy = 0;
  while (Clock::now() < end && slurp(game.screenFile()).rfind("screen DifferenceGame\n", 0) != 0) {
    const std::string screen = slurp(game.screenFile());
    std::istringstream words(actorLine(screen, "next"));
    std::string kind, layer, id;
    int x = 0, y = 0, width = 0, height = 0, enabled = 0;
    if (screen.rfind("screen StoryBoard\n", 0) == 0 && words >> kind >> layer >> id >> x >> y >> width >> height >> enabled &&
        enabled == 1) {
      clickLogical(game, w, x, y);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  return waitForActor(game, "DifferenceGame", "score", sx, sy) && game.waitFrames(game.frames() + 12);
}

}  // namespace

// Spot the difference as the sample playlist brings it: every difference clicked through the X
// server where the actor list shows it (in whichever picture it was drawn), the result screen
// with the time taken, whose "Continue" goes on with the playlist; the points are in the
// profile's "currentPoints".
TEST_F(GameE2E, TheDifferenceGameOfThePlaylistIsPlayedToItsResultAndContinueGoesOn) {
  ASSERT_NO_FATAL_FAILURE(startToMainMenu());
  Game& game = *m_game;
  WindowInfo& w = m_window;
  ASSERT_TRUE(playToTheDifferenceGame(game, w)) << slurp(game.screenFile());
  // The differences once each has its hit border: a picture that comes a few frames after its
  // actor (a slow machine) is measured when it comes, and the click aims at its middle.
  std::vector<ScreenActor> differences;
  const auto measured = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
  for (;;) {
    differences.clear();
    bool sized = true;
    for (const ScreenActor& a : screenActors(slurp(game.screenFile()))) {
      if (a.layer != "Actors" || a.enabled != 1 || a.shows.rfind("sprite=", 0) != 0) continue;
      differences.push_back(a);
      sized = sized && a.w > 0 && a.h > 0;
    }
    if ((sized && differences.size() == 8u) || Clock::now() > measured) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(differences.size(), 8u) << slurp(game.screenFile());
  for (const ScreenActor& d : differences) ASSERT_TRUE(d.w > 0 && d.h > 0) << d.id << "\n" << slurp(game.screenFile());
  for (const ScreenActor& d : differences) {
    // More than the series window after the previous find: every find scores the plain amount.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    // One click each: every tap reaches the game, however slow its frames.
    clickLogical(game, w, d.x + d.w / 2, d.y + d.h / 2);
    const auto end = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
    bool found = false;
    while (!found && Clock::now() < end) {
      const ScreenActor now = parseActor(actorLine(slurp(game.screenFile()), d.id));
      found = !now.id.empty() && now.enabled == 0;
      if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(found) << d.id << "\n" << slurp(game.screenFile()) << slurp(game.inputLog());
  }
  EXPECT_TRUE(game.waitFor(game.screenFile(), "text=You found them all!")) << slurp(game.screenFile());
  ASSERT_TRUE(game.waitFor(game.screenFile(), "screen ResultScreen\n")) << slurp(game.screenFile());
  EXPECT_TRUE(game.waitFor(game.screenFile(), "text=You found every difference in 0 min")) << slurp(game.screenFile());
  // The game wrote the profile when the result screen covered it.
  EXPECT_TRUE(game.waitFor(game.profileFile(), "\"currentPoints\":400")) << slurp(game.profileFile());
  ASSERT_TRUE(clickActor(game, w, "ResultScreen", "continueButton")) << slurp(game.screenFile());
  // The playlist goes on: the hidden-object scene comes next.
  ASSERT_TRUE(game.waitFor(game.screenFile(), "screen MainGame\n")) << slurp(game.screenFile());
  game.close(w);
  EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
  EXPECT_NE(slurp(game.profileFile()).find("\"currentPoints\":400"), std::string::npos) << slurp(game.profileFile());
}

// The menu button of a mini-game leaves it for the main menu, adding no points.
TEST_F(GameE2E, TheDifferenceGamesMenuButtonGoesBackToTheMainMenu) {
  ASSERT_NO_FATAL_FAILURE(startToMainMenu());
  Game& game = *m_game;
  WindowInfo& w = m_window;
  ASSERT_TRUE(playToTheDifferenceGame(game, w)) << slurp(game.screenFile());
  ASSERT_TRUE(clickActor(game, w, "DifferenceGame", "MENU_BTN")) << slurp(game.screenFile());
  EXPECT_TRUE(game.waitFor(game.inputLog(), "ui MinigameMenu")) << slurp(game.inputLog());
  ASSERT_TRUE(game.waitFor(game.screenFile(), "screen MainMenu\n")) << slurp(game.screenFile());
  game.close(w);
  EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
  EXPECT_LE(profileNumber(slurp(game.profileFile()), "currentPoints"), 0) << slurp(game.profileFile());
}

namespace {

// Copies data/FOLDER with everything below it into the game's data folder.
void withSampleFolder(const Game& game, const std::string& folder) {
  const std::string from = std::string(TAV_DATA_DIR) + "/" + folder;
  DIR* dir = opendir(from.c_str());
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (entry->d_type == DT_DIR) {
      withSampleFolder(game, folder + "/" + name);
    } else {
      game.tmp().write("gamedata/" + folder + "/" + name, slurp(from + "/" + name));
    }
  }
  closedir(dir);
}

// A menu with buttons into the mini-games, the shared mini-game data, the result
// screen, and the memory and jigsaw games' own data.
void withMiniGames(const Game& game) {
  for (const char* folder : {"Common/UI", "Common/Sprites", "Common/Fonts", "Common/Effects", "MinigameCommon", "MemoryMG",
                             "PuzzleMG_levels/lighthouse", "Loc/US/MemoryMG", "Loc/US/PuzzleMG", "Loc/US/MinigameCommon",
                             "Loc/US/txtUI"}) {
    withSampleFolder(game, folder);
  }
  withSampleFiles(game, "States/",
                  {"ExitScreen.xml", "Credits.xml", "ResultScreenContinue.xml", "MemoryGame.xml", "PuzzleGame.xml"});
  // A main menu of two buttons into the games, as the playlist launches them.
  game.tmp().write(
      "gamedata/States/MainMenuPart1.xml",
      "<TAV><UIManager id=\"MainMenu\" loadAll=\"true\"><UILayer id=\"GameLayer\" visible=\"true\">"
      "<UIActor id=\"memoryButton\" position=\"200,300\" border=\"-100,-40,200,80\">"
      "<UIEventHandler event=\"stylusTap\"><UICommand command=\"setKeyValue\" param=\"phase=shells\"/>"
      "<UICommand command=\"push\" param=\"MemoryGame,none\"/></UIEventHandler></UIActor>"
      "<UIActor id=\"jigsawButton\" position=\"600,300\" border=\"-100,-40,200,80\">"
      "<UIEventHandler event=\"stylusTap\"><UICommand command=\"setKeyValue\" param=\"phase=lighthouse\"/>"
      "<UICommand command=\"push\" param=\"PuzzleGame,none\"/></UIEventHandler></UIActor>"
      "</UILayer></UIManager></TAV>\n");
}

// The current screen's class and its visible actors in drawing order.
std::string readScreen(const Game& game, std::vector<ScreenActor>& actors) {
  const std::string text = slurp(game.screenFile());
  actors = screenActors(text);
  std::istringstream words(text);
  std::string kind, screen;
  if (words >> kind >> screen && kind == "screen") return screen;
  return "";
}

const ScreenActor* findScreenActor(const std::vector<ScreenActor>& actors, const std::string& id) {
  for (const ScreenActor& a : actors) {
    if (a.id == id) return &a;
  }
  return nullptr;
}

// Waits until the screen of that class shows.
bool waitForScreen(const Game& game, const std::string& screenClass) {
  return game.waitFor(game.screenFile(), "screen " + screenClass + "\n");
}

}  // namespace

// The memory game from the menu's button, solved by clicking each pair (its pictures read from
// the actor list), ends on its result with every pair found and the points in the profile.
TEST_F(GameE2E, TheMemoryGameIsSolvedPairByPairToItsResult) {
  ASSERT_NO_FATAL_FAILURE(start("1024x768x24", {}, withMiniGames));
  Game& game = *m_game;
  WindowInfo w;
  ASSERT_TRUE(game.find("name", kTitle, w)) << slurp(game.output());
  int bx = 0, by = 0;
  ASSERT_TRUE(waitForActor(game, "MainMenu", "memoryButton", bx, by)) << slurp(game.screenFile());
  ASSERT_TRUE(game.waitFrames(game.frames() + 12)) << slurp(game.output());
  auto click = [&](float px, float py) {
    game.run({"xdotool", "mousemove", std::to_string(w.x + static_cast<int>(px)), std::to_string(w.y + static_cast<int>(py))});
    game.run({"xdotool", "click", "1"});
  };
  click(static_cast<float>(bx), static_cast<float>(by));
  ASSERT_TRUE(waitForScreen(game, "MemoryGame")) << slurp(game.screenFile());
  ASSERT_TRUE(game.waitFrames(game.frames() + 15)) << slurp(game.output());

  // The cards by picture: "card_N" shows the picture of card N, "card_N_h" is its back.
  std::vector<ScreenActor> actors;
  ASSERT_EQ(readScreen(game, actors), "MemoryGame");
  std::map<std::string, std::vector<std::string>> byPicture;
  for (const ScreenActor& a : actors) {
    if (a.id.rfind("card_", 0) == 0 && a.id.find('_', 5) == std::string::npos) byPicture[a.shows].push_back(a.id);
  }
  int pairs = 0;
  for (const auto& entry : byPicture) {
    const std::vector<std::string>& cards = entry.second;
    ASSERT_EQ(cards.size() % 2, 0u) << entry.first;
    for (size_t i = 0; i + 1 < cards.size(); i += 2) {
      for (size_t k = i; k < i + 2; ++k) {
        const ScreenActor* back = findScreenActor(actors, cards[k] + "_h");
        ASSERT_NE(back, nullptr) << cards[k];
        click(back->x, back->y);
        ASSERT_TRUE(game.waitFrames(game.frames() + 2)) << slurp(game.output());
      }
      // The matched pair leaves the board after its look.
      const auto end = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
      std::vector<ScreenActor> now;
      while (Clock::now() < end) {
        const std::string screen = readScreen(game, now);
        if (screen != "MemoryGame" || (!findScreenActor(now, cards[i] + "_h") && !findScreenActor(now, cards[i + 1] + "_h")))
          break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      ASSERT_EQ(findScreenActor(now, cards[i] + "_h"), nullptr) << slurp(game.screenFile());
      ++pairs;
    }
  }
  EXPECT_EQ(pairs, 8);
  ASSERT_TRUE(waitForScreen(game, "ResultScreen")) << slurp(game.screenFile());
  ASSERT_TRUE(game.waitFor(game.screenFile(), "text=All 8 pairs found with 16 cards turned in ")) << slurp(game.screenFile());
  ASSERT_TRUE(game.waitFor(game.screenFile(), "text=Well done!")) << slurp(game.screenFile());
}

// The 3 by 3 jigsaw from the menu's button, its pieces dragged into place through xdotool (their
// places from the actor list and the coordinates file), completes, glides and ends on its result.
TEST_F(GameE2E, TheJigsawIsAssembledByDragsToItsResult) {
  ASSERT_NO_FATAL_FAILURE(start("1024x768x24", {}, withMiniGames));
  Game& game = *m_game;
  WindowInfo w;
  ASSERT_TRUE(game.find("name", kTitle, w)) << slurp(game.output());
  int bx = 0, by = 0;
  ASSERT_TRUE(waitForActor(game, "MainMenu", "jigsawButton", bx, by)) << slurp(game.screenFile());
  ASSERT_TRUE(game.waitFrames(game.frames() + 12)) << slurp(game.output());
  auto xdo = [&](const std::vector<std::string>& args) {
    std::vector<std::string> all{"xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    game.run(all);
  };
  auto moveTo = [&](float px, float py) {
    xdo({"mousemove", std::to_string(w.x + static_cast<int>(std::lround(px))), std::to_string(w.y + static_cast<int>(std::lround(py)))});
  };
  moveTo(static_cast<float>(bx), static_cast<float>(by));
  xdo({"click", "1"});
  ASSERT_TRUE(waitForScreen(game, "PuzzleGame")) << slurp(game.screenFile());
  ASSERT_TRUE(game.waitFrames(game.frames() + 15)) << slurp(game.output());

  // The pieces' rectangles in the picture, from the coordinates file (one entry a line).
  struct Src {
    int x0, y0, x1, y1;
  };
  std::vector<Src> src;
  {
    std::istringstream in(slurp(std::string(TAV_DATA_DIR) + "/PuzzleMG_levels/lighthouse/pieces.json"));
    std::string line;
    while (std::getline(in, line)) {
      Src s{};
      if (std::sscanf(line.c_str(), "{\"src\":[%d,%d,%d,%d]", &s.x0, &s.y0, &s.x1, &s.y1) == 4) src.push_back(s);
    }
  }
  ASSERT_EQ(src.size(), 9u);
  // The picture is 600 by 450 in a 3 by 3 grid: the middle of cell (r, c) lies inside piece 3r + c
  // (the tabs sit on the cells' edges). The assembled picture goes to (362, 232) at half size.
  const float ax = 362.0f, ay = 232.0f;
  auto core = [&](size_t i, float dx, float dy) {  // a point of piece i, from its top-left corner
    const float cx = (static_cast<float>(i % 3) + 0.5f + dx) * 200.0f, cy = (static_cast<float>(i / 3) + 0.5f + dy) * 150.0f;
    return std::make_pair((cx - static_cast<float>(src[i].x0)) * 0.5f, (cy - static_cast<float>(src[i].y0)) * 0.5f);
  };
  auto target = [&](size_t i) {
    return std::make_pair(ax + static_cast<float>(src[i].x0) * 0.5f, ay + static_cast<float>(src[i].y0) * 0.5f);
  };
  auto drag = [&](float fx, float fy, float tx, float ty) {
    moveTo(fx, fy);
    ASSERT_TRUE(game.waitFrames(game.frames() + 2));
    xdo({"mousedown", "1"});
    ASSERT_TRUE(game.waitFrames(game.frames() + 2));
    for (int step = 1; step <= 4; ++step) {
      moveTo(fx + (tx - fx) * static_cast<float>(step) / 4.0f, fy + (ty - fy) * static_cast<float>(step) / 4.0f);
      ASSERT_TRUE(game.waitFrames(game.frames() + 1));
    }
    ASSERT_TRUE(game.waitFrames(game.frames() + 2));
    xdo({"mouseup", "1"});
    ASSERT_TRUE(game.waitFrames(game.frames() + 3));
  };
  std::vector<ScreenActor> actors;
  auto piece = [&](size_t i) { return findScreenActor(actors, "piece_" + std::to_string(i)); };
  auto drawIndex = [&](size_t i) {
    for (size_t k = 0; k < actors.size(); ++k) {
      if (actors[k].id == "piece_" + std::to_string(i)) return k;
    }
    return actors.size();
  };
  auto placed = [&](size_t i) {
    const ScreenActor* a = piece(i);
    return a && std::fabs(a->x - target(i).first) < 3.0f && std::fabs(a->y - target(i).second) < 3.0f;
  };
  // A completed puzzle disables its pieces (and glides them to the middle).
  auto completed = [&]() { return readScreen(game, actors) != "PuzzleGame" || (piece(0) && piece(0)->enabled == 0); };
  // Drags piece i by a point of its middle that no piece drawn above it covers, so that the
  // point (relative to the piece) lands at (tx, ty) + that point's offset; whether one was free.
  auto dragUncovered = [&](size_t i, float tx, float ty) {
    const ScreenActor* p = piece(i);
    if (!p) return false;
    for (float dy : {0.0f, -0.2f, 0.2f}) {
      for (float dx : {0.0f, -0.2f, 0.2f}) {
        const auto at = core(i, dx, dy);
        const float gx = p->x + at.first, gy = p->y + at.second;
        bool covered = false;
        for (size_t m = 0; m < 9 && !covered; ++m) {
          const ScreenActor* q = piece(m);
          if (m == i || !q || drawIndex(m) < drawIndex(i)) continue;
          covered = gx >= q->x && gx < q->x + static_cast<float>(src[m].x1 - src[m].x0) * 0.5f && gy >= q->y &&
                    gy < q->y + static_cast<float>(src[m].y1 - src[m].y0) * 0.5f;
        }
        if (covered) continue;
        drag(gx, gy, tx + at.first, ty + at.second);
        return true;
      }
    }
    return false;
  };
  // The scattered pieces can lie where the picture is assembled, under pieces put in place later:
  // those move to the margins first (the picture's area is 300 by 225 at (362, 232)).
  readScreen(game, actors);
  size_t parked = 0;
  for (int round = 0; round < 30; ++round) {
    readScreen(game, actors);
    size_t inside = 9;
    for (size_t i = 0; i < 9 && inside == 9; ++i) {
      const ScreenActor* p = piece(i);
      const float w = static_cast<float>(src[i].x1 - src[i].x0) * 0.5f, h = static_cast<float>(src[i].y1 - src[i].y0) * 0.5f;
      if (p && p->x < ax + 300.0f && p->x + w > ax && p->y < ay + 225.0f && p->y + h > ay) inside = i;
    }
    if (inside == 9) break;
    // Spots of 140 by 110 left and right of the picture, a fresh one each time.
    const float px = (parked % 4 < 2 ? 30.0f : 700.0f) + static_cast<float>(parked % 2) * 140.0f;
    const float py = 60.0f + static_cast<float>((parked / 4) % 5) * 110.0f;
    ++parked;
    if (dragUncovered(inside, px, py)) continue;
    // Covered everywhere: the topmost piece above it moves first.
    size_t top = 9;
    for (size_t m = 0; m < 9; ++m) {
      if (m != inside && drawIndex(m) > drawIndex(inside) && (top == 9 || drawIndex(m) > drawIndex(top))) top = m;
    }
    ASSERT_LT(top, 9u) << slurp(game.screenFile());
    const ScreenActor* t = piece(top);
    const auto at = core(top, 0.0f, 0.0f);
    drag(t->x + at.first, t->y + at.second, px + at.first, py + at.second);
  }
  // Each piece in grid order: grabbed where no piece drawn above it lies, or, when every point
  // is covered, the covering piece is put in its own place first.
  for (int round = 0; round < 30 && !completed(); ++round) {
    size_t next = 0;
    while (next < 9 && placed(next)) ++next;
    if (next == 9) break;
    ASSERT_NE(piece(next), nullptr) << slurp(game.screenFile());
    if (dragUncovered(next, target(next).first, target(next).second)) continue;
    // Every point is covered: the topmost piece above it goes to its own place.
    size_t top = 9;
    for (size_t m = 0; m < 9; ++m) {
      if (m != next && !placed(m) && drawIndex(m) > drawIndex(next) && (top == 9 || drawIndex(m) > drawIndex(top))) top = m;
    }
    ASSERT_LT(top, 9u) << slurp(game.screenFile());
    const ScreenActor* t = piece(top);
    const auto at = core(top, 0.0f, 0.0f);
    drag(t->x + at.first, t->y + at.second, target(top).first + at.first, target(top).second + at.second);
  }
  if (!completed()) {
    for (size_t i = 0; i < 9; ++i) EXPECT_TRUE(placed(i)) << i << "\n" << slurp(game.screenFile());
  }
  // Pieces put in place before a neighbour came join when pressed where they lie.
  for (int pass = 0; pass < 2 && !completed(); ++pass) {
    for (size_t i = 0; i < 9; ++i) {
      const auto at = core(i, 0.0f, 0.0f);
      const ScreenActor* p = piece(i);
      if (p) drag(p->x + at.first, p->y + at.second, p->x + at.first, p->y + at.second);
    }
  }
  ASSERT_TRUE(waitForScreen(game, "ResultScreen")) << slurp(game.screenFile());
  ASSERT_TRUE(game.waitFor(game.screenFile(), "text=The picture is whole again after ")) << slurp(game.screenFile());
}

namespace {

// The files the two puzzles need: a menu whose buttons start them, the furniture,
// the fonts, the shared mini-game layers, the games' own folders and the result screens.
void withPuzzleFiles(const Game& game) {
  withSampleFiles(game, "Common/",
                  {"UI/Furniture.xml", "UI/furniture.sprite", "UI/panel_result.png", "UI/cursor.png", "UI/torch.png", "UI/glow.png",
                   "UI/dust.png", "UI/plate.png", "Sprites/button.sprite", "Sprites/button.png", "Fonts/fonts.font",
                   "Fonts/DejaVuSans.ttf", "Fonts/DejaVuSansMono.ttf"});
  withSampleFiles(game, "States/",
                  {"ThoughtLiberationGame.xml", "ResultScreenContinue.xml", "ResultScreenRetryOrContinue.xml"});
  withSampleFiles(game, "MinigameCommon/", {"MinigameCommon.xml", "minigame.sprite", "backdrop.png"});
  withSampleFiles(game, "ThoughtMG/", {"tiles.png", "glint.png", "glint.sprite", "Slide1.wav", "Slide2.wav", "Slide3.wav"});
  withSampleFiles(game, "Loc/US/", {"MinigameCommon/MinigameStrings.str", "ThoughtMG/ThoughtMG.str", "txtUI/screens.str"});
  for (int k = 0; k < 7; ++k) {
    const std::string tile = "tile" + std::to_string(k);
    game.tmp().write("gamedata/ThoughtMG/" + tile + ".sprite",
                     slurp(std::string(TAV_DATA_DIR) + "/ThoughtMG/" + tile + ".sprite"));
    game.tmp().write("gamedata/ThoughtMG/" + tile + "_glow.sprite",
                     slurp(std::string(TAV_DATA_DIR) + "/ThoughtMG/" + tile + "_glow.sprite"));
  }
  withSampleFiles(game, "WordSearchMG/",
                  {"US/WordSearchGame.xml", "US/WordSearch.str", "sprites/bar.png", "sprites/cap_left.sprite",
                   "sprites/tileable_mid.sprite", "sprites/cap_right.sprite", "sprites/cap_circle.sprite",
                   "sprites/strike.sprite"});
  withIntroState(game);
  // A main menu of two buttons into the puzzles, as the playlist launches them.
  game.tmp().write(
      "gamedata/States/MainMenuPart1.xml",
      "<TAV><UIManager id=\"MainMenu\" loadAll=\"true\"><UILayer id=\"GameLayer\" visible=\"true\">"
      "<UIActor id=\"tilesButton\" position=\"200,300\" border=\"-100,-40,200,80\">"
      "<UIEventHandler event=\"stylusTap\"><UICommand command=\"setKeyValue\" param=\"phase=gears\"/>"
      "<UICommand command=\"push\" param=\"ThoughtLiberationGame,none\"/></UIEventHandler></UIActor>"
      "<UIActor id=\"wordsButton\" position=\"600,300\" border=\"-100,-40,200,80\">"
      "<UIEventHandler event=\"stylusTap\"><UICommand command=\"setKeyValue\" param=\"phase=tides\"/>"
      "<UICommand command=\"push\" param=\"WordSearchGame,none\"/></UIEventHandler></UIActor>"
      "</UILayer></UIManager></TAV>\n");
}

// Starts a puzzle from the menu's button and waits until its screen has drawn and takes
// input (the base lets it act from its eleventh update on).
bool startPuzzle(Game& game, const WindowInfo& w, const char* button, const char* screenClass) {
  int bx = 0, by = 0;
  if (!waitForActor(game, "MainMenu", button, bx, by)) return false;
  if (!game.waitFrames(game.frames() + 12)) return false;
  game.run({"xdotool", "mousemove", std::to_string(w.x + bx), std::to_string(w.y + by)});
  game.run({"xdotool", "click", "1"});
  if (!game.waitFor(game.screenFile(), std::string("screen ") + screenClass + "\n")) return false;
  return game.waitFrames(game.frames() + 15);
}

// The result screen's title and body, once it shows; then its "Continue" leads back to the menu.
void expectResultThenContinue(Game& game, const WindowInfo& w, const std::string& title, const std::string& body) {
  int bx = 0, by = 0;
  ASSERT_TRUE(waitForActor(game, "ResultScreen", "continueButton", bx, by)) << slurp(game.screenFile());
  const std::string screen = slurp(game.screenFile());
  EXPECT_NE(actorLine(screen, "title").find("text=" + title), std::string::npos) << screen;
  EXPECT_NE(actorLine(screen, "body").find("text=" + body), std::string::npos) << screen;
  ASSERT_TRUE(game.waitFrames(game.frames() + 12)) << slurp(game.output());
  game.run({"xdotool", "mousemove", std::to_string(w.x + bx), std::to_string(w.y + by)});
  game.run({"xdotool", "click", "1"});
  EXPECT_TRUE(game.waitFor(game.screenFile(), "screen MainMenu\n")) << slurp(game.screenFile());
}

// The board cell (row, column) of a tile in play ("tile_N" buttons laid out from the layout's
// origin (344, 180) at 60-pixel steps); (-1, -1) for any other actor.
std::pair<int, int> boardCell(const ScreenActor& a) {
  if (a.id.rfind("tile_", 0) != 0 || !a.enabled) return {-1, -1};
  return {(a.y - 180) / 60, (a.x - 344) / 60};
}

// The tiles in play on the board, by cell, from the screen file; the kind is the sprite without
// "_glow".
std::map<std::pair<int, int>, std::string> boardTiles(const std::vector<ScreenActor>& actors) {
  std::map<std::pair<int, int>, std::string> tiles;
  for (const ScreenActor& a : actors) {
    const std::pair<int, int> cell = boardCell(a);
    if (cell.first < 0) continue;
    std::string kind = a.shows.substr(0, a.shows.find(':'));
    const size_t glow = kind.find("_glow");
    if (glow != std::string::npos) kind.erase(glow, 5);
    tiles[cell] = kind;
  }
  return tiles;
}

}  // namespace

// The tile-group puzzle played to its result as a player would: the "Tile puzzle" button of the
// stand-in menu starts it; the stylus rests on a tile of a group (which then glows) and presses
// it, group after group (targets from the screen's actor list), until no two touching tiles
// share a kind; the result screen grades the board, and "Continue" goes back to the menu.
TEST_F(GameE2E, TheTilePuzzlePlaysToItsResult) {
  ASSERT_NO_FATAL_FAILURE(start("1024x768x24", {}, withPuzzleFiles));
  Game& game = *m_game;
  WindowInfo w;
  ASSERT_TRUE(game.waitFrames(3)) << slurp(game.output());
  ASSERT_TRUE(game.find("name", kTitle, w)) << slurp(game.output());
  ASSERT_TRUE(startPuzzle(game, w, "tilesButton", "ThoughtLiberationGame")) << slurp(game.screenFile());
  auto tiles = boardTiles(screenActors(game, "ThoughtLiberationGame"));
  ASSERT_EQ(tiles.size(), 30u) << slurp(game.screenFile());   // the sample's 5 by 6 board
  size_t presses = 0;
  const auto end = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
  while (Clock::now() < end) {
    // Wait for a still board: the tile lines unchanged for half a second.
    std::map<std::pair<int, int>, std::string> last;
    auto since = Clock::now();
    while (Clock::now() < end) {
      tiles = boardTiles(screenActors(game, "ThoughtLiberationGame"));
      if (tiles != last) {
        last = tiles;
        since = Clock::now();
      } else if (Clock::now() - since > std::chrono::milliseconds(500)) {
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (tiles.empty() && slurp(game.screenFile()).rfind("screen ThoughtLiberationGame\n", 0) != 0) break;
    // A tile with a same-kind neighbour.
    std::pair<int, int> target{-1, -1};
    for (const auto& [cell, kind] : tiles) {
      for (const auto& step : {std::make_pair(0, 1), std::make_pair(1, 0)}) {
        auto n = tiles.find({cell.first + step.first, cell.second + step.second});
        if (n != tiles.end() && n->second == kind) target = cell;
      }
    }
    if (target.first < 0) break;   // no move left: the game ends by itself
    const int px = 344 + 60 * target.second + 28;
    const int py = 180 + 60 * target.first + 28;
    game.run({"xdotool", "mousemove", std::to_string(w.x + px - 3), std::to_string(w.y + py)});
    game.run({"xdotool", "mousemove", std::to_string(w.x + px), std::to_string(w.y + py)});
    // The hovered group glows before the press: the target tile itself, not a group of its kind
    // still lit where the pointer was (a press that reaches the game with the move, before a
    // frame has lit the new group, only puts the old group out).
    const auto targetGlows = [&] {
      for (const ScreenActor& a : screenActors(game, "ThoughtLiberationGame")) {
        if (boardCell(a) == target) return a.shows.find("_glow.sprite") != std::string::npos;
      }
      return false;
    };
    ASSERT_TRUE(waitUntil(targetGlows)) << slurp(game.screenFile());
    const size_t before = tiles.size();
    game.run({"xdotool", "click", "1"});
    ASSERT_TRUE(waitUntil([&] {
      return boardTiles(screenActors(game, "ThoughtLiberationGame")).size() < before ||
             slurp(game.screenFile()).rfind("screen ThoughtLiberationGame\n", 0) != 0;
    })) << "the press on a lit group removed nothing\n"
        << slurp(game.screenFile());
    ++presses;
    ASSERT_LT(presses, 30u) << "every press removes two tiles or more";
  }
  EXPECT_GT(presses, 0u);
  // The grade's text names the tiles cleared out of 30.
  int bx = 0, by = 0;
  ASSERT_TRUE(waitForActor(game, "ResultScreen", "continueButton", bx, by)) << slurp(game.screenFile());
  const std::string screen = slurp(game.screenFile());
  EXPECT_NE(actorLine(screen, "body").find(" of 30"), std::string::npos) << screen;
  const bool cleared = actorLine(screen, "body").find("30 of 30") != std::string::npos;
  expectResultThenContinue(game, w, cleared ? "A clear mind!" : "Well done!", cleared ? "Every tile cleared" : "");
  game.close(w);
  EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
  int rc = 0;
  const std::string profile = game.run({e2e::tavtoolPath(), "profile", "dump", game.profileFile()}, &rc);
  EXPECT_NE(profile.find("\"currentPoints\":"), std::string::npos) << profile;
  EXPECT_EQ(profile.find("\"currentPoints\":0,"), std::string::npos) << profile;
}

// The word search played to its result: the "Word search" button starts the harbour puzzle; each
// listed word (its entry in the actor list) is found in the grid of letters (their actors and
// texts) and dragged over with the mouse button held, some from the last letter to the first;
// each find shows its strike-through; the Cyrillic word's Й stands 4 pixels above its row; once
// all seven are found the result reports them, and "Continue" goes back to the menu.
TEST_F(GameE2E, TheWordSearchPlaysToItsResult) {
  // A puzzle with a Cyrillic word in place of the English one (the shipped puzzles hold words of
  // their own language only).
  ASSERT_NO_FATAL_FAILURE(start("1024x768x24", {}, [](const Game& g) {
    withPuzzleFiles(g);
    g.tmp().write("gamedata/WordSearchMG/US/WordSearchGame.xml",
                  slurp(std::string(TAV_SOURCE_DIR) + "/tests/e2e/fixtures/WordSearchGameCyrillic.xml"));
  }));
  Game& game = *m_game;
  WindowInfo w;
  ASSERT_TRUE(game.waitFrames(3)) << slurp(game.output());
  ASSERT_TRUE(game.find("name", kTitle, w)) << slurp(game.output());
  ASSERT_TRUE(startPuzzle(game, w, "wordsButton", "WordSearchGame")) << slurp(game.screenFile());
  const std::vector<ScreenActor> actors = screenActors(game, "WordSearchGame");
  // Grid letters are enabled; list entries are not. Cells by position (48-pixel steps from
  // (120, 170)).
  std::map<std::pair<int, int>, std::string> grid;
  std::vector<std::string> words;
  for (const ScreenActor& a : actors) {
    if (a.id.rfind("letter_", 0) != 0 || a.shows.rfind("text=", 0) != 0) continue;
    if (a.enabled) {
      grid[{(a.y - 170) / 48, (a.x - 120) / 48}] = a.shows.substr(5);
    } else {
      words.push_back(a.shows.substr(5));
    }
  }
  ASSERT_EQ(grid.size(), 72u) << slurp(game.screenFile());
  ASSERT_EQ(words.size(), 7u) << slurp(game.screenFile());
  // Й (UTF-8 D0 99) is listed and stands in the grid. Its breve makes its text box taller than
  // the other capitals', so hung from the same top it would stand 6 pixels below its row; raised
  // by 4 pixels its foot (the lowest dark pixel of its cell) is within 2 pixels of its
  // neighbour's.
  ASSERT_NE(std::find(words.begin(), words.end(), "\xD0\xA7\xD0\x90\xD0\x99\xD0\x9A\xD0\x90"), words.end());
  Shot shot;
  ASSERT_TRUE(takeShot(game, w, shot));
  auto foot = [&](int cx) {
    for (int y = 312; y > 250; --y) {
      for (int x = cx - 12; x <= cx + 12; ++x) {
        const unsigned char* p = shot.at(x, y);
        if (p[0] < 140 && p[1] < 110 && p[2] < 80) return y;
      }
    }
    return -1;
  };
  // Row 2: Ч А Й К А from column 3; Й (column 5) and the А beside it (column 4).
  EXPECT_LE(std::abs(foot(120 + 48 * 4) - foot(120 + 48 * 5)), 2) << "Й is not raised";

  // Each word: a straight line spelling it forwards; every other one is dragged backwards.
  const int steps[8][2] = {{0, 1}, {1, 0}, {1, 1}, {-1, 1}, {0, -1}, {-1, 0}, {-1, -1}, {1, -1}};
  auto cellText = [&](int r, int c) {
    auto it = grid.find({r, c});
    return it == grid.end() ? std::string() : it->second;
  };
  for (size_t g = 0; g < words.size(); ++g) {
    const std::string& word = words[g];
    // Split the word into its characters (UTF-8 sequences).
    std::vector<std::string> letters;
    for (size_t i = 0; i < word.size();) {
      const size_t n = (static_cast<unsigned char>(word[i]) & 0xE0) == 0xC0 ? 2 : 1;
      letters.push_back(word.substr(i, n));
      i += n;
    }
    int r0 = -1, c0 = -1, dr = 0, dc = 0;
    for (const auto& [cell, text] : grid) {
      for (const auto& s : steps) {
        bool all = true;
        for (size_t i = 0; i < letters.size() && all; ++i) {
          all = cellText(cell.first + s[0] * static_cast<int>(i), cell.second + s[1] * static_cast<int>(i)) == letters[i];
        }
        if (all && r0 < 0) {
          r0 = cell.first;
          c0 = cell.second;
          dr = s[0];
          dc = s[1];
        }
      }
    }
    ASSERT_GE(r0, 0) << word;
    const int n = static_cast<int>(letters.size()) - 1;
    int fromR = r0, fromC = c0, toR = r0 + dr * n, toC = c0 + dc * n;
    if (g % 2 == 1) {
      std::swap(fromR, toR);
      std::swap(fromC, toC);
    }
    auto at = [&](int r, int c, int offset) {
      return std::vector<std::string>{"xdotool", "mousemove", std::to_string(w.x + 120 + 48 * c + offset),
                                      std::to_string(w.y + 170 + 48 * r + 10)};
    };
    game.run(at(fromR, fromC, 0));
    game.run({"xdotool", "mousedown", "1"});
    ASSERT_TRUE(game.waitFrames(game.frames() + 3));
    for (int i = 1; i <= n; ++i) {
      const int r = fromR + (toR - fromR) * i / n;
      const int c = fromC + (toC - fromC) * i / n;
      game.run(at(r, c, 2));
      ASSERT_TRUE(game.waitFrames(game.frames() + 2));
    }
    game.run({"xdotool", "mouseup", "1"});
    // Its strike-through shows (word g has strike_g).
    const std::string strike = "actor GameLayer strike_" + std::to_string(g) + " ";
    ASSERT_TRUE(game.waitFor(game.screenFile(), strike) ||
                slurp(game.screenFile()).rfind("screen ResultScreen", 0) == 0)
        << word << "\n" << slurp(game.screenFile());
  }
  expectResultThenContinue(game, w, "Well done!", "All 7 words found in ");
  game.close(w);
  EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
}

namespace {


// Plays the hidden-object scene on screen to its result as a player would: every clickable item
// is clicked on its middle (the targets come from the screen file's actor list) and waited for
// until it is taken; the lantern's torch popup is answered once faded in. Gives the labels' texts
// seen along the way, the number of clicks and the scene's last screen file before the result.
void playSceneToResult(const Game& game, const WindowInfo& w, std::set<std::string>& labelTexts, int& clicks,
                       std::string& scene) {
  // Logical points, scaled into the window (the same point in a 1024 by 768 one).
  auto click = [&](int lx, int ly) { clickLogical(game, w, lx, ly); };
  const auto end = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs * 3);
  bool torchAnswered = false;
  clicks = 0;
  while (Clock::now() < end) {
    const std::string screen = slurp(game.screenFile());
    if (screen.rfind("screen ResultScreen\n", 0) == 0) return;
    scene = screen;
    const std::vector<ScreenActor> actors = screenActors(screen);
    const ScreenActor* target = nullptr;
    const ScreenActor* ok = nullptr;
    for (const ScreenActor& a : actors) {
      if (a.layer == "HudLayer" && a.id.rfind("HidnObj", 0) == 0) labelTexts.insert(a.shows);
      if (a.layer == "OptionsLayer" && a.id == "torchOk" && !torchAnswered) ok = &a;
      if (!target && a.layer == "GameLayer" && a.id.rfind("item_", 0) == 0 && a.enabled) target = &a;
    }
    if (ok) {
      if (ok->enabled) {
        click(ok->x, ok->y);
        torchAnswered = true;
        ASSERT_TRUE(game.waitFrames(game.frames() + 40)) << slurp(game.output());
      } else {
        ASSERT_TRUE(game.waitFrames(game.frames() + 5)) << slurp(game.output());
      }
      continue;
    }
    if (!target) {
      ASSERT_TRUE(game.waitFrames(game.frames() + 5)) << slurp(game.output());
      continue;
    }
    const std::string id = target->id;
    click(target->x + target->w / 2, target->y + target->h / 2);
    ++clicks;
    // Found: the item is no longer clickable.
    const auto found = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
    bool taken = false;
    while (!taken && Clock::now() < found) {
      const std::string now = slurp(game.screenFile());
      for (const ScreenActor& a : screenActors(now)) {
        if (a.id == id && !a.enabled) taken = true;
      }
      if (now.rfind("screen ResultScreen\n", 0) == 0) taken = true;
      if (!taken) std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    ASSERT_TRUE(taken) << id << "\n" << slurp(game.screenFile());
  }
  FAIL() << "no result screen\n" << slurp(game.screenFile());
}

}  // namespace

// "Play": the sample playlist's prologue board, the spot-the-difference game (skipped), the
// hidden-object scene played to its result, whose "Continue" records the visit and goes on.
TEST_F(GameE2E, PlayWalksTheSamplePlaylistThroughTheHiddenObjectScene) {
  ASSERT_NO_FATAL_FAILURE(startToMainMenu());
  Game& game = *m_game;
  WindowInfo& w = m_window;
  ASSERT_TRUE(playToTheDifferenceGame(game, w)) << slurp(game.screenFile());
  // The spot-the-difference game is skipped once its skip button is usable.
  ASSERT_TRUE(clickUntilTheScreenGoes(game, w, "DifferenceGame", "SKIP_BTN")) << slurp(game.screenFile());
  int lx = 0, ly = 0;

  // The hidden-object scene "harbour.quay" with the flow's list of six (the rope twice): the
  // loading screen fades, play starts, every item is clicked; finds count on their labels,
  // completed labels are struck through; the result shows over the scene.
  ASSERT_TRUE(waitForActor(game, "MainGame", "HidnObj0", lx, ly)) << slurp(game.screenFile());
  ASSERT_TRUE(game.waitFrames(game.frames() + 60)) << slurp(game.output());
  std::set<std::string> labelTexts;
  int clicks = 0;
  std::string scene;
  playSceneToResult(game, w, labelTexts, clicks, scene);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(clicks, 7);  // every item of the list once
  EXPECT_TRUE(labelTexts.count("text=Rope 0/2") && labelTexts.count("text=Rope 1/2")) << "no count on a label";
  int strikes = 0;
  for (const ScreenActor& a : screenActors(scene)) strikes += a.layer == "HudLayer" && a.id.rfind("strike_", 0) == 0;
  EXPECT_EQ(strikes, 6) << "every completed label stays struck";
  const std::string result = slurp(game.screenFile());
  std::string title, body;
  for (const ScreenActor& a : screenActors(result)) {
    if (a.id == "title") title = a.shows;
    if (a.id == "body") body = a.shows;
  }
  EXPECT_EQ(title, "text=Well done!");
  EXPECT_EQ(body.rfind("text=Score ", 0), 0u) << body;
  EXPECT_NE(body.find(" min "), std::string::npos) << body;
  ASSERT_TRUE(game.waitFrames(game.frames() + 20)) << slurp(game.output());
  Shot shot;
  ASSERT_TRUE(takeShot(game, w, shot));
  // The result panel (30 40 54 at alpha 240) covers the scene's middle.
  auto panel = [](const unsigned char* p) { return p[0] < 80 && p[1] < 90 && p[2] > p[0] + 8 && p[2] < 120; };
  EXPECT_GT(countPixels(shot, 300, 400, 720, 440, panel), 8000) << "no result panel";
  // The scene stays drawn beneath it: its list plate with the six red strike marks.
  auto red = [](const unsigned char* p) { return p[0] > 80 && p[0] > p[1] + 40 && p[0] > p[2] + 40; };
  EXPECT_GT(countPixels(shot, 0, 650, 840, 768, red), 3000) << "no strike marks drawn";
  // "Continue" records the visit (finishGame reaches the menu's finishScene) and goes on with
  // the playlist.
  ASSERT_TRUE(clickActor(game, w, "ResultScreen", "continueButton")) << slurp(game.screenFile());
  const auto goneEnd = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
  while (Clock::now() < goneEnd && (slurp(game.screenFile()).rfind("screen ResultScreen\n", 0) == 0 ||
                                    slurp(game.screenFile()).rfind("screen MainGame\n", 0) == 0)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // Three items found open the harbour's interlude: its gull board comes next (through the menu).
  EXPECT_TRUE(game.waitFor(game.screenFile(), "screen StoryBoard\n")) << slurp(game.screenFile());
  game.close(w);
  EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
  int rc = -1;
  const std::string text = game.run({e2e::tavtoolPath(), "profile", "dump", game.profileFile()}, &rc);
  EXPECT_NE(text.find("\"autoplayScenes\":[\"storyboard=gulls\",\"minigame=MemoryGame:shells\""), std::string::npos)
      << text;
  EXPECT_NE(text.find("\"live\":true"), std::string::npos) << text;
  EXPECT_NE(text.find("\"lastScene\":\"harbour.quay\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"harbour.quay.finished\":true"), std::string::npos) << text;
}


namespace {

// A game on the full sample data whose user folder (home) already holds a sealed profile that
// is not a first run (a language, a window), so that the menu comes straight up.
std::function<void(const Game&)> withSceneProfile(const std::string& profileFile) {
  return [profileFile](const Game& g) {
    withAllSampleData(g);
    if (access(profileFile.c_str(), F_OK) == 0) return;
    g.tmp().write("profile.json", "{\"fullscreen\":0,\"language\":\"US\"}");
    const std::string folder = profileFile.substr(0, profileFile.rfind('/'));
    int rc = -1;
    g.run({"mkdir", "-p", folder}, &rc);
    ASSERT_EQ(rc, 0);
    g.run({e2e::tavtoolPath(), "profile", "seal", g.tmp().file("profile.json"), profileFile}, &rc);
    ASSERT_EQ(rc, 0);
  };
}

// The actor lines of the screen file on that layer whose id begins with prefix, in drawing order.
std::vector<std::string> actorLines(const std::string& screen, const std::string& layer, const std::string& prefix) {
  std::vector<std::string> out;
  std::istringstream in(screen);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind, onLayer, id;
    if (words >> kind >> onLayer >> id && kind == "actor" && onLayer == layer && id.rfind(prefix, 0) == 0)
      out.push_back(line);
  }
  return out;
}

// The fields of an actor line: id, position, border size, enabled.

// The screen file once it names the screen class (and, when given, shows an actor of that id);
// empty at the deadline.
std::string waitForScreen(const Game& game, const std::string& screenClass, const std::string& id = "") {
  const auto end = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
  while (Clock::now() < end) {
    const std::string screen = slurp(game.screenFile());
    if (screen.rfind("screen " + screenClass + "\n", 0) == 0 && (id.empty() || !actorLine(screen, id).empty()))
      return screen;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return "";
}

// The text an actor line shows ("text=..."), or "".
std::string shownText(const std::string& line) {
  const size_t at = line.find(" text=");
  return at == std::string::npos ? "" : line.substr(at + 6);
}

// What the list shows: every visible label and strike mark of the HUD with its position, whether
// it takes clicks and what it shows (the size of its hit border is no part of the picture).
std::vector<std::string> listLines(const std::string& screen) {
  std::vector<std::string> lines = actorLines(screen, "HudLayer", "HidnObj");
  for (const std::string& s : actorLines(screen, "HudLayer", "strike_")) lines.push_back(s);
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    // "actor LAYER ID X Y W H ENABLED SHOWS"; SHOWS may hold blanks.
    std::istringstream words(line);
    std::string kind, layer, id, x, y, w, h, enabled, shows;
    words >> kind >> layer >> id >> x >> y >> w >> h >> enabled;
    std::getline(words, shows);
    // A restored strike mark without a replacement label sits 5 pixels lower than one struck in
    // play; only whether it shows is compared.
    const bool strike = id.rfind("strike_", 0) == 0;
    out.push_back(id + (strike ? "" : " " + x + " " + y) + " " + enabled + shows);
  }
  return out;
}

class SceneDriver {
public:
  SceneDriver(const Game& game, const WindowInfo& w) : m_game(game), m_w(w) {}
  void click(int x, int y) const {
    m_game.run({"xdotool", "mousemove", std::to_string(m_w.x + x), std::to_string(m_w.y + y)});
    m_game.run({"xdotool", "click", "1"});
  }
  // A click on a button at its UI position (the menu buttons are drawn centred on it).
  void clickButton(const std::string& screen, const std::string& id) const {
    const ScreenActor a = parseActor(actorLine(screen, id));
    click(a.x, a.y);
  }
  // From the menu through "Play" and the playlist's stand-ins into the hidden-object scene,
  // until play has begun (the loading screen has faded and the scene has run its frames); the
  // screen file then.
  std::string enterScene() const {
    // The playlist from where the profile stands: story boards turned with their next button,
    // the spot-the-difference game skipped once its skip button is usable, up to the scene.
    if (!m_game.waitForMainMenu() || !clickActor(m_game, m_w, "MainMenu", "menuBtn_Play")) return "";
    const auto end = Clock::now() + std::chrono::milliseconds(2 * kGameDeadlineMs);
    while (Clock::now() < end) {
      const std::string screen = slurp(m_game.screenFile());
      if (screen.rfind("screen MainGame\n", 0) == 0 && !actorLine(screen, "HidnObj0").empty()) {
        if (!m_game.waitFrames(m_game.frames() + 150)) return "";
        return slurp(m_game.screenFile());
      }
      const ScreenActor next = parseActor(actorLine(screen, "next"));
      const ScreenActor skip = parseActor(actorLine(screen, "SKIP_BTN"));
      if (screen.rfind("screen StoryBoard\n", 0) == 0 && next.enabled) {
        clickLogical(m_game, m_w, next.x, next.y);
      } else if (screen.rfind("screen DifferenceGame\n", 0) == 0 && skip.enabled) {
        clickActor(m_game, m_w, "DifferenceGame", "SKIP_BTN");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    return "";
  }

private:
  const Game& m_game;
  const WindowInfo& m_w;
};

}  // namespace

// The pause as a player meets it: items found with clicks, then Escape: the pause screen shows
// above the scene and the game is in the profile file; "Menu" leaves the scene and the game ends.
// A second run on the same user folder starts the scene again: the same list, the same struck and
// replaced entries, the found items gone and the same score.
TEST_F(GameE2E, EscapePausesTheSceneAndASecondRunRestoresItAsItWas) {

  XServer x("1024x768x24");
  ASSERT_FALSE(x.display().empty());
  std::vector<std::string> listBefore, itemsBefore;
  std::string scoreBefore;
  // One user folder for both runs.
  TempDir home;
  const std::string dataHome = "XDG_DATA_HOME=" + home.file("data-home");
  const std::string profileFile = home.file("data-home/Velkor Games/WendrickVN.per");
  {
    Game game(x, {dataHome}, withSceneProfile(profileFile));
    WindowInfo w;
    ASSERT_TRUE(waitForWindow(game, 1024, 768, w)) << slurp(game.output());
    SceneDriver driver(game, w);
    std::string screen = driver.enterScene();
    ASSERT_FALSE(screen.empty()) << slurp(game.screenFile()) << slurp(game.output());

    // Two clicks on listed (enabled) items; a click finds the first listed item under it (items
    // may overlap), so at least one item goes.
    const std::vector<std::string> itemsAtStart = actorLines(screen, "GameLayer", "item_");
    std::vector<ScreenActor> items;
    for (const std::string& line : itemsAtStart) {
      const ScreenActor a = parseActor(line);
      if (a.enabled) items.push_back(a);
    }
    ASSERT_GE(items.size(), 2u) << screen;
    for (size_t i = 0; i < 2; ++i) {
      driver.click(items[i].x + items[i].w / 2, items[i].y + items[i].h / 2);
      ASSERT_TRUE(game.waitFrames(game.frames() + 20));
    }
    // The flights, the strikes and the label swaps are over well within three seconds.
    ASSERT_TRUE(game.waitFrames(game.frames() + 200));
    screen = slurp(game.screenFile());
    itemsBefore = actorLines(screen, "GameLayer", "item_");
    EXPECT_LT(itemsBefore.size(), itemsAtStart.size()) << screen;
    listBefore = listLines(screen);
    scoreBefore = shownText(actorLine(screen, "score"));
    ASSERT_NE(scoreBefore, "0");
    ASSERT_NE(scoreBefore, "");

    game.key(w, "Escape");
    const std::string paused = waitForScreen(game, "ShowScreen", "menuButton");
    ASSERT_FALSE(paused.empty()) << slurp(game.screenFile());
    const std::string profile = slurp(profileFile);
    EXPECT_NE(profile.find("\"harbour.quay.savedGame\":true"), std::string::npos) << profile;
    EXPECT_NE(profile.find("\"harbour.quay.iPts\":" + scoreBefore), std::string::npos) << profile;
    EXPECT_NE(profile.find("\"harbour.quay.saved\":\"item_"), std::string::npos) << profile;
    ASSERT_TRUE(game.waitFrames(game.frames() + 12));
    driver.clickButton(paused, "menuButton");
    // The pause screen and the scene go; the main menu is back, shown, its entries taking presses
    // (not waiting for the run it was playing).
    bool menuBack = false;
    const auto gone = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
    while (Clock::now() < gone && !menuBack) {
      const std::string now = slurp(game.screenFile());
      menuBack = now.rfind("screen MainMenu\n", 0) == 0;
      for (const char* entry : {"menuBtn_Play", "menuBtn_Options"}) menuBack = menuBack && parseActor(actorLine(now, entry)).enabled;
      if (!menuBack) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(menuBack) << slurp(game.screenFile()) << slurp(game.output());
    // The program ends (its window closed, or the process stopped at the end of this block); the
    // file keeps the saved game.
    game.close(w);
    EXPECT_NE(slurp(profileFile).find("\"harbour.quay.savedGame\":true"), std::string::npos);
  }

  // A second process on the same user folder.
  Game game(x, {dataHome}, withSceneProfile(profileFile));
  WindowInfo w;
  ASSERT_TRUE(waitForWindow(game, 1024, 768, w)) << slurp(game.output());
  SceneDriver driver(game, w);
  const std::string screen = driver.enterScene();
  ASSERT_FALSE(screen.empty()) << slurp(game.screenFile()) << slurp(game.output());
  EXPECT_EQ(listLines(screen), listBefore);
  EXPECT_EQ(actorLines(screen, "GameLayer", "item_"), itemsBefore);
  EXPECT_EQ(shownText(actorLine(screen, "score")), scoreBefore);
}

// A hint as a player asks for it: a click on the locket sends the smoke to one of the listed
// items, and the spark settles on that item.
TEST_F(GameE2E, TheLocketSendsAHintToAListedItem) {
  TempDir home;
  const std::string profileFile = home.file("data-home/Velkor Games/WendrickVN.per");
  ASSERT_NO_FATAL_FAILURE(start("1024x768x24", {"XDG_DATA_HOME=" + home.file("data-home")}, withSceneProfile(profileFile)));
  Game& game = *m_game;
  WindowInfo w;
  ASSERT_TRUE(waitForWindow(game, 1024, 768, w)) << slurp(game.output());
  SceneDriver driver(game, w);
  const std::string screen = driver.enterScene();
  ASSERT_FALSE(screen.empty()) << slurp(game.screenFile()) << slurp(game.output());
  ASSERT_FALSE(actorLine(screen, "lockit").empty()) << screen;
  driver.click(918, 647);

  // The spark ends on a listed item: its position is an enabled item's position.
  const auto end = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
  std::string sparkLine;
  while (Clock::now() < end) {
    sparkLine = actorLine(slurp(game.screenFile()), "hintSpark");
    if (!sparkLine.empty() && parseActor(sparkLine).x >= 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_FALSE(sparkLine.empty()) << slurp(game.screenFile());
  const ScreenActor spark = parseActor(sparkLine);
  bool onItem = false;
  for (const std::string& line : actorLines(slurp(game.screenFile()), "GameLayer", "item_")) {
    const ScreenActor a = parseActor(line);
    if (a.enabled && std::abs(a.x - spark.x) <= 1 && std::abs(a.y - spark.y) <= 1) onItem = true;
  }
  EXPECT_TRUE(onItem) << sparkLine << "\n" << slurp(game.screenFile());
}

namespace {

// Waits until the screen file names that screen and its line of the actor holds the text (the
// line as a whole: "actor LAYER ID X Y W H ENABLED SHOWS"); that line then.
std::string waitForActorLine(const Game& game, const std::string& screenClass, const std::string& id,
                             const std::string& part) {
  const auto end = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
  while (Clock::now() < end) {
    const std::string screen = slurp(game.screenFile());
    const std::string line = actorLine(screen, id);
    if (screen.rfind("screen " + screenClass + "\n", 0) == 0 && line.find(part) != std::string::npos) return line;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return "";
}

// Whether the screen file's line of the actor holds the text now.
bool actorShows(const Game& game, const std::string& id, const std::string& part) {
  return actorLine(slurp(game.screenFile()), id).find(part) != std::string::npos;
}

// Dark ink on the pale paper of a page.
bool ink(const unsigned char* p) { return p[0] < 140 && p[1] < 110 && p[2] < 90; }

}  // namespace

// The story book as a player reads it: "Story" opens it over the menu with the chapter's first
// spread in ink; "Next page" turns to pages 3 and 4; the largest text size moves the lines (the
// first one to y 115) and the size highlight, and keeps the reader within the story.
TEST_F(GameE2E, TheStoryBookOpensTurnsAPageAndChangesItsTextSize) {
  ASSERT_NO_FATAL_FAILURE(start("1280x1024x24", {}, withSampleDataAndProfile));
  Game& game = *m_game;
  WindowInfo w;
  ASSERT_TRUE(waitForWindow(game, 1024, 768, w)) << slurp(game.output());
  auto click = [&](int cx, int cy) { clickLogical(game, w, cx, cy); };
  ASSERT_TRUE(game.waitForMainMenu()) << slurp(game.output());
  ASSERT_TRUE(clickActor(game, w, "MainMenu", "menuBtn_Story", 20, 10)) << slurp(game.screenFile());
  ASSERT_TRUE(game.waitFor(game.screenFile(), "screen StoryBook\n")) << slurp(game.screenFile());
  const std::string next = waitForActorLine(game, "StoryBook", "nextBtn", " 1 sprite=");
  ASSERT_FALSE(next.empty()) << slurp(game.screenFile());
  EXPECT_NE(waitForActorLine(game, "StoryBook", "leftpagenum", "text=1"), "") << slurp(game.screenFile());
  EXPECT_NE(waitForActorLine(game, "StoryBook", "leftpage2", "text=     The Lamplighter"), "") << slurp(game.screenFile());
  ASSERT_TRUE(game.waitFrames(game.frames() + 40)) << slurp(game.output());
  Shot first;
  ASSERT_TRUE(takeShot(game, w, first));
  const int firstInk = countPixels(first, 161, 200, 426, 540, ink);
  EXPECT_GT(firstInk, 1500) << "no text on the left page";

  const ScreenActor nextButton = parseActor(next);
  const int nx = nextButton.x + nextButton.w / 2, ny = nextButton.y + nextButton.h / 2;
  for (int i = 0; i < 5 && !actorShows(game, "leftpagenum", "text=3"); ++i) {
    click(nx, ny);
    game.waitFor(game.screenFile(), "leftpagenum 293 596 0 0 0 text=3\n", 6000);
  }
  ASSERT_NE(waitForActorLine(game, "StoryBook", "leftpagenum", "text=3"), "") << slurp(game.screenFile());
  ASSERT_NE(waitForActorLine(game, "StoryBook", "prevBtn", " 1 sprite="), "") << slurp(game.screenFile());
  ASSERT_TRUE(game.waitFrames(game.frames() + 40)) << slurp(game.output());
  Shot turned;
  ASSERT_TRUE(takeShot(game, w, turned));
  const int turnedInk = countPixels(turned, 161, 130, 426, 540, ink);
  EXPECT_GT(turnedInk, 1500) << "no text on page 3";
  int changed = 0;
  for (int py = 130; py < 540; ++py)
    for (int px = 161; px < 426; ++px) changed += ink(first.at(px, py)) != ink(turned.at(px, py));
  EXPECT_GT(changed, 500) << "page 3 looks like page 1";

  // The largest size.
  int fx = 0, fy = 0;
  ASSERT_TRUE(waitForActor(game, "StoryBook", "fntsize3", fx, fy)) << slurp(game.screenFile());
  for (int i = 0; i < 5 && !actorShows(game, "leftpage1", "leftpage1 161 115 "); ++i) {
    click(fx + 4, fy + 4);
    game.waitFor(game.screenFile(), "leftpage1 161 115 ", 6000);
  }
  ASSERT_NE(waitForActorLine(game, "StoryBook", "leftpage1", "leftpage1 161 115 "), "") << slurp(game.screenFile());
  EXPECT_NE(waitForActorLine(game, "StoryBook", "fntsizeiconhighlight", "fntsizeiconhighlight 884 "), "")
      << slurp(game.screenFile());
  // The reader stays in the story: still past its first spread.
  const std::string pageLine = actorLine(slurp(game.screenFile()), "leftpagenum");
  EXPECT_NE(pageLine.substr(pageLine.rfind(' ') + 1), "text=1") << pageLine;
  ASSERT_TRUE(game.waitFrames(game.frames() + 40)) << slurp(game.output());
  Shot larger;
  ASSERT_TRUE(takeShot(game, w, larger));
  EXPECT_GT(countPixels(larger, 161, 110, 426, 560, ink), 1500) << "no text in the largest size";
  game.close(w);
  EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
}

// The credits as a player reaches them: the menu's "Credits" entry turns the menu's page and
// opens the credits book, whose pages fill with the credits (the project and its tools) through
// the ink blotch; "Back to the menu" turns the page back to the menu. Screenshots of both
// screens are kept in the build tree (e2e-artefacts/).
TEST_F(GameE2E, TheMenusCreditsEntryOpensTheCreditsWhoseBackButtonTurnsBackToTheMenu) {
  // The whole sample data, as the game ships it, and a player past the first run's popups.
  ASSERT_NO_FATAL_FAILURE(start("1024x768x24", {}, withSampleDataAndProfile));
  Game& game = *m_game;
  const std::string artefacts = std::string(TAV_BINARY_DIR) + "/e2e-artefacts";
  mkdir(artefacts.c_str(), 0755);
  WindowInfo w;
  ASSERT_TRUE(game.find("name", kTitle, w)) << slurp(game.output());
  ASSERT_EQ(w.width, 1024);
  ASSERT_TRUE(game.waitForMainMenu()) << slurp(game.screenFile());
  int cx = 0, cy = 0;
  ASSERT_TRUE(game.waitFor(game.screenFile(), "menuBtn_Credits 272 590 280 44 1")) << slurp(game.screenFile());
  ASSERT_TRUE(waitForActor(game, "MainMenu", "menuBtn_Credits", cx, cy)) << slurp(game.screenFile());
  ASSERT_TRUE(game.waitFrames(game.frames() + 30)) << slurp(game.output());
  // Clicks until the screen changes (a tap can go unanswered on a busy machine: repeated every
  // eight seconds).
  auto clickUntil = [&](int px, int py, const std::string& screen) {
    return repeatUntil(
        [&] {
          game.run({"xdotool", "mousemove", std::to_string(w.x + px), std::to_string(w.y + py)});
          game.run({"xdotool", "click", "1"});
        },
        [&] { return isScreen(slurp(game.screenFile()), screen); }, 8000);
  };
  ASSERT_TRUE(clickUntil(cx, cy, "Credits")) << slurp(game.screenFile());

  // Both pages fill: the left one with the game's heading (a "#" key of the credits' table), the
  // right one with the thanks; the tools' page follows on the left.
  ASSERT_TRUE(game.waitFor(game.screenFile(), "text=The Lamplighter's Harbour")) << slurp(game.screenFile());
  ASSERT_TRUE(game.waitFor(game.screenFile(), "actor RightLayer")) << slurp(game.screenFile());
  ASSERT_TRUE(game.waitFrames(game.frames() + 40)) << slurp(game.output());
  Shot shot;
  ASSERT_TRUE(takeShot(game, w, shot));
  game.run({"cp", game.tmp().file("shot.ppm"), artefacts + "/credits_pages.ppm"});
  // The book's parchment and the dark ink of the credits on the left page.
  auto parchment = [](const unsigned char* p) { return p[0] > 170 && p[1] > 140 && p[2] > 90 && p[0] > p[2] + 30; };
  auto ink = [](const unsigned char* p) { return p[0] < 110 && p[1] < 80 && p[2] < 60; };
  EXPECT_GT(countPixels(shot, 60, 300, 460, 640, parchment), 60000);
  EXPECT_GT(countPixels(shot, 60, 90, 480, 600, ink), 300) << "no credits on the left page";
  ASSERT_TRUE(game.waitFor(game.screenFile(), "text=SDL - windows, input and sound output", 60000))
      << slurp(game.screenFile());

  // "Back to the menu": the page turns back and the menu returns.
  int bx = 0, by = 0;
  ASSERT_TRUE(waitForActor(game, "Credits", "menuBtn_Exit", bx, by)) << slurp(game.screenFile());
  ASSERT_TRUE(clickUntil(bx, by, "MainMenu")) << slurp(game.screenFile()) << slurp(game.inputLog());
  ASSERT_TRUE(game.waitFrames(game.frames() + 60)) << slurp(game.output());
  ASSERT_TRUE(takeShot(game, w, shot));
  game.run({"cp", game.tmp().file("shot.ppm"), artefacts + "/credits_back_to_menu.ppm"});
  EXPECT_GT(countPixels(shot, 60, 300, 460, 640, parchment), 60000);
  game.close(w);
  EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
}

namespace {

// Waits until the main menu shows the actor of that layer taking input, then for 30 more frames
// (a popup's fade-in ends); its UI position.
bool waitForMenuActor(const Game& game, const std::string& layer, const std::string& id, int& x, int& y) {
  const auto end = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
  while (Clock::now() < end) {
    const std::string screen = slurp(game.screenFile());
    std::istringstream words(layerActorLine(screen, layer, id));
    std::string kind, layerId, name;
    int width = 0, height = 0, enabled = 0;
    if (screen.rfind("screen MainMenu\n", 0) == 0 &&
        words >> kind >> layerId >> name >> x >> y >> width >> height >> enabled && enabled == 1) {
      return game.waitFrames(game.frames() + 30);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The game's window as it is now (it may have moved or been made anew since w was found).
WindowInfo windowNow(const Game& game, const WindowInfo& w) {
  WindowInfo now = w;
  return game.find("name", kTitle, now, 2000) ? now : w;
}

// Clicks the logical point until done() holds: a tap can go unanswered on a busy machine, so it
// is repeated every eight seconds.
bool clickLogicalUntil(const Game& game, const WindowInfo& w, int lx, int ly, const std::function<bool()>& done) {
  return repeatUntil([&] { clickLogical(game, windowNow(game, w), lx, ly); }, done, 8000);
}

// Waits until the screen file's line of the actor of that layer holds the text.
bool waitForLayerActorText(const Game& game, const std::string& layer, const std::string& id, const std::string& part) {
  const auto end = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
  while (Clock::now() < end) {
    if (layerActorLine(slurp(game.screenFile()), layer, id).find(part) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Whether the main menu's screen shows any actor of the layer.
bool menuShowsLayer(const Game& game, const std::string& layer) {
  return slurp(game.screenFile()).find("\nactor " + layer + " ") != std::string::npos;
}

// Clicks the actor of the menu's layer (once it takes input) until done() holds.
bool clickMenuActorUntil(const Game& game, const WindowInfo& w, const std::string& layer, const std::string& id,
                         const std::function<bool()>& done, int dx = 0, int dy = 0) {
  int x = 0, y = 0;
  return waitForMenuActor(game, layer, id, x, y) && clickLogicalUntil(game, w, x + dx, y + dy, done);
}

// The x of a slider knob of the options popup as the screen file shows it; -1 when not shown.
int knobX(const Game& game, const char* id) {
  std::istringstream words(layerActorLine(slurp(game.screenFile()), "OptionsLayer", id));
  std::string kind, layer, name;
  int x = -1;
  return words >> kind >> layer >> name >> x ? x : -1;
}

// Drags the options popup's knob by dx logical pixels with the first button (pressed on the
// knob, moved in steps, released), again while the knob has not moved; its new x, or -1.
int dragKnob(const Game& game, const WindowInfo& window, const char* id, int dx) {
  int x = 0, y = 0;
  if (!waitForMenuActor(game, "OptionsLayer", id, x, y)) return -1;
  const int from = x;
  const auto end = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
  while (Clock::now() < end) {
    const WindowInfo w = windowNow(game, window);
    auto windowX = [&](int lx) { return std::to_string(w.x + lx * w.width / 1024); };
    const std::string windowY = std::to_string(w.y + y * w.height / 768);
    game.run({"xdotool", "mousemove", windowX(x), windowY});
    game.run({"xdotool", "mousedown", "1"});
    if (!game.waitFrames(game.frames() + 3)) return -1;
    for (int step = 1; step <= 6; ++step) {
      game.run({"xdotool", "mousemove", windowX(x + dx * step / 6), windowY});
      if (!game.waitFrames(game.frames() + 2)) return -1;
    }
    game.run({"xdotool", "mouseup", "1"});
    const auto settle = Clock::now() + std::chrono::seconds(8);
    while (Clock::now() < settle && std::abs(knobX(game, id) - from) < 2)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (std::abs(knobX(game, id) - from) >= 2) return game.waitFrames(game.frames() + 5) ? knobX(game, id) : -1;
  }
  return -1;
}

// The number after "key": in a profile dump; NAN when it is not there.
double dumpedNumber(const std::string& text, const std::string& key) {
  const std::string needle = "\"" + key + "\":";
  const size_t at = text.find(needle);
  return at == std::string::npos ? NAN : std::strtod(text.c_str() + at + needle.size(), nullptr);
}

}  // namespace

// A first run as a player sees it, on a 1280 by 1024 desktop: no profile yet, so the menu asks
// for the language, then shows the tips (each popup gone from the screen once closed); a name
// typed into the second slot of the profiles; in the options the effects and music volumes and
// the brightness dragged, full screen switched off (the window becomes 1024 by 768 when the
// popup closes) and German chosen (the menu's entries turn German); the game ended through its
// own "Quit" popup. A second run on the same user folder keeps all of it: the window, the German
// menu greeting the player, the name in its slot, the knobs where they were left, and the values
// in the profile file.
TEST_F(GameE2E, AFirstRunsProfileNameOptionsAndLanguageOutliveARestart) {
  XServer x("1280x1024x24");
  ASSERT_FALSE(x.display().empty());
  TempDir home;
  const std::string dataHome = "XDG_DATA_HOME=" + home.file("data-home");
  const std::string profileFile = home.file("data-home/Velkor Games/WendrickVN.per");
  int sfxX = 0, musicX = 0, gammaX = 0;
  {
    Game game(x, {dataHome}, withAllSampleData);
    WindowInfo w;
    ASSERT_TRUE(waitForWindow(game, 1280, 960, w)) << slurp(game.output());
    ASSERT_TRUE(game.waitForMainMenu()) << slurp(game.screenFile()) << slurp(game.output());

    // The language first, then the tips.
    ASSERT_TRUE(clickMenuActorUntil(game, w, "LanguageSelectLayer", "languageUS",
                                    [&] { return menuShowsLayer(game, "HelpfulTipsLayer"); }))
        << slurp(game.screenFile());
    EXPECT_FALSE(menuShowsLayer(game, "LanguageSelectLayer")) << slurp(game.screenFile());
    ASSERT_TRUE(clickMenuActorUntil(game, w, "HelpfulTipsLayer", "closeButton",
                                    [&] { return !menuShowsLayer(game, "HelpfulTipsLayer"); }))
        << slurp(game.screenFile());
    ASSERT_TRUE(game.waitFor(game.screenFile(), "text=Welcome, traveller!")) << slurp(game.screenFile());

    // A name typed into the second slot.
    ASSERT_TRUE(clickMenuActorUntil(game, w, "GameLayer", "menuBtn_Profiles",
                                    [&] { return menuShowsLayer(game, "ProfileLayer"); }))
        << slurp(game.screenFile());
    int fx = 0, fy = 0;
    ASSERT_TRUE(waitForMenuActor(game, "ProfileLayer", "profile2", fx, fy)) << slurp(game.screenFile());
    // A press on the slot selects it (the brackets move to it).
    ASSERT_TRUE(clickLogicalUntil(game, w, fx + 40, fy + 12, [&] {
      return layerActorLine(slurp(game.screenFile()), "ProfileLayer", "currprofile_name").find("text=(empty profile)") !=
             std::string::npos;
    })) << slurp(game.screenFile());
    ASSERT_TRUE(game.waitFrames(game.frames() + 10));
    game.run({"xdotool", "type", "--delay", "120", "Odile"});
    ASSERT_TRUE(game.waitFor(game.inputLog(), "ui text profile2 Odile\n")) << slurp(game.inputLog());
    EXPECT_TRUE(waitForLayerActorText(game, "ProfileLayer", "profile2", "text=Odile")) << slurp(game.screenFile());
    ASSERT_TRUE(clickMenuActorUntil(game, w, "ProfileLayer", "closeButton",
                                    [&] { return !menuShowsLayer(game, "ProfileLayer"); }))
        << slurp(game.screenFile());
    ASSERT_TRUE(game.waitFor(game.screenFile(), "text=Welcome, Odile!")) << slurp(game.screenFile());

    // The options: effects down, music up, brightness up, full screen off, German.
    ASSERT_TRUE(clickMenuActorUntil(game, w, "GameLayer", "menuBtn_Options",
                                    [&] { return menuShowsLayer(game, "OptionsLayer"); }))
        << slurp(game.screenFile());
    ASSERT_NE(layerActorLine(slurp(game.screenFile()), "OptionsLayer", "wm_tick"), "") << slurp(game.screenFile());
    sfxX = dragKnob(game, w, "slider1", -80);
    musicX = dragKnob(game, w, "slider2", 80);
    gammaX = dragKnob(game, w, "slider3", 96);
    EXPECT_NEAR(sfxX, 510, 3) << slurp(game.screenFile());
    EXPECT_NEAR(musicX, 670, 3) << slurp(game.screenFile());
    EXPECT_NEAR(gammaX, 686, 3) << slurp(game.screenFile());
    // The tick box's position is its top left corner.
    ASSERT_TRUE(clickMenuActorUntil(
        game, w, "OptionsLayer", "wm_but",
        [&] { return layerActorLine(slurp(game.screenFile()), "OptionsLayer", "wm_tick").empty(); }, 12, 12))
        << slurp(game.screenFile());
    ASSERT_TRUE(clickMenuActorUntil(game, w, "OptionsLayer", "languageButton",
                                    [&] { return menuShowsLayer(game, "LanguageSelectLayer"); }))
        << slurp(game.screenFile());
    ASSERT_TRUE(clickMenuActorUntil(game, w, "LanguageSelectLayer", "languageDE",
                                    [&] { return !menuShowsLayer(game, "LanguageSelectLayer"); }))
        << slurp(game.screenFile());
    EXPECT_TRUE(waitForLayerActorText(game, "GameLayer", "menuBtn_Play", "text=Spielen")) << slurp(game.screenFile());
    EXPECT_TRUE(waitForLayerActorText(game, "OptionsLayer", "options_title", "text=Optionen"))
        << slurp(game.screenFile());
    // Closing the popup asks for the window.
    ASSERT_TRUE(clickMenuActorUntil(game, w, "OptionsLayer", "closeButton",
                                    [&] { return !menuShowsLayer(game, "OptionsLayer"); }))
        << slurp(game.screenFile());
    ASSERT_TRUE(waitForWindow(game, 1024, 768, w)) << w.width << "x" << w.height;
    ASSERT_TRUE(game.waitFor(game.screenFile(), "text=Willkommen, Odile!")) << slurp(game.screenFile());

    // The game's own exit: "Quit", then "Yes".
    ASSERT_TRUE(clickMenuActorUntil(game, w, "GameLayer", "menuBtn_Exit", [&] {
      return slurp(game.screenFile()).rfind("screen ShowScreen\n", 0) == 0;
    })) << slurp(game.screenFile());
    int yx = 0, yy = 0;
    ASSERT_TRUE(waitForActor(game, "ShowScreen", "yesButton", yx, yy)) << slurp(game.screenFile());
    ASSERT_TRUE(game.waitFrames(game.frames() + 30));
    clickLogical(game, windowNow(game, w), yx, yy);
    EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
  }

  // The profile file as the game left it.
  const std::string dumpFile = home.file("dump.txt");
  const pid_t dumper = spawn({e2e::tavtoolPath(), "profile", "dump", profileFile}, {}, dumpFile.c_str());
  ASSERT_EQ(dumper > 0 ? waitExit(dumper, kToolDeadlineMs) : -1, 0) << slurp(dumpFile);
  const std::string dump = slurp(dumpFile);
  EXPECT_NEAR(dumpedNumber(dump, "sfxvol"), 0.25, 0.02) << dump;
  EXPECT_NEAR(dumpedNumber(dump, "musicvol"), 0.75, 0.02) << dump;
  EXPECT_NEAR(dumpedNumber(dump, "gamma"), 0.8, 0.02) << dump;
  EXPECT_EQ(dumpedNumber(dump, "fullscreen"), 0.0) << dump;
  EXPECT_EQ(dumpedNumber(dump, "curprofile"), 1.0) << dump;
  EXPECT_NE(dump.find("\"language\":\"DE\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("\"name\":\"Odile\""), std::string::npos) << dump;

  // A second process on the same user folder: windowed, German, no first-run popups.
  Game game(x, {dataHome}, withAllSampleData);
  WindowInfo w;
  ASSERT_TRUE(waitForWindow(game, 1024, 768, w)) << slurp(game.output());
  ASSERT_TRUE(game.waitForMainMenu()) << slurp(game.screenFile()) << slurp(game.output());
  int px = 0, py = 0;
  ASSERT_TRUE(waitForMenuActor(game, "GameLayer", "menuBtn_Profiles", px, py)) << slurp(game.screenFile());
  std::string screen = slurp(game.screenFile());
  EXPECT_EQ(screen.find("actor LanguageSelectLayer "), std::string::npos) << screen;
  EXPECT_EQ(screen.find("actor HelpfulTipsLayer "), std::string::npos) << screen;
  EXPECT_NE(layerActorLine(screen, "GameLayer", "menuBtn_Play").find("text=Spielen"), std::string::npos) << screen;
  EXPECT_NE(layerActorLine(screen, "GameLayer", "welcome").find("text=Willkommen, Odile!"), std::string::npos)
      << screen;
  ASSERT_TRUE(clickLogicalUntil(game, w, px, py, [&] { return menuShowsLayer(game, "ProfileLayer"); }))
      << slurp(game.screenFile());
  ASSERT_TRUE(waitForMenuActor(game, "ProfileLayer", "closeButton", px, py)) << slurp(game.screenFile());
  screen = slurp(game.screenFile());
  EXPECT_NE(layerActorLine(screen, "ProfileLayer", "profile2").find("text=Odile"), std::string::npos) << screen;
  ASSERT_TRUE(clickLogicalUntil(game, w, px, py, [&] { return !menuShowsLayer(game, "ProfileLayer"); }))
      << slurp(game.screenFile());
  ASSERT_TRUE(clickMenuActorUntil(game, w, "GameLayer", "menuBtn_Options",
                                  [&] { return menuShowsLayer(game, "OptionsLayer"); }))
      << slurp(game.screenFile());
  ASSERT_TRUE(waitForMenuActor(game, "OptionsLayer", "closeButton", px, py)) << slurp(game.screenFile());
  EXPECT_EQ(knobX(game, "slider1"), sfxX) << slurp(game.screenFile());
  EXPECT_EQ(knobX(game, "slider2"), musicX) << slurp(game.screenFile());
  EXPECT_EQ(knobX(game, "slider3"), gammaX) << slurp(game.screenFile());
  EXPECT_EQ(layerActorLine(slurp(game.screenFile()), "OptionsLayer", "wm_tick"), "") << slurp(game.screenFile());
  game.close(w);
  EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
}

// "Play" on the menu as a player sees it: the loading screen comes over the menu, then the
// playlist's first entry, the prologue's story board.
TEST_F(GameE2E, PlayShowsTheLoadingScreenThenTheProloguesStoryBoard) {
  ASSERT_NO_FATAL_FAILURE(startToMainMenu());
  Game& game = *m_game;
  WindowInfo& w = m_window;
  bool loadingSeen = false;
  auto watch = [&] {
    const std::string screen = slurp(game.screenFile());
    if (screen.rfind("screen MainMenu\n", 0) == 0 && screen.find("\nactor LoadingLayer loadingBg ") != std::string::npos)
      loadingSeen = true;
    return loadingSeen || screen.rfind("screen StoryBoard\n", 0) == 0;
  };
  int px = 0, py = 0;
  ASSERT_TRUE(waitForMenuActor(game, "GameLayer", "menuBtn_Play", px, py)) << slurp(game.screenFile());
  ASSERT_TRUE(clickLogicalUntil(game, w, px, py, watch)) << slurp(game.screenFile());
  const auto end = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
  while (Clock::now() < end && slurp(game.screenFile()).rfind("screen StoryBoard\n", 0) != 0) {
    watch();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(loadingSeen) << "no loading screen before the story board";
  ASSERT_TRUE(waitForActor(game, "StoryBoard", "next", px, py)) << slurp(game.screenFile());
  game.close(w);
  EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
}

namespace {

// A prepare step for Game: the whole sample data and a sealed profile of a player in the first
// chapter whose playlist still holds the prologue board and then the list's empty entry (the
// location book), as the opening list leaves it after its scene.
void withSampleDataAndPlaylistToTheBook(const Game& g) {
  withAllSampleData(g);
  g.tmp().write("profile.json",
                "{\"fullscreen\":0,\"language\":\"US\",\"curprofile\":0,\"profiles\":[{\"name\":\"traveller\",\"data\":"
                "{\"started\":true,\"currentChapter\":\"chapter1\",\"chapter1.unlocked\":true,\"harbour.unlocked\":true,"
                "\"harbour.quay.unlocked\":true,\"harbour.keysLeft\":1,\"nextLocation\":\"harbour\","
                "\"harbour.quay.itemsToFind\":6,\"harbour.quay.keyItem\":\"brass_key\","
                "\"harbour.quay.findItemsList\":\"lantern,rope,compass,bell,oar,brass_key\","
                "\"autoplayScenes\":[\"storyboard=prologue\",\"\"],\"autoplayIndex\":0,"
                "\"incrementNextAutoPlay\":false}}]}");
  g.tmp().mkdirs("data-home/Velkor Games");
  const std::string sealOutput = g.tmp().file("seal.txt");
  pid_t pid = spawn({e2e::tavtoolPath(), "profile", "seal", g.tmp().file("profile.json"), g.profileFile()}, {},
                    sealOutput.c_str());
  ASSERT_EQ(pid > 0 ? waitExit(pid, kToolDeadlineMs) : -1, 0) << slurp(sealOutput);
}

// Clicks the logical point until the test holds (a tap can go unanswered on a busy machine:
// repeated every eight seconds); whether it held by the deadline.
bool clickUntilItHolds(const Game& game, const WindowInfo& w, int x, int y, const std::function<bool()>& holds) {
  return repeatUntil([&] { clickLogical(game, w, x, y); }, holds, 8000);
}

// Whether the current screen is of that class.
bool onScreen(const Game& game, const std::string& screenClass) {
  return slurp(game.screenFile()).rfind("screen " + screenClass + "\n", 0) == 0;
}

// Waits until the actor takes input on that screen; its line then ("" at the deadline).
std::string waitForEnabledActor(const Game& game, const std::string& screenClass, const std::string& id) {
  const auto end = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
  while (Clock::now() < end) {
    const std::string screen = slurp(game.screenFile());
    const std::string line = actorLine(screen, id);
    if (screen.rfind("screen " + screenClass + "\n", 0) == 0 && !line.empty() && parseActor(line).enabled == 1)
      return line;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return "";
}

// Keeps a picture of the game's window in the build tree (e2e-artefacts/NAME.ppm).
bool keepShot(const Game& game, const WindowInfo& w, const std::string& name, Shot& shot) {
  const std::string artefacts = std::string(TAV_BINARY_DIR) + "/e2e-artefacts";
  mkdir(artefacts.c_str(), 0755);
  if (!takeShot(game, w, shot)) return false;
  game.run({"cp", game.tmp().file("shot.ppm"), artefacts + "/" + name + ".ppm"});
  return true;
}

}  // namespace

// The location book as the playlist opens it: "Play" plays the prologue board, whose next button
// ends the playlist, so the book opens on the harbour's page (the quay chosen). The shell memory
// game is chosen on the page ("minigame-2-shells": its title shows), started with "Play" and
// skipped back to the book.
// Screenshots of every step are kept in the build tree (e2e-artefacts/).
TEST_F(GameE2E, PlayRunsThePrologueIntoTheLocationBookWhoseMiniGameStartsFromItsPage) {
  ASSERT_NO_FATAL_FAILURE(startToMainMenu(withSampleDataAndPlaylistToTheBook));
  Game& game = *m_game;
  WindowInfo& w = m_window;
  ASSERT_TRUE(clickActor(game, w, "MainMenu", "menuBtn_Play")) << slurp(game.screenFile());

  // The prologue board: its text page, then its next button once it takes input.
  ASSERT_TRUE(game.waitFor(game.screenFile(), "screen StoryBoard\n")) << slurp(game.screenFile());
  const std::string next = waitForEnabledActor(game, "StoryBoard", "next");
  ASSERT_FALSE(next.empty()) << slurp(game.screenFile());
  ASSERT_TRUE(game.waitFrames(game.frames() + 20)) << slurp(game.output());
  Shot shot;
  ASSERT_TRUE(keepShot(game, w, "book_prologue_board", shot));
  const ScreenActor nextButton = parseActor(next);
  ASSERT_TRUE(clickUntilItHolds(game, w, nextButton.x, nextButton.y, [&] { return !onScreen(game, "StoryBoard"); }))
      << slurp(game.screenFile());

  // The playlist has run out: the book, on the harbour's page with the quay chosen.
  ASSERT_TRUE(game.waitFor(game.screenFile(), "screen SceneMenu\n")) << slurp(game.screenFile());
  EXPECT_NE(waitForActorLine(game, "SceneMenu", "sceneTitle", "text=The Quay"), "") << slurp(game.screenFile());
  const std::string shells = waitForEnabledActor(game, "SceneMenu", "shellsButton");
  ASSERT_FALSE(shells.empty()) << slurp(game.screenFile());
  EXPECT_NE(actorLine(slurp(game.screenFile()), "harbourName").find("text=The Harbour"), std::string::npos);
  ASSERT_TRUE(game.waitFrames(game.frames() + 30)) << slurp(game.output());
  ASSERT_TRUE(keepShot(game, w, "book_opened", shot));
  // The pale pages of the book.
  auto paper = [](const unsigned char* p) { return p[0] > 200 && p[1] > 185 && p[2] > 140; };
  EXPECT_GT(countPixels(shot, 560, 380, 980, 700, paper), 60000) << "no right page";

  // The shell memory game: chosen (its title shows), then "Play".
  const ScreenActor shellsButton = parseActor(shells);
  const int mx = shellsButton.x + shellsButton.w / 2, my = shellsButton.y + shellsButton.h / 2;
  ASSERT_TRUE(clickUntilItHolds(game, w, mx, my,
                                [&] { return actorShows(game, "sceneTitle", "text=Shells on the Shore"); }))
      << slurp(game.screenFile());
  ASSERT_TRUE(game.waitFrames(game.frames() + 30)) << slurp(game.output());
  ASSERT_TRUE(keepShot(game, w, "book_shells_chosen", shot));
  std::string play = waitForEnabledActor(game, "SceneMenu", "playButton");
  ASSERT_FALSE(play.empty()) << slurp(game.screenFile());
  ASSERT_TRUE(clickUntilItHolds(game, w, parseActor(play).x, parseActor(play).y, [&] { return !onScreen(game, "SceneMenu"); }))
      << slurp(game.screenFile());
  ASSERT_TRUE(game.waitFor(game.screenFile(), "screen MemoryGame\n")) << slurp(game.screenFile());
  const std::string skip = waitForEnabledActor(game, "MemoryGame", "SKIP_BTN");
  ASSERT_FALSE(skip.empty()) << slurp(game.screenFile());
  ASSERT_TRUE(game.waitFrames(game.frames() + 30)) << slurp(game.output());
  ASSERT_TRUE(keepShot(game, w, "book_memory_game", shot));

  // Skipped, the game leaves for the book (through its result screen when one shows); the
  // menu's pictures it unloaded come back without a read of freed memory (the sanitizer would end
  // the game with an error).
  ASSERT_TRUE(clickUntilTheScreenGoes(game, w, "MemoryGame", "SKIP_BTN")) << slurp(game.screenFile());
  const auto backEnd = Clock::now() + std::chrono::milliseconds(2 * kGameDeadlineMs);
  while (Clock::now() < backEnd && !onScreen(game, "SceneMenu")) {
    if (onScreen(game, "ResultScreen")) clickActor(game, w, "ResultScreen", "continueButton");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ASSERT_TRUE(onScreen(game, "SceneMenu")) << slurp(game.screenFile());
  // The book stays, its page back with the buttons taking input (the game does not start again).
  play = waitForEnabledActor(game, "SceneMenu", "playButton");
  ASSERT_FALSE(play.empty()) << slurp(game.screenFile());
  ASSERT_FALSE(waitForEnabledActor(game, "SceneMenu", "quayButton").empty()) << slurp(game.screenFile());
  ASSERT_TRUE(game.waitFrames(game.frames() + 60)) << slurp(game.output());
  ASSERT_TRUE(onScreen(game, "SceneMenu")) << slurp(game.screenFile());
  ASSERT_TRUE(keepShot(game, w, "book_after_memory_game", shot));
  EXPECT_GT(countPixels(shot, 560, 380, 980, 700, paper), 60000) << "no right page";
  // The left page's buttons show their captions (white letters on the blue plates).
  auto white = [](const unsigned char* p) { return p[0] > 225 && p[1] > 225 && p[2] > 225; };
  for (const char* id : {"journalButton", "menuBtn_Exit"}) {
    const ScreenActor button = parseActor(actorLine(slurp(game.screenFile()), id));
    EXPECT_GT(countPixels(shot, button.x - button.w / 2, button.y - button.h / 2, button.x + button.w / 2,
                          button.y + button.h / 2, white),
              80)
        << id << " has no caption\n" << slurp(game.screenFile());
  }

  // The quay's scene from the book: its list holds the six items the chapter names.
  const ScreenActor quay = parseActor(waitForEnabledActor(game, "SceneMenu", "quayButton"));
  ASSERT_TRUE(clickUntilItHolds(game, w, quay.x + quay.w / 2, quay.y + quay.h / 2,
                                [&] { return actorShows(game, "sceneTitle", "text=The Quay"); }))
      << slurp(game.screenFile());
  play = waitForEnabledActor(game, "SceneMenu", "playButton");
  ASSERT_FALSE(play.empty()) << slurp(game.screenFile());
  ASSERT_TRUE(clickUntilItHolds(game, w, parseActor(play).x, parseActor(play).y, [&] { return !onScreen(game, "SceneMenu"); }))
      << slurp(game.screenFile());
  ASSERT_TRUE(game.waitFor(game.screenFile(), "screen MainGame\n")) << slurp(game.screenFile());
  ASSERT_NE(waitForActorLine(game, "MainGame", "HidnObj5", "text="), "") << slurp(game.screenFile());
  std::set<std::string> labels;
  for (const std::string& line : actorLines(slurp(game.screenFile()), "HudLayer", "HidnObj")) {
    labels.insert(shownText(line));
  }
  EXPECT_EQ(labels.size(), 6u) << slurp(game.screenFile());
  for (const char* item : {"Lantern", "Compass", "Bell", "Oar", "Brass key"}) {
    EXPECT_EQ(labels.count(item), 1u) << item << "\n" << slurp(game.screenFile());
  }
  ASSERT_TRUE(game.waitFrames(game.frames() + 30)) << slurp(game.output());
  ASSERT_TRUE(keepShot(game, w, "book_quay_scene", shot));
  EXPECT_EQ(slurp(game.output()).find("AddressSanitizer"), std::string::npos) << slurp(game.output());
  game.close(w);
  EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
}

namespace {

// The whole sample game in one run, as a player plays it. Each screen's picture is kept in the
// build tree (e2e-artefacts/whole-game-CASE/NN-SCREEN.ppm).

// The class named on the first line of the screen file ("" before the first screen).
std::string currentScreenClass(const Game& game) {
  const std::string screen = slurp(game.screenFile());
  if (screen.rfind("screen ", 0) != 0) return "";
  return screen.substr(7, screen.find('\n') - 7);
}

// Waits until the screen class is another than from; the new one ("" at the deadline).
std::string waitForScreenChange(const Game& game, const std::string& from, int timeoutMs = kGameDeadlineMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < end) {
    const std::string now = currentScreenClass(game);
    if (!now.empty() && now != from) return now;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return "";
}

// Whether the actor's screen-file line says it takes input.
bool actorEnabled(const std::string& line) {
  return !line.empty() && parseActor(line).enabled == 1;
}

// Clicks (lx, ly) every eight seconds until the screen class is another than from; the new one.
std::string clickUntilTheScreenChanges(const Game& game, const WindowInfo& w, int lx, int ly, const std::string& from) {
  std::string now;
  const bool changed = repeatUntil([&] { clickLogical(game, w, lx, ly); }, [&] {
    now = currentScreenClass(game);
    return !now.empty() && now != from;
  }, 8000);
  return changed ? now : "";
}

// The profile file as text (tavtool profile dump); "" when it cannot be read yet.
std::string dumpProfile(const Game& game) {
  int rc = -1;
  const std::string text = game.run({e2e::tavtoolPath(), "profile", "dump", game.profileFile()}, &rc);
  return rc == 0 ? text : "";
}

// A prepare step for Game after withSampleDataAndProfile: the copied data folder, with the
// sources of the shipped archive, is packed whole into the data folder's default.efs, every
// XML file encrypted first (NAME.xml as NAME.exml; NAME.exml.xml, an archive source, as
// NAME.exml). The data folder then holds the archive alone.
void packTheDataFolder(const Game& g) {
  const std::string problem =
      packDataFolderAsShipped(g.tmp().file("gamedata"), g.tmp().file("packed-stage"),
                              [&g](const std::vector<std::string>& args, std::string* out) {
                                int rc = -1;
                                const std::string said = g.run(args, &rc);
                                if (out) *out = said;
                                return rc;
                              });
  ASSERT_EQ(problem, "");
}

// Spot the difference: every difference clicked where the actor list shows it, until the result.
void solveTheDifferences(const Game& game, const WindowInfo& w) {
  int sx = 0, sy = 0;
  ASSERT_TRUE(waitForActor(game, "DifferenceGame", "score", sx, sy)) << slurp(game.screenFile());
  ASSERT_TRUE(game.waitFrames(game.frames() + 12));
  // The differences once their pictures have their sizes (the sprites may still be loading).
  std::vector<ScreenActor> differences;
  const auto sizedEnd = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
  for (bool sized = false; !sized && Clock::now() < sizedEnd;) {
    differences.clear();
    sized = true;
    for (const ScreenActor& a : screenActors(slurp(game.screenFile()))) {
      if (a.layer != "Actors" || a.enabled != 1 || a.shows.rfind("sprite=", 0) != 0) continue;
      differences.push_back(a);
      sized = sized && a.w > 0 && a.h > 0;
    }
    sized = sized && differences.size() == 8u;
    if (!sized) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(differences.size(), 8u) << slurp(game.screenFile());
  for (const ScreenActor& d : differences) ASSERT_GT(d.w, 0) << slurp(game.screenFile());
  for (const ScreenActor& d : differences) {
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    clickLogical(game, w, d.x + d.w / 2, d.y + d.h / 2);
    const auto end = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
    bool found = false;
    while (!found && Clock::now() < end) {
      const std::string line = actorLine(slurp(game.screenFile()), d.id);
      found = currentScreenClass(game) != "DifferenceGame" || (!line.empty() && parseActor(line).enabled == 0);
      if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(found) << d.id << "\n" << slurp(game.screenFile());
  }
  ASSERT_TRUE(game.waitFor(game.screenFile(), "screen ResultScreen\n")) << slurp(game.screenFile());
  EXPECT_TRUE(game.waitFor(game.screenFile(), "text=You found every difference in ")) << slurp(game.screenFile());
}

// The memory game: each pair of cards (their pictures from the actor list) turned in turn.
void solveTheMemoryGame(const Game& game, const WindowInfo& w) {
  ASSERT_TRUE(game.waitFrames(game.frames() + 15));
  std::vector<ScreenActor> actors;
  ASSERT_EQ(readScreen(game, actors), "MemoryGame");
  std::map<std::string, std::vector<std::string>> byPicture;
  for (const ScreenActor& a : actors) {
    if (a.id.rfind("card_", 0) == 0 && a.id.find('_', 5) == std::string::npos) byPicture[a.shows].push_back(a.id);
  }
  int pairs = 0;
  for (const auto& entry : byPicture) {
    const std::vector<std::string>& cards = entry.second;
    ASSERT_EQ(cards.size() % 2, 0u) << entry.first;
    for (size_t i = 0; i + 1 < cards.size(); i += 2) {
      for (size_t k = i; k < i + 2; ++k) {
        const ScreenActor* back = findScreenActor(actors, cards[k] + "_h");
        ASSERT_NE(back, nullptr) << cards[k];
        clickLogical(game, w, static_cast<int>(back->x), static_cast<int>(back->y));
        ASSERT_TRUE(game.waitFrames(game.frames() + 2));
      }
      const auto end = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
      std::vector<ScreenActor> now;
      while (Clock::now() < end) {
        const std::string screen = readScreen(game, now);
        if (screen != "MemoryGame" || (!findScreenActor(now, cards[i] + "_h") && !findScreenActor(now, cards[i + 1] + "_h")))
          break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      ASSERT_EQ(findScreenActor(now, cards[i] + "_h"), nullptr) << slurp(game.screenFile());
      ++pairs;
    }
  }
  EXPECT_EQ(pairs, 8);
  ASSERT_TRUE(game.waitFor(game.screenFile(), "screen ResultScreen\n")) << slurp(game.screenFile());
  EXPECT_TRUE(game.waitFor(game.screenFile(), "text=All 8 pairs found with 16 cards turned in ")) << slurp(game.screenFile());
}

// The runs through the whole game, both in the window a player gets. One is the game a player
// runs (under scripts/test the build scripts/run makes: optimised, on mimalloc) on the plain data
// folder that scripts/run starts it on. The other is the game built beside the tests (under
// scripts/test the sanitizer build) on the data packed into its archive (every XML file
// encrypted), so that the sanitizers look at the whole game and the archive is the file source
// of every screen.
struct WholeGameCase {
  const char* name;
  GameBuild build;
  bool packed;
};

class WholeSampleGame : public ::testing::TestWithParam<WholeGameCase> {};

}  // namespace

// The whole sample game from a fresh profile, with xdotool input only (targets from the actor
// list): the player's name typed into the first slot, the story book with its largest text
// size, "Play": the prologue board, the spot-the-difference game solved, the hidden-object scene
// with a hint and a pause played to its result, the gull board, the memory game solved, the
// lighthouse board, the jigsaw, the tile puzzle and the word search (each left through its skip
// button), the epilogue, the completion screen, whose "Continue" rolls the credits, their "Back
// to the menu", then the location book that ends the run and its journal, and the book closed
// back to the menu. The profile then holds the finished chapter with its points added.
TEST_P(WholeSampleGame, PlaysFromAFreshProfileToTheCreditsAndBackToTheMenu) {
  const WholeGameCase& c = GetParam();
  XServer x("1024x768x24");
  ASSERT_FALSE(x.display().empty());
  Game game(
      x, {kNoMultisampleSwitch},
      [&](const Game& g) {
        ASSERT_NO_FATAL_FAILURE(withShippedSampleData(g));
        ASSERT_NO_FATAL_FAILURE(withUsProfile(g));
        if (c.packed) packTheDataFolder(g);
      },
      c.build);
  ASSERT_FALSE(HasFatalFailure());
  if (c.packed) {
    std::vector<std::string> files;
    listFiles(game.tmp().file("gamedata"), "", files);
    ASSERT_EQ(files, std::vector<std::string>{"default.efs"});
  }
  const std::string artefacts = std::string(TAV_BINARY_DIR) + "/e2e-artefacts";
  const std::string shots = artefacts + "/whole-game-" + c.name;
  mkdir(artefacts.c_str(), 0755);
  mkdir(shots.c_str(), 0755);
  int shotCount = 0;
  // Each picture kept at half size (every other pixel of every other row).
  auto keepShot = [&](const std::string& what) {
    Shot shot;
    if (!takeShot(game, WindowInfo{}, shot)) {
      ADD_FAILURE() << "no picture of " << what;
      return;
    }
    char name[32];
    std::snprintf(name, sizeof name, "%02d-", ++shotCount);
    std::ofstream out(shots + "/" + name + what + ".ppm", std::ios::binary);
    out << "P6\n" << shot.width / 2 << " " << shot.height / 2 << "\n255\n";
    for (int y = 0; y + 1 < shot.height; y += 2)
      for (int x = 0; x + 1 < shot.width; x += 2) out.write(reinterpret_cast<const char*>(shot.at(x, y)), 3);
  };

  WindowInfo w;
  ASSERT_TRUE(waitForWindow(game, 1024, 768, w)) << slurp(game.output());
  ASSERT_TRUE(game.waitForMainMenu()) << slurp(game.screenFile());

  // A fresh profile named in its slot.
  ASSERT_TRUE(clickActor(game, w, "MainMenu", "menuBtn_Profiles")) << slurp(game.screenFile());
  ASSERT_TRUE(clickActor(game, w, "MainMenu", "profile1", 30, 12)) << slurp(game.screenFile());
  game.run({"xdotool", "type", "--delay", "120", "Ada"});
  ASSERT_NE(waitForActorLine(game, "MainMenu", "currprofile_name", "text=Ada"), "") << slurp(game.screenFile());
  keepShot("profiles");
  ASSERT_TRUE(clickActor(game, w, "MainMenu", "closeButton")) << slurp(game.screenFile());
  ASSERT_NE(waitForActorLine(game, "MainMenu", "welcome", "text=Welcome, Ada!"), "") << slurp(game.screenFile());
  int playX = 0, playY = 0;
  ASSERT_TRUE(waitForActor(game, "MainMenu", "menuBtn_Play", playX, playY)) << slurp(game.screenFile());
  ASSERT_TRUE(game.waitFrames(game.frames() + 30));
  keepShot("menu");

  // The story book, its text in the largest size, then back to the menu.
  ASSERT_TRUE(clickActor(game, w, "MainMenu", "menuBtn_Story", 20, 10)) << slurp(game.screenFile());
  ASSERT_TRUE(game.waitFor(game.screenFile(), "screen StoryBook\n")) << slurp(game.screenFile());
  ASSERT_NE(waitForActorLine(game, "StoryBook", "nextBtn", " 1 sprite="), "") << slurp(game.screenFile());
  ASSERT_NE(waitForActorLine(game, "StoryBook", "leftpage2", "text=     The Lamplighter"), "") << slurp(game.screenFile());
  ASSERT_TRUE(game.waitFrames(game.frames() + 40));
  keepShot("storybook");
  int fx = 0, fy = 0;
  ASSERT_TRUE(waitForActor(game, "StoryBook", "fntsize3", fx, fy)) << slurp(game.screenFile());
  for (int i = 0; i < 5 && !actorShows(game, "leftpage1", "leftpage1 161 115 "); ++i) {
    clickLogical(game, w, fx + 4, fy + 4);
    game.waitFor(game.screenFile(), "leftpage1 161 115 ", 6000);
  }
  ASSERT_NE(waitForActorLine(game, "StoryBook", "leftpage1", "leftpage1 161 115 "), "") << slurp(game.screenFile());
  ASSERT_TRUE(game.waitFrames(game.frames() + 40));
  keepShot("storybook-largest-text");
  ASSERT_TRUE(clickActor(game, w, "StoryBook", "menuBtn_Exit")) << slurp(game.screenFile());
  ASSERT_EQ(waitForScreenChange(game, "StoryBook"), "MainMenu") << slurp(game.screenFile());

  // "Play" (where the menu showed it: the menu back from a book is not in the actor list) and
  // the whole run, screen by screen.
  ASSERT_TRUE(game.waitFrames(game.frames() + 60));
  ASSERT_NE(clickUntilTheScreenChanges(game, w, playX, playY, "MainMenu"), "") << slurp(game.screenFile());
  std::vector<std::string> seen;  // the screens in order, a repeat of the last left out
  int boards = 0, results = 0;
  bool creditsRolled = false, journalRead = false;
  int closeX = 0, closeY = 0;  // the location book's "Close book"
  auto screenSince = Clock::now();
  long pointsBeforeTheChapter = -1;
  long scenePoints = -1;  // the quay's, read before the chapter's end clears them
  const auto end = Clock::now() + std::chrono::minutes(12);
  while (Clock::now() < end && !HasFatalFailure()) {
    const std::string screen = currentScreenClass(game);
    if (seen.empty() || seen.back() != screen) {
      seen.push_back(screen);
      screenSince = Clock::now();
      // The points of the play so far, read while the chapter is still open.
      const std::string profile = dumpProfile(game);
      if (profile.find("\"chapter1.finished\":false") != std::string::npos) {
        pointsBeforeTheChapter = profileNumber(profile, "currentPoints");
        scenePoints = profileNumber(profile, "harbour.quay.iPts");
      }
    }
    if (screen == "StoryBoard") {
      const std::string next = waitForActorLine(game, "StoryBoard", "next", " 1 sprite=");
      if (next.empty()) continue;
      ASSERT_TRUE(game.waitFrames(game.frames() + 20));
      keepShot("storyboard-" + std::to_string(++boards));
      const ScreenActor a = parseActor(next);
      clickUntilTheScreenChanges(game, w, a.x, a.y, "StoryBoard");
    } else if (screen == "DifferenceGame") {
      keepShot("difference-game");
      solveTheDifferences(game, w);
    } else if (screen == "MemoryGame") {
      keepShot("memory-game");
      solveTheMemoryGame(game, w);
    } else if (screen == "PuzzleGame" || screen == "ThoughtLiberationGame" || screen == "WordSearchGame") {
      ASSERT_NE(waitForActorLine(game, screen, "SKIP_BTN", " 1 sprite="), "") << slurp(game.screenFile());
      ASSERT_TRUE(game.waitFrames(game.frames() + 20));
      keepShot(screen);
      const ScreenActor skip = parseActor(actorLine(slurp(game.screenFile()), "SKIP_BTN"));
      clickUntilTheScreenChanges(game, w, skip.x, skip.y, screen);
    } else if (screen == "MainGame") {
      SceneDriver driver(game, w);
      ASSERT_TRUE(waitForActor(game, "MainGame", "HidnObj0", fx, fy)) << slurp(game.screenFile());
      ASSERT_TRUE(game.waitFrames(game.frames() + 150));
      keepShot("scene");
      // A hint: the locket sends the spark to a listed item.
      driver.click(918, 647);
      const auto hintEnd = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
      std::string spark;
      while (Clock::now() < hintEnd) {
        spark = actorLine(slurp(game.screenFile()), "hintSpark");
        if (!spark.empty() && parseActor(spark).x >= 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      ASSERT_FALSE(spark.empty()) << slurp(game.screenFile());
      bool onItem = false;
      for (const std::string& line : actorLines(slurp(game.screenFile()), "GameLayer", "item_")) {
        const ScreenActor a = parseActor(line);
        onItem = onItem || (a.enabled && std::abs(a.x - parseActor(spark).x) <= 1 && std::abs(a.y - parseActor(spark).y) <= 1);
      }
      EXPECT_TRUE(onItem) << spark;
      keepShot("scene-hint");
      // A pause: Escape shows the pause screen over the scene; "Continue" goes back to it.
      ASSERT_TRUE(game.waitFrames(game.frames() + 60));
      game.run({"xdotool", "key", "Escape"});
      ASSERT_FALSE(waitForScreen(game, "ShowScreen", "continueButton").empty()) << slurp(game.screenFile());
      EXPECT_NE(slurp(game.profileFile()).find("\"harbour.quay.savedGame\":true"), std::string::npos);
      ASSERT_TRUE(game.waitFrames(game.frames() + 20));
      keepShot("pause");
      ASSERT_TRUE(clickActor(game, w, "ShowScreen", "continueButton")) << slurp(game.screenFile());
      ASSERT_EQ(waitForScreenChange(game, "ShowScreen"), "MainGame") << slurp(game.screenFile());
      ASSERT_TRUE(game.waitFrames(game.frames() + 30));
      std::set<std::string> labels;
      int clicks = 0;
      std::string last;
      playSceneToResult(game, w, labels, clicks, last);
      ASSERT_FALSE(HasFatalFailure());
    } else if (screen == "ResultScreen") {
      ASSERT_TRUE(clickActor(game, w, "ResultScreen", "continueButton")) << slurp(game.screenFile());
      keepShot("result-" + std::to_string(++results));
      waitForScreenChange(game, "ResultScreen");
    } else if (screen == "GameCompleteAnim") {
      // The progress screen, its items lit; its "Continue" takes input once it has come in.
      ASSERT_NE(waitForActorLine(game, "GameCompleteAnim", "progress_title", "text=Chapter One complete"), "")
          << slurp(game.screenFile());
      int cx = 0, cy = 0;
      ASSERT_TRUE(waitForActor(game, "GameCompleteAnim", "progress_continue", cx, cy)) << slurp(game.screenFile());
      const auto enabledEnd = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
      while (Clock::now() < enabledEnd && !actorEnabled(actorLine(slurp(game.screenFile()), "progress_continue")))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      ASSERT_TRUE(actorEnabled(actorLine(slurp(game.screenFile()), "progress_continue"))) << slurp(game.screenFile());
      ASSERT_TRUE(game.waitFrames(game.frames() + 20));
      keepShot("completion");
      // Clicked until the progress screen fades out (which takes its actors' input away).
      repeatUntil([&] { clickLogical(game, w, cx, cy); },
                  [&] { return !actorEnabled(actorLine(slurp(game.screenFile()), "progress_continue")); }, 8000);
      ASSERT_FALSE(actorEnabled(actorLine(slurp(game.screenFile()), "progress_continue"))) << slurp(game.screenFile());
      // The credits roll on: the project and its tools.
      ASSERT_TRUE(game.waitFor(game.screenFile(), "text=The Lamplighter's Harbour")) << slurp(game.screenFile());
      ASSERT_TRUE(game.waitFrames(game.frames() + 40));
      keepShot("credits");
      ASSERT_TRUE(game.waitFor(game.screenFile(), "text=SDL - windows, input and sound output", 60000))
          << slurp(game.screenFile());
      keepShot("credits-tools");
      creditsRolled = true;
      int bx = 0, by = 0;
      ASSERT_TRUE(waitForActor(game, "GameCompleteAnim", "menuBtn_Exit", bx, by)) << slurp(game.screenFile());
      ASSERT_NE(clickUntilTheScreenChanges(game, w, bx, by, "GameCompleteAnim"), "") << slurp(game.screenFile());
    } else if (screen == "SceneMenu") {
      // The location book ends the run: its journal, then the book closed with its button where
      // the book first showed it (the book back from the journal is not in the actor list).
      if (!journalRead) {
        // The finished chapter: its heading and the harbour done.
        ASSERT_NE(waitForActorLine(game, "SceneMenu", "chapter_heading", "text=Chapter One complete"), "")
            << slurp(game.screenFile());
        ASSERT_NE(waitForActorLine(game, "SceneMenu", "harbourProgress", "text=Complete"), "") << slurp(game.screenFile());
        ASSERT_NE(waitForActorLine(game, "SceneMenu", "journalButton", " 1 text="), "") << slurp(game.screenFile());
        ASSERT_TRUE(waitForActor(game, "SceneMenu", "menuBtn_Exit", closeX, closeY)) << slurp(game.screenFile());
        int bx = 0, by = 0;
        ASSERT_TRUE(waitForActor(game, "SceneMenu", "journalButton", bx, by)) << slurp(game.screenFile());
        ASSERT_TRUE(game.waitFrames(game.frames() + 30));
        keepShot("location-book");
        ASSERT_NE(clickUntilTheScreenChanges(game, w, bx, by, "SceneMenu"), "") << slurp(game.screenFile());
      } else {
        ASSERT_TRUE(game.waitFrames(game.frames() + 60));
        keepShot("location-book-again");
        ASSERT_NE(clickUntilTheScreenChanges(game, w, closeX, closeY, "SceneMenu"), "") << slurp(game.screenFile());
      }
    } else if (screen == "Journal") {
      // The journal holds the texts of the boards seen, the prologue's first.
      ASSERT_NE(waitForActorLine(game, "Journal", "leftpagenum", "text=1"), "") << slurp(game.screenFile());
      ASSERT_TRUE(game.waitFor(game.screenFile(), "text=All the lamps along")) << slurp(game.screenFile());
      ASSERT_TRUE(game.waitFrames(game.frames() + 40));
      keepShot("journal");
      journalRead = true;
      int bx = 0, by = 0;
      ASSERT_TRUE(waitForActor(game, "Journal", "menuBtn_Exit", bx, by)) << slurp(game.screenFile());
      ASSERT_NE(clickUntilTheScreenChanges(game, w, bx, by, "Journal"), "") << slurp(game.screenFile());
    } else if (screen == "MainMenu" && journalRead) {
      break;
    } else {
      // Any other screen (the menu between the credits and the location book) goes by itself.
      ASSERT_LT(Clock::now() - screenSince, std::chrono::milliseconds(kGameDeadlineMs)) << slurp(game.screenFile());
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(currentScreenClass(game), "MainMenu") << slurp(game.screenFile());
  ASSERT_TRUE(game.waitFrames(game.frames() + 60));
  keepShot("back-to-the-menu");
  // The screens in order as the loop met them (the pause screen is met inside the scene's step;
  // the menu between the credits and the location book may come and go between two looks at
  // the screen file: it is left out).
  std::string order;
  for (size_t i = 0; i < seen.size(); ++i) {
    if (!(seen[i] == "MainMenu" && i + 1 < seen.size())) order += seen[i] + " ";
  }
  EXPECT_EQ(order,
            "StoryBoard DifferenceGame ResultScreen MainGame ResultScreen StoryBoard MemoryGame "
            "ResultScreen StoryBoard PuzzleGame ThoughtLiberationGame WordSearchGame StoryBoard GameCompleteAnim "
            "SceneMenu Journal SceneMenu MainMenu ");
  EXPECT_TRUE(creditsRolled);
  EXPECT_TRUE(journalRead);
  game.close(w);
  EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());

  // The final profile: the chapter done, its points added to those of the mini-games, the
  // finished chapter current with the quay open to replay.
  const std::string profile = dumpProfile(game);
  ASSERT_FALSE(profile.empty());
  for (const char* done : {"\"currentChapter\":\"finished\"", "\"name\":\"Ada\"", "\"chapter1.finished\":true",
                           "\"harbour.quay.unlocked\":true", "\"prologue.finished\":true",
                           "\"gulls.finished\":true", "\"lighthouseclue.finished\":true", "\"epilogue.finished\":true"}) {
    EXPECT_NE(profile.find(done), std::string::npos) << done << "\n" << profile;
  }
  EXPECT_GT(scenePoints, 0) << profile;
  EXPECT_GT(pointsBeforeTheChapter, 0) << "the two mini-games played score";
  EXPECT_EQ(profileNumber(profile, "currentPoints"), pointsBeforeTheChapter + scenePoints) << profile;
}

INSTANTIATE_TEST_SUITE_P(GameE2E, WholeSampleGame,
                         ::testing::Values(WholeGameCase{"ShippedGameOnPlainData", GameBuild::Chosen, false},
                                           WholeGameCase{"SanitizerGameOnPackedData", GameBuild::BesideTests, true}),
                         [](const ::testing::TestParamInfo<WholeGameCase>& info) {
                           return std::string(info.param.name);
                         });

// A profile whose seal fails is kept aside, and the player is told so once: right after the first
// run's language question, in the language chosen (German here), with the name it was kept
// under; the tips follow, and the next start says nothing more.
TEST_F(GameE2E, AnUnreadableProfileIsKeptAsideAndThePlayerIsToldInTheChosenLanguage) {
  XServer x("1280x1024x24");
  ASSERT_FALSE(x.display().empty());
  TempDir home;
  const std::string dataHome = "XDG_DATA_HOME=" + home.file("data-home");
  const std::string folder = home.file("data-home/Velkor Games");
  home.write("data-home/Velkor Games/WendrickVN.per", "{\"fullscreen\":0}0123456789ABCDEF0123456789ABCDEF");
  std::string keptName;
  {
    Game game(x, {dataHome}, withAllSampleData);
    WindowInfo w;
    ASSERT_TRUE(waitForWindow(game, 1280, 960, w)) << slurp(game.output());
    ASSERT_TRUE(game.waitForMainMenu()) << slurp(game.screenFile()) << slurp(game.output());
    // The file lies beside the profile under its new name.
    DIR* dir = opendir(folder.c_str());
    ASSERT_NE(dir, nullptr);
    while (dirent* entry = readdir(dir)) {
      if (std::string(entry->d_name).rfind("WendrickVN.per.unreadable-", 0) == 0) keptName = entry->d_name;
    }
    closedir(dir);
    ASSERT_FALSE(keptName.empty()) << slurp(game.output());
    EXPECT_EQ(slurp(folder + "/" + keptName), "{\"fullscreen\":0}0123456789ABCDEF0123456789ABCDEF");
    EXPECT_FALSE(menuShowsLayer(game, "ProfileKeptLayer")) << slurp(game.screenFile());  // not before the question

    ASSERT_TRUE(clickMenuActorUntil(game, w, "LanguageSelectLayer", "languageDE",
                                    [&] { return menuShowsLayer(game, "ProfileKeptLayer"); }))
        << slurp(game.screenFile());
    EXPECT_TRUE(waitForLayerActorText(game, "ProfileKeptLayer", "kept_title",
                                      "text=Spielstand nicht lesbar"))
        << slurp(game.screenFile());
    EXPECT_TRUE(waitForLayerActorText(game, "ProfileKeptLayer", "kept_text",
                                      "text=Er wurde als \xE2\x80\x9E" + keptName + "\xE2\x80\x9C aufbewahrt."))
        << slurp(game.screenFile());
    EXPECT_FALSE(menuShowsLayer(game, "HelpfulTipsLayer")) << slurp(game.screenFile());
    ASSERT_TRUE(game.waitFrames(game.frames() + 30));
    Shot shot;
    EXPECT_TRUE(keepShot(game, w, "profile_kept_german", shot));
    ASSERT_TRUE(clickMenuActorUntil(game, w, "ProfileKeptLayer", "closeButton",
                                    [&] { return menuShowsLayer(game, "HelpfulTipsLayer"); }))
        << slurp(game.screenFile());
    EXPECT_FALSE(menuShowsLayer(game, "ProfileKeptLayer")) << slurp(game.screenFile());
    ASSERT_TRUE(clickMenuActorUntil(game, w, "HelpfulTipsLayer", "closeButton",
                                    [&] { return !menuShowsLayer(game, "HelpfulTipsLayer"); }))
        << slurp(game.screenFile());
    game.close(w);
    EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
  }
  // Told once: the next start (a sealed profile now) goes straight to the menu.
  Game again(x, {dataHome}, withAllSampleData);
  WindowInfo w;
  ASSERT_TRUE(waitForWindow(again, 1280, 960, w)) << slurp(again.output());
  ASSERT_TRUE(again.waitForMainMenu()) << slurp(again.screenFile());
  ASSERT_TRUE(again.waitFrames(again.frames() + 60));
  EXPECT_FALSE(menuShowsLayer(again, "ProfileKeptLayer")) << slurp(again.screenFile());
  EXPECT_FALSE(menuShowsLayer(again, "LanguageSelectLayer")) << slurp(again.screenFile());
  again.close(w);
  EXPECT_EQ(again.exitCode(), 0) << slurp(again.output());
}

// The options popup after two switches between the window and full screen (back in the window,
// the same scale) looks as it did before them: its buttons keep their plates. A popup shown again
// gave its captioned buttons' plates the faded-out alpha, 0, for good.
TEST_F(GameE2E, TheOptionsPopupLooksAsBeforeAfterTwoSwitchesOfFullScreen) {
  ASSERT_NO_FATAL_FAILURE(start("1280x1024x24", {kNoMultisampleSwitch}, withSampleDataAndProfile));
  Game& game = *m_game;
  WindowInfo w;
  ASSERT_TRUE(waitForWindow(game, 1024, 768, w)) << slurp(game.output());
  ASSERT_TRUE(game.waitForMainMenu()) << slurp(game.screenFile()) << slurp(game.output());
  const auto openOptions = [&] {
    return clickMenuActorUntil(game, w, "GameLayer", "menuBtn_Options",
                               [&] { return menuShowsLayer(game, "OptionsLayer"); });
  };
  // The popup once its fade-in is over, with the pointer (the game draws it, and a glow around
  // it) in the window's top-left corner, away from the popup.
  const auto picture = [&](const char* name, Shot& shot) {
    if (!game.waitFrames(game.frames() + 90)) return false;
    const WindowInfo now = windowNow(game, w);
    game.run({"xdotool", "mousemove", std::to_string(now.x + 2), std::to_string(now.y + 2)});
    return game.waitFrames(game.frames() + 30) && keepShot(game, now, name, shot);
  };
  ASSERT_TRUE(openOptions()) << slurp(game.screenFile());
  Shot before, after;
  ASSERT_TRUE(picture("options_before_switches", before));
  const std::string screenBefore = slurp(game.screenFile());

  const struct {
    bool tickShown;  // the full-screen tick after the click
    int width, height;
  } switches[] = {{true, 1280, 960}, {false, 1024, 768}};
  for (const auto& s : switches) {
    ASSERT_TRUE(clickMenuActorUntil(
        game, w, "OptionsLayer", "wm_but",
        [&] { return layerActorLine(slurp(game.screenFile()), "OptionsLayer", "wm_tick").empty() != s.tickShown; }, 12,
        12))
        << slurp(game.screenFile());
    ASSERT_TRUE(clickMenuActorUntil(game, w, "OptionsLayer", "closeButton",
                                    [&] { return !menuShowsLayer(game, "OptionsLayer"); }))
        << slurp(game.screenFile());
    ASSERT_TRUE(waitForWindow(game, s.width, s.height, w)) << slurp(game.output());
    ASSERT_TRUE(game.waitFrames(game.frames() + 10));
    ASSERT_TRUE(openOptions()) << slurp(game.screenFile());
  }
  ASSERT_TRUE(picture("options_after_two_switches", after));
  ASSERT_EQ(after.width, before.width);
  ASSERT_EQ(after.height, before.height);

  // Each button of the popup, pixel for pixel; and the plates are there (blue), not bare text.
  for (const char* id : {"menuBtn_Easy", "menuBtn_Hard", "languageButton", "closeButton"}) {
    SCOPED_TRACE(id);
    const ScreenActor button = parseActor(layerActorLine(screenBefore, "OptionsLayer", id));
    ASSERT_GT(button.w, 0) << screenBefore;
    // The button's position is its middle.
    const int x0 = button.x - button.w / 2, y0 = button.y - button.h / 2;
    int differing = 0, plate = 0;
    for (int y = y0; y < y0 + button.h; ++y)
      for (int x = x0; x < x0 + button.w; ++x) {
        const unsigned char *b = before.at(x, y), *a = after.at(x, y);
        if (b[0] != a[0] || b[1] != a[1] || b[2] != a[2]) ++differing;
        if (a[2] > a[0] + 60) ++plate;
      }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(plate, button.w * button.h / 2);
  }
  game.close(windowNow(game, w));
}

namespace {

// The chapter played round after round in one run. Each round is a new player's: a fresh
// profile named in its slot, the story book, "Play" through the whole chapter (the boards turned,
// each mini-game left through its skip button, the hidden-object scene played to its result), the
// completion screen and the credits, the location book and its journal, and the book closed back
// to the menu.

// A "Vm..." figure of the process's /proc status in kB (0 when it cannot be read).
long statusKB(pid_t pid, const char* key) {
  std::istringstream in(slurp("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + std::strlen(key), nullptr, 10);
  }
  return 0;
}

// The process's malloc bytes on the last line of the heap log (app/TestHooks.h,
// TAV_TEST_HEAP_LOG) that names the screen: the line written once the screen has run 60 frames,
// when it has one. -1 without a line.
long long lastMallocBytesOf(const std::string& log, const std::string& screenClass) {
  std::istringstream lines(log);
  std::string line;
  long long bytes = -1;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string screenWord, name, heapWord, mallocWord;
    long long heap = 0, value = 0;
    if (words >> screenWord >> name >> heapWord >> heap >> mallocWord >> value && name == screenClass &&
        mallocWord == "malloc")
      bytes = value;
  }
  return bytes;
}

// One round from the main menu back to it, by a new player in the profile slot; the screens met
// in order (a repeat of the last left out).
void playTheChapterOnce(const Game& game, const WindowInfo& w, int slot, const std::string& name,
                        std::vector<std::string>& seen) {
  ASSERT_TRUE(clickActor(game, w, "MainMenu", "menuBtn_Profiles")) << slurp(game.screenFile());
  ASSERT_TRUE(clickActor(game, w, "MainMenu", "profile" + std::to_string(slot), 30, 12)) << slurp(game.screenFile());
  // The slot's field takes the keys once the click has reached it (a first key typed sooner was lost).
  ASSERT_TRUE(game.waitFrames(game.frames() + 20));
  game.run({"xdotool", "type", "--delay", "120", name});
  ASSERT_NE(waitForActorLine(game, "MainMenu", "currprofile_name", "text=" + name), "") << slurp(game.screenFile());
  ASSERT_TRUE(clickActor(game, w, "MainMenu", "closeButton")) << slurp(game.screenFile());
  ASSERT_NE(waitForActorLine(game, "MainMenu", "welcome", "text=Welcome, " + name + "!"), "") << slurp(game.screenFile());
  int playX = 0, playY = 0;
  ASSERT_TRUE(waitForActor(game, "MainMenu", "menuBtn_Play", playX, playY)) << slurp(game.screenFile());

  ASSERT_TRUE(clickActor(game, w, "MainMenu", "menuBtn_Story", 20, 10)) << slurp(game.screenFile());
  ASSERT_TRUE(game.waitFor(game.screenFile(), "screen StoryBook\n")) << slurp(game.screenFile());
  ASSERT_NE(waitForActorLine(game, "StoryBook", "nextBtn", " 1 sprite="), "") << slurp(game.screenFile());
  ASSERT_TRUE(clickActor(game, w, "StoryBook", "menuBtn_Exit")) << slurp(game.screenFile());
  ASSERT_EQ(waitForScreenChange(game, "StoryBook"), "MainMenu") << slurp(game.screenFile());
  ASSERT_TRUE(game.waitFrames(game.frames() + 60));
  ASSERT_NE(clickUntilTheScreenChanges(game, w, playX, playY, "MainMenu"), "") << slurp(game.screenFile());

  bool journalRead = false;
  int closeX = 0, closeY = 0;
  auto screenSince = Clock::now();
  const auto end = Clock::now() + std::chrono::minutes(12);
  while (Clock::now() < end && !::testing::Test::HasFatalFailure()) {
    const std::string screen = currentScreenClass(game);
    if (seen.empty() || seen.back() != screen) {
      seen.push_back(screen);
      screenSince = Clock::now();
    }
    if (screen == "StoryBoard") {
      const std::string next = waitForActorLine(game, "StoryBoard", "next", " 1 sprite=");
      if (next.empty()) continue;
      const ScreenActor a = parseActor(next);
      clickUntilTheScreenChanges(game, w, a.x, a.y, "StoryBoard");
    } else if (screen == "DifferenceGame" || screen == "MemoryGame" || screen == "PuzzleGame" ||
               screen == "ThoughtLiberationGame" || screen == "WordSearchGame") {
      ASSERT_NE(waitForActorLine(game, screen, "SKIP_BTN", " 1 sprite="), "") << slurp(game.screenFile());
      ASSERT_TRUE(game.waitFrames(game.frames() + 20));
      const ScreenActor skip = parseActor(actorLine(slurp(game.screenFile()), "SKIP_BTN"));
      clickUntilTheScreenChanges(game, w, skip.x, skip.y, screen);
    } else if (screen == "MainGame") {
      int fx = 0, fy = 0;
      ASSERT_TRUE(waitForActor(game, "MainGame", "HidnObj0", fx, fy)) << slurp(game.screenFile());
      ASSERT_TRUE(game.waitFrames(game.frames() + 60));
      std::set<std::string> labels;
      int clicks = 0;
      std::string scene;
      playSceneToResult(game, w, labels, clicks, scene);
      ASSERT_FALSE(::testing::Test::HasFatalFailure());
    } else if (screen == "ResultScreen") {
      ASSERT_TRUE(clickActor(game, w, "ResultScreen", "continueButton")) << slurp(game.screenFile());
      waitForScreenChange(game, "ResultScreen");
    } else if (screen == "GameCompleteAnim") {
      int cx = 0, cy = 0;
      ASSERT_TRUE(waitForActor(game, "GameCompleteAnim", "progress_continue", cx, cy)) << slurp(game.screenFile());
      const auto enabledEnd = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
      while (Clock::now() < enabledEnd && !actorEnabled(actorLine(slurp(game.screenFile()), "progress_continue")))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      repeatUntil([&] { clickLogical(game, w, cx, cy); },
                  [&] { return !actorEnabled(actorLine(slurp(game.screenFile()), "progress_continue")); }, 8000);
      // The covers are lit and the credits shown by the game's clock: on a loaded machine (a
      // 1-minute load of 28 on eight processors) the full-screen game took more than a minute.
      ASSERT_TRUE(game.waitFor(game.screenFile(), "text=SDL - windows, input and sound output", 3 * kGameDeadlineMs))
          << slurp(game.screenFile());
      int bx = 0, by = 0;
      ASSERT_TRUE(waitForActor(game, "GameCompleteAnim", "menuBtn_Exit", bx, by)) << slurp(game.screenFile());
      ASSERT_NE(clickUntilTheScreenChanges(game, w, bx, by, "GameCompleteAnim"), "") << slurp(game.screenFile());
    } else if (screen == "SceneMenu") {
      if (!journalRead) {
        ASSERT_NE(waitForActorLine(game, "SceneMenu", "journalButton", " 1 text="), "") << slurp(game.screenFile());
        ASSERT_TRUE(waitForActor(game, "SceneMenu", "menuBtn_Exit", closeX, closeY)) << slurp(game.screenFile());
        int bx = 0, by = 0;
        ASSERT_TRUE(waitForActor(game, "SceneMenu", "journalButton", bx, by)) << slurp(game.screenFile());
        ASSERT_TRUE(game.waitFrames(game.frames() + 30));
        ASSERT_NE(clickUntilTheScreenChanges(game, w, bx, by, "SceneMenu"), "") << slurp(game.screenFile());
      } else {
        ASSERT_TRUE(game.waitFrames(game.frames() + 30));
        ASSERT_NE(clickUntilTheScreenChanges(game, w, closeX, closeY, "SceneMenu"), "") << slurp(game.screenFile());
      }
    } else if (screen == "Journal") {
      journalRead = true;
      int bx = 0, by = 0;
      ASSERT_TRUE(waitForActor(game, "Journal", "menuBtn_Exit", bx, by)) << slurp(game.screenFile());
      ASSERT_TRUE(game.waitFrames(game.frames() + 30));
      ASSERT_NE(clickUntilTheScreenChanges(game, w, bx, by, "Journal"), "") << slurp(game.screenFile());
    } else if (screen == "MainMenu" && journalRead) {
      break;
    } else {
      ASSERT_LT(Clock::now() - screenSince, std::chrono::milliseconds(kGameDeadlineMs)) << slurp(game.screenFile());
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  ASSERT_EQ(currentScreenClass(game), "MainMenu") << slurp(game.screenFile());
  // The menu settles (its fade-in and the loads that follow it) before it is measured.
  ASSERT_TRUE(game.waitFrames(game.frames() + 120));
}

}  // namespace

// What a screen loads is released when it is left, round after round: the chapter played four
// times in one run by new players, with the peak resident memory of each round (reset between
// rounds), the process's malloc bytes on the menu after it (the heap log's line once the menu has
// run 60 frames: under mimalloc, the memory it has committed) and the resident memory on the menu,
// read once the menu has run for 30 s (past a hand-back of what the screens freed). The first
// round also fills what is kept for the whole run (glyph pages, the decoded-texture cache), so the
// trend is judged from the second round to the last: the settled menu's resident memory and the
// menu's malloc bytes may each grow by at most 2 MB a round on average. A leak of a few MB a round
// adds up over the rounds there, in the malloc bytes even where its blocks are never written (and
// so never resident); the peaks are printed, not judged: where the allocator places blocks and
// what the driver holds at the moment swing a round's peak by up to 9 MB from round to round.
// Windowed at 1024 by 768 with the window attributes the game asks for;
// TAV_E2E_DESKTOP=1920x1080x24 runs it full screen on that desktop (the clicks are scaled). The
// figures are printed for the README.
// Not part of the test run: it plays for some fifteen minutes of two processors. `scripts/bench
// chapter` runs it on the optimised game that players get (mimalloc's malloc).
TEST(ChapterRoundsE2E, DISABLED_RoundAfterRoundTheSettledMenuDoesNotGrow) {
  constexpr int kRounds = 4;
  constexpr long kSettleMs = 30000;
  const char* const kPlayers[kRounds] = {"Ada", "Bea", "Cal", "Dee"};
  const char* desktop = std::getenv("TAV_E2E_DESKTOP");
  const bool fullScreen = desktop && *desktop;
  XServer x(fullScreen ? desktop : "1024x768x24");
  ASSERT_FALSE(x.display().empty());
  Game game(
      x, {kNoMultisampleSwitch}, [&](const Game& g) {
        ASSERT_NO_FATAL_FAILURE(withShippedSampleData(g));
        g.tmp().write("profile.json", fullScreen ? "{\"fullscreen\":1,\"language\":\"US\"}"
                                                 : "{\"fullscreen\":0,\"language\":\"US\"}");
        g.tmp().mkdirs("data-home/Velkor Games");
        int rc = -1;
        const std::string said =
            g.run({e2e::tavtoolPath(), "profile", "seal", g.tmp().file("profile.json"), g.profileFile()}, &rc);
        ASSERT_EQ(rc, 0) << said;
      });
  ASSERT_FALSE(HasFatalFailure());
  // Full screen: the window is the 4:3 picture fitted to the desktop's height.
  int desktopWidth = 0, desktopHeight = 768;
  if (fullScreen) {
    ASSERT_EQ(std::sscanf(desktop, "%dx%d", &desktopWidth, &desktopHeight), 2) << desktop;
  }
  WindowInfo w;
  ASSERT_TRUE(waitForWindow(game, desktopHeight * 4 / 3, desktopHeight, w)) << slurp(game.output());
  ASSERT_TRUE(game.waitForMainMenu()) << slurp(game.screenFile());
  ASSERT_TRUE(game.waitFrames(game.frames() + 120));
  // Where the window is now: full screen, it can be found before it is moved to the middle of
  // the desktop.
  ASSERT_TRUE(waitForWindow(game, desktopHeight * 4 / 3, desktopHeight, w)) << slurp(game.output());
  const long menuPeak = statusKB(game.pid(), "VmHWM:");
  std::printf("main menu peak resident %ld kB\n", menuPeak);

  std::vector<std::string> screens[kRounds];
  long peaks[kRounds] = {}, settled[kRounds] = {};
  long long mallocs[kRounds] = {};
  for (int round = 0; round < kRounds; ++round) {
    // The peak starts again from what is resident now (the first round's includes the start).
    if (round > 0) std::ofstream("/proc/" + std::to_string(game.pid()) + "/clear_refs") << "5";
    ASSERT_NO_FATAL_FAILURE(playTheChapterOnce(game, w, round + 1, kPlayers[round], screens[round]));
    const auto onTheMenu = Clock::now();
    peaks[round] = statusKB(game.pid(), "VmHWM:");
    const long long heap = lastMallocBytesOf(slurp(game.heapLog()), "MainMenu");
    ASSERT_GT(heap, 0) << "no heap log line for the menu after round " << round + 1 << "\n" << slurp(game.heapLog());
    mallocs[round] = heap;
    // The menu runs on: frames go by until it has run for the settling time.
    while (Clock::now() - onTheMenu < std::chrono::milliseconds(kSettleMs))
      ASSERT_TRUE(game.waitFrames(game.frames() + 10)) << slurp(game.output());
    settled[round] = statusKB(game.pid(), "VmRSS:");
    std::printf("round %d peak resident %ld kB, on the menu after it %ld kB resident (malloc %lld bytes)\n",
                round + 1, peaks[round], settled[round], heap);
    std::fflush(stdout);
    EXPECT_EQ(screens[round], screens[0]) << "round " << round + 1;
  }
  const int rounds = kRounds - 2;  // from the second round to the last
  const long settledGrowth = settled[kRounds - 1] - settled[1], peakGrowth = peaks[kRounds - 1] - peaks[1];
  const long long mallocGrowth = mallocs[kRounds - 1] - mallocs[1];
  std::printf("from round 2 to round %d: resident on the menu %+ld kB, malloc on the menu %+lld kB, peak %+ld kB\n",
              kRounds, settledGrowth, mallocGrowth / 1024, peakGrowth);
  EXPECT_LE(settledGrowth, rounds * 2048L) << "the resident memory on the settled menu grows round after round";
  EXPECT_LE(mallocGrowth, rounds * 2048LL * 1024) << "the menu's malloc bytes grow round after round";
  game.close(w);
  EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
}
