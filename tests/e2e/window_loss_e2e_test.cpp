// The display taken away from the game while a hidden-object scene is in play: the window
// destroyed by another program (XDestroyWindow; in full screen the backdrop, its parent), or the
// game's connection to the X server cut (XKillClient, as at a session's end). The game saves the
// scene and the profile, ends with exit code 1 and one line on stderr, and the next start shows
// both finds struck. A hang-up signal leaves as a termination signal does, also one that comes
// while the game is still starting. Every wait is for an event (a window, a frame, a file's text,
// an exit) with a generous deadline.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/E2EPrograms.h"
#include "tests/e2e/E2ESupport.h"
#include "tests/e2e/SampleGame.h"

// Xlib last: its macros (None, Bool, Status) would rename words of the headers above.
#include <X11/Xlib.h>

namespace {

using namespace e2e;

// The sample game on a profile past its first run, in the mode asked for.
class SceneGame : public SampleGame {
public:
  SceneGame(const XServer& x, bool fullScreen) : SampleGame(x, "") {
    sealProfile(std::string("{\"fullscreen\":") + (fullScreen ? "1" : "0") + ",\"language\":\"US\"}");
  }
  // The same profile folder as another game (the next start).
  SceneGame(const XServer& x, const SceneGame& before) : SampleGame(x, "") {
    m_tmp.write("data-home/Velkor Games/WendrickVN.per", slurp(before.profileFile()));
  }
  void begin() { start({}); }
  pid_t pid() const { return m_pid; }
  std::string profileFile() const { return m_tmp.file("data-home/Velkor Games/WendrickVN.per"); }
  int exitCode() {
    if (m_exit == -1000) m_exit = waitExit(m_pid, kGameDeadlineMs);
    return m_exit;
  }

  // From the main menu through "Play", the story boards and the spot-the-difference game into
  // the hidden-object scene, until play has begun; the screen then ("" when it was not reached).
  std::string enterScene(const WindowInfo& w) {
    if (!clickWhenEnabled(w, "MainMenu", "menuBtn_Play")) return "";
    const auto end = Clock::now() + std::chrono::milliseconds(2 * kGameDeadlineMs);
    while (Clock::now() < end && !hasEnded(m_pid)) {
      const std::string now = screen();
      if (isScreen(now, "MainGame") && shownActor(now, "HidnObj0").found) {
        return waitFrames(frames() + 150) ? screen() : "";
      }
      const ShownActor next = shownActor(now, "next");
      const ShownActor skip = shownActor(now, "SKIP_BTN");
      if (isScreen(now, "StoryBoard") && next.enabled) click(w, next.x, next.y);
      if (isScreen(now, "DifferenceGame") && skip.enabled) click(w, skip.x, skip.y);
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    return "";
  }

private:
  bool clickWhenEnabled(const WindowInfo& w, const char* screenClass, const char* id) {
    ShownActor a;
    const bool ready = waitUntil(
        [&] {
          const std::string now = screen();
          a = shownActor(now, id);
          return isScreen(now, screenClass) && a.found && a.enabled;
        },
        3 * kGameDeadlineMs);
    if (!ready || !waitFrames(frames() + 30)) return false;
    click(w, a.x, a.y);
    return true;
  }

  int m_exit = -1000;
};

// What the scene shows of the player's progress: the items left, the list's labels and strike
// marks, and the score.
struct Progress {
  std::vector<std::string> items, list;
  std::string score;
};

Progress progressOf(const std::string& screen) {
  Progress p;
  for (const ShownActor& a : shownActors(screen)) {
    if (a.layer == "GameLayer" && a.id.rfind("item_", 0) == 0) p.items.push_back(a.id);
    if (a.layer == "HudLayer" && a.id.rfind("strike_", 0) == 0) p.list.push_back(a.id);
    if (a.layer == "HudLayer" && a.id.rfind("HidnObj", 0) == 0) p.list.push_back(a.id + " " + a.shows);
    if (a.id == "score") p.score = a.shows;
  }
  return p;
}

// What another client does to the game's display.
enum class Loss { kWindowDestroyed, kBackdropDestroyed, kConnectionKilled, kHangUp };

void takeAway(const XServer& x, Loss how, const WindowInfo& gameWindow, const WindowInfo& backdrop, pid_t pid) {
  if (how == Loss::kHangUp) {
    kill(pid, SIGHUP);
    return;
  }
  Display* other = XOpenDisplay(x.display().c_str());
  ASSERT_NE(other, nullptr);
  if (how == Loss::kWindowDestroyed) XDestroyWindow(other, gameWindow.id);
  if (how == Loss::kBackdropDestroyed) XDestroyWindow(other, backdrop.id);
  if (how == Loss::kConnectionKilled) XKillClient(other, gameWindow.id);
  XSync(other, False);
  XCloseDisplay(other);
}

// One way of losing the display: each its own case, on an X server of its own.
struct LossCase {
  const char* name;
  const char* what;
  Loss how;
  bool fullScreen;
  int exitCode;
  const char* line;  // on stderr, once
};

const LossCase kLossCases[] = {
    {"WindowDestroyed", "the window destroyed by another program", Loss::kWindowDestroyed, false, 1,
     "The game window was destroyed by another program: the game saves and ends.\n"},
    {"BackdropDestroyed", "the full-screen backdrop destroyed by another program", Loss::kBackdropDestroyed, true, 1,
     "The game window was destroyed by another program: the game saves and ends.\n"},
    {"ConnectionKilled", "the connection to the X server cut", Loss::kConnectionKilled, false, 1,
     "was lost: the progress is saved; the game ends.\n"},
    {"HangUp", "a hang-up signal, as a termination signal", Loss::kHangUp, false, 0, nullptr},
};

// A case is named by its name where GoogleTest prints the parameter.
void PrintTo(const LossCase& c, std::ostream* os) { *os << c.name; }

class WindowLossE2E : public testing::TestWithParam<LossCase> {};

}  // namespace

TEST_P(WindowLossE2E, TheSceneInPlayIsKeptWhenTheDisplayIsTakenAway) {
  const LossCase& c = GetParam();
  SCOPED_TRACE(c.what);
  XServer x("1024x768x24");
  ASSERT_FALSE(x.display().empty());
  SceneGame game(x, c.fullScreen);
  game.begin();
  ASSERT_TRUE(game.started()) << game.startProblem();
  WindowInfo w, backdrop;
  ASSERT_TRUE(game.findWindow(w)) << game.windowProblem() << game.output();
  if (c.fullScreen) {
    ASSERT_TRUE(waitForWindow(TAV_XHELPER_PATH, x.display(), "class", "TAVVELKORBACKDROP", game.dataFolder() + ".tool",
                              backdrop, 0, 0, game.pid()));
  }
  const std::string screen = game.enterScene(w);
  ASSERT_FALSE(screen.empty()) << describeExit(peekExit(game.pid())) << "\n" << game.screen() << game.output();
  const Progress atStart = progressOf(screen);
  // Two items of the list; not the lantern, whose find opens the torch's popup over the scene.
  std::vector<ShownActor> listed;
  for (const ShownActor& a : shownActors(screen)) {
    if (a.layer == "GameLayer" && a.id.rfind("item_", 0) == 0 && a.enabled &&
        a.id.find("lantern") == std::string::npos)
      listed.push_back(a);
  }
  ASSERT_GE(listed.size(), 2u) << screen;
  for (size_t i = 0; i < 2; ++i) {
    game.click(w, listed[i].x + listed[i].w / 2, listed[i].y + listed[i].h / 2);
    ASSERT_TRUE(game.waitFrames(game.frames() + 20));
  }
  // The flights, strikes, label swaps and the rolling score are over well within this.
  ASSERT_TRUE(game.waitFrames(game.frames() + 200));
  const Progress before = progressOf(game.screen());
  ASSERT_EQ(before.items.size() + 2, atStart.items.size()) << game.screen();
  ASSERT_NE(before.score, "text=0");

  takeAway(x, c.how, w, backdrop, game.pid());
  EXPECT_EQ(game.exitCode(), c.exitCode) << describeExit(game.exitCode()) << "\n" << game.output();
  const std::string said = game.output();
  if (c.line) {
    const size_t at = said.find(c.line);
    EXPECT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find(c.line, at + 1), std::string::npos) << said;
  }
  // Nothing of Xlib's own: no request the game made on the lost window was fatal.
  EXPECT_EQ(said.find("X Error of failed request"), std::string::npos) << said;
  EXPECT_EQ(said.find("XIO:"), std::string::npos) << said;
  const std::string profile = slurp(game.profileFile());
  EXPECT_NE(profile.find("\"harbour.quay.savedGame\":true"), std::string::npos) << profile;

