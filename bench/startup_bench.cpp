// Start-up, memory and frame cost of the real game on the sample data, beside a bare SDL 1.2 +
// OpenGL program that only clears and swaps a window of the same size, in one run. The bare
// program runs twice: with SDL's default window attributes, and with the attributes the game's
// window asks for (24-bit colour, a 16-bit depth buffer, a multisample buffer, swap control),
// which under Mesa give a window with four samples a pixel: the second is the fair comparison.
//
// Both run on an X server of this program's own (Xvfb, 1024 by 768 unless the command line names
// another desktop) with Mesa's software OpenGL, fresh user folders, and the game's test switches
// for its frame count, its current screen and its splash pictures (app/TestHooks.h). The game
// starts on a sealed profile (English), windowed at 1024 by 768, or full screen when asked.
// Figures:
//   first frame   from the start of the process until its frame count shows a frame
//   first splash  from the start until the first splash picture shows (brightness above 0)
//   main menu     from the start until the screen file names the main menu
//   VmHWM         the process's peak resident memory, read once the main menu has run a while
//   frame CPU     CPU time of all the process's threads over a stretch of frames, per frame, on
//                 the main menu and in the hidden-object scene (reached through "Play", the
//                 story boards and the spot-the-difference game's skip button), and the share
//                 of a core it takes there
//   page faults   the fresh pages a second the process takes from the system on the main menu
//                 (minor faults, /proc/PID/stat) over the 20 s after the frame-cost stretch: an
//                 idle program that frees and takes its buffers again without handing them back
//                 takes none
// The machine's load average is printed before and after: on a busy machine every figure grows.
//
//   startup_bench            the whole run
//   startup_bench 1920x1080 fullscreen
//                            the whole run on a 1920 by 1080 desktop, the game full screen
//   startup_bench --bare W H FRAMEFILE
//   startup_bench --bare-like-game W H FRAMEFILE
//                            the bare program, with SDL's default window attributes or with
//                            the game's (the run starts itself in these modes); it writes the
//                            multisample buffers and samples it got to FRAMEFILE.visual
#include <SDL/SDL.h>
#include <GL/gl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/E2ESupport.h"

extern char** environ;

namespace {

using e2e::Clock;
using e2e::ShownActor;
using e2e::framesIn;
using e2e::isScreen;
using e2e::shownActor;
using e2e::slurp;
// The desktop (the X server's screen); the game runs windowed at 1024 by 768 on it, or full
// screen ("startup_bench WIDTHxHEIGHT fullscreen"), where its window is the 4:3 picture fitted
// to the desktop's height. The bare programs' windows take the game's window size.
int g_desktopWidth = 1024;
int g_desktopHeight = 768;
bool g_fullScreen = false;
int windowWidth() { return g_fullScreen ? g_desktopHeight * 4 / 3 : 1024; }
int windowHeight() { return g_fullScreen ? g_desktopHeight : 768; }
// Deadlines for a busy two-core machine; a normal run never waits that long.
constexpr int kStartDeadlineMs = 300000;
constexpr int kSceneDeadlineMs = 300000;
// The stretch of frames a frame cost is measured over, and what runs before it settles.
constexpr int kSettleMs = 3000;
constexpr int kMeasureMs = 6000;
// The stretch of the idle menu the page faults are counted over, after the frame-cost stretch.
constexpr int kFaultMs = 20000;
// The frames the game runs after a click before the driver clicks again on the same screen.
constexpr unsigned kClickAnswerFrames = 30;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void writeFile(const std::string& path, const std::string& text) {
  const std::string part = path + ".part";
  std::ofstream(part, std::ios::binary) << text;
  std::rename(part.c_str(), path.c_str());
}

// ---- The bare program ----

int runBare(int width, int height, const char* frameFile, bool likeGame) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  int bitsPerPixel = 0;
  if (likeGame) {
    // What the game's window asks for (app/SDLApp.cpp).
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, 1);
    bitsPerPixel = 24;
  }
  if (!SDL_SetVideoMode(width, height, bitsPerPixel, SDL_OPENGL)) return 1;
  SDL_WM_SetCaption("bare", "bare");
  int buffers = 0, samples = 0;
  SDL_GL_GetAttribute(SDL_GL_MULTISAMPLEBUFFERS, &buffers);
  SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples);
  writeFile(std::string(frameFile) + ".visual",
            "multisample buffers " + std::to_string(buffers) + ", samples " + std::to_string(samples));
  unsigned frames = 0;
  auto lastWrite = Clock::now() - std::chrono::seconds(1);
  for (;;) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) {
        SDL_Quit();
        return 0;
      }
    }
    glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapBuffers();
    ++frames;
    if (msSince(lastWrite) >= 50) {
      writeFile(frameFile, std::to_string(frames));
      lastWrite = Clock::now();
    }
  }
}

