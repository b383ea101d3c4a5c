// The system's requests to end (SIGHUP, SIGTERM and Ctrl-C's SIGINT) in the game's first seconds:
// each is caught from the program's first line and never lost. Before the profile is read the
// game ends at once with exit code 0; from then on it leaves as after a close of its window (the
// screens save the profile, exit code 0). Either way no lock is held afterwards and no temporary
// file is left. The signal comes at each named step of the start (the game raises it on itself,
// TAV_TEST_SIGNAL_AT), and from outside at moments spread over the first seconds. A lost signal
// is seen as frames drawn after it, not by waiting out a deadline. A signal the game is started
// with ignored stays ignored (each game starts with every other signal at its default, whatever
// the test runner inherited), and a box of a start that had failed closes on a signal at once,
// the exit code still 1.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/E2EPrograms.h"
#include "tests/e2e/E2ESupport.h"
#include "tests/e2e/SampleGame.h"
#include "tests/e2e/XConnections.h"
#include "tests/support/TempDir.h"

// Xlib last: its macros (None, Bool, Status) would rename words of the headers above.
#include <X11/Xlib.h>

namespace {

using namespace e2e;

// The time the profile is given before the start: a save gives it a new one.
constexpr time_t kOldTime = 1000000000;
// Frames drawn after the signal that show it was lost: the loop ends after at most one.
constexpr unsigned kFramesOfALostSignal = 120;
// What the outcome says when the game drew kFramesOfALostSignal frames after the signal.
constexpr int kLost = -2000;
// How long a game that nothing holds takes from an end signal to its exit, at most, on a busy
// machine.
constexpr int kNoWaitMs = 10000;

// What the leave does to the profile the player had.
enum class Profile {
  kUntouched,  // ended before the profile was read: the file as it was, byte for byte
  kSaved,      // the leave saved it: written anew, the player's options kept
  kEither      // a signal from outside at a moment that may fall on either side
};

const char* signalName(int signal) { return signal == SIGHUP ? "HUP" : signal == SIGINT ? "INT" : "TERM"; }

// The sample game on a windowed profile past its first run.
class StartingGame : public SampleGame {
public:
  explicit StartingGame(const XServer& x) : SampleGame(x, "") {
    if (!sealProfile("{\"fullscreen\":0,\"language\":\"US\",\"gamma\":0.25}")) return;
    const struct timeval old[2] = {{kOldTime, 0}, {kOldTime, 0}};
    m_ready = utimes(profileFile().c_str(), old) == 0;
    m_profileBefore = slurp(profileFile());
  }
  void begin(const std::vector<std::string>& extra, const std::vector<int>& ignoredSignals = {}) {
    start(extra, ignoredSignals);
  }
  // Whether the game's process has the signal ignored now.
  bool ignores(int signal) const { return maskHas("SigIgn:", signal); }
  pid_t pid() const { return m_pid; }
  std::string userFolder() const { return m_tmp.file("data-home/Velkor Games"); }
  std::string profileFile() const { return userFolder() + "/WendrickVN.per"; }

  // Waits until the game catches the hang-up, as it does from its first line on; false when it
  // ended first or the deadline passed. (The other two are not asked: a game that leaves them to
  // SDL catches them only once SDL's video has started.)
  bool waitForTheFirstLine() const {
    return e2e::waitUntil([&] { return catches(SIGHUP) || hasEnded(m_pid); }) && catches(SIGHUP);
  }
  // The exit code once the game has ended, or kLost once it has drawn kFramesOfALostSignal frames
  // after those drawn before (it is then stopped).
  int waitForEnd(unsigned framesBefore) {
    e2e::waitUntil([&] { return hasEnded(m_pid) || frames() >= framesBefore + kFramesOfALostSignal; });
    if (!hasEnded(m_pid)) {
      stopChild(m_pid, kGameDeadlineMs);
      return kLost;
    }
    return waitExit(m_pid, kGameDeadlineMs);
  }

