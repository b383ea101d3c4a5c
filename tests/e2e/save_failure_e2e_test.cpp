// What the real program tells the player when their progress cannot be kept, and a screen its data
// cannot give: a profile folder that may not be written to is told once in a message box at the
// first change of screen, the game plays on, and a leave by a termination signal says on stderr
// that the game was not saved and ends by itself with exit code 1, the old profile file intact,
// also when a FIFO, a folder or a link to nothing stands at the profile's name, whenever the signal
// comes; a main menu whose state XML is not there ends with a box naming the file and exit code 1,
// never a dead intro.
// Every wait is for an event (a window, a frame, a file's text, an exit) with a generous deadline.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/E2EPrograms.h"
#include "tests/e2e/E2ESupport.h"
#include "tests/e2e/SampleGame.h"

namespace {

using namespace e2e;

// The sample game with a sealed profile past its first run (a language, a window).
class ProfileGame : public SampleGame {
public:
  explicit ProfileGame(const XServer& x) : SampleGame(x, "") {
    sealProfile("{\"fullscreen\":0,\"language\":\"US\",\"curprofile\":0,\"profiles\":[{\"name\":\"Ada\",\"data\":{}}]}");
  }
  bool ready() const { return m_ready; }
  void run() { start({}); }
  pid_t pid() const { return m_pid; }
  std::string profileFolder() const { return m_tmp.file("data-home/Velkor Games"); }
  std::string profileFile() const { return profileFolder() + "/WendrickVN.per"; }
  std::string boxTool() const { return m_tmp.file("box-tool.txt"); }
  std::string dataFile(const std::string& relative) const { return dataFolder() + "/" + relative; }
  // The exit code, once the game has ended (at the deadline -1000); the end is collected once.
  int exitCode(int timeoutMs = kGameDeadlineMs) {
    if (m_exit == -1000) m_exit = waitExit(m_pid, timeoutMs);
    if (m_exit != -1000) m_pid = -1;
    return m_exit;
  }

private:
  int m_exit = -1000;
};

// Makes a folder one that may not be written to while it lives: its mode, and for a test run as
// root (whom modes do not stop) the immutable attribute.
class ReadOnlyFolder {
public:
  explicit ReadOnlyFolder(const std::string& path) : m_path(path) {
    m_made = ::chmod(path.c_str(), 0555) == 0;
    if (m_made && ::geteuid() == 0) {
      int rc = -1;
      runTool({"chattr", "+i", path}, environmentWith({}, {}), path + ".chattr.txt", &rc);
      m_immutable = rc == 0;
      m_made = m_immutable;
    }
  }
  ~ReadOnlyFolder() {
    if (m_immutable) runTool({"chattr", "-i", m_path}, environmentWith({}, {}), m_path + ".chattr.txt");
    ::chmod(m_path.c_str(), 0755);
  }
  bool made() const { return m_made; }

private:
  std::string m_path;
  bool m_made = false;
  bool m_immutable = false;
};

// How long a game that nothing holds takes from an end signal to its exit, at most, on a busy
// machine (the leave of the optimised game takes well under a second).
constexpr int kNoWaitMs = 10000;

int count(const std::string& text, const std::string& needle) {
  int n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

}  // namespace

// A profile folder that may not be written to: the first change of screen (the intro to the menu)
// tells the player once, with the cause, the folder and that the last saved game is kept; the game
// plays on through the next change of screen without a second box. A termination signal then
// leaves with a box saying the game was not saved, exit code 1, and the old file byte for byte.
TEST(SaveFailureE2E, AReadOnlyProfileFolderIsToldOnceAndTheLeaveEndsNonZeroKeepingTheOldFile) {
  XServer x("1024x768x24");
  ASSERT_FALSE(x.display().empty());
  ProfileGame game(x);
  ASSERT_TRUE(game.ready());
  const std::string before = slurp(game.profileFile());
  ASSERT_FALSE(before.empty());
  ReadOnlyFolder readOnly(game.profileFolder());
  if (!readOnly.made()) GTEST_SKIP() << "the folder cannot be made read-only here (no chattr for root)";

  game.run();
  ASSERT_TRUE(game.started());
  // The notice holds the game until the player presses OK.
  EXPECT_TRUE(pressMessageBoxOk(TAV_XHELPER_PATH, x.display(), "Your game could not be saved", game.boxTool(),
                                game.pid(), "", 3 * kGameDeadlineMs))
      << game.output();
  const std::string notice = "[message box: warning] Your game could not be saved\nYour progress could not be saved "
                             "in the folder \"" + game.profileFolder() + "/\": the folder may not be written to.\n"
                             "Your last saved game is kept. The game goes on and tries again at the next save.";
  EXPECT_NE(game.output().find(notice), std::string::npos) << game.output();
  // The failed save's line names the profile and the folder it tried to write in.
  EXPECT_NE(game.output().find("ERROR: Files: could not save \"" + game.profileFile() + "\": the open of a new file in "
                               "\"" + game.profileFolder() + "/\" failed"),
            std::string::npos)
      << game.output();

  // The game plays on: the menu, then the next screen (each change saves, and fails, again).
  WindowInfo w;
  ASSERT_TRUE(game.findWindow(w)) << game.output();
  ASSERT_TRUE(game.waitUntil([&] {
    const ShownActor play = shownActor(game.screen(), "menuBtn_Play");
    return isScreen(game.screen(), "MainMenu") && play.found && play.enabled;
  }, 3 * kGameDeadlineMs))
      << game.screen() << game.output();
  ASSERT_TRUE(game.waitFrames(game.frames() + 30));
  const ShownActor play = shownActor(game.screen(), "menuBtn_Play");
  ASSERT_TRUE(repeatUntil([&] { game.click(w, play.x, play.y); },
                          [&] { return !isScreen(game.screen(), "MainMenu"); }, 5000, 2 * kGameDeadlineMs))
      << game.screen() << game.output();
  ASSERT_TRUE(game.waitFrames(game.frames() + 30)) << game.output();
  EXPECT_EQ(count(game.output(), "[message box: warning] Your game could not be saved"), 1) << game.output();
  EXPECT_GE(count(game.output(), "ERROR: Files: could not save"), 2) << game.output();

  // The leave: its saves fail too, and the player is told on stderr (nothing waits for the player
  // once the system has asked the game to end) before the game ends.
  kill(game.pid(), SIGTERM);
  EXPECT_EQ(game.exitCode(kNoWaitMs), 1) << game.output();
  EXPECT_NE(game.output().find("[message box: warning] Your game was not saved\nThe game ends without saving your "
                               "latest progress in the folder \"" + game.profileFolder() + "/\""),
            std::string::npos)
      << game.output();
  // The leave's line names the file its saves tried, though the shell has shut down by then.
  EXPECT_NE(game.output().find("ERROR: Profile: the game ends without saving the latest progress in \"" +
                               game.profileFile() + "\"; the last saved game is kept"),
            std::string::npos)
      << game.output();
  // Each error line once, though stdout and stderr go to one file.
  EXPECT_EQ(count(game.output(), "ERROR: Profile: the game ends without saving"), 1) << game.output();
  EXPECT_EQ(slurp(game.profileFile()), before);
}

// The main menu's state XML is not there: the intro goes on to the menu as it does without a UI
// of its own, and the menu, which cannot be shown empty, ends the game with a box naming the file
// and exit code 1; the leave's save keeps the profile.
TEST(SaveFailureE2E, AMainMenuWithoutItsStateXmlEndsWithABoxNamingTheFile) {
  XServer x("1024x768x24");
  ASSERT_FALSE(x.display().empty());
  ProfileGame game(x);
  ASSERT_TRUE(game.ready());
  ASSERT_EQ(std::remove(game.dataFile("States/MainMenuPart1.xml").c_str()), 0);
  game.run();
  ASSERT_TRUE(game.started());
  EXPECT_TRUE(pressMessageBoxOk(TAV_XHELPER_PATH, x.display(), "Can't show the screen", game.boxTool(), game.pid(),
                                "", 3 * kGameDeadlineMs))
      << game.output();
  EXPECT_EQ(game.exitCode(), 1) << game.output();
  const std::string said = game.output();
  EXPECT_NE(said.find("ERROR: The screen cannot be built: \"States/MainMenuPart1.xml\" is not there"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("[message box: error] Can't show the screen\nThe game cannot show its next screen: the file "
                      "\"States/MainMenuPart1.xml\" is not there.\n\nThe game's data is damaged; installing the game "
                      "again restores it. Your progress is saved."),
            std::string::npos)
      << said;
  EXPECT_FALSE(slurp(game.profileFile()).empty());
}

namespace {

// What stands at the profile's name, or what keeps the profile from being written.
enum class Blocker { kReadOnlyFolder, kFifo, kFolder, kLinkToNothing };
// When the end signal comes: at the start step "before-first-frame" (raised by the game itself,
// TAV_TEST_SIGNAL_AT: taken at the main loop's first look, before any box), or from outside once
// the notice of the failed save shows (it closes the box, and the leave's box must not follow).
enum class Moment { kBeforeTheFirstFrame, kWhileTheNoticeShows };

struct EndCase {
  const char* name;
  Blocker blocker;
  Moment moment;
  int signal;
};

const EndCase kEndCases[] = {
    {"ReadOnlyFolder_BeforeTheFirstFrame", Blocker::kReadOnlyFolder, Moment::kBeforeTheFirstFrame, SIGTERM},
    {"ReadOnlyFolder_WhileTheNoticeShows", Blocker::kReadOnlyFolder, Moment::kWhileTheNoticeShows, SIGTERM},
    {"Fifo_BeforeTheFirstFrame", Blocker::kFifo, Moment::kBeforeTheFirstFrame, SIGINT},
    {"Fifo_WhileTheNoticeShows", Blocker::kFifo, Moment::kWhileTheNoticeShows, SIGTERM},
    {"Folder_WhileTheNoticeShows", Blocker::kFolder, Moment::kWhileTheNoticeShows, SIGHUP},
    {"LinkToNothing_WhileTheNoticeShows", Blocker::kLinkToNothing, Moment::kWhileTheNoticeShows, SIGTERM},
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

// The first run's game (no profile yet) or, for the read-only folder, a player's game past it.
class BlockedGame : public SampleGame {
public:
  BlockedGame(const XServer& x, Blocker blocker) : SampleGame(x, "") {
    const std::string profile = m_tmp.file("data-home/Velkor Games/WendrickVN.per");
    switch (blocker) {
      case Blocker::kReadOnlyFolder:
        sealProfile("{\"fullscreen\":0,\"language\":\"US\",\"curprofile\":0,\"profiles\":[{\"name\":\"Ada\",\"data\":{}}]}");
        break;
      case Blocker::kFifo: m_ready = m_ready && ::mkfifo(profile.c_str(), 0600) == 0; break;
      case Blocker::kFolder: m_ready = m_ready && ::mkdir(profile.c_str(), 0700) == 0; break;
      case Blocker::kLinkToNothing: m_ready = m_ready && ::symlink(m_tmp.file("nothing").c_str(), profile.c_str()) == 0; break;
    }
  }
  bool ready() const { return m_ready; }
  void run(const std::vector<std::string>& extra) { start(extra); }
  pid_t pid() const { return m_pid; }
  std::string profileFolder() const { return m_tmp.file("data-home/Velkor Games"); }
  std::string boxTool() const { return m_tmp.file("box-tool.txt"); }
};

class SaveFailureOnAnEndSignalE2E : public testing::TestWithParam<EndCase> {};

// Once an end signal is taken, nothing waits for the player: the leave's saves fail, its box is
// not shown (stderr has its text, and the log its line, each once), and the game ends by itself
// with exit code 1 within seconds of the signal. Before, it could sit on the leave's box until a
// second signal came.
TEST_P(SaveFailureOnAnEndSignalE2E, TheGameEndsWithoutInputAndSaysTheSaveFailed) {
  const EndCase& c = GetParam();
  XServer x("1024x768x24");
  ASSERT_FALSE(x.display().empty());
  BlockedGame game(x, c.blocker);
  ASSERT_TRUE(game.ready()) << game.startProblem();
  std::unique_ptr<ReadOnlyFolder> readOnly;
  if (c.blocker == Blocker::kReadOnlyFolder) {
    readOnly.reset(new ReadOnlyFolder(game.profileFolder()));
    if (!readOnly->made()) GTEST_SKIP() << "the folder cannot be made read-only here (no chattr for root)";
  }
  const char* name = c.signal == SIGHUP ? "HUP" : c.signal == SIGINT ? "INT" : "TERM";
  std::vector<std::string> extra;
  if (c.moment == Moment::kBeforeTheFirstFrame) extra.push_back(std::string("TAV_TEST_SIGNAL_AT=before-first-frame:") + name);
  game.run(extra);
  ASSERT_TRUE(game.started()) << game.startProblem();
  const std::string leaveLine = "ERROR: Profile: the game ends without saving the latest progress";
  int code = -1000;
  if (c.moment == Moment::kWhileTheNoticeShows) {
    // Before the player has chosen a language (a first run), the notice speaks every language.
    const std::string notice = c.blocker == Blocker::kReadOnlyFolder
                                   ? "Your game could not be saved"
                                   : "Your game could not be saved / Dein Spiel konnte nicht gespeichert werden";
    WindowInfo box;
    ASSERT_TRUE(waitForWindow(TAV_XHELPER_PATH, x.display(), "name", notice, game.boxTool(), box, 0, 0, game.pid()))
        << describeExit(peekExit(game.pid())) << "\n" << game.output();
    ASSERT_EQ(kill(game.pid(), c.signal), 0);
    code = waitExit(game.pid(), kNoWaitMs);
  } else {
    // The signal's moment is the game's own; the bound runs from the leave's line, which comes
    // before the leave's box would.
    ASSERT_TRUE(game.waitUntil([&] { return game.output().find(leaveLine) != std::string::npos; }, 3 * kGameDeadlineMs) ||
                hasEnded(game.pid()))
        << game.output();
    code = waitExit(game.pid(), kNoWaitMs);
  }
  if (code == -1000) {
    WindowInfo left;
    const bool leaveBox = findWindowOnce(TAV_XHELPER_PATH, x.display(), "name", "Your game was not saved", game.boxTool(), left) ||
                          findWindowOnce(TAV_XHELPER_PATH, x.display(), "name",
                                         "Your game was not saved / Dein Spiel wurde nicht gespeichert", game.boxTool(), left);
    stopChild(game.pid(), kGameDeadlineMs);
    FAIL() << "the game still ran " << kNoWaitMs << " ms after the signal"
           << (leaveBox ? ", on the leave's box" : "") << "\n" << game.output();
  }
  EXPECT_EQ(code, 1) << describeExit(code) << "\n" << game.output();
  const std::string said = game.output();
  EXPECT_EQ(count(said, leaveLine), 1) << said;
  EXPECT_EQ(count(said, "[message box: warning] Your game was not saved"), 1) << said;
}

INSTANTIATE_TEST_SUITE_P(Blockers, SaveFailureOnAnEndSignalE2E, testing::ValuesIn(kEndCases),
                         [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

}  // namespace