  // The next start, windowed on the same profile, shows both finds struck.
  SceneGame again(x, game);
  again.begin();
  ASSERT_TRUE(again.started()) << again.startProblem();
  WindowInfo w2;
  ASSERT_TRUE(again.findWindow(w2)) << again.windowProblem() << again.output();
  const std::string restored = again.enterScene(w2);
  ASSERT_FALSE(restored.empty()) << describeExit(peekExit(again.pid())) << "\n" << again.screen() << again.output();
  const Progress after = progressOf(restored);
  EXPECT_EQ(after.items, before.items);
  EXPECT_EQ(after.list, before.list);
  EXPECT_EQ(after.score, before.score);
}

namespace {

// Whether the process has a handler of its own for the signal (the SigCgt mask of its status).
bool catchesSignal(pid_t pid, int signal) {
  std::istringstream in(slurp("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1u;
  }
  return false;
}

}  // namespace

// A hang-up while the game is still starting, before its window opens, ends it as one in play
// does, with exit code 0, never by the signal itself. The game is held (SIGSTOP) the moment it
// takes hang-ups, so that the window's absence is seen at that moment, however busy the machine.
TEST(HangUpE2E, AHangUpBeforeTheWindowOpensEndsTheGameAsAClose) {
  XServer x("1024x768x24");
  ASSERT_FALSE(x.display().empty());
  SceneGame game(x, false);
  game.begin();
  ASSERT_TRUE(game.started()) << game.startProblem();
  const auto end = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
  bool caught = false;
  while (!(caught = catchesSignal(game.pid(), SIGHUP)) && !hasEnded(game.pid()) && Clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  ASSERT_TRUE(caught) << describeExit(peekExit(game.pid())) << "\n" << game.output();
  ASSERT_EQ(kill(game.pid(), SIGSTOP), 0);
  WindowInfo w;
  const bool windowOpen = game.findWindowNow(w);
  kill(game.pid(), SIGHUP);
  kill(game.pid(), SIGCONT);
  EXPECT_FALSE(windowOpen) << "the game took hang-ups only once its window was open";
  EXPECT_EQ(game.exitCode(), 0) << describeExit(game.exitCode()) << "\n" << game.output();
  EXPECT_EQ(game.output().find("X Error of failed request"), std::string::npos) << game.output();
}

INSTANTIATE_TEST_SUITE_P(Losses, WindowLossE2E, testing::ValuesIn(kLossCases),
                         [](const testing::TestParamInfo<LossCase>& info) { return std::string(info.param.name); });
