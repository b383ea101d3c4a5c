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
