// The player's work as the real program keeps it: a hidden-object scene left by closing the
// window or by a termination signal comes back at the next start, and a second game started on
// the same profile folder is refused, before it opens a window, without touching the profile,
// also after the first was killed. Every wait is for an event (a window, a frame, a file's text, an exit) with a generous
// deadline.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/E2EPrograms.h"
#include "tests/e2e/E2ESupport.h"
#include "tests/support/TempDir.h"

// Xlib last: its macros (None, Bool, Status) would rename words of the headers above.
#include <X11/Xlib.h>

namespace {

using namespace e2e;

const char* const kTitle = "Wendrick";

// The game on the whole sample data, with its test switches; its user folder (XDG_DATA_HOME) is
// dataHome, which several games may share.
class Game {
public:
  Game(const XServer& x, const std::string& dataHome) : m_display(x.display()) {
    // The splashes are no part of what these runs check (e2e::copySampleData).
    m_ready = copySampleData(TAV_DATA_DIR, m_tmp.file("gamedata"), false);
    m_env = environmentWith({"DISPLAY", "SDL_VIDEODRIVER"},
                            {"DISPLAY=" + m_display, "LIBGL_ALWAYS_SOFTWARE=1", "SDL_VIDEODRIVER=x11",
                             "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null", "XDG_DATA_HOME=" + dataHome,
                             "XDG_CACHE_HOME=" + m_tmp.file("cache-home"), "TAV_TEST_FOLDER=" + m_tmp.path(),
                             "TAV_TEST_FRAME_FILE=" + frameFile(), "TAV_TEST_SCREEN_FILE=" + screenFile()});
  }
  ~Game() {
    if (m_pid > 0 && m_exit == -1000) endProcess(m_pid, 0);
  }
  bool start() {
    if (!m_ready) return false;
    m_pid = spawnProcess({e2e::gamePath(), m_tmp.file("gamedata")}, m_env, output().c_str());
    return m_pid > 0;
  }
  pid_t pid() const { return m_pid; }
  // A file of the game's own copy of the data folder (a test may damage it before the start).
  std::string dataFile(const std::string& relative) const { return m_tmp.file("gamedata/" + relative); }
  std::string output() const { return m_tmp.file("output.txt"); }
  std::string frameFile() const { return m_tmp.file("frames.txt"); }
  std::string screenFile() const { return m_tmp.file("screen.txt"); }
  std::string screen() const { return slurp(screenFile()); }
  unsigned frames() const { return framesIn(frameFile()); }
  // Whether the game still runs; an end seen here is kept for exitCode.
  bool running() {
    if (m_exit == -1000) {
      const int code = waitExit(m_pid, 0);
      if (code != -1000) m_exit = code;
    }
    return m_exit == -1000;
  }