  // What is wrong with the folders after the end ("" when nothing is): the profile as expected,
  // no lock held, no temporary file of the profile's or the cache's writers left.
  std::string problemsAfterTheEnd(Profile expected) const {
    std::string problems;
    struct stat info = {};
    if (stat(profileFile().c_str(), &info) != 0) return "the profile is gone\n";
    const bool untouched = info.st_mtime == kOldTime && slurp(profileFile()) == m_profileBefore;
    if (expected == Profile::kUntouched && !untouched) problems += "the profile was written, though never read\n";
    if (expected == Profile::kSaved && untouched) problems += "the leave did not save the profile\n";
    if (!untouched) {
      // The leave's save is a sound profile that keeps the player's options.
      std::string dump;
      const int rc = run({tavtoolPath(), "profile", "dump", profileFile()}, &dump);
      if (rc != 0 || dump.find("0.25") == std::string::npos) problems += "the saved profile is not the player's: " + dump;
    }
    const std::string lock = userFolder() + "/WendrickVN.lock";
    const int fd = open(lock.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      if (flock(fd, LOCK_EX | LOCK_NB) != 0) problems += "the profile folder's lock is still held\n";
      close(fd);
    }
    for (const std::string& name : namesIn(userFolder())) {
      if (name != "WendrickVN.per" && name != "WendrickVN.lock") problems += "left in the profile folder: " + name + "\n";
    }
    for (const std::string& name : namesBelow(m_tmp.file("cache-home"))) {
      const std::string base = name.substr(name.rfind('/') + 1);
      if (base[0] == '.' || isCacheTemporary(base)) problems += "left in the cache: " + name + "\n";
    }
    return problems;
  }

private:
  bool catches(int signal) const { return maskHas("SigCgt:", signal); }
  // Whether the signal's bit is set in the mask of /proc's status line that begins with field.
  bool maskHas(const std::string& field, int signal) const {
    std::istringstream in(slurp("/proc/" + std::to_string(m_pid) + "/status"));
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind(field, 0) == 0) {
        return (std::stoull(line.substr(field.size()), nullptr, 16) >> (signal - 1)) & 1u;
      }
    }
    return false;
  }
  static std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
      while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
      }
      closedir(d);
    }
    return names;
  }
  // Every entry below the folder, as a path below it.
  static std::vector<std::string> namesBelow(const std::string& folder) {
    std::vector<std::string> all;
    for (const std::string& name : namesIn(folder)) {
      all.push_back(folder + "/" + name);
      struct stat info = {};
      if (lstat((folder + "/" + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        for (const std::string& below : namesBelow(folder + "/" + name)) all.push_back(below);
      }
    }
    return all;
  }
  // A cache file's temporary name: the file's name, a dot and six characters of mkstemp's.
  static bool isCacheTemporary(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot != std::string::npos && name.size() - dot == 7 && name.find('.') < dot;
  }

  std::string m_profileBefore;
};

// One signal at one named step of the start.
struct StepCase {
  const char* step;  // TAV_TEST_SIGNAL_AT's step
  int signal;
  Profile profile;
};

const StepCase kStepCases[] = {
    {"before-folders", SIGHUP, Profile::kUntouched},      {"before-folders", SIGINT, Profile::kUntouched},
    {"before-folders", SIGTERM, Profile::kUntouched},     {"after-profile-lock", SIGHUP, Profile::kUntouched},
    {"after-profile-lock", SIGINT, Profile::kUntouched},  {"after-profile-lock", SIGTERM, Profile::kUntouched},
    {"after-sdl-start", SIGHUP, Profile::kSaved},         {"after-sdl-start", SIGINT, Profile::kSaved},
    {"after-sdl-start", SIGTERM, Profile::kSaved},        {"after-window", SIGHUP, Profile::kSaved},
    {"after-window", SIGINT, Profile::kSaved},            {"after-window", SIGTERM, Profile::kSaved},
    {"before-first-frame", SIGHUP, Profile::kSaved},      {"before-first-frame", SIGINT, Profile::kSaved},
    {"before-first-frame", SIGTERM, Profile::kSaved},     {"on-intro", SIGHUP, Profile::kSaved},
    {"on-intro", SIGINT, Profile::kSaved},                {"on-intro", SIGTERM, Profile::kSaved},
};

std::string caseName(const char* step, int signal) {
  std::string name = std::string(step) + "_" + signalName(signal);
  for (char& c : name)
    if (c == '-') c = '_';
  return name;
}

void PrintTo(const StepCase& c, std::ostream* os) { *os << caseName(c.step, c.signal); }

class SignalAtStepE2E : public testing::TestWithParam<StepCase> {};

TEST_P(SignalAtStepE2E, EndsTheGameAsItsStepSays) {
  const StepCase& c = GetParam();
  XServer x("1024x768x24");
  ASSERT_FALSE(x.display().empty());
  StartingGame game(x);
  game.begin({std::string("TAV_TEST_SIGNAL_AT=") + c.step + ":" + signalName(c.signal)});
  ASSERT_TRUE(game.started()) << game.startProblem();
  const int code = game.waitForEnd(0);
  EXPECT_EQ(code, 0) << (code == kLost ? std::string("the signal was lost: the game ran on") : describeExit(code))
                     << "\n" << game.output();
  EXPECT_EQ(game.problemsAfterTheEnd(c.profile), "") << game.output();
}

INSTANTIATE_TEST_SUITE_P(Steps, SignalAtStepE2E, testing::ValuesIn(kStepCases),
                         [](const testing::TestParamInfo<StepCase>& info) {
                           return caseName(info.param.step, info.param.signal);
                         });

// One signal sent from outside, that long after the game's first line has run (the moments of
// the first second close together: SDL's video starts and the window opens in it).
struct TimedCase {
  int delayMs;
  int signal;
};

const TimedCase kTimedCases[] = {
    {0, SIGTERM},   {0, SIGINT},    {20, SIGTERM},  {40, SIGINT},    {70, SIGTERM},   {100, SIGINT},
    {150, SIGTERM}, {220, SIGINT},  {300, SIGTERM}, {450, SIGINT},   {650, SIGTERM},  {900, SIGINT},
    {1300, SIGTERM}, {2000, SIGINT}, {3000, SIGTERM}, {4500, SIGINT},
};

void PrintTo(const TimedCase& c, std::ostream* os) { *os << signalName(c.signal) << " after " << c.delayMs << " ms"; }

class SignalInTheFirstSecondsE2E : public testing::TestWithParam<TimedCase> {};

TEST_P(SignalInTheFirstSecondsE2E, EndsTheGameWithoutALoss) {
  const TimedCase& c = GetParam();
  XServer x("1024x768x24");
  ASSERT_FALSE(x.display().empty());
  StartingGame game(x);
  game.begin({});
  ASSERT_TRUE(game.started()) << game.startProblem();
  ASSERT_TRUE(game.waitForTheFirstLine()) << describeExit(peekExit(game.pid())) << "\n" << game.output();
  // The moment is the case itself, not a wait for an event.
  std::this_thread::sleep_for(std::chrono::milliseconds(c.delayMs));
  const unsigned framesBefore = game.frames();
  ASSERT_EQ(kill(game.pid(), c.signal), 0);
  const int code = game.waitForEnd(framesBefore);
  EXPECT_EQ(code, 0) << (code == kLost ? std::string("the signal was lost: the game ran on") : describeExit(code))
                     << "\n" << game.output();
  EXPECT_EQ(game.problemsAfterTheEnd(Profile::kEither), "") << game.output();
}

INSTANTIATE_TEST_SUITE_P(Moments, SignalInTheFirstSecondsE2E, testing::ValuesIn(kTimedCases),
                         [](const testing::TestParamInfo<TimedCase>& info) {
                           return std::string(signalName(info.param.signal)) + "_after_" +
                                  std::to_string(info.param.delayMs) + "ms";
                         });

}  // namespace