// ---- Processes ----

pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& out) {
  return e2e::spawnProcess(args, env, out.c_str());
}

// Whether the child still runs; an ended one is left to collect, its exit code kept for stop().
bool running(pid_t pid) { return !e2e::hasEnded(pid); }

// Asks the process to end (SIGTERM), and kills it when it has not after five seconds; an ended
// one is collected.
void stop(pid_t pid) {
  if (pid <= 0) return;
  if (!running(pid)) {
    e2e::waitExit(pid, 0);
    return;
  }
  kill(pid, SIGTERM);
  e2e::endProcess(pid, 5000);
}

// Runs a short tool to its end; its standard output.
std::string run(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& tmp) {
  return e2e::runTool(args, env, tmp + "/tool.txt");
}

// A numeric field of /proc/PID/stat (numbered from 1 as in proc(5)); 0 when it cannot be read.
unsigned long long statField(pid_t pid, int number) {
  const std::string stat = slurp("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 > stat.size()) return 0;
  // The fields after the command's closing parenthesis start with the third.
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  for (int i = 3; i <= number && fields >> field; ++i) {
    if (i == number) return std::strtoull(field.c_str(), nullptr, 10);
  }
  return 0;
}

// The process's CPU time (all threads, user and system) in milliseconds.
double cpuMs(pid_t pid) {
  const unsigned long long utime = statField(pid, 14), stime = statField(pid, 15);
  return static_cast<double>(utime + stime) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The fresh pages the process has taken from the system so far (minor page faults, all threads).
unsigned long long minorFaults(pid_t pid) { return statField(pid, 10); }

// A "Vm..." figure of /proc/PID/status in MB.
double statusMB(pid_t pid, const char* key) {
  std::istringstream in(slurp("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) == 0) return std::strtod(line.c_str() + std::strlen(key) + 1, nullptr) / 1024.0;
  }
  return 0.0;
}

unsigned frames(const std::string& frameFile) { return framesIn(frameFile); }

// Frame cost over a stretch of frames: CPU ms per frame and the share of a core.
struct FrameCost {
  double cpuPerFrame = 0.0;
  double coreShare = 0.0;
  double faultsPerSecond = 0.0;  // minor page faults
  unsigned frames = 0;
};

FrameCost measureFrames(pid_t pid, const std::string& frameFile) {
  std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
  FrameCost cost;
  const unsigned firstFrame = frames(frameFile);
  const double firstCpu = cpuMs(pid);
  const auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(kMeasureMs));
  cost.frames = frames(frameFile) - firstFrame;
  const double cpu = cpuMs(pid) - firstCpu;
  const double elapsedMs = msSince(start);
  cost.coreShare = cpu / elapsedMs;
  cost.cpuPerFrame = cost.frames ? cpu / cost.frames : 0.0;
  return cost;
}

// The fresh pages a second an idle screen takes from the system over kFaultMs.
double measureIdleFaults(pid_t pid) {
  const unsigned long long firstFaults = minorFaults(pid);
  const auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(kFaultMs));
  return static_cast<double>(minorFaults(pid) - firstFaults) * 1000.0 / msSince(start);
}

bool waitUntil(int deadlineMs, pid_t pid, const std::function<bool()>& done) {
  const auto end = Clock::now() + std::chrono::milliseconds(deadlineMs);
  while (Clock::now() < end) {
    if (done()) return true;
    if (!running(pid)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::string loadAverage() {
  std::string text = slurp("/proc/loadavg");
  std::istringstream words(text);
  std::string one, five, fifteen;
  words >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen + " (" + std::to_string(std::thread::hardware_concurrency()) + " cores)";
}

// ---- The run ----

struct Figures {
  double firstFrameMs = 0.0;
  double firstSplashMs = 0.0;
  // The process's CPU time (all threads) when the first frame and the first splash were seen:
  // on a busy machine the wall-clock times above are mostly waiting for a processor.
  double firstFrameCpuMs = 0.0;
  double firstSplashCpuMs = 0.0;
  double mainMenuMs = 0.0;
  double hwmMB = 0.0;
  double rssMB = 0.0;
  FrameCost menu;
  FrameCost scene;
  bool ok = false;
};

class Run {
public:
  Run() {
    char pattern[] = "/tmp/startup_bench.XXXXXX";
    m_tmp = mkdtemp(pattern) ? pattern : "/tmp";
  }
  ~Run() {
    m_x.reset();
    if (!m_keep) run({"rm", "-rf", m_tmp}, baseEnv(), "/tmp");
  }

  bool startX() {
    const std::string screen = std::to_string(g_desktopWidth) + "x" + std::to_string(g_desktopHeight) + "x24";
    m_x.reset(new e2e::XServer(screen.c_str()));
    m_display = m_x->display();
    return !m_display.empty();
  }

  Figures game() {
    Figures f;
    const std::string dataHome = m_tmp + "/data-home";
    const std::string frameFile = m_tmp + "/frames.txt";
    const std::string screenFile = m_tmp + "/screen.txt";
    const std::string splashLog = m_tmp + "/splash.log";
    // A sealed profile: English, windowed at the logical size or full screen.
    run({"mkdir", "-p", dataHome + "/Velkor Games"}, baseEnv(), m_tmp);
    writeFile(m_tmp + "/profile.json",
              std::string("{\"fullscreen\":") + (g_fullScreen ? "1" : "0") + ",\"language\":\"US\"}");
    run({TAV_TAVTOOL_PATH, "profile", "seal", m_tmp + "/profile.json", dataHome + "/Velkor Games/WendrickVN.per"},
        baseEnv(), m_tmp);
    std::vector<std::string> env = displayEnv();
    env.push_back("XDG_DATA_HOME=" + dataHome);
    env.push_back("TAV_TEST_FOLDER=" + m_tmp);
    env.push_back("TAV_TEST_FRAME_FILE=" + frameFile);
    env.push_back("TAV_TEST_SCREEN_FILE=" + screenFile);
    env.push_back("TAV_TEST_SPLASH_LOG=" + splashLog);
    env.push_back("TAV_TEST_INPUT_LOG=" + m_tmp + "/input.log");
    const auto start = Clock::now();
    const pid_t pid = spawn({TAV_GAME_PATH, TAV_DATA_DIR}, env, m_tmp + "/game.log");
    if (pid <= 0) return f;
    // The first frame, then the first that shows the first splash picture at all (the log's
    // first line "splash 1 V" with V above 0).
    if (waitUntil(kStartDeadlineMs, pid, [&] { return frames(frameFile) >= 1; })) {
      f.firstFrameMs = msSince(start);
      f.firstFrameCpuMs = cpuMs(pid);
    }
    if (waitUntil(kStartDeadlineMs, pid, [&] {
          const std::string log = slurp(splashLog);
          for (size_t at = log.find("splash 1 "); at != std::string::npos; at = log.find("splash 1 ", at + 1))
            if (std::atoi(log.c_str() + at + 9) > 0) return true;
          return false;
        })) {
      f.firstSplashMs = msSince(start);
      f.firstSplashCpuMs = cpuMs(pid);
    }
    if (waitUntil(kStartDeadlineMs, pid, [&] { return isScreen(slurp(screenFile), "MainMenu"); })) {
      f.mainMenuMs = msSince(start);
      f.menu = measureFrames(pid, frameFile);
      f.menu.faultsPerSecond = measureIdleFaults(pid);
      f.hwmMB = statusMB(pid, "VmHWM:");
      f.rssMB = statusMB(pid, "VmRSS:");
      f.ok = enterScene(pid, screenFile, env);
      if (f.ok) f.scene = measureFrames(pid, frameFile);
    }
    // A run that fails says where the game was and how its log ends (the folder goes with the run).
    if (!f.ok) {
      run({"xwd", "-root", "-silent", "-out", m_tmp + "/last-screen.xwd"}, displayEnv(), m_tmp);
      m_keep = true;
      std::fprintf(stderr, "startup_bench: kept %s\n", m_tmp.c_str());
      const std::string log = slurp(m_tmp + "/game.log");
      size_t from = log.size();
      for (int lines = 0; lines < 20 && from > 0; ++lines) {
        const size_t newline = log.rfind('\n', from - 1);
        from = newline == std::string::npos ? 0 : newline;
      }
      std::fprintf(stderr, "startup_bench: the game: %s; its last screen file:\n%s\nthe end of its log:\n%s\n",
                   e2e::describeExit(e2e::peekExit(pid)).c_str(), slurp(screenFile).c_str(), log.c_str() + from);
    }
    stop(pid);
    return f;
  }

  // The bare program, with SDL's default window attributes or with the game's; visual tells
  // the multisample buffers and samples its window got.
  Figures bare(char* self, bool likeGame, std::string& visual) {
    Figures f;
    const std::string frameFile = m_tmp + (likeGame ? "/bare-like-game-frames.txt" : "/bare-frames.txt");
    const auto start = Clock::now();
    const pid_t pid = spawn({self, likeGame ? "--bare-like-game" : "--bare", std::to_string(windowWidth()),
                             std::to_string(windowHeight()), frameFile},
                            displayEnv(), m_tmp + "/bare.log");
    if (pid <= 0) return f;
    if (waitUntil(kStartDeadlineMs, pid, [&] { return frames(frameFile) >= 1; })) {
      f.firstFrameMs = msSince(start);
      f.firstFrameCpuMs = cpuMs(pid);
      f.menu = measureFrames(pid, frameFile);
      f.menu.faultsPerSecond = measureIdleFaults(pid);
      f.hwmMB = statusMB(pid, "VmHWM:");
      f.rssMB = statusMB(pid, "VmRSS:");
      f.ok = true;
    }
    visual = slurp(frameFile + ".visual");
    stop(pid);
    return f;
  }

private:
  std::vector<std::string> baseEnv() const {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("XDG_", 0) == 0 || entry.rfind("SDL_", 0) == 0 ||
          entry.rfind("TAV_", 0) == 0 || entry.rfind("HOME=", 0) == 0)
        continue;
      env.push_back(entry);
    }
    env.push_back("HOME=" + m_tmp + "/home");
    return env;
  }
  std::vector<std::string> displayEnv() const {
    std::vector<std::string> env = baseEnv();
    env.push_back("DISPLAY=" + m_display);
    env.push_back("LIBGL_ALWAYS_SOFTWARE=1");
    env.push_back("SDL_AUDIODRIVER=disk");
    env.push_back("SDL_DISKAUDIOFILE=/dev/null");
    env.push_back("XDG_CACHE_HOME=" + m_tmp + "/cache-home");
    env.push_back("XDG_CONFIG_HOME=" + m_tmp + "/config-home");
    return env;
  }

  // A click at a logical point of the game's window (1024 by 768, scaled to the window's size).
  void click(int x, int y, const std::vector<std::string>& env) {
    const std::string window = run({"xdotool", "search", "--name", "Wendrick"}, env, m_tmp);
    const std::string id = window.substr(0, window.find('\n'));
    if (id.empty()) return;
    run({"xdotool", "mousemove", "--window", id, std::to_string(x * windowWidth() / 1024),
         std::to_string(y * windowHeight() / 768), "click", "1"},
        env, m_tmp);
  }

  // From the main menu through "Play", the story boards (their next button) and the
  // spot-the-difference game (its skip button) into the hidden-object scene, until it has run
  // 150 frames.
  bool enterScene(pid_t pid, const std::string& screenFile, const std::vector<std::string>& env) {
    const auto end = Clock::now() + std::chrono::milliseconds(kSceneDeadlineMs);
    const std::string frameFile = m_tmp + "/frames.txt";
    // The frame count when the last click had been sent. A click is repeated only once the game
    // has run kClickAnswerFrames frames since without leaving the screen: on a busy processor a
    // second passes in a few frames, and a click sent again before the game has answered the
    // first is a player's double tap, not the single tap this run means.
    unsigned lastClickFrame = 0;
    bool clicked = false;
    while (Clock::now() < end && running(pid)) {
      const std::string screen = slurp(screenFile);
      if (isScreen(screen, "MainGame") && shownActor(screen, "HidnObj0").found) {
        const unsigned at = frames(frameFile);
        return waitUntil(kSceneDeadlineMs, pid, [&] { return frames(frameFile) > at + 150; });
      }
      if (!clicked || frames(frameFile) >= lastClickFrame + kClickAnswerFrames) {
        ShownActor target;
        if (isScreen(screen, "MainMenu")) target = shownActor(screen, "menuBtn_Play");
        if (isScreen(screen, "StoryBoard")) target = shownActor(screen, "next");
        if (isScreen(screen, "DifferenceGame")) target = shownActor(screen, "SKIP_BTN");
        if (target.found && target.enabled) {
          appendDriverLog("click " + target.id + " " + std::to_string(target.x) + " " + std::to_string(target.y) +
                          " at frame " + std::to_string(frames(frameFile)) + " on " + screen.substr(0, screen.find('\n')));
          click(target.x, target.y, env);
          lastClickFrame = frames(frameFile);
          clicked = true;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // The clicks sent, one line each, kept with a failed run's folder.
  void appendDriverLog(const std::string& line) { std::ofstream(m_tmp + "/driver.log", std::ios::app) << line << "\n"; }

  bool m_keep = false;
  std::string m_tmp;
  std::string m_display;
  std::unique_ptr<e2e::XServer> m_x;
};

// A desktop size "WIDTHxHEIGHT" (320 by 240 to 16384 by 16384 pixels), nothing after it.
bool parseDesktop(const char* text, int& width, int& height) {
  int w = 0, h = 0, end = 0;
  if (std::sscanf(text, "%5dx%5d%n", &w, &h, &end) != 2 || text[end] != '\0') return false;
  if (w < 320 || h < 240 || w > 16384 || h > 16384) return false;
  width = w;
  height = h;
  return true;
}

std::string ratio(double game, double bare) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1fx", bare > 0.0 ? game / bare : 0.0);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && (std::strcmp(argv[1], "--bare") == 0 || std::strcmp(argv[1], "--bare-like-game") == 0))
    return runBare(std::atoi(argv[2]), std::atoi(argv[3]), argv[4], std::strcmp(argv[1], "--bare-like-game") == 0);
  // The desktop size, then "fullscreen": the first word that is neither, or a word after them, is
  // refused.
  const char* refused = nullptr;
  if (argc >= 2 && !parseDesktop(argv[1], g_desktopWidth, g_desktopHeight))
    refused = argv[1];
  else if (argc >= 3 && std::strcmp(argv[2], "fullscreen") != 0)
    refused = argv[2];
  else if (argc > 3)
    refused = argv[3];
  if (refused) {
    std::fprintf(stderr,
                 "startup_bench: \"%s\" is not a word it takes: it takes [WIDTHxHEIGHT [fullscreen]] "
                 "(a desktop size such as 1920x1080, then \"fullscreen\" for the game full screen)\n",
                 refused);
    return 2;
  }
  g_fullScreen = argc >= 3;
  std::printf("desktop %dx%d, the game %s (window %dx%d)\n", g_desktopWidth, g_desktopHeight,
              g_fullScreen ? "full screen" : "windowed", windowWidth(), windowHeight());
  std::printf("load average before: %s\n", loadAverage().c_str());
  std::fflush(stdout);
  Run run;
  if (!run.startX()) {
    std::fprintf(stderr, "startup_bench: Xvfb did not start\n");
    return 1;
  }
  std::string plainVisual, gameVisual;
  const Figures bare = run.bare(argv[0], false, plainVisual);
  const Figures like = run.bare(argv[0], true, gameVisual);
  const Figures game = run.game();
  std::printf("load average after:  %s\n", loadAverage().c_str());
  std::printf("bare:               SDL's default window attributes (%s)\n", plainVisual.c_str());
  std::printf("bare, game's attr.: the game's window attributes (%s)\n", gameVisual.c_str());
  std::printf("%-34s %12s %12s %8s %12s %8s\n", "figure", "game", "bare", "ratio", "bare, game's", "ratio");
  const auto row = [](const char* name, const char* unit, const char* format, double g, double b, double l,
                      bool ratios = true) {
    char text[3][24];
    std::snprintf(text[0], sizeof text[0], format, g);
    std::snprintf(text[1], sizeof text[1], format, b);
    std::snprintf(text[2], sizeof text[2], format, l);
    std::printf("%-34s %9s %-2s %9s %-2s %8s %9s %-2s %8s\n", name, text[0], unit, text[1], unit,
                ratios ? ratio(g, b).c_str() : "-", text[2], unit, ratios ? ratio(g, l).c_str() : "-");
  };
  row("start to first frame", "ms", "%.0f", game.firstFrameMs, bare.firstFrameMs, like.firstFrameMs);
  row("start to first splash picture", "ms", "%.0f", game.firstSplashMs, bare.firstFrameMs, like.firstFrameMs);
  std::printf("%-34s %9.0f ms\n", "first splash after the bare frame", game.firstSplashMs - like.firstFrameMs);
  row("CPU time to first frame", "ms", "%.0f", game.firstFrameCpuMs, bare.firstFrameCpuMs, like.firstFrameCpuMs);
  row("CPU time to first splash picture", "ms", "%.0f", game.firstSplashCpuMs, bare.firstFrameCpuMs,
      like.firstFrameCpuMs);
  std::printf("%-34s %9.0f ms\n", "CPU, first splash after bare frame", game.firstSplashCpuMs - like.firstFrameCpuMs);
  std::printf("%-34s %9.0f ms\n", "start to main menu", game.mainMenuMs);
  row("peak resident (VmHWM), main menu", "MB", "%.0f", game.hwmMB, bare.hwmMB, like.hwmMB);
  row("resident (VmRSS), main menu", "MB", "%.0f", game.rssMB, bare.rssMB, like.rssMB);
  row("frame CPU, main menu", "ms", "%.2f", game.menu.cpuPerFrame, bare.menu.cpuPerFrame, like.menu.cpuPerFrame);
  row("core share, main menu", "%", "%.0f", 100.0 * game.menu.coreShare, 100.0 * bare.menu.coreShare,
      100.0 * like.menu.coreShare, false);
  row("minor page faults, main menu", "/s", "%.0f", game.menu.faultsPerSecond, bare.menu.faultsPerSecond,
      like.menu.faultsPerSecond, false);
  row("frame CPU, hidden-object scene", "ms", "%.2f", game.scene.cpuPerFrame, bare.menu.cpuPerFrame,
      like.menu.cpuPerFrame);
  row("core share, hidden-object scene", "%", "%.0f", 100.0 * game.scene.coreShare, 100.0 * bare.menu.coreShare,
      100.0 * like.menu.coreShare, false);
  std::printf("frames measured: main menu %u, scene %u, bare %u, bare with the game's attributes %u (over %d ms each)\n",
              game.menu.frames, game.scene.frames, bare.menu.frames, like.menu.frames, kMeasureMs);
  if (!bare.ok || !like.ok || game.mainMenuMs <= 0.0 || !game.ok) {
    std::fprintf(stderr, "startup_bench: %s\n",
                 !bare.ok || !like.ok ? "a bare program drew no frame"
                 : game.mainMenuMs <= 0.0 ? "the game did not reach its main menu"
                                          : "the game did not reach the hidden-object scene");
    return 1;
  }
  return 0;
}
