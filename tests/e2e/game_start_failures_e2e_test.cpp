// The real program when it cannot start: no X display, a data folder it cannot play from, or a
// screen its data cannot build. Each case ends with exit code 1 and a message (through the
// message box channel) that names the cause; none leaves a black or empty window running. Folder
// fallbacks are logged.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/E2EPrograms.h"
#include "tests/e2e/E2ESupport.h"
#include "tests/support/TempDir.h"

namespace {

using namespace e2e;

// The game's usual test environment on display (none when empty).
std::vector<std::string> gameEnvironment(const TempDir& tmp, const std::string& display,
                                         const std::vector<std::string>& extra = {}) {
  std::vector<std::string> env = {"LIBGL_ALWAYS_SOFTWARE=1", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null",
                                  "XDG_DATA_HOME=" + tmp.file("data-home"), "XDG_CACHE_HOME=" + tmp.file("cache-home")};
  // A player's environment: DISPLAY when there is one, never SDL_VIDEODRIVER.
  if (!display.empty()) env.push_back("DISPLAY=" + display);
  for (const std::string& x : extra) env.push_back(x);
  return environmentWith({"DISPLAY", "SDL_VIDEODRIVER"}, env);
}


}  // namespace

// Without DISPLAY the program says so and ends with 1, before SDL could pick a text-mode
// driver: on its terminal (a pseudo-terminal made by script(1)) nothing appears but the message,
// no switch to the alternate screen, no hidden cursor.
TEST(GameStartE2E, NoDisplayEndsWithAMessageAndLeavesTheTerminalAlone) {
  TempDir tmp;
  const std::string out = tmp.file("output.txt");
  const std::string typescript = tmp.file("terminal.txt");
  const std::string command = std::string("'") + e2e::gamePath() + "' '" + TAV_SOURCE_DIR "/data'";
  pid_t pid = spawnProcess({"script", "-qec", command, typescript}, gameEnvironment(tmp, ""), out.c_str());
  ASSERT_GT(pid, 0);
  EXPECT_EQ(endProcess(pid, kGameDeadlineMs), 1) << slurp(out);
  std::string text = slurp(typescript);
  // script's own first and last lines name the command; only what lies between them counts.
  const size_t start = text.find('\n');
  const size_t end = text.rfind("\nScript done");
  text = start == std::string::npos ? text : text.substr(start + 1, (end == std::string::npos ? text.size() : end) - start - 1);
  EXPECT_NE(text.find("[message box: error] Can't start the game"), std::string::npos) << text;
  EXPECT_NE(text.find("No X display: the DISPLAY variable is not set"), std::string::npos) << text;
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << "terminal control sequences in: " << text;
}

