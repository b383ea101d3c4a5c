// The game's window on a player's desktop: SDL_VIDEODRIVER is not set (no player's environment
// sets it), so these runs take it out of the environment they hand the game. A start while the
// X server refuses connections for a moment, a windowed start and the switches of the options'
// "Full screen" box (each kept across a restart), and the end the system asks for (SIGTERM)
// during the intro. Screenshots of the windowed start and of the switch to full screen are kept
// in the build tree (e2e-artefacts/).
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/E2EPrograms.h"
#include "tests/e2e/E2ESupport.h"
#include "tests/e2e/XConnections.h"
#include "tests/support/TempDir.h"

namespace {

using namespace e2e;

const char* const kTitle = "Wendrick";

// The whole sample data folder, copied once per test, and a user folder kept across the runs of
// one test. Only the case that ends the game during a splash needs the intro's splash pictures;
// the others start without them (e2e::copySampleData).
class Install {
public:
  explicit Install(bool splashes = false) {
    m_copied = copySampleData(TAV_DATA_DIR, m_tmp.file("gamedata"), splashes);
  }
  bool copied() const { return m_copied; }
  std::string data() const { return m_tmp.file("gamedata"); }
  std::string dataHome() const { return m_tmp.file("data-home"); }
  std::string profileFile() const { return m_tmp.file("data-home/Velkor Games/WendrickVN.per"); }
  // A sealed profile past its first run (language chosen), in the mode given.
  bool sealProfile(bool fullScreen) const {
    m_tmp.write("profile.json", std::string("{\"fullscreen\":") + (fullScreen ? "1" : "0") + ",\"language\":\"US\"}");
    m_tmp.mkdirs("data-home/Velkor Games");
    int rc = -1;
    const std::string out = runTool({e2e::tavtoolPath(), "profile", "seal", m_tmp.file("profile.json"), profileFile()},
                                    environmentWith({}, {}), m_tmp.file("seal.txt"), &rc);
    return rc == 0;
  }
  // The profile's "fullscreen" value as the data makers' tool dumps it; -1 when unreadable.
  int profileFullScreen() const {
    int rc = -1;
    const std::string text = runTool({e2e::tavtoolPath(), "profile", "dump", profileFile()}, environmentWith({}, {}),
                                     m_tmp.file("dump.txt"), &rc);
    const size_t at = text.find("\"fullscreen\":");
    return rc != 0 || at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 13);
  }

private:
  TempDir m_tmp;
  bool m_copied = false;
};

// One run of the game in a player's environment: the display, software OpenGL and the disk
// audio driver (the test machine has neither a GPU nor a sound card), the install's user folder,
// and the test switches that report frames and screens; SDL_VIDEODRIVER taken out.
class Game {
public:
  Game(const XServer& x, const Install& install, const std::vector<std::string>& extra = {}) : m_display(x.display()) {
    std::vector<std::string> env = {"DISPLAY=" + m_display,
                                    "LIBGL_ALWAYS_SOFTWARE=1",
                                    "SDL_AUDIODRIVER=disk",
                                    "SDL_DISKAUDIOFILE=/dev/null",
                                    "TAV_DEBUG_OUTPUT=1",
                                    "XDG_DATA_HOME=" + install.dataHome(),
                                    "XDG_CACHE_HOME=" + m_tmp.file("cache-home"),
                                    "TAV_TEST_FOLDER=" + m_tmp.path(),
                                    "TAV_TEST_FRAME_FILE=" + frameFile(),
                                    "TAV_TEST_SCREEN_FILE=" + screenFile()};
    env.insert(env.end(), extra.begin(), extra.end());
    m_pid = spawnProcess({e2e::gamePath(), install.data()},
                         environmentWith({"SDL_VIDEODRIVER", kNoMultisampleSwitch}, env), output().c_str());
    m_started = Clock::now();
  }
  ~Game() {
    if (m_pid > 0 && m_exit == -1000) endProcess(m_pid, 0);
  }
  pid_t pid() const { return m_pid; }
  Clock::time_point started() const { return m_started; }
  std::string output() const { return m_tmp.file("output.txt"); }
  std::string frameFile() const { return m_tmp.file("frames.txt"); }
  std::string screenFile() const { return m_tmp.file("screen.txt"); }
  // A file in the folder of the game's test switches.
  std::string testFile(const std::string& name) const { return m_tmp.file(name); }
  bool running() const { return m_exit == -1000 && waitExit(m_pid, 0) == -1000; }

