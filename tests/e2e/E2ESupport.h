#pragma once
// What the end-to-end tests share: starting programs with a chosen environment, waiting for them
// with generous deadlines, reading their output, and an X server of their own.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace e2e {

using Clock = std::chrono::steady_clock;

// Deadlines in milliseconds: for the game and the X server (windows, frames, exits), and for the
// short tools run against them (xdotool, the X helper, tavtool). Long enough for a sanitizer
// build on a busy two-core machine; a passing run never waits that long.
constexpr int kGameDeadlineMs = 120000;
constexpr int kToolDeadlineMs = 60000;

// This process's environment less the variables named in drop and those that extra sets, plus
// extra ("NAME=value" entries).
std::vector<std::string> environmentWith(const std::vector<std::string>& drop, const std::vector<std::string>& extra);

// Starts args[0] (looked up on PATH) with exactly env, standard input from /dev/null and, when
// outFile is given, standard output and error appended to it. The process ID, or -1.
pid_t spawnProcess(const std::vector<std::string>& args, const std::vector<std::string>& env, const char* outFile);

// The exit code (128 + the signal for a killed process), or -1000 when the process still runs
// after the deadline (it is left running: a deadline of 0 polls).
int waitExit(pid_t pid, int timeoutMs);
// As waitExit, but a process still running after the deadline is killed and reaped.
int endProcess(pid_t pid, int timeoutMs);

// The whole file as text; empty when it cannot be read.
std::string slurp(const std::string& path);

// An X server of the given screen size ("1280x1024x24") for one test, on a free display; it does
// not reset between clients (a reset refuses connections for a moment). display() is empty when
// it did not start.
class XServer {
public:
  explicit XServer(const char* screen = "1280x1024x24");
  // As above, with more of Xvfb's options after the usual ones ({"-maxclients", "64"}).
  XServer(const char* screen, const std::vector<std::string>& extraArgs);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  const std::string& display() const { return m_display; }

private:
  void start(const char* screen, const std::vector<std::string>& extraArgs);
  pid_t m_pid = -1;
  std::string m_display;
};

}  // namespace e2e
