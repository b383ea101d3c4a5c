// One game at a time on a profile folder: the lock in the user folder, what a second claimant
// meets, a lock left by a killed game, and leftover temporary files of killed saves.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "game/framework/ProfileLock.h"
#include "platform/FileLock.h"
#include "tests/game/framework/ProfileTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

class ProfileLockTest : public ProfileTest {
protected:
  void TearDown() override {
    releaseProfileFolder();
    ProfileTest::TearDown();
  }
  std::string lockPath() const { return m_dir.file("WendrickVN.lock"); }
  // Whether another open of the lock file (as a second game makes) is refused.
  FileLockResult secondClaim() const {
    int handle = -1;
    const FileLockResult result = platformLockFile(lockPath().c_str(), handle);
    platformUnlockFile(handle);
    return result;
  }
};

}  // namespace

TEST_F(ProfileLockTest, TheFirstGameHoldsTheFolderUntilItLetsGo) {
  EXPECT_EQ(claimProfileFolder(), ProfileFolderClaim::kClaimed);
  EXPECT_TRUE(fileExists("WendrickVN.lock"));
  EXPECT_EQ(claimProfileFolder(), ProfileFolderClaim::kClaimed);  // claimed again by the holder
  EXPECT_EQ(secondClaim(), FileLockResult::kHeldElsewhere);
  EXPECT_FALSE(fileExists("WendrickVN.per"));  // the profile itself is not touched
  releaseProfileFolder();
  EXPECT_EQ(secondClaim(), FileLockResult::kLocked);
}

// A second process, as a second game is: refused while the first holds the folder; and a game
// killed while it holds the folder leaves no lock behind.
TEST_F(ProfileLockTest, ASecondProcessIsRefusedAndAKilledHolderLeavesNoLock) {
  ASSERT_EQ(claimProfileFolder(), ProfileFolderClaim::kClaimed);
  pid_t second = fork();
  ASSERT_GE(second, 0);
  if (second == 0) {
    int handle = -1;
    std::_Exit(platformLockFile(lockPath().c_str(), handle) == FileLockResult::kHeldElsewhere ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(second, &status, 0), second);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second process got the lock";
  releaseProfileFolder();

  // A holder killed without warning.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    close(ready[0]);
    int handle = -1;
    const char held = platformLockFile(lockPath().c_str(), handle) == FileLockResult::kLocked ? 1 : 0;
    if (write(ready[1], &held, 1) != 1) std::_Exit(3);
    for (;;) pause();
  }
  close(ready[1]);
  char held = 0;
  const bool told = read(ready[0], &held, 1) == 1;
  close(ready[0]);
  EXPECT_EQ(secondClaim(), FileLockResult::kHeldElsewhere);
  kill(holder, SIGKILL);
  ASSERT_EQ(waitpid(holder, &status, 0), holder);
  ASSERT_TRUE(told && held == 1);
  EXPECT_EQ(claimProfileFolder(), ProfileFolderClaim::kClaimed);
}

// Programs the game starts (a browser through xdg-open) must not inherit the lock: one that
// outlived the game would keep every later start out.
TEST_F(ProfileLockTest, TheLockIsNotHandedToStartedPrograms) {
  int handle = -1;
  ASSERT_EQ(platformLockFile(lockPath().c_str(), handle), FileLockResult::kLocked);
  const int flags = fcntl(handle, F_GETFD);
  EXPECT_NE(flags & FD_CLOEXEC, 0);
  platformUnlockFile(handle);
}

// Temporary files of saves a killed game left behind go once the folder is claimed; files that
// only look alike stay.
TEST_F(ProfileLockTest, ClaimingRemovesLeftoverTemporaryFilesOfTheProfileOnly) {
  writeFile("profile bytes");
  // A process that has ended (its own file goes), and this one, which stands for a tool still
  // writing the profile without the lock (its file stays).
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  ASSERT_GT(ended, 0);
  waitpid(ended, nullptr, 0);
  const std::string endedName = ".WendrickVN.per." + std::to_string(ended) + ".a1B2c3";
  const std::string liveName = ".WendrickVN.per." + std::to_string(getpid()) + ".a1B2c3";
  for (const std::string& name : {std::string(".WendrickVN.per.a1B2c3"), std::string(".WendrickVN.per.zzzzzz"),
                                  endedName, liveName, std::string(".WendrickVN.per.short"),
                                  std::string(".WendrickVN.per.sevenxx"),
                                  std::string("WendrickVN.per.unreadable-20261215-101010"), std::string(".other.a1B2c3")}) {
    m_dir.write(name, "x");
  }
  ASSERT_EQ(claimProfileFolder(), ProfileFolderClaim::kClaimed);
  EXPECT_FALSE(fileExists(".WendrickVN.per.a1B2c3"));
  EXPECT_FALSE(fileExists(".WendrickVN.per.zzzzzz"));
  EXPECT_FALSE(fileExists(endedName));
  EXPECT_TRUE(fileExists(liveName));
  for (const char* kept : {".WendrickVN.per.short", ".WendrickVN.per.sevenxx",
                           "WendrickVN.per.unreadable-20261215-101010", ".other.a1B2c3"}) {
    EXPECT_TRUE(fileExists(kept)) << kept;
  }
  EXPECT_EQ(fileBytes(), "profile bytes");
}