  std::string tool(const std::vector<std::string>& args, int* rc = nullptr) const {
    return runTool(args, environmentWith({}, {"DISPLAY=" + m_display}), m_tmp.file("tool.txt"), rc);
  }

  // Waits until the game's window (by its title) exists with that size, or any size when 0.
  bool findWindow(WindowInfo& w, int width = 0, int height = 0, int timeoutMs = kGameDeadlineMs) const {
    return waitForWindow(TAV_XHELPER_PATH, m_display, "name", kTitle, m_tmp.file("tool.txt"), w, width, height, m_pid,
                         timeoutMs);
  }

  unsigned frames() const { return framesIn(frameFile()); }
  bool waitFrames(unsigned n) const {
    return waitUntil([&] { return frames() > n; });
  }
  bool waitFor(const std::string& file, const std::string& text, int timeoutMs = kGameDeadlineMs) const {
    return waitUntil([&] { return slurp(file).find(text) != std::string::npos; }, timeoutMs);
  }
  bool waitUntil(const std::function<bool()>& done, int timeoutMs = kGameDeadlineMs) const {
    return e2e::waitUntil(done, timeoutMs);
  }
  bool waitForMainMenu() const { return waitFor(screenFile(), "screen MainMenu\n") && waitFrames(frames() + 3); }

  // Clicks the logical point of the 1024 by 768 screen in the window as it is now.
  void clickLogical(int lx, int ly) const {
    WindowInfo w;
    if (!findWindow(w, 0, 0, 5000)) return;
    tool({"xdotool", "mousemove", std::to_string(w.x + lx * w.width / 1024), std::to_string(w.y + ly * w.height / 768)});
    tool({"xdotool", "click", "1"});
  }

  // Keeps a picture of the window in the build tree (e2e-artefacts/NAME.ppm).
  bool keepShot(const std::string& name) const {
    const std::string artefacts = std::string(TAV_BINARY_DIR) + "/e2e-artefacts";
    mkdir(artefacts.c_str(), 0755);
    WindowInfo w;
    if (!findWindow(w, 0, 0, 5000)) return false;
    int rc = -1;
    tool({TAV_XHELPER_PATH, "shot", std::to_string(w.id), artefacts + "/" + name + ".ppm"}, &rc);
    return rc == 0;
  }

  // The window close a window manager sends.
  void close() const {
    WindowInfo w;
    if (findWindow(w, 0, 0, 5000)) tool({TAV_XHELPER_PATH, "close", std::to_string(w.id)});
  }

  int exitCode(int timeoutMs = kGameDeadlineMs) {
    if (m_exit == -1000) m_exit = waitExit(m_pid, timeoutMs);
    return m_exit;
  }

private:
  TempDir m_tmp;
  std::string m_display;
  pid_t m_pid = -1;
  int m_exit = -1000;
  Clock::time_point m_started;
};

// Waits until the main menu shows the actor of the layer taking input, and a popup's fade-in has
// ended; its UI position.
bool waitForMenuActor(const Game& game, const std::string& layer, const std::string& id, int& x, int& y) {
  return game.waitUntil([&] {
    const std::string screen = slurp(game.screenFile());
    std::istringstream words(layerActorLine(screen, layer, id));
    std::string kind, layerId, name;
    int width = 0, height = 0, enabled = 0;
    return screen.rfind("screen MainMenu\n", 0) == 0 && words >> kind >> layerId >> name >> x >> y >> width >> height >> enabled &&
           enabled == 1;
  }) && game.waitFrames(game.frames() + 30);
}