  // Waits until the frame count passes n (false when the game ends or the deadline passes).
  bool waitFrames(unsigned n) { return waitUntil([&] { return frames() > n || !running(); }) && frames() > n; }
  // Runs a tool on the game's display; its standard output.
  std::string run(const std::vector<std::string>& args, int* rc = nullptr) const {
    return runTool(args, environmentWith({"DISPLAY"}, {"DISPLAY=" + m_display}), m_tmp.file("tool.txt"), rc);
  }
  // The game's window once it is 1024 by 768.
  bool waitForWindow(WindowInfo& w) const {
    return e2e::waitForWindow(TAV_XHELPER_PATH, m_display, "name", kTitle, m_tmp.file("tool.txt"), w, 1024, 768, m_pid);
  }
  // Asks the game's window to close, as a window manager does (the window as it is now: a change
  // of display mode makes it again).
  void closeWindow(const WindowInfo& w) {
    WindowInfo now = w;
    findWindowOnce(TAV_XHELPER_PATH, m_display, "name", kTitle, m_tmp.file("tool.txt"), now);
    run({TAV_XHELPER_PATH, "close", std::to_string(now.id)});
  }
  void click(const WindowInfo& w, int x, int y) const {
    run({"xdotool", "mousemove", std::to_string(w.x + x), std::to_string(w.y + y)});
    run({"xdotool", "click", "1"});
  }
  // Clicks an actor of the screen once it takes input and the screen has drawn a while.
  bool clickActor(const WindowInfo& w, const std::string& screenClass, const std::string& id,
                  int deadlineMs = kGameDeadlineMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(deadlineMs);
    while (Clock::now() < end && running()) {
      const std::string now = screen();
      const ShownActor a = shownActor(now, id);
      if (isScreen(now, screenClass) && a.found && a.enabled) {
        if (!waitFrames(frames() + 30)) return false;
        click(w, a.x, a.y);
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // From the main menu through "Play" and the playlist's story boards and spot-the-difference
  // game (turned or skipped) into the hidden-object scene, until play has begun; the screen then.
  std::string enterScene(const WindowInfo& w) {
    // The intro's splashes and opening come first: on a busy machine they take a while.
    if (!clickActor(w, "MainMenu", "menuBtn_Play", 3 * kGameDeadlineMs)) return "";
    const auto end = Clock::now() + std::chrono::milliseconds(2 * kGameDeadlineMs);
    while (Clock::now() < end && running()) {
      const std::string now = screen();
      if (isScreen(now, "MainGame") && shownActor(now, "HidnObj0").found) {
        if (!waitFrames(frames() + 150)) return "";
        return screen();
      }
      const ShownActor next = shownActor(now, "next");
      const ShownActor skip = shownActor(now, "SKIP_BTN");
      if (isScreen(now, "StoryBoard") && next.enabled) click(w, next.x, next.y);
      if (isScreen(now, "DifferenceGame") && skip.enabled) click(w, skip.x, skip.y);
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    return "";
  }
  int exitCode() {
    if (m_exit == -1000) m_exit = waitExit(m_pid, kGameDeadlineMs);
    return m_exit;
  }

private:
  TempDir m_tmp;
  std::string m_display;
  std::vector<std::string> m_env;
  bool m_ready = false;
  pid_t m_pid = -1;
  int m_exit = -1000;
};

// A sealed profile past its first run (a language, a window) in the user folder dataHome.
bool sealProfile(const TempDir& home, const std::string& dataHome) {
  home.write("profile.json", "{\"fullscreen\":0,\"language\":\"US\"}");
  home.mkdirs(dataHome.substr(home.path().size() + 1) + "/Velkor Games");
  const std::string out = home.file("seal.txt");
  pid_t pid = spawnProcess({e2e::tavtoolPath(), "profile", "seal", home.file("profile.json"),
                            dataHome + "/Velkor Games/WendrickVN.per"},
                           environmentWith({}, {}), out.c_str());
  return pid > 0 && waitExit(pid, kToolDeadlineMs) == 0;
}

// What the scene shows of the player's progress: the remaining items of the game layer, the
// list's labels and strike marks, and the score.
struct Progress {
  std::vector<std::string> items, list;
  std::string score;
};

Progress progressOf(const std::string& screen) {
  Progress p;
  for (const ShownActor& a : shownActors(screen)) {
    if (a.layer == "GameLayer" && a.id.rfind("item_", 0) == 0) p.items.push_back(a.id);
    // A restored strike mark without a replacement label sits a few pixels from one struck in
    // play: only whether it shows counts.
    if (a.layer == "HudLayer" && a.id.rfind("strike_", 0) == 0) p.list.push_back(a.id);
    if (a.layer == "HudLayer" && a.id.rfind("HidnObj", 0) == 0) {
      p.list.push_back(a.id + " " + std::to_string(a.x) + " " + std::to_string(a.y) + " " + a.shows);
    }
    if (a.id == "score") p.score = a.shows;
  }
  return p;
}

}  // namespace

// Two items found, then the game is left without the pause: its window closed, or a
// termination signal. The game ends with 0, and the next start of the scene shows the two finds,
// the same list and the same score; its pause then says the game is saved.
TEST(SaveE2E, TheSceneLeftByClosingTheGameComesBackAtTheNextStart) {
  XServer x("1024x768x24");
  ASSERT_FALSE(x.display().empty());
  enum class Leave { kCloseWindow, kTerminate };
  struct Case {
    const char* what;
    Leave how;
  } cases[] = {{"the window closed", Leave::kCloseWindow}, {"a termination signal", Leave::kTerminate}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir home;
    const std::string dataHome = home.file("data-home");
    const std::string profileFile = dataHome + "/Velkor Games/WendrickVN.per";
    ASSERT_TRUE(sealProfile(home, dataHome));
    Progress before;
    {
      Game game(x, dataHome);
      ASSERT_TRUE(game.start());
      WindowInfo w;
      ASSERT_TRUE(game.waitForWindow(w)) << slurp(game.output());
      std::string screen = game.enterScene(w);
      ASSERT_FALSE(screen.empty()) << "frames " << game.frames() << "\n" << game.screen() << slurp(game.output());
      const Progress atStart = progressOf(screen);
      std::vector<ShownActor> listed;
      for (const ShownActor& a : shownActors(screen)) {
        if (a.layer == "GameLayer" && a.id.rfind("item_", 0) == 0 && a.enabled) listed.push_back(a);
      }
      ASSERT_GE(listed.size(), 2u) << screen;
      for (size_t i = 0; i < 2; ++i) {
        game.click(w, listed[i].x + listed[i].w / 2, listed[i].y + listed[i].h / 2);
        ASSERT_TRUE(game.waitFrames(game.frames() + 20));
      }
      // The flights, strikes, label swaps and the rolling score are over well within this.
      ASSERT_TRUE(game.waitFrames(game.frames() + 200));
      before = progressOf(game.screen());
      ASSERT_LT(before.items.size(), atStart.items.size()) << game.screen();
      ASSERT_NE(before.score, "text=0");
      ASSERT_NE(before.score, "");
      ASSERT_TRUE(isScreen(game.screen(), "MainGame"));
      // No pause has saved anything.
      EXPECT_EQ(slurp(profileFile).find("\"harbour.quay.savedGame\":true"), std::string::npos);

      if (c.how == Leave::kCloseWindow) {
        game.closeWindow(w);
      } else {
        kill(game.pid(), SIGTERM);
      }
      EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
      const std::string profile = slurp(profileFile);
      EXPECT_NE(profile.find("\"harbour.quay.savedGame\":true"), std::string::npos) << profile;
      EXPECT_NE(profile.find("\"harbour.quay.iPts\":" + before.score.substr(5)), std::string::npos) << profile;
    }

    Game again(x, dataHome);
    ASSERT_TRUE(again.start());
    WindowInfo w;
    ASSERT_TRUE(again.waitForWindow(w)) << slurp(again.output());
    const std::string screen = again.enterScene(w);
    ASSERT_FALSE(screen.empty()) << again.screen() << slurp(again.output());
    const Progress after = progressOf(screen);
    EXPECT_EQ(after.items, before.items);
    EXPECT_EQ(after.list, before.list);
    EXPECT_EQ(after.score, before.score);
    // The pause saves the game again, and its screen says so.
    again.run({"xdotool", "windowfocus", "--sync", std::to_string(w.id)});
    again.run({"xdotool", "key", "Escape"});
    std::string paused;
    const auto pauseEnd = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
    while (Clock::now() < pauseEnd && !(isScreen(paused, "ShowScreen") && shownActor(paused, "body").found)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      paused = again.screen();
    }
    EXPECT_EQ(shownActor(paused, "body").shows, "text=Your game is saved.") << paused;
    again.closeWindow(w);
    EXPECT_EQ(again.exitCode(), 0) << slurp(again.output());
  }
}

// A second game on the profile folder of a running one says so in its message box and ends with
// 0 without touching the profile; once the first is killed, the next game starts as usual.
TEST(SaveE2E, ASecondGameOnOneProfileIsRefusedUntilTheFirstIsGone) {
  XServer x("1024x768x24");
  ASSERT_FALSE(x.display().empty());
  TempDir home;
  const std::string dataHome = home.file("data-home");
  const std::string profileFile = dataHome + "/Velkor Games/WendrickVN.per";
  ASSERT_TRUE(sealProfile(home, dataHome));

  Game first(x, dataHome);
  ASSERT_TRUE(first.start());
  WindowInfo w;
  ASSERT_TRUE(first.waitForWindow(w)) << slurp(first.output());
  // The menu is up and its start-up save is done.
  const auto menuEnd = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
  while (Clock::now() < menuEnd && !isScreen(first.screen(), "MainMenu")) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(isScreen(first.screen(), "MainMenu")) << first.screen() << slurp(first.output());
  ASSERT_TRUE(first.waitFrames(first.frames() + 60));
  struct stat before;
  ASSERT_EQ(stat(profileFile.c_str(), &before), 0);
  const std::string bytesBefore = slurp(profileFile);

  // Every top-level window made on the display from here on is seen (the game's window, and in
  // full screen its backdrop, are children of the root).
  Display* watcher = XOpenDisplay(x.display().c_str());
  ASSERT_NE(watcher, nullptr);
  XSelectInput(watcher, DefaultRootWindow(watcher), SubstructureNotifyMask);
  XSync(watcher, False);

  Game second(x, dataHome);
  ASSERT_TRUE(second.start());
  EXPECT_TRUE(pressMessageBoxOk(TAV_XHELPER_PATH, x.display(), "The game is already running",
                                home.file("box-tool.txt"), second.pid()))
      << slurp(second.output());
  EXPECT_EQ(second.exitCode(), 0) << slurp(second.output());
  // The second game opened no window of its own, only its message box: the screen of the one
  // that runs never flashed. (SDL's first windows are 32 by 32; the box is at least 260 wide.)
  XSync(watcher, False);
  std::vector<int> widthsMade;
  XEvent event;
  while (XCheckTypedEvent(watcher, CreateNotify, &event)) widthsMade.push_back(event.xcreatewindow.width);
  XCloseDisplay(watcher);
  ASSERT_EQ(widthsMade.size(), 1u);
  EXPECT_GE(widthsMade[0], 260);
  const std::string said = slurp(second.output());
  EXPECT_NE(said.find("[message box: information] The game is already running"), std::string::npos) << said;
  EXPECT_EQ(said.find("Profile:"), std::string::npos) << said;
  struct stat after;
  ASSERT_EQ(stat(profileFile.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(slurp(profileFile), bytesBefore);
  EXPECT_TRUE(first.running());

  // The first game killed without warning leaves no lock behind.
  kill(first.pid(), SIGKILL);
  EXPECT_EQ(first.exitCode(), 128 + SIGKILL);
  Game third(x, dataHome);
  ASSERT_TRUE(third.start());
  WindowInfo w3;
  ASSERT_TRUE(third.waitForWindow(w3)) << slurp(third.output());
  ASSERT_TRUE(third.waitFrames(30)) << slurp(third.output());
  EXPECT_EQ(slurp(third.output()).find("already running"), std::string::npos);
  third.closeWindow(w3);
  EXPECT_EQ(third.exitCode(), 0) << slurp(third.output());
}

// The scene's data damaged: its sprite file cut at 300 bytes gives no picture of its items, and
// its XML broken at the first item gives no scene; either ends the game with exit code 1 and a
// message naming the file (and the item without its picture), instead of a black scene that
// cannot be won or one without list or score.
TEST(SaveE2E, TheScenesDamagedDataIsNamedAndNeverShownAsAWholePictureOrAnEmptyScene) {
  XServer x("1024x768x24");
  ASSERT_FALSE(x.display().empty());
  const std::string folder = "SceneEditor/Environments/level_HarbourQuay/";
  struct Case {
    const char* what;
    const char* file;
  } cases[] = {{"sprite cut at 300 bytes", "items.sprite"}, {"XML broken at the first item", "HarbourQuay.xml"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir home;
    const std::string dataHome = home.file("data-home");
    ASSERT_TRUE(sealProfile(home, dataHome));
    Game game(x, dataHome);
    const std::string path = game.dataFile(folder + c.file);
    std::string bytes = slurp(path);
    ASSERT_GT(bytes.size(), 300u);
    if (std::string(c.file) == "items.sprite") {
      bytes.resize(300);
    } else {
      const size_t item = bytes.find("<UIActor id=\"item_");
      ASSERT_NE(item, std::string::npos);
      bytes.insert(item + 9, "<");  // "<UIActor <id=...": no element can be read there
    }
    {
      FILE* out = std::fopen(path.c_str(), "wb");
      ASSERT_NE(out, nullptr);
      ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
      std::fclose(out);
    }
    ASSERT_TRUE(game.start());
    WindowInfo w;
    ASSERT_TRUE(game.waitForWindow(w)) << slurp(game.output());
    // The broken scene's message box holds the game until the player presses OK: a player
    // presses it as soon as it shows, while the way to the scene is still being walked.
    bool pressed = false;
    std::thread player([&] {
      pressed = pressMessageBoxOk(TAV_XHELPER_PATH, x.display(), "Can't show the screen", home.file("box-tool.txt"),
                                  -1, "", 6 * kGameDeadlineMs);  // the game's end is reaped by its owner alone
    });
    game.enterScene(w);
    player.join();
    const std::string said = slurp(game.output());
    EXPECT_NE(said.find("ERROR: XML " + folder + c.file), std::string::npos) << said;
    EXPECT_TRUE(pressed) << said;
    EXPECT_EQ(game.exitCode(), 1) << said;
    const std::string final = slurp(game.output());
    const std::string cause =
        std::string(c.file) == "items.sprite" ? "gives no picture for the item \"item_" : "does not parse";
    EXPECT_NE(final.find("ERROR: The screen cannot be built: \"" + folder + c.file + "\" " + cause), std::string::npos)
        << final;
    EXPECT_NE(final.find("[message box: error] Can't show the screen"), std::string::npos) << final;
  }
}