namespace {

using namespace e2e;

// A box of the start holds the game until the player answers it; the system's request to end
// closes it at once, and the game ends with exit code 1 all the same: the start had failed (the
// box of a data folder the game cannot start from), and a signal does not make that a success.
class SignalOnAStartBoxE2E : public testing::TestWithParam<int> {};

TEST_P(SignalOnAStartBoxE2E, ClosesTheBoxAndEndsTheGame) {
  XServer x("1024x768x24");
  ASSERT_FALSE(x.display().empty());
  TempDir tmp;
  tmp.mkdirs("empty-data");
  const std::vector<std::string> env =
      environmentWith({"SDL_VIDEODRIVER"}, {"DISPLAY=" + x.display(), "XDG_DATA_HOME=" + tmp.file("data-home"),
                                            "XDG_CACHE_HOME=" + tmp.file("cache-home")});
  const std::string out = tmp.file("output.txt");
  const pid_t pid = spawnProcess({gamePath(), tmp.file("empty-data")}, env, out.c_str());
  ASSERT_GT(pid, 0);
  WindowInfo box;
  ASSERT_TRUE(waitForWindow(TAV_XHELPER_PATH, x.display(), "name", "Can't start the game", tmp.file("tool.txt"), box,
                            0, 0, pid))
      << slurp(out);
  ASSERT_EQ(kill(pid, GetParam()), 0);
  const int code = waitExit(pid, kNoWaitMs);
  if (code == -1000) stopChild(pid, kGameDeadlineMs);
  EXPECT_EQ(code, 1) << (code == -1000 ? std::string("the box stayed") : describeExit(code)) << "\n" << slurp(out);
  WindowInfo still;
  EXPECT_FALSE(findWindowOnce(TAV_XHELPER_PATH, x.display(), "name", "Can't start the game", tmp.file("tool.txt"), still));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalOnAStartBoxE2E, testing::Values(SIGHUP, SIGINT, SIGTERM),
                         [](const testing::TestParamInfo<int>& info) { return std::string(signalName(info.param)); });

}  // namespace

