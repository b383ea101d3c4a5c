// The real program under its own X server of the size each test needs: its windows, a click,
// closing it, a halt on a failed assertion, minimise and restore, what it writes to its output.
// Every wait is for an event (a window, a frame, a file's text, an exit) with a deadline long
// enough for a sanitizer build on a busy two-core machine; a passing run never waits that long.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempDir.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Deadlines in milliseconds: for the game and the X server (windows, frames, exits), and for the
// short tools run against them (xdotool, the X helper).
constexpr int kGameDeadlineMs = 120000;
constexpr int kToolDeadlineMs = 60000;

pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, const char* outFile) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e) {
    bool replaced = false;
    for (const std::string& x : extraEnv)
      if (std::strncmp(*e, x.c_str(), x.find('=') + 1) == 0) replaced = true;
    if (!replaced) envStore.push_back(*e);
  }
  for (const std::string& x : extraEnv) envStore.push_back(x);
  std::vector<char*> envp;
  for (std::string& e : envStore) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (outFile) {
    posix_spawn_file_actions_addopen(&actions, 1, outFile, O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  pid_t pid = -1;
  int err = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return err == 0 ? pid : -1;
}

// Waits for the process; -1000 when it is still running after the timeout.
int waitExit(pid_t pid, int timeoutMs) {
  auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < end) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1000;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One X server of the given size for one test, on a free display.
class XServer {
public:
  explicit XServer(const char* screen) {
    int fds[2];
    if (pipe(fds) != 0) return;
    std::string fd = std::to_string(fds[1]);
    m_pid = spawn({"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, {}, "/dev/null");
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    auto end = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
    while (Clock::now() < end && number.find('\n') == std::string::npos) {
      if (poll(&p, 1, 200) > 0) {
        char buf[32];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, static_cast<size_t>(n));
      }
    }
    close(fds[0]);
    if (number.find('\n') != std::string::npos) m_display = ":" + number.substr(0, number.find('\n'));
  }
  ~XServer() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      if (waitExit(m_pid, 5000) == -1000) {
        kill(m_pid, SIGKILL);
        waitExit(m_pid, 5000);
      }
    }
  }
  const std::string& display() const { return m_display; }

private:
  pid_t m_pid = -1;
  std::string m_display;
};

struct WindowInfo {
  unsigned long id = 0;
  int x = 0, y = 0, width = 0, height = 0;
};

// The game running on an X server, with its test switches and its own user folders.
class Game {
public:
  Game(const XServer& x, std::vector<std::string> env = {}) : m_display(x.display()) {
    m_env = {"DISPLAY=" + m_display,
             "LIBGL_ALWAYS_SOFTWARE=1",
             "SDL_VIDEODRIVER=x11",
             "SDL_AUDIODRIVER=disk",
             "SDL_DISKAUDIOFILE=/dev/null",
             "XDG_DATA_HOME=" + m_tmp.file("data-home"),
             "XDG_CACHE_HOME=" + m_tmp.file("cache-home"),
             "TAV_TEST_GAMMA_LOG=" + gammaLog(),
             "TAV_TEST_INPUT_LOG=" + inputLog(),
             "TAV_TEST_FRAME_FILE=" + frameFile()};
    for (std::string& e : env) m_env.push_back(e);
    m_tmp.mkdirs("gamedata");
    m_pid = spawn({TAV_GAME_PATH, m_tmp.file("gamedata")}, m_env, output().c_str());
  }
  ~Game() {
    if (m_pid > 0 && m_exit == -1000) {
      kill(m_pid, SIGKILL);
      waitExit(m_pid, 5000);
    }
  }
  std::string gammaLog() const { return m_tmp.file("gamma.log"); }
  std::string inputLog() const { return m_tmp.file("input.log"); }
  std::string frameFile() const { return m_tmp.file("frames.txt"); }
  std::string output() const { return m_tmp.file("output.txt"); }
  const TempDir& tmp() const { return m_tmp; }

  // Runs a tool on the game's display; its standard output.
  std::string run(const std::vector<std::string>& args, int* rc = nullptr) const {
    std::string out = m_tmp.file("tool.txt");
    unlink(out.c_str());
    pid_t pid = spawn(args, {"DISPLAY=" + m_display}, out.c_str());
    int code = pid > 0 ? waitExit(pid, kToolDeadlineMs) : -1;
    if (rc) *rc = code;
    return slurp(out);
  }

