#pragma once
// What the end-to-end tests share: starting programs with a chosen environment, waiting for them
// with generous deadlines, reading their output, and an X server of their own.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace e2e {

using Clock = std::chrono::steady_clock;

// Deadlines in milliseconds: for the game and the X server (windows, frames, exits), and for the
// short tools run against them (xdotool, the X helper, tavtool). Long enough for a sanitizer
// build on a busy two-core machine; a passing run never waits that long.
constexpr int kGameDeadlineMs = 120000;
constexpr int kToolDeadlineMs = 60000;

// The game's switch for a window without a multisample buffer (app/TestHooks.h): scripts/test
// sets it for every game it starts, and the cases that look at the window a player gets (its
// set-up and mode switches, the pictures kept of the sample's screens, the whole-game and memory
// runs) take it out; "NAME=0" also turns it off.
constexpr const char* kNoMultisampleSwitch = "TAV_TEST_NO_MULTISAMPLE";

// This process's environment less the variables named in drop and those that extra sets, plus
// extra ("NAME=value" entries).
std::vector<std::string> environmentWith(const std::vector<std::string>& drop, const std::vector<std::string>& extra);

// The names of the locale's variables set in this process's environment (LANG, LANGUAGE and
// every LC_*), for a test to take out of a program's environment: a fresh machine sets none.
std::vector<std::string> localeVariables();

// Starts args[0] (looked up on PATH) with exactly env, standard input from /dev/null and, when
// outFile is given, standard output and error appended to it. xdotool is the one exception: it
// runs with LC_ALL=C.UTF-8 in place of env's LC_ALL, so that it can type letters past ASCII
// whatever locale the run has (none on a fresh machine). Every signal starts at its default
// disposition and unblocked, whatever this process inherited, but those of ignoredSignals, which
// start ignored (as under nohup, or as a shell script's background job). The process ID, or -1.
pid_t spawnProcess(const std::vector<std::string>& args, const std::vector<std::string>& env, const char* outFile,
                   const std::vector<int>& ignoredSignals = {});

// The exit code (128 + the signal for a killed process), or -1000 when the process still runs
// after the deadline (it is left running: a deadline of 0 polls), or -1 at once when pid is no
// child of this process (one whose end an earlier wait collected).
int waitExit(pid_t pid, int timeoutMs);
// As waitExit, but a process still running after the deadline is killed and reaped.
int endProcess(pid_t pid, int timeoutMs);
// The exit code as waitExit(pid, 0) gives it, without collecting it: a later waitExit still gets
// it, and the ended child keeps its process ID until then.
int peekExit(pid_t pid);
// Whether the child has ended (peekExit is not -1000): also when pid is no child (any more).
inline bool hasEnded(pid_t pid) { return peekExit(pid) != -1000; }
// Ends the child with SIGKILL and collects it within the deadline (its exit code, or -1000), but
// only while its end has not been collected: once it has, its process ID is free, and another
// program's may have taken it (-1, nothing is sent).
int stopChild(pid_t pid, int timeoutMs);

// The whole file as text; empty when it cannot be read.
std::string slurp(const std::string& path);

// Asks done() every 30 ms until it holds or the deadline passes; its answer at the end.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = kGameDeadlineMs);

// Runs a short program (a tool against the display) with exactly env to its end, killed after
// kToolDeadlineMs; its standard output and error, written to out (emptied first). rc, when
// given, gets the exit code as endProcess reports it.
std::string runTool(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& out,
                    int* rc = nullptr);

// The frame count the game last wrote to its frame file (TAV_TEST_FRAME_FILE); 0 before any.
unsigned framesIn(const std::string& frameFile);

// One actor line of the game's screen file (TAV_TEST_SCREEN_FILE):
// "actor LAYER ID X Y W H ENABLED SHOWS".
struct ShownActor {
  std::string layer, id, shows;  // SHOWS: "text=...", "sprite=RESOURCE:ANIM" or "-"
  int x = 0, y = 0;              // its UI position
  int w = 0, h = 0;              // its hit border's size
  bool enabled = false;          // it takes input
  bool found = false;            // the screen shows it
};
// The screen's actors in drawing order.
std::vector<ShownActor> shownActors(const std::string& screen);
// The first actor of that id (found false when the screen does not show it).
ShownActor shownActor(const std::string& screen, const std::string& id);
// Whether the screen file's text is that of a screen of that class.
bool isScreen(const std::string& screen, const std::string& screenClass);