// Clicks the actor of the menu's layer until done() holds: a tap can go unanswered on a busy
// machine, so it is repeated every eight seconds.
bool clickMenuActorUntil(const Game& game, const std::string& layer, const std::string& id,
                         const std::function<bool()>& done, int dx = 0, int dy = 0) {
  int x = 0, y = 0;
  return waitForMenuActor(game, layer, id, x, y) && repeatUntil([&] { game.clickLogical(x + dx, y + dy); }, done, 8000);
}

bool menuShowsLayer(const Game& game, const std::string& layer) {
  return slurp(game.screenFile()).find("\nactor " + layer + " ") != std::string::npos;
}

// Turns the options' "Full screen" box to the state wanted and closes the popup, which applies it.
bool setFullScreenOption(const Game& game, bool fullScreen) {
  auto ticked = [&] { return !layerActorLine(slurp(game.screenFile()), "OptionsLayer", "wm_tick").empty(); };
  return clickMenuActorUntil(game, "GameLayer", "menuBtn_Options", [&] { return menuShowsLayer(game, "OptionsLayer"); }) &&
         // The tick box's position is its top left corner.
         clickMenuActorUntil(game, "OptionsLayer", "wm_but", [&] { return ticked() == fullScreen; }, 12, 12) &&
         clickMenuActorUntil(game, "OptionsLayer", "closeButton", [&] { return !menuShowsLayer(game, "OptionsLayer"); });
}

// What the text-mode drivers leave in the output: terminal control sequences, and SDL's answer
// to an OpenGL window asked of them.
void expectNoTextModeDriver(const Game& game) {
  const std::string text = slurp(game.output());
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << "terminal control sequences in the output";
  EXPECT_EQ(text.find("OpenGL not available"), std::string::npos) << text;
}

// Sizes on the 1280 by 1024 desktop: full screen is the 4:3 window of its height.
constexpr int kFullWidth = 1280, kFullHeight = 960;

// Makes a package of the install slow to load: count copies of the sample picture source (a
// path under the data folder) as "slowNNN.png" in its folder.
bool addSlowPictures(const Install& install, const char* source, const char* folder, int count) {
  const std::string picture = slurp(std::string(TAV_DATA_DIR) + source);
  if (picture.empty()) return false;
  for (int i = 0; i < count; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "/%s/slow%03d.png", folder, i);
    std::FILE* f = std::fopen((install.data() + name).c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(picture.data(), 1, picture.size(), f) == picture.size();
    if (std::fclose(f) != 0 || !written) return false;
  }
  return true;
}

}  // namespace

// The X server refuses every new connection (its client slots all taken) when the game starts,
// and takes them again half a second after the refusal reached the game: the game waits for it
// and opens its OpenGL window there, where SDL left to itself took a text-mode driver.
TEST(WindowE2E, StartWhileTheXServerRefusesConnectionsOpensTheGLWindow) {
  XServer x("1280x1024x24", {"-maxclients", "64"});
  ASSERT_FALSE(x.display().empty());
  Install install;
  ASSERT_TRUE(install.copied());
  std::vector<Display*> held = holdEveryXConnection(x.display());
  ASSERT_FALSE(held.empty());
  ASSERT_LT(held.size(), 256u) << "the X server never refused a connection";
  auto release = [&] {
    for (Display* d : held) XCloseDisplay(d);
    held.clear();
  };

  Game game(x, install);
  // libX11 reports the refusal on the game's error output.
  const bool refused = game.waitFor(game.output(), "Maximum number of clients reached");
  if (refused) std::this_thread::sleep_for(std::chrono::milliseconds(500));
  release();
  ASSERT_TRUE(refused) << slurp(game.output());
  WindowInfo w;
  EXPECT_TRUE(game.findWindow(w, kFullWidth, kFullHeight)) << slurp(game.output());
  // Frames run in that window: the OpenGL context is real.
  EXPECT_TRUE(game.waitFrames(5)) << slurp(game.output());
  expectNoTextModeDriver(game);
  game.close();
  EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
}