// Data folders the game cannot start from: a message box naming the folder (or the archive),
// then, once the player has pressed its OK, exit code 1 instead of a black window.
TEST(GameStartE2E, UnusableDataFolderEndsWithAMessageNamingIt) {
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "no Xvfb";
  mkdir((std::string(TAV_BINARY_DIR) + "/e2e-artefacts").c_str(), 0755);
  struct Case {
    const char* what;
    const char* message;
  } cases[] = {
      {"empty", "is empty"},
      {"missing", "cannot be found"},
      {"no-common", "has no \"Common\" package"},
      {"bad-archive", "default.efs\" is damaged"},
      {"archive-folder", "default.efs\" is not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    const std::string data = tmp.file(c.what);
    const std::string what = c.what;
    if (what == "empty") tmp.mkdirs(c.what);
    if (what == "no-common") tmp.write(what + "/Other/a.xml", "<TAV/>");
    if (what == "bad-archive") {
      tmp.write(what + "/Common/common.xml", "<TAV/>");
      tmp.write(what + "/default.efs", "not an archive at all, and far too short");
    }
    if (what == "archive-folder") {
      tmp.write(what + "/Common/common.xml", "<TAV/>");
      tmp.mkdirs(what + "/default.efs");
    }
    const std::string out = tmp.file("output.txt");
    pid_t pid = spawnProcess({e2e::gamePath(), data}, gameEnvironment(tmp, x.display()), out.c_str());
    ASSERT_GT(pid, 0);
    // The box on the desktop holds the game until the player presses OK.
    EXPECT_TRUE(pressMessageBoxOk(TAV_XHELPER_PATH, x.display(), "Can't start the game", tmp.file("tool.txt"), pid,
                                  std::string(TAV_BINARY_DIR) + "/e2e-artefacts/cant_start_" + what + ".ppm"))
        << slurp(out);
    EXPECT_EQ(endProcess(pid, kGameDeadlineMs), 1);
    const std::string text = slurp(out);
    EXPECT_NE(text.find("[message box: error] Can't start the game"), std::string::npos) << text;
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    EXPECT_NE(text.find(data), std::string::npos) << text;  // names the folder
  }
}

// With HOME and the XDG variables unusable, the user and cache folders fall back to the data
// folder, and each fallback is logged.
TEST(GameStartE2E, FolderFallbacksAreLogged) {
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "no Xvfb";
  TempDir tmp;
  tmp.write("data/Common/common.xml", "<TAV/>");
  const std::string out = tmp.file("output.txt");
  std::vector<std::string> game = gameEnvironment(tmp, x.display(), {"TAV_DEBUG_OUTPUT=1"});
  std::vector<std::string> merged;
  for (const std::string& e : game) {
    const std::string name = e.substr(0, e.find('='));
    if (name != "HOME" && name != "XDG_DATA_HOME" && name != "XDG_CACHE_HOME") merged.push_back(e);
  }
  pid_t pid = spawnProcess({e2e::gamePath(), tmp.file("data")}, merged, out.c_str());
  ASSERT_GT(pid, 0);
  const std::string user = "No application-data folder (XDG_DATA_HOME and HOME unusable): the profile goes to the data folder \"" +
                           tmp.file("data") + "/\"";
  const std::string cache = "No cache folder (XDG_CACHE_HOME and HOME unusable): the cache goes to the data folder";
  bool seen = false;
  auto end = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
  while (!seen && Clock::now() < end) {
    const std::string text = slurp(out);
    seen = text.find(user) != std::string::npos && text.find(cache) != std::string::npos;
    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  EXPECT_TRUE(seen) << slurp(out);
}

// A FIFO in the "Common" package does not hold the game before its first frame: it is skipped
// with a log line and the frames run.
TEST(GameStartE2E, FifoInCommonIsSkippedAndFramesRun) {
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "no Xvfb";
  TempDir tmp;
  tmp.write("data/Common/common.xml", "<TAV/>");
  ASSERT_EQ(mkfifo(tmp.file("data/Common/pipe.xml").c_str(), 0600), 0);
  const std::string out = tmp.file("output.txt");
  const std::string frames = tmp.file("frames.txt");
  pid_t pid = spawnProcess(
      {e2e::gamePath(), tmp.file("data")},
      gameEnvironment(tmp, x.display(),
                      {"TAV_DEBUG_OUTPUT=1", "TAV_TEST_FOLDER=" + tmp.path(), "TAV_TEST_FRAME_FILE=" + frames}),
      out.c_str());
  ASSERT_GT(pid, 0);
  bool running = false;
  auto end = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
  while (!running && Clock::now() < end) {
    running = std::strtoul(slurp(frames).c_str(), nullptr, 10) > 2;
    if (!running) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  EXPECT_TRUE(running) << slurp(out);
  EXPECT_NE(slurp(out).find("pipe.xml\": not a regular file"), std::string::npos) << slurp(out);
}

// A screen the data cannot build (its state XML cut in half, its fonts filled with garbage, the
// game flow gone) is not shown empty: the game's default output names the file in an ERROR line,
// the message box names the file and the cause, and the game ends with exit code 1, as a leave
// does (the profile saved).
TEST(GameStartE2E, AScreenItsDataCannotBuildEndsWithAMessageNamingTheFile) {
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "no Xvfb";
  struct Case {
    const char* what;
    const char* file;   // below the data folder
    const char* cause;  // what the message says of it
  } cases[] = {
      {"main menu cut in half", "States/MainMenuPart1.xml", "does not parse"},
      {"font filled with garbage", "Common/Fonts/DejaVuSans.ttf", "cannot be read as a TrueType font"},
      {"game flow gone", "States/GameFlowPart1.xml", "is not there: menus xml not available"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    const std::string data = tmp.file("data");
    ASSERT_TRUE(copySampleData(TAV_DATA_DIR, data, false));
    const std::string path = data + "/" + c.file;
    const std::string whole = slurp(path);
    ASSERT_FALSE(whole.empty());
    const std::string what = c.what;
    if (what == "main menu cut in half") tmp.write(std::string("data/") + c.file, whole.substr(0, whole.size() / 2));
    if (what == "font filled with garbage") {
      std::string garbage(whole.size(), '\0');
      uint32_t state = 12345;
      for (char& ch : garbage) {
        state = state * 1103515245u + 12345u;
        ch = static_cast<char>(state >> 24);
      }
      tmp.write(std::string("data/") + c.file, garbage);
    }
    if (what == "game flow gone") {
      ASSERT_EQ(std::remove(path.c_str()), 0);
    }

    const std::string out = tmp.file("output.txt");
    pid_t pid = spawnProcess({e2e::gamePath(), data}, gameEnvironment(tmp, x.display()), out.c_str());
    ASSERT_GT(pid, 0);
    // The box on the desktop holds the game until the player presses OK.
    EXPECT_TRUE(pressMessageBoxOk(TAV_XHELPER_PATH, x.display(), "Can't show the screen", tmp.file("tool.txt"), pid,
                                  "", 3 * kGameDeadlineMs))
        << slurp(out);
    EXPECT_EQ(endProcess(pid, 3 * kGameDeadlineMs), 1) << slurp(out);
    const std::string text = slurp(out);
    // Without the debug switch: the located error line names the file.
    EXPECT_NE(text.find(std::string("ERROR: The screen cannot be built: \"") + c.file + "\" " + c.cause),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(std::string("[message box: error] Can't show the screen\nThe game cannot show its next "
                                    "screen: the file \"") + c.file + "\" " + c.cause),
              std::string::npos)
        << text;
    // The leave's save wrote the profile.
    EXPECT_FALSE(slurp(tmp.file("data-home/Velkor Games/WendrickVN.per")).empty()) << text;
  }
}
