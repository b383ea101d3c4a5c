#pragma once
// The game on the whole sample data, windowed on a 1024 by 768 X server and driven as a player
// drives it: what the screen-by-screen end-to-end tests share. A test's own class adds the
// profile, the environment and any stand-in programs, then calls start().
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/E2ESupport.h"
#include "tests/support/TempDir.h"

namespace e2e {

class SampleGame {
public:
  // Copies the sample data, less the splashes (copySampleData); menu, when given, replaces the
  // main menu's state XML.
  SampleGame(const XServer& x, const std::string& menu);
  ~SampleGame();
  SampleGame(const SampleGame&) = delete;
  SampleGame& operator=(const SampleGame&) = delete;

  bool started() const { return m_pid > 0; }
  // Why the game was not started: the data not copied, the profile not sealed (the tool's exit and
  // output), or the program not spawned; "" once it was.
  const std::string& startProblem() const { return m_startProblem; }
  // After a findWindow that found nothing: what was seen last, and whether the game still runs or
  // how it ended (its exit code is not collected here).
  std::string windowProblem() const;
  std::string screenFile() const { return m_tmp.file("screen.txt"); }
  std::string screen() const { return slurp(screenFile()); }
  std::string output() const { return slurp(m_tmp.file("output.txt")); }
  const std::string& dataFolder() const { return m_dataFolder; }

  // Runs a tool against the display to its end; its exit code (its output in out).
  int run(const std::vector<std::string>& args, std::string* out = nullptr) const;
  unsigned frames() const;
  bool waitFrames(unsigned n) const;
  // Waits until the condition holds (false at the deadline, or when the game has ended).
  bool waitUntil(const std::function<bool()>& holds, int timeoutMs = kGameDeadlineMs) const;
  bool findWindow(WindowInfo& w) const;
  // Whether the game's window is there now, of any size (one look, no wait).
  bool findWindowNow(WindowInfo& w) const;
  // Clicks the logical point (lx, ly) of the 1024 by 768 screen.
  void click(const WindowInfo& w, int lx, int ly) const;
  // Takes the window's picture (w as findWindow last found it) through the X helper.
  bool shotOf(const WindowInfo& w, Shot& out) const;

protected:
  // Seals the profile's JSON as the player's profile; whether it was (and all before it).
  bool sealProfile(const std::string& json);
  // Starts the game, once everything before went well, with this process's environment less
  // SDL_VIDEODRIVER, plus the display, software GL, silent audio, its own data and cache
  // folders, the frame and screen files, and extra ("NAME=value", replacing any of those); the
  // signals of ignoredSignals start ignored (spawnProcess).
  void start(const std::vector<std::string>& extra, const std::vector<int>& ignoredSignals = {});

  TempDir m_tmp;
  std::string m_dataFolder;  // the copy of the sample data the game starts on
  std::string m_display;
  pid_t m_pid = -1;
  bool m_ready = false;

private:
  std::string m_startProblem;
  mutable std::string m_windowProblem;
};

}  // namespace e2e
