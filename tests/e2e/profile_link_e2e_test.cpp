// A player who keeps the saved game in another folder through a link: the profile file moved
// elsewhere and a link to it put at its name. The real program reads the game through the link,
// saves through it at each change of screen and at the leave, and ends with exit code 0; the link
// is still the same link, the file it leads to holds the game's save (sealed, with what the game
// adds to a profile), and no temporary file is left beside either. Every wait is for an event (a
// window, a screen, an exit) with a generous deadline.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/E2EPrograms.h"
#include "tests/e2e/E2ESupport.h"
#include "tests/e2e/SampleGame.h"
#include "tests/support/FileNodes.h"

namespace {

using namespace e2e;

// The sample game with a sealed profile past its first run (a language, a window), moved to a
// folder of its own with a link to it at the profile's name.
class LinkedProfileGame : public SampleGame {
public:
  // damaged: the linked file's seal does not match (kDamagedProfile), so the game cannot read it.
  explicit LinkedProfileGame(const XServer& x, bool damaged = false) : SampleGame(x, "") {
    sealProfile(
        "{\"fullscreen\":0,\"language\":\"US\",\"curprofile\":0,\"profiles\":[{\"name\":\"Ada\",\"data\":{}}]}");
    m_tmp.mkdirs("elsewhere");
    m_ready = m_ready && std::rename(profileFile().c_str(), keptFile().c_str()) == 0 &&
              ::symlink(keptFile().c_str(), profileFile().c_str()) == 0;
    if (damaged) m_tmp.write("elsewhere/kept.per", kDamagedProfile);
  }
  static constexpr const char* kDamagedProfile = "{\"fullscreen\":0}0123456789ABCDEF0123456789ABCDEF";
  using SampleGame::run;
  bool ready() const { return m_ready; }
  void run() { start({}); }
  pid_t pid() const { return m_pid; }
  std::string profileFolder() const { return m_tmp.file("data-home/Velkor Games"); }
  std::string profileFile() const { return profileFolder() + "/WendrickVN.per"; }
  std::string keptFolder() const { return m_tmp.file("elsewhere"); }
  std::string keptFile() const { return keptFolder() + "/kept.per"; }
  // The exit code, once the game has ended (at the deadline -1000); the end is collected once.
  int exitCode(int timeoutMs = kGameDeadlineMs) {
    const int code = waitExit(m_pid, timeoutMs);
    if (code != -1000) m_pid = -1;
    return code;
  }
};

}  // namespace

TEST(ProfileLinkE2E, AProfileKeptElsewhereThroughALinkIsSavedThroughTheLink) {
  XServer x("1024x768x24");
  ASSERT_FALSE(x.display().empty());
  LinkedProfileGame game(x);
  ASSERT_TRUE(game.ready()) << game.startProblem();
  const std::string before = slurp(game.keptFile());
  ASSERT_FALSE(before.empty());
  ASSERT_EQ(nodeKind(game.profileFile()), "link");

  game.run();
  ASSERT_TRUE(game.started()) << game.startProblem();
  WindowInfo w;
  ASSERT_TRUE(game.findWindow(w)) << game.windowProblem() << game.output();
  // On to the menu (the change of screen from the intro saves through the link), or a box that
  // says the save failed, which would hold the game.
  ASSERT_TRUE(game.waitUntil(
      [&] {
        const ShownActor play = shownActor(game.screen(), "menuBtn_Play");
        return (isScreen(game.screen(), "MainMenu") && play.found && play.enabled) ||
               game.output().find("[message box:") != std::string::npos;
      },
      3 * kGameDeadlineMs))
      << game.screen() << game.output();
  ASSERT_EQ(game.output().find("[message box:"), std::string::npos) << game.output();

  // The leave, as a player closes the window: its saves go through the link too.
  ASSERT_TRUE(game.findWindowNow(w)) << game.output();
  game.run({TAV_XHELPER_PATH, "close", std::to_string(w.id)});
  EXPECT_EQ(game.exitCode(), 0) << game.output();

  EXPECT_EQ(nodeKind(game.profileFile()), "link") << "the link was replaced";
  EXPECT_EQ(linkTarget(game.profileFile()), game.keptFile());
  const std::string after = slurp(game.keptFile());
  EXPECT_NE(after, before) << "the linked file did not take the save";
  std::string dumped;
  ASSERT_EQ(game.run({tavtoolPath(), "profile", "dump", game.keptFile()}, &dumped), 0) << dumped;
  // What the game's save adds to the hand-sealed profile, and what it read of it through the link
  // (a game that had not would have saved a fresh profile without the name).
  EXPECT_NE(dumped.find("\"musicvol\":0.5"), std::string::npos) << dumped;
  EXPECT_NE(dumped.find("\"name\":\"Ada\""), std::string::npos) << dumped;
  EXPECT_NE(dumped.find("\"language\":\"US\""), std::string::npos) << dumped;
  // No temporary file beside the link or beside the file it leads to.
  EXPECT_EQ(namesIn(game.keptFolder()), std::vector<std::string>{"kept.per"});
  EXPECT_EQ(namesIn(game.profileFolder()), (std::vector<std::string>{"WendrickVN.lock", "WendrickVN.per"}));
  EXPECT_EQ(game.output().find("ERROR: Files"), std::string::npos) << game.output();
  EXPECT_EQ(game.output().find("ERROR: Profile"), std::string::npos) << game.output();
}