  bool find(const char* how, const char* what, WindowInfo& info, int timeoutMs = kGameDeadlineMs) const {
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < end) {
      int rc = 0;
      std::string out = run({TAV_XHELPER_PATH, "find", how, what}, &rc);
      if (rc == 0 && std::sscanf(out.c_str(), "%lu %d %d %d %d", &info.id, &info.x, &info.y, &info.width,
                                 &info.height) == 5)
        return true;
      if (waitExit(m_pid, 0) != -1000) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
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

  void close(const WindowInfo& w) const { run({TAV_XHELPER_PATH, "close", std::to_string(w.id)}); }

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

const char* kTitle = "Wendrick";

}  // namespace

TEST(GameE2E, FullScreenWindowsOnTwoDesktopSizes) {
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
    EXPECT_EQ(w.x, c.want.x);
    EXPECT_EQ(w.y, c.want.y);
    EXPECT_EQ(w.width, c.want.width);
    EXPECT_EQ(w.height, c.want.height);
    ASSERT_TRUE(game.find("class", "TAVVELKORBACKDROP", backdrop));
    EXPECT_EQ(backdrop.x, 0);
    EXPECT_EQ(backdrop.y, 0);
    EXPECT_EQ(backdrop.width, c.desktopW);
    EXPECT_EQ(backdrop.height, c.desktopH);
    game.close(w);
    EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
  }
}

TEST(GameE2E, ClickArrivesScaledAndCloseEndsWithZeroRestoringGamma) {
  XServer x("1920x1080x24");
  ASSERT_FALSE(x.display().empty());
  Game game(x);
  WindowInfo w;
  ASSERT_TRUE(game.waitFrames(3)) << slurp(game.output());
  ASSERT_TRUE(game.find("name", kTitle, w)) << slurp(game.output());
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

TEST(GameE2E, FailedAssertionShowsTheBlueScreenUntilTheWindowCloses) {
  XServer x("1280x1024x24");
  ASSERT_FALSE(x.display().empty());
  Game game(x, {"TAV_TEST_FORCE_ASSERT=5"});
  WindowInfo w;
  ASSERT_TRUE(game.find("name", kTitle, w)) << slurp(game.output());
  ASSERT_TRUE(game.waitFor(game.output(), "Forced assertion for the tests")) << slurp(game.output());
  // The halted game keeps its window blue.
  bool blue = false;
  for (auto end = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs); !blue && Clock::now() < end;) {
    blue = game.run({TAV_XHELPER_PATH, "pixel", std::to_string(w.id), "640", "480"}) == "0 0 255\n";
    if (!blue) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(blue) << game.run({TAV_XHELPER_PATH, "pixel", std::to_string(w.id), "640", "480"});
  EXPECT_EQ(game.run({TAV_XHELPER_PATH, "pixel", std::to_string(w.id), "0", "0"}), "0 0 255\n");
  EXPECT_EQ(game.exitCode(500), -1000);  // still waiting
  game.close(w);
  EXPECT_EQ(game.exitCode(), 0) << slurp(game.output());
  std::string gamma = slurp(game.gammaLog());
  ASSERT_GE(gamma.size(), 10u);
  EXPECT_EQ(gamma.substr(gamma.size() - 10), "set saved\n") << gamma;
}

TEST(GameE2E, MinimiseStopsTheFramesAndRestoreStartsThemAgain) {
  XServer x("1280x1024x24");
  ASSERT_FALSE(x.display().empty());
  Game game(x);
  WindowInfo w;
  ASSERT_TRUE(game.waitFrames(3)) << slurp(game.output());
  ASSERT_TRUE(game.find("name", kTitle, w)) << slurp(game.output());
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

// The engine's located log lines are debugger output: they reach the program's stderr only when
// TAV_DEBUG_OUTPUT asks for them, and then name each source file by its path in the project.
TEST(GameE2E, DebuggerOutputOnlyWhenAskedNamingFilesInTheProject) {
  XServer x("1280x1024x24");
  ASSERT_FALSE(x.display().empty());
  const std::string located = "engine/files/ResourceManager.cpp(";
  for (const char* asked : {"0", "1"}) {
    SCOPED_TRACE(asked);
    Game game(x, {std::string("TAV_DEBUG_OUTPUT=") + asked});
    WindowInfo w;
    ASSERT_TRUE(game.waitFrames(0)) << slurp(game.output());
    ASSERT_TRUE(game.find("name", kTitle, w)) << slurp(game.output());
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