TEST_F(ProfileLockTest, WithoutAUserFolderNothingIsLockedAndTheGameGoesOn) {
  ResourceManager::getInstance()->setUserPath(TavWString());
  LogCapture log;
  EXPECT_EQ(claimProfileFolder(), ProfileFolderClaim::kNotLocked);
  EXPECT_TRUE(log.contains("WARNING: Profile: no user folder is known")) << log.stdOut();
  // A folder that does not exist cannot hold the lock file either.
  ResourceManager::getInstance()->setUserPath(wide(m_dir.file("missing/")));
  log.clear();
  EXPECT_EQ(claimProfileFolder(), ProfileFolderClaim::kNotLocked);
  EXPECT_TRUE(log.contains("could not lock \"" + m_dir.file("missing/WendrickVN.lock") + "\" (No such file"))
      << log.stdOut();
}

// The second game's box speaks the language of the profile it did not open, read from that
// language's table alone (no table of the game is loaded yet); English whenever that cannot be.
TEST_F(ProfileLockTest, TheSecondGamesBoxIsInTheProfilesLanguage) {
  TempDir data;
  const std::string table =
      "<Strings><Table>"
      "<String id=\"already_running_title\" text=\"Das Spiel l\xC3\xA4uft bereits\"/>"
      "<String id=\"already_running_text\" text=\"Eine Zeile\\nund noch eine\"/>"
      "<String id=\"already_running_title\" text=\"second entry of a key\"/>"
      "</Table></Strings>";
  data.write("Loc/DE/txtUI/popups.str", table);
  data.write("Loc/US/txtUI/popups.str", "<Strings><Table><String id=\"other\" text=\"x\"/></Table></Strings>");
  data.write("Loc/FR/txtUI/popups.str", "<Strings><Table><String id=\"already_running_title\" text=\"Titre\"/>"
                                        "</Table></Strings>");
  const TavWString dataBefore = ResourceManager::getInstance()->getDataPath();
  ResourceManager::getInstance()->setDataPath(wide(data.path() + "/"));
  const std::string english = "The game is already running";
  struct Case {
    const char* fault;
    const char* profile;  // the sealed profile's text, or null for no profile file
    std::string caption, text;
    bool warned;  // a line names the table that lacked the texts
  } cases[] = {
      {"the profile's language is not used", "{\"language\":\"DE\"}", "Das Spiel l\xC3\xA4uft bereits",
       "Eine Zeile\nund noch eine", false},
      {"no profile is not English", nullptr, english, "", false},
      {"a profile without a language is not English", "{\"musicvol\":0.5}", english, "", false},
      {"a damaged profile is read", "{\"language\":\"DE\"}broken", english, "", false},
      {"a table with only one of the texts is used", "{\"language\":\"FR\"}", english, "", true},
      {"an unknown language is not the default's (which lacks them: English)", "{\"language\":\"ZZ\"}", english,
       "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    if (c.profile) writeFile(std::string(c.profile).find("broken") == std::string::npos ? sealed(c.profile) : c.profile);
    else ::unlink(profilePath().c_str());
    LogCapture log;
    const OtherGameBox box = describeOtherGameRunning();
    EXPECT_EQ(box.caption, c.caption);
    if (!c.text.empty()) EXPECT_EQ(box.text, c.text);
    else EXPECT_EQ(box.text.rfind("Another copy of the game is running", 0), 0u) << box.text;
    EXPECT_EQ(log.contains("holds no texts for the second game's box"), c.warned) << log.stdOut();
  }
  ResourceManager::getInstance()->setDataPath(dataBefore);
}