// A damaged file behind the link: the game moves the linked file aside beside itself, the link
// stays, and the leave's save makes a fresh sealed profile through the link in the linked file's
// place; the profile's own folder holds nothing new.
TEST(ProfileLinkE2E, ADamagedFileBehindALinkIsKeptBesideItselfAndTheLinkStays) {
  XServer x("1024x768x24");
  ASSERT_FALSE(x.display().empty());
  LinkedProfileGame game(x, true);
  ASSERT_TRUE(game.ready()) << game.startProblem();
  ASSERT_EQ(nodeKind(game.profileFile()), "link");

  game.run();
  ASSERT_TRUE(game.started()) << game.startProblem();
  WindowInfo w;
  ASSERT_TRUE(game.findWindow(w)) << game.windowProblem() << game.output();
  // A fresh profile asks for the language on the main menu; the move aside happened at the load.
  ASSERT_TRUE(game.waitUntil(
      [&] {
        return isScreen(game.screen(), "MainMenu") || game.output().find("[message box:") != std::string::npos;
      },
      3 * kGameDeadlineMs))
      << game.screen() << game.output();
  ASSERT_EQ(game.output().find("[message box:"), std::string::npos) << game.output();
  ASSERT_TRUE(game.findWindowNow(w)) << game.output();
  game.run({TAV_XHELPER_PATH, "close", std::to_string(w.id)});
  EXPECT_EQ(game.exitCode(), 0) << game.output();

  EXPECT_EQ(nodeKind(game.profileFile()), "link") << "the link was replaced";
  EXPECT_EQ(linkTarget(game.profileFile()), game.keptFile());
  // The linked folder holds the damaged file, kept whole beside the linked file, and a fresh
  // sealed profile in the linked file's place.
  std::string kept;
  for (const std::string& name : namesIn(game.keptFolder())) {
    if (name.rfind("kept.per.unreadable-", 0) == 0) kept = name;
  }
  ASSERT_FALSE(kept.empty()) << game.output();
  EXPECT_EQ(namesIn(game.keptFolder()), (std::vector<std::string>{"kept.per", kept}));
  EXPECT_EQ(slurp(game.keptFolder() + "/" + kept), LinkedProfileGame::kDamagedProfile);
  char real[PATH_MAX];
  ASSERT_NE(::realpath(game.keptFolder().c_str(), real), nullptr);
  EXPECT_NE(game.output().find("kept as \"" + std::string(real) + "/" + kept + "\""), std::string::npos)
      << game.output();
  std::string dumped;
  ASSERT_EQ(game.run({tavtoolPath(), "profile", "dump", game.keptFile()}, &dumped), 0) << dumped;
  EXPECT_NE(dumped.find("\"musicvol\":0.5"), std::string::npos) << dumped;
  EXPECT_EQ(namesIn(game.profileFolder()), (std::vector<std::string>{"WendrickVN.lock", "WendrickVN.per"}));
  EXPECT_EQ(game.output().find("ERROR: Files"), std::string::npos) << game.output();
  EXPECT_EQ(game.output().find("ERROR: Profile"), std::string::npos) << game.output();
}
