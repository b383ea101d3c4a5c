// The real program when it cannot start: no X display, or a data folder it cannot play from.
// Each case ends with exit code 1 and a message (through the message box channel) that names
// the cause; none leaves a black window running. Folder fallbacks are logged.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

// The test's environment less the named variables, plus extra ones.
std::vector<std::string> environment(const std::vector<std::string>& drop, const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    bool dropped = false;
    for (const std::string& d : drop) dropped = dropped || d == name;
    for (const std::string& x : extra) dropped = dropped || x.substr(0, x.find('=')) == name;
    if (!dropped) env.push_back(entry);
  }
  for (const std::string& x : extra) env.push_back(x);
  return env;
}

pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& out) {
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  int err = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return err == 0 ? pid : -1;
}

// The exit code, or -1000 when the process still runs after the deadline (it is then killed).
int waitExit(pid_t pid, int timeoutMs) {
  auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < end) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1000;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// An X server of its own for one test, on a free display.
class XServer {
public:
  XServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    m_pid = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"},
                  environment({}, {}), "/dev/null");
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    auto end = Clock::now() + std::chrono::seconds(30);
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
      if (waitExit(m_pid, 10000) == -1000) kill(m_pid, SIGKILL);
    }
  }
  const std::string& display() const { return m_display; }

private:
  pid_t m_pid = -1;
  std::string m_display;
};

// The game's usual test environment on display (none when empty).
std::vector<std::string> gameEnvironment(const TempDir& tmp, const std::string& display,
                                         const std::vector<std::string>& extra = {}) {
  std::vector<std::string> env = {"LIBGL_ALWAYS_SOFTWARE=1", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null",
                                  "XDG_DATA_HOME=" + tmp.file("data-home"), "XDG_CACHE_HOME=" + tmp.file("cache-home")};
  if (!display.empty()) {
    env.push_back("DISPLAY=" + display);
    env.push_back("SDL_VIDEODRIVER=x11");
  }
  for (const std::string& x : extra) env.push_back(x);
  return environment({"DISPLAY", "SDL_VIDEODRIVER"}, env);
}

const int kDeadlineMs = 120000;

}  // namespace

// Without DISPLAY the program says so and ends with 1, before SDL could pick a text-mode
// driver: on its terminal (a pseudo-terminal made by script(1)) nothing appears but the message,
// no switch to the alternate screen, no hidden cursor.
TEST(GameStartE2E, NoDisplayEndsWithAMessageAndLeavesTheTerminalAlone) {
  TempDir tmp;
  const std::string out = tmp.file("output.txt");
  const std::string typescript = tmp.file("terminal.txt");
  const std::string command = std::string("'") + TAV_GAME_PATH + "' '" + TAV_SOURCE_DIR "/data'";
  pid_t pid = spawn({"script", "-qec", command, typescript}, gameEnvironment(tmp, ""), out);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(waitExit(pid, kDeadlineMs), 1) << slurp(out);
  std::string text = slurp(typescript);
  // script's own first and last lines name the command; only what lies between them counts.
  const size_t start = text.find('\n');
  const size_t end = text.rfind("\nScript done");
  text = start == std::string::npos ? text : text.substr(start + 1, (end == std::string::npos ? text.size() : end) - start - 1);
  EXPECT_NE(text.find("[message box: error] Can't start the game"), std::string::npos) << text;
  EXPECT_NE(text.find("No X display: the DISPLAY variable is not set"), std::string::npos) << text;
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << "terminal control sequences in: " << text;
}

// Data folders the game cannot start from: a message naming the folder (or the archive) and
// exit code 1 instead of a black window.
TEST(GameStartE2E, UnusableDataFolderEndsWithAMessageNamingIt) {
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "no Xvfb";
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
    pid_t pid = spawn({TAV_GAME_PATH, data}, gameEnvironment(tmp, x.display()), out);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(waitExit(pid, kDeadlineMs), 1);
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
  pid_t pid = spawn({TAV_GAME_PATH, tmp.file("data")}, merged, out);
  ASSERT_GT(pid, 0);
  const std::string user = "No application-data folder (XDG_DATA_HOME and HOME unusable): the profile goes to the data folder \"" +
                           tmp.file("data") + "/\"";
  const std::string cache = "No cache folder (XDG_CACHE_HOME and HOME unusable): the cache goes to the data folder";
  bool seen = false;
  auto end = Clock::now() + std::chrono::milliseconds(kDeadlineMs);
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
  pid_t pid = spawn({TAV_GAME_PATH, tmp.file("data")},
                    gameEnvironment(tmp, x.display(), {"TAV_DEBUG_OUTPUT=1", "TAV_TEST_FRAME_FILE=" + frames}), out);
  ASSERT_GT(pid, 0);
  bool running = false;
  auto end = Clock::now() + std::chrono::milliseconds(kDeadlineMs);
  while (!running && Clock::now() < end) {
    running = std::strtoul(slurp(frames).c_str(), nullptr, 10) > 2;
    if (!running) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  EXPECT_TRUE(running) << slurp(out);
  EXPECT_NE(slurp(out).find("pipe.xml\": not a regular file"), std::string::npos) << slurp(out);
}