namespace {

using namespace e2e;

// The refusals of the X server a game's output reports, one for each try at the display.
size_t refusalsIn(const std::string& output) {
  size_t n = 0;
  for (size_t at = output.find("Maximum number of clients reached"); at != std::string::npos;
       at = output.find("Maximum number of clients reached", at + 1))
    ++n;
  return n;
}

// The X server refuses every new connection (its client slots all taken) while the game starts:
// the game waits for it, and a signal in that wait ends the game at once with exit code 0, where
// the wait would otherwise go on to its end and say that the display could not be reached.
TEST(SignalWhileTheDisplayIsAwaitedE2E, EndsTheWaitAndTheGame) {
  XServer x("1024x768x24", {"-maxclients", "64"});
  ASSERT_FALSE(x.display().empty());
  StartingGame game(x);
  std::vector<Display*> held = holdEveryXConnection(x.display());
  ASSERT_FALSE(held.empty());
  ASSERT_LT(held.size(), 256u) << "the X server never refused a connection";
  game.begin({});
  ASSERT_TRUE(game.started()) << game.startProblem();
  // libX11 reports the refusal on the game's error output.
  const bool refused = e2e::waitUntil([&] {
    return game.output().find("Maximum number of clients reached") != std::string::npos || hasEnded(game.pid());
  }) && !hasEnded(game.pid());
  const size_t triesBefore = refusalsIn(game.output());
  if (refused) kill(game.pid(), SIGTERM);
  const int code = refused ? waitExit(game.pid(), kGameDeadlineMs) : peekExit(game.pid());
  for (Display* d : held) XCloseDisplay(d);
  ASSERT_TRUE(refused) << describeExit(code) << "\n" << game.output();
  EXPECT_EQ(code, 0) << describeExit(code) << "\n" << game.output();
  // At most the try under way when the signal came: the wait tries every 100 ms for 15 s.
  EXPECT_LE(refusalsIn(game.output()), triesBefore + 1) << "the wait went on after the signal\n" << game.output();
  EXPECT_EQ(game.output().find("Couldn't initialize SDL"), std::string::npos) << game.output();
  EXPECT_EQ(game.problemsAfterTheEnd(Profile::kUntouched), "") << game.output();
}

}  // namespace

namespace {

using namespace e2e;

// Frames drawn after an ignored signal that show the game went on.
constexpr unsigned kFramesPastAnIgnoredSignal = 60;

// One end signal the game is started with ignored, as `nohup game DATA &` starts it with SIGHUP
// ignored and a shell script's background job has SIGINT ignored; the signal that then ends it.
struct IgnoredCase {
  int ignored;
  int ending;
};
const IgnoredCase kIgnoredCases[] = {{SIGHUP, SIGTERM}, {SIGINT, SIGTERM}, {SIGTERM, SIGINT}};

void PrintTo(const IgnoredCase& c, std::ostream* os) { *os << signalName(c.ignored) << " ignored"; }

class SignalIgnoredAtTheStartE2E : public testing::TestWithParam<IgnoredCase> {};

// The ignored signal stays ignored: raised by the game on itself at its first step and sent from
// outside while it draws, it neither ends the game nor is noted, and the game draws on; the
// others end it as they always do (exit code 0, the profile saved).
TEST_P(SignalIgnoredAtTheStartE2E, StaysIgnoredAndTheOthersEndTheGame) {
  const IgnoredCase& c = GetParam();
  XServer x("1024x768x24");
  ASSERT_FALSE(x.display().empty());
  StartingGame game(x);
  game.begin({std::string("TAV_TEST_SIGNAL_AT=before-folders:") + signalName(c.ignored)}, {c.ignored});
  ASSERT_TRUE(game.started()) << game.startProblem();
  ASSERT_TRUE(game.waitFrames(0)) << describeExit(peekExit(game.pid())) << "\n" << game.output();
  EXPECT_TRUE(game.ignores(c.ignored)) << "the game put a handler over the ignored signal";
  ASSERT_EQ(kill(game.pid(), c.ignored), 0);
  const unsigned framesBefore = game.frames();
  EXPECT_TRUE(game.waitUntil([&] { return game.frames() >= framesBefore + kFramesPastAnIgnoredSignal; }))
      << "the ignored signal ended the game: " << describeExit(peekExit(game.pid())) << "\n" << game.output();
  if (!hasEnded(game.pid())) ASSERT_EQ(kill(game.pid(), c.ending), 0);
  const int code = game.waitForEnd(game.frames());
  EXPECT_EQ(code, 0) << (code == kLost ? std::string("the signal was lost: the game ran on") : describeExit(code))
                     << "\n" << game.output();
  EXPECT_EQ(game.problemsAfterTheEnd(Profile::kEither), "") << game.output();
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalIgnoredAtTheStartE2E, testing::ValuesIn(kIgnoredCases),
                         [](const testing::TestParamInfo<IgnoredCase>& info) {
                           return std::string(signalName(info.param.ignored)) + "_ignored";
                         });

}  // namespace