// The actor's line of a screen file ("actor LAYER ID ..."), on any layer or on the layer named
// (a menu's popups reuse ids such as "closeButton"); "" when the screen does not show it.
std::string actorLine(const std::string& screen, const std::string& id);
std::string layerActorLine(const std::string& screen, const std::string& layer, const std::string& id);

// The program a test starts for one built beside the tests (builtPath): the one the environment
// variable (such as "TAV_E2E_GAME") names when it is set and not empty, else builtPath. A run
// may so put an optimised build of the game under the tests while they are built with the
// sanitizers.
std::string programPath(const char* variable, const std::string& builtPath);

// Copies the sample data folder (everything below dataDir) into folder, made when missing;
// whether it was copied. With splashes false the copy leaves out the intro's splash pictures
// ("branding/splash1.png", ...): the intro then goes straight to its title, as that of a game
// that ships none does. A case that checks nothing of the splashes so reaches the menu six
// seconds sooner at each start.
bool copySampleData(const std::string& dataDir, const std::string& folder, bool splashes = true);

// Every regular file below root, as paths relative to it (folders walked, links followed).
void listFiles(const std::string& root, const std::string& relative, std::vector<std::string>& out);
bool endsWith(const std::string& text, const std::string& tail);

// A tool's run for packDataFolderAsShipped: its exit code, its output in *out.
using ToolRun = std::function<int(const std::vector<std::string>& args, std::string* out)>;

// Packs the copied sample data in dataFolder as a shipped game stores it: the folder is moved to
// stage (a free name), the sources of the shipped archive copied into it, every XML file
// encrypted (NAME.xml as NAME.exml; NAME.exml.xml, an archive source, as NAME.exml) and the whole
// packed into dataFolder's default.efs, which the data folder then holds alone. tavtool runs
// through run. "" when it went well, else what failed.
std::string packDataFolderAsShipped(const std::string& dataFolder, const std::string& stage, const ToolRun& run);

// A top-level window as the X helper reports it ("ID X Y WIDTH HEIGHT").
struct WindowInfo {
  unsigned long id = 0;
  int x = 0, y = 0, width = 0, height = 0;
};
// Asks the X helper (helper) on the display once for the window whose property how ("name")
// is what; out is the file its answer goes through. Whether it was found (w is then that window).
bool findWindowOnce(const std::string& helper, const std::string& display, const std::string& how,
                    const std::string& what, const std::string& out, WindowInfo& w);
// Asks every 100 ms until the window is found with that size (any size when width is 0); false
// at the deadline or, when pid is given, once that process has ended (its exit code is left to
// collect). w is the window last found; why, when given, says what was seen last on a false.
bool waitForWindow(const std::string& helper, const std::string& display, const std::string& how,
                   const std::string& what, const std::string& out, WindowInfo& w, int width = 0, int height = 0,
                   pid_t pid = -1, int timeoutMs = kGameDeadlineMs, std::string* why = nullptr);

// An exit code as waitExit gives it, in words ("exit code 1", "killed by signal 9 (Killed)").
std::string describeExit(int code);

// The program's message box of that caption (platform/MessageWindow.h: a top-level window of
// its own), as a player meets it: waits for it (false at the deadline, or once pid has ended
// without showing it), keeps its picture in shotFile when one is named, then presses its OK
// button with a click at the bottom middle, again until the window is gone.
bool pressMessageBoxOk(const std::string& helper, const std::string& display, const std::string& caption,
                       const std::string& out, pid_t pid = -1, const std::string& shotFile = "",
                       int timeoutMs = kGameDeadlineMs);

// A picture of a window as the X helper writes it (PPM, 8-bit RGB).
struct Shot {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  bool load(const std::string& path);
  const unsigned char* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// Does act() until done() holds, again each time periodMs have passed without it (a tap can go
// unanswered on a busy machine); whether it held by the deadline.
bool repeatUntil(const std::function<void()>& act, const std::function<bool()>& done, int periodMs,
                 int timeoutMs = kGameDeadlineMs);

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