// A windowed start from the profile, "Full screen" ticked in the options (the window becomes the
// full-screen one) and the game restarted: it comes back full screen; unticked (the window
// becomes 1024 by 768) and restarted: it comes back in the window. Every run ends by the window's
// close with code 0 and never touches a text-mode driver.
TEST(WindowE2E, WindowedStartAndFullScreenSwitchesOutliveRestarts) {
  XServer x("1280x1024x24");
  ASSERT_FALSE(x.display().empty());
  Install install;
  ASSERT_TRUE(install.copied());
  ASSERT_TRUE(install.sealProfile(false));
  {
    SCOPED_TRACE("windowed start, switched to full screen");
    Game game(x, install);
    WindowInfo w;
    ASSERT_TRUE(game.findWindow(w, 1024, 768)) << slurp(game.output());
    ASSERT_TRUE(game.waitForMainMenu()) << slurp(game.output());
    EXPECT_TRUE(game.findWindow(w, 1024, 768));
    EXPECT_EQ(w.x, (1280 - 1024) / 2);
    EXPECT_EQ(w.y, (1024 - 768) / 2);
    // The picture once the menu has come in and takes input.
    int ox = 0, oy = 0;
    EXPECT_TRUE(waitForMenuActor(game, "GameLayer", "menuBtn_Options", ox, oy)) << slurp(game.screenFile());
    EXPECT_TRUE(game.keepShot("window_windowed_start"));
    ASSERT_TRUE(setFullScreenOption(game, true)) << slurp(game.screenFile());
    ASSERT_TRUE(game.findWindow(w, kFullWidth, kFullHeight)) << slurp(game.output());
    EXPECT_TRUE(game.waitFrames(game.frames() + 10));
    EXPECT_TRUE(game.keepShot("window_fullscreen_switch"));
    expectNoTextModeDriver(game);
    game.close();
    EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
  }
  EXPECT_EQ(install.profileFullScreen(), 1);
  {
    SCOPED_TRACE("full-screen start, switched to the window");
    Game game(x, install);
    WindowInfo w;
    ASSERT_TRUE(game.findWindow(w, kFullWidth, kFullHeight)) << slurp(game.output());
    ASSERT_TRUE(game.waitForMainMenu()) << slurp(game.output());
    ASSERT_TRUE(setFullScreenOption(game, false)) << slurp(game.screenFile());
    ASSERT_TRUE(game.findWindow(w, 1024, 768)) << slurp(game.output());
    EXPECT_TRUE(game.waitFrames(game.frames() + 10));
    EXPECT_TRUE(game.keepShot("window_windowed_switch"));
    expectNoTextModeDriver(game);
    game.close();
    EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
  }
  EXPECT_EQ(install.profileFullScreen(), 0);
  {
    SCOPED_TRACE("windowed start again");
    Game game(x, install);
    WindowInfo w;
    ASSERT_TRUE(game.findWindow(w, 1024, 768)) << slurp(game.output());
    ASSERT_TRUE(game.waitForMainMenu()) << slurp(game.output());
    EXPECT_TRUE(game.findWindow(w, 1024, 768));
    expectNoTextModeDriver(game);
    game.close();
    EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
  }
}

