#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/files/DataFolderCheck.h"
#include "engine/files/EFS.h"
#include "engine/files/ResourceManager.h"
#include "tests/support/TempDir.h"

namespace {

// Runs the check on folder as the data folder in a child process, as an unprivileged user when
// this one is root (root reads every file); the child exits 0 when the answer is ok and the
// message holds expected (and the folder's name when it is refused).
void expectCheck(const std::string& folder, bool ok, const std::string& expected) {
  EXPECT_EXIT(
      {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(2);
        ResourceManager::getInstance()->setDataPath(TavWString(folder.c_str()));
        if (!expected.empty() && expected.find("default.efs") != std::string::npos &&
            expected.find("damaged") == std::string::npos) {
          // An archive that could be read would have been mounted: mount it as the game does.
          mountArchive(TavWString((folder + "default.efs").c_str()));
        }
        char message[1200];
        const bool answer = checkDataFolder(folder.c_str(), message, sizeof message);
        const std::string text = message;
        const bool right = answer == ok && text.find(expected) != std::string::npos &&
                           (ok || text.find(folder.substr(0, folder.size() - 1)) != std::string::npos);
        if (!right) std::fprintf(stderr, "answer %d, message: %s\n", answer, message);
        std::_Exit(right ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace

// Data folders the game cannot start from are refused with a message that names the folder and
// the cause; permission errors are told apart from missing files.
TEST(DataFolderCheck, RefusesFoldersTheGameCannotStartFrom) {
  TempDir root;
  ASSERT_EQ(chmod(root.path().c_str(), 0755), 0);
  auto folder = [&](const std::string& name) { return root.file(name) + "/"; };

  root.write("good/Common/common.xml", "<TAV/>");
  root.mkdirs("empty");
  root.write("no-common/Other/a.xml", "<TAV/>");
  root.write("locked/Common/common.xml", "<TAV/>");
  root.write("locked-archive/Common/common.xml", "<TAV/>");
  root.write("locked-archive/default.efs", "whatever");
  root.write("bad-archive/Common/common.xml", "<TAV/>");
  root.write("bad-archive/default.efs", "too short to be an archive");
  root.write("file", "not a folder");
  for (const char* name : {"good", "good/Common", "empty", "no-common", "no-common/Other", "locked-archive",
                           "locked-archive/Common", "bad-archive", "bad-archive/Common"}) {
    ASSERT_EQ(chmod(root.file(name).c_str(), 0755), 0) << name;
  }
  for (const char* name : {"good/Common/common.xml", "no-common/Other/a.xml", "bad-archive/default.efs"}) {
    ASSERT_EQ(chmod(root.file(name).c_str(), 0644), 0) << name;
  }
  ASSERT_EQ(chmod(root.file("locked").c_str(), 0), 0);
  ASSERT_EQ(chmod(root.file("locked-archive/default.efs").c_str(), 0), 0);

  expectCheck(folder("good"), true, "");
  expectCheck(folder("empty"), false, "is empty");
  expectCheck(folder("missing"), false, "cannot be found: No such file or directory");
  expectCheck(root.file("file") + "/", false, "cannot be found: Not a directory");
  expectCheck(folder("no-common"), false, "has no \"Common\" package");
  expectCheck(folder("locked"), false, "cannot be read: Permission denied");
  expectCheck(folder("locked-archive"), false, "default.efs\" cannot be read: Permission denied");
  expectCheck(folder("bad-archive"), false, "default.efs\" is damaged");
}
