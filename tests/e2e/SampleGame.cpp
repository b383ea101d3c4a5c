/*
 * Runs the game in a child process on a copied data folder, with its data, logs and profile in one
 * temporary folder, and lets a test watch and click it. The order is construct, optionally
 * sealProfile, then start; m_ready carries failure along, so a failed step keeps the game from
 * being spawned and m_startProblem says why. After that the game is followed through files it
 * writes (frames, screen, output) and driven by tools run on the same display.
 */
#include "tests/e2e/SampleGame.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "tests/e2e/E2EPrograms.h"

namespace e2e {

namespace {
const char* const kTitle = "Wendrick";
}

// The initialisers rely on m_tmp being declared before m_dataFolder in the class: the folder's
// path is made from it.
SampleGame::SampleGame(const XServer& x, const std::string& menu)
    : m_dataFolder(m_tmp.file("gamedata")), m_display(x.display()) {
  // The splashes are no part of what these runs check (copySampleData).
  m_ready = copySampleData(TAV_DATA_DIR, m_dataFolder, false);
  if (!m_ready) m_startProblem = "the sample data was not copied to " + m_dataFolder + " (cp's message above)\n";
  // Written after the copy, so that it replaces the copied menu.
  if (!menu.empty()) m_tmp.write("gamedata/States/MainMenuPart1.xml", menu);
  m_tmp.mkdirs("data-home/Velkor Games");
}

// A game still running is ended. One whose end a test collected is not signalled: its process ID
// is free by then, and on a busy machine another program (another test's game or X server) may
// have it.
SampleGame::~SampleGame() { stopChild(m_pid, 5000); }

bool SampleGame::sealProfile(const std::string& json) {
  m_tmp.write("profile.json", json);
  // After a failed copy the tool is not run, which keeps the first problem's text.
  if (!m_ready) return false;
  std::string said;
  const int code = run({tavtoolPath(), "profile", "seal", m_tmp.file("profile.json"),
                        m_tmp.file("data-home/Velkor Games/WendrickVN.per")},
                       &said);
  m_ready = code == 0;
  if (!m_ready) m_startProblem = "tavtool profile seal: " + describeExit(code) + ", its output: \"" + said + "\"\n";
  return m_ready;
}

void SampleGame::start(const std::vector<std::string>& extra, const std::vector<int>& ignoredSignals) {
  std::vector<std::string> set = {"DISPLAY=" + m_display,
                                  "LIBGL_ALWAYS_SOFTWARE=1",
                                  "SDL_AUDIODRIVER=disk",
                                  "SDL_DISKAUDIOFILE=/dev/null",
                                  "XDG_DATA_HOME=" + m_tmp.file("data-home"),
                                  "XDG_CACHE_HOME=" + m_tmp.file("cache-home"),
                                  "TAV_TEST_FOLDER=" + m_tmp.path(),
                                  "TAV_TEST_FRAME_FILE=" + m_tmp.file("frames.txt"),
                                  "TAV_TEST_SCREEN_FILE=" + screenFile()};
  set.insert(set.end(), extra.begin(), extra.end());
  const std::vector<std::string> env = environmentWith({"SDL_VIDEODRIVER"}, set);
  // m_pid stays -1 here, so started() is false.
  if (!m_ready) return;
  m_pid = spawnProcess({gamePath(), m_dataFolder}, env, m_tmp.file("output.txt").c_str(), ignoredSignals);
  if (m_pid <= 0) m_startProblem = "the game " + gamePath() + " could not be started\n";
}

// tool.txt is shared with the window searches, so calls from two threads at once would use the
// same file.
int SampleGame::run(const std::vector<std::string>& args, std::string* out) const {
  int rc = -1;
  const std::string text = runTool(args, environmentWith({}, {"DISPLAY=" + m_display}), m_tmp.file("tool.txt"), &rc);
  if (out) *out = text;
  return rc;
}

unsigned SampleGame::frames() const { return framesIn(m_tmp.file("frames.txt")); }

// The count must pass n, so waitFrames(frames() + 30) waits for 31 more frames.
bool SampleGame::waitFrames(unsigned n) const {
  return waitUntil([&] { return frames() > n; });
}

bool SampleGame::waitUntil(const std::function<bool()>& holds, int timeoutMs) const {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < end) {
    // Tested before the game's end, so a condition met by the game's last output still counts.
    if (holds()) return true;
    if (hasEnded(m_pid)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool SampleGame::findWindow(WindowInfo& w) const {
  // Drops the last search's text, which windowProblem() would otherwise report again.
  m_windowProblem.clear();
  return waitForWindow(TAV_XHELPER_PATH, m_display, "name", kTitle, m_tmp.file("tool.txt"), w, 1024, 768, m_pid,
                       kGameDeadlineMs, &m_windowProblem);
}

bool SampleGame::findWindowNow(WindowInfo& w) const {
  return findWindowOnce(TAV_XHELPER_PATH, m_display, "name", kTitle, m_tmp.file("tool.txt"), w);
}

std::string SampleGame::windowProblem() const {
  if (!started()) return "the game was not started: " + m_startProblem;
  return m_windowProblem + "The game (process " + std::to_string(m_pid) + "): " + describeExit(peekExit(m_pid)) +
         "; its output follows.\n";
}

void SampleGame::click(const WindowInfo& w, int lx, int ly) const {
  // Multiplies before the integer division: in a 1440 wide window at x 240, lx 512 gives 240 + 512
  // * 1440 / 1024 = 960, while 512 / 1024 first would give 0.
  run({"xdotool", "mousemove", std::to_string(w.x + lx * w.width / 1024), std::to_string(w.y + ly * w.height / 768)});
  run({"xdotool", "click", "1"});
}

bool SampleGame::shotOf(const WindowInfo& w, Shot& out) const {
  const std::string path = m_tmp.file("shot.ppm");
  std::string said;
  // The picture is loaded only when the helper succeeded, so an earlier call's shot.ppm is not
  // taken for a new one.
  const bool taken = run({TAV_XHELPER_PATH, "shot", std::to_string(w.id), path}, &said) == 0 && out.load(path);
  if (!taken) std::fprintf(stderr, "xhelper shot: %s\n", said.c_str());
  return taken;
}

}  // namespace e2e