// The system's request to end (SIGTERM, as at a log-out) during the intro: during a splash, and
// while the intro's one-frame preload runs. The game ends through its own quit routine (code 0)
// promptly: on an idle machine within two seconds; the deadline here leaves room for a sanitizer
// build on a busy machine, where the whole preload took far longer before it answered.
TEST(WindowE2E, SigtermDuringTheIntroEndsTheGamePromptly) {
  XServer x("1280x1024x24");
  ASSERT_FALSE(x.display().empty());
  Install install(true);
  ASSERT_TRUE(install.copied());
  ASSERT_TRUE(install.sealProfile(false));
  // The story book's package made slow (fifty more full-screen pictures, each decoded and
  // uploaded as it loads), so that the signal, sent when its first file is logged, lands while
  // the preload still has steps to take, however late this test reads the log.
  ASSERT_TRUE(addSlowPictures(install, "/SceneEditor/Environments/level_HarbourQuay/background.png", "Books/Story", 50));
  constexpr int kEndDeadlineMs = 15000;
  struct Case {
    const char* moment;
    const char* file;  // "screen" or "output"
    const char* text;  // what shows the moment has come
  } cases[] = {
      {"a splash", "screen", "screen IntroScreen\n"},
      {"the preload", "output", "ResID: \"Books/Story/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moment);
    Game game(x, install);
    const std::string file = std::string(c.file) == "screen" ? game.screenFile() : game.output();
    ASSERT_TRUE(game.waitFor(file, c.text)) << slurp(game.output());
    const auto sent = Clock::now();
    ASSERT_EQ(kill(game.pid(), SIGTERM), 0);
    EXPECT_EQ(game.exitCode(kEndDeadlineMs), 0) << slurp(game.output());
    // The preload answered between its steps rather than running to its end.
    if (std::string(c.file) == "output") {
      EXPECT_NE(slurp(game.output()).find("the rest of the preload is skipped"), std::string::npos) << slurp(game.output());
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count();
    RecordProperty(std::string("sigterm_ms_") + (c.file[0] == 's' ? "splash" : "preload"), static_cast<int>(took));
    std::printf("SIGTERM during %s: the game ended after %lld ms\n", c.moment, static_cast<long long>(took));
  }
}

// "Play" with the story board's package made deliberately slow (many more pictures): while its
// push loads, frames keep being drawn, and they show the menu's loading screen.
TEST(WindowE2E, ASlowPushDrawsTheLoadingScreenWhileItLoads) {
  XServer x("1024x768x24");
  ASSERT_FALSE(x.display().empty());
  Install install;
  ASSERT_TRUE(install.copied());
  ASSERT_TRUE(install.sealProfile(false));
  ASSERT_TRUE(addSlowPictures(install, "/StoryBoard/lighthouse.png", "StoryBoard", 150));
  // A relative name is a file in the game's test folder.
  Game game(x, install, {"TAV_TEST_LOADING_LOG=loading.log"});
  const std::string loadingLog = game.testFile("loading.log");
  ASSERT_TRUE(game.waitForMainMenu()) << slurp(game.output());
  ASSERT_TRUE(clickMenuActorUntil(game, "GameLayer", "menuBtn_Play", [&] {
    return slurp(game.screenFile()).rfind("screen StoryBoard\n", 0) == 0;
  })) << slurp(game.screenFile());

  // The loading frames drawn while the story board's push loaded.
  std::istringstream log(slurp(loadingLog));
  std::string line, block;
  int frames = 0, showingLoading = 0;
  bool inPush = false;
  while (std::getline(log, line)) {
    if (line.rfind("loading frame ", 0) == 0) {
      inPush = line.find(" pushing StoryBoard") != std::string::npos;
      block.clear();
    } else if (line == "end") {
      if (inPush) {
        ++frames;
        if (block.find("\nactor LoadingLayer loadingBg ") != std::string::npos &&
            block.find("\nactor LoadingLayer loadingBgText ") != std::string::npos)
          ++showingLoading;
      }
      inPush = false;
    } else {
      block += "\n" + line;
    }
  }
  EXPECT_GT(frames, 1) << slurp(loadingLog);
  EXPECT_EQ(showingLoading, frames) << slurp(loadingLog);
  game.close();
  EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
}
