// Render targets the frames leave alone: while a page of the story book turns, the turning page
// is drawn into a render target that holds it from frame to frame, and the frames leave that
// draw out. Under TAV_TEST_TARGET_CHECK_LOG the game makes each such draw all the same and
// compares the target before and after it: over the menu, the story book and its page turns,
// every draw that was left out would have drawn the very same picture.
#include <gtest/gtest.h>

#include <signal.h>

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

namespace {

using namespace e2e;

struct WindowInfo {
  unsigned long id = 0;
  int x = 0, y = 0, width = 0, height = 0;
};

// The sample data and a sealed profile past its first run (windowed, English), run in a
// player's environment (SDL_VIDEODRIVER taken out) with the frame, screen and check files.
class CheckedGame {
public:
  explicit CheckedGame(const XServer& x) : m_display(x.display()) {
    // The splashes are no part of what this run checks (e2e::copySampleData).
    m_ready = copySampleData(TAV_DATA_DIR, m_tmp.file("gamedata"), false);
    m_tmp.write("profile.json", "{\"fullscreen\":0,\"language\":\"US\"}");
    m_tmp.mkdirs("data-home/Velkor Games");
    int rc = -1;
    runTool({e2e::tavtoolPath(), "profile", "seal", m_tmp.file("profile.json"),
             m_tmp.file("data-home/Velkor Games/WendrickVN.per")},
            environmentWith({}, {}), m_tmp.file("seal.txt"), &rc);
    m_ready = m_ready && rc == 0;
    if (!m_ready) return;
    const std::vector<std::string> env = {"DISPLAY=" + m_display,
                                          "LIBGL_ALWAYS_SOFTWARE=1",
                                          "SDL_AUDIODRIVER=disk",
                                          "SDL_DISKAUDIOFILE=/dev/null",
                                          "XDG_DATA_HOME=" + m_tmp.file("data-home"),
                                          "XDG_CACHE_HOME=" + m_tmp.file("cache-home"),
                                          "TAV_TEST_FOLDER=" + m_tmp.path(),
                                          "TAV_TEST_FRAME_FILE=" + frameFile(),
                                          "TAV_TEST_SCREEN_FILE=" + screenFile(),
                                          "TAV_TEST_TARGET_CHECK_LOG=" + checkLog()};
    m_pid = spawnProcess({e2e::gamePath(), m_tmp.file("gamedata")}, environmentWith({"SDL_VIDEODRIVER"}, env),
                         output().c_str());
  }
  ~CheckedGame() {
    if (m_pid > 0 && m_exit == -1000) endProcess(m_pid, 0);
  }
  bool started() const { return m_ready && m_pid > 0; }
  std::string output() const { return m_tmp.file("output.txt"); }
  std::string frameFile() const { return m_tmp.file("frames.txt"); }
  std::string screenFile() const { return m_tmp.file("screen.txt"); }
  std::string checkLog() const { return m_tmp.file("target-check.log"); }

  bool findWindow(WindowInfo& w) const {
    return waitUntil([&] {
      int rc = 0;
      const std::string out = tool({TAV_XHELPER_PATH, "find", "name", "Wendrick"}, &rc);
      return rc == 0 && std::sscanf(out.c_str(), "%lu %d %d %d %d", &w.id, &w.x, &w.y, &w.width, &w.height) == 5 &&
             w.width > 0;
    });
  }
  unsigned frames() const { return framesIn(frameFile()); }
  bool waitFrames(unsigned n) const {
    return waitUntil([&] { return frames() > n; });
  }
  bool onScreen(const std::string& screenClass) const { return isScreen(slurp(screenFile()), screenClass); }
  // Clicks the actor as the screen file places it, once it takes input: (dx, dy) from its UI
  // position (where its hit border is measured from), or the middle of its hit border.
  bool clickActor(const std::string& screenClass, const std::string& id, int dx = -1, int dy = -1) const {
    ShownActor actor;
    if (!waitUntil([&] {
          actor = shownActor(slurp(screenFile()), id);
          return onScreen(screenClass) && actor.found && actor.enabled;
        }))
      return false;
    if (!waitFrames(frames() + 20)) return false;
    WindowInfo w;
    if (!findWindow(w)) return false;
    const int lx = actor.x + (dx < 0 ? actor.w / 2 : dx), ly = actor.y + (dy < 0 ? actor.h / 2 : dy);
    tool(
        {"xdotool", "mousemove", std::to_string(w.x + lx * w.width / 1024), std::to_string(w.y + ly * w.height / 768)});
    tool({"xdotool", "click", "1"});
    return true;
  }
  // Lines of the check log of that kind ("same", "differs").
  int checks(const std::string& kind) const {
    std::istringstream in(slurp(checkLog()));
    int n = 0;
    for (std::string line; std::getline(in, line);) n += line.rfind(kind + " ", 0) == 0;
    return n;
  }
  int close() {
    WindowInfo w;
    if (findWindow(w)) tool({TAV_XHELPER_PATH, "close", std::to_string(w.id)});
    m_exit = waitExit(m_pid, kGameDeadlineMs);
    return m_exit;
  }

private:
  std::string tool(const std::vector<std::string>& args, int* rc = nullptr) const {
    return runTool(args, environmentWith({}, {"DISPLAY=" + m_display}), m_tmp.file("tool.txt"), rc);
  }

  TempDir m_tmp;
  std::string m_display;
  bool m_ready = false;
  pid_t m_pid = -1;
  int m_exit = -1000;
};

TEST(UnchangedTargetE2E, EveryRenderTargetDrawTheFramesLeaveOutWouldDrawTheSamePicture) {
  XServer x("1280x1024x24");
  ASSERT_FALSE(x.display().empty());
  CheckedGame game(x);
  ASSERT_TRUE(game.started());
  WindowInfo w;
  ASSERT_TRUE(game.findWindow(w)) << slurp(game.output());
  ASSERT_TRUE(waitUntil([&] { return game.onScreen("MainMenu"); })) << slurp(game.output());
  // A tap on a busy machine can go unanswered: again until the story book comes.
  const auto end = Clock::now() + std::chrono::milliseconds(2 * kGameDeadlineMs);
  while (Clock::now() < end && !game.onScreen("StoryBook")) {
    if (game.onScreen("MainMenu")) {
      ASSERT_TRUE(game.clickActor("MainMenu", "menuBtn_Story", 20, 10)) << slurp(game.screenFile());
    }
    waitUntil([&] { return game.onScreen("StoryBook"); }, 10000);
  }
  ASSERT_TRUE(game.onScreen("StoryBook")) << slurp(game.screenFile());
  // Page turns forward until the book has turned a page and its turn has been left out at
  // least once (a busy machine may draw few frames of a turn).
  for (int turn = 0; turn < 6 && game.checks("same") == 0; ++turn) {
    ASSERT_TRUE(game.clickActor("StoryBook", "nextBtn")) << slurp(game.screenFile());
    ASSERT_TRUE(game.waitFrames(game.frames() + 60)) << slurp(game.output());
  }
  EXPECT_GT(game.checks("same"), 0) << "no draw into a render target was left out";
  EXPECT_EQ(game.checks("differs"), 0) << slurp(game.checkLog());
  EXPECT_EQ(game.close(), 0) << slurp(game.output());
}

}  // namespace
