#include <gtest/gtest.h>

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/DataRoots.h"
#include "engine/files/FileManager.h"
#include "engine/files/IOFile.h"
#include "engine/files/IOFileImpNative.h"
#include "engine/files/ResourceManager.h"
#include "engine/kernel/EventManager.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/DeepFolders.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

std::string utf8Of(const TavWString& s) { return TavWStringToChar(s).c_str(); }
TavWString wideOf(const std::string& s) { return TavWString(s.c_str()); }

std::vector<std::string> toVector(TavPathList& list) {
  std::vector<std::string> out;
  for (TavPathList::Node* n = list.begin(); n != list.end(); n = list.next(n)) out.push_back(utf8Of(n->value));
  return out;
}

std::string readWhole(const TavWString& path) {
  size_t size = 99;
  void* data = readWholeFile(path, size);
  if (!data) return "<null>";
  std::string text(static_cast<const char*>(data), size);
  memoryFree(data);
  return text;
}

// A data folder (the ResourceManager's data path) and a cache folder for each test.
class FileLayer : public ::testing::Test {
protected:
  void SetUp() override {
    manager = ResourceManager::getInstance();
    data = root.path() + "/Data/";
    cache = root.path() + "/Cache/";
    user = root.path() + "/User/";
    root.mkdirs("Data");
    root.mkdirs("Cache");
    root.mkdirs("User");
    manager->setDataPath(wideOf(data));
    manager->setCachePath(wideOf(cache));
    manager->setUserPath(wideOf(user));
  }
  void TearDown() override {
    manager->setDataPath(TavWString());
    manager->setCachePath(TavWString());
    manager->setUserPath(TavWString());
  }

  TempDir root;
  ResourceManager* manager = nullptr;
  std::string data, cache, user;
};

}  // namespace

TEST_F(FileLayer, NativeModes) {
  root.write("Data/f.bin", "0123456789");
  std::string path = data + "f.bin";
  IOFile file;

  ASSERT_TRUE(file.open(wideOf(path), kFileModeReadWrite));
  EXPECT_TRUE(file.seek(kSeekStart, 4));
  EXPECT_EQ(file.getSize(), 10);
  EXPECT_EQ(file.tell(), 4);  // getSize keeps the position
  EXPECT_EQ(file.write(2, "ab"), 2u);
  file.close();
  EXPECT_EQ(root.read("Data/f.bin"), "0123ab6789");

  ASSERT_TRUE(file.open(wideOf(path), kFileModeAppend));
  EXPECT_EQ(file.writeU16(0x4241), 2u);  // little-endian
  EXPECT_EQ(file.writeU32(0x46454443), 4u);
  EXPECT_EQ(file.writeU8('G'), 1u);
  file.close();
  EXPECT_EQ(root.read("Data/f.bin"), "0123ab6789ABCDEFG");

  ASSERT_TRUE(file.open(wideOf(path), kFileModeWrite));  // truncates
  file.close();
  EXPECT_EQ(root.read("Data/f.bin"), "");

  EXPECT_FALSE(file.open(wideOf(data + "missing"), kFileModeReadWrite));
  EXPECT_FALSE(file.isOpen());
  EXPECT_FALSE(file.open(wideOf(data), kFileModeRead));  // a folder is not a file
}

TEST_F(FileLayer, ReadsResolveBelowTheDataFolder) {
  root.write("Data/ui/a.txt", "data");
  root.write("Cache/c.bin", "cache");
  root.write("User/u.json", "user");
  root.write("elsewhere.txt", "absolute");

  struct Case {
    std::string path, expected;
  } cases[] = {
      {"ui/a.txt", "data"},                      // relative: below the data folder
      {data + "ui/a.txt", "data"},               // already below it
      {cache + "c.bin", "cache"},                // the cache path gets no data path in front
      {user + "u.json", "user"},                 // whole-file reads accept the user path too
      {root.file("elsewhere.txt"), "absolute"},  // an absolute path is used as given
      {"UI/A.TXT", "data"},                      // case-insensitive fallback
      {"ui\\a.txt", "<null>"},                   // a backslash is part of a Linux name
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readWhole(wideOf(c.path)), c.expected) << c.path;
    IOFile file;
    bool opened = file.open(wideOf(c.path), kFileModeRead);
    EXPECT_EQ(opened, c.expected != "<null>") << c.path;
    if (opened) {
      char buffer[16] = {};
      EXPECT_EQ(file.read(sizeof(buffer), buffer), c.expected.size());
      EXPECT_EQ(std::string(buffer), c.expected);
      EXPECT_TRUE(file.isEOF());
      EXPECT_EQ(utf8Of(file.getPath()), c.path);
    }
  }
}

TEST_F(FileLayer, NamesFromDataCannotClimbOut) {
  root.write("secret.txt", "secret");
  root.write("Data/ok/x.txt", "x");
  LogCapture log;
  for (const std::string& path :
       {std::string("../secret.txt"), std::string("ok/../../secret.txt"), data + "../secret.txt",
        std::string("ok\\..\\..\\secret.txt")}) {
    log.clear();
    EXPECT_EQ(readWhole(wideOf(path)), "<null>") << path;
    EXPECT_NE(log.debugger().find("Refused"), std::string::npos) << path;
    IOFile file;
    EXPECT_FALSE(file.open(wideOf(path), kFileModeRead)) << path;
    IODir dir;
    EXPECT_FALSE(dir.open(wideOf(path))) << path;
  }
  // ".." inside a name is not a parent segment.
  root.write("Data/ok/a..b", "dots");
  EXPECT_EQ(readWhole(wideOf("ok/a..b")), "dots");

  struct Case {
    const char* name;
    bool safe;
  } cases[] = {{"ui/menu/a.png", true}, {"a..b/c", true},   {"..", false},      {"../a", false},
               {"a/..", false},         {"a\\..\\b", false}, {"/etc/passwd", false}, {"\\x", false},
               {"", true},              {"...", true}};
  for (const Case& c : cases) EXPECT_EQ(isSafeDataName(TavWString(c.name)), c.safe) << c.name;
  log.clear();
  EXPECT_FALSE(checkDataName(TavWString("/etc/passwd"), "Include"));
  EXPECT_NE(log.debugger().find("Include"), std::string::npos);
}

TEST_F(FileLayer, WritesGoExactlyWhereTheyAreTold) {
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof(saved)), nullptr);
  TempDir work;
  ASSERT_EQ(chdir(work.path().c_str()), 0);
  IOFile file;
  ASSERT_TRUE(file.open(TavWString("out.txt"), kFileModeWrite));
  file.write(3, "abc");
  file.close();
  ASSERT_EQ(chdir(saved), 0);
  EXPECT_EQ(work.read("out.txt"), "abc");  // relative to the working folder
  struct stat st;
  EXPECT_NE(stat((data + "out.txt").c_str(), &st), 0);  // not below the data folder
}

TEST_F(FileLayer, WholeFileReads) {
  LogCapture log;
  size_t size = 7;
  EXPECT_EQ(readWholeFile(TavWString("missing.bin"), size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_NE(log.debugger().find("Error: Can't find the file \"" + data + "missing.bin\"."),
            std::string::npos)
      << log.debugger();

  root.write("Data/empty", "");
  log.clear();
  EXPECT_EQ(readWholeFile(TavWString("empty"), size), nullptr);
  EXPECT_NE(log.debugger().find("Error: Failed to load file into memory."), std::string::npos);

  std::string big(100000, 'q');
  big[99999] = 'z';
  root.write("Data/big", big);
  void* buffer = readWholeFile(TavWString("big"), size);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer) % 16, 0u);
  EXPECT_EQ(size, big.size());
  EXPECT_EQ(std::memcmp(buffer, big.data(), size), 0);
  memoryFree(buffer);
}

TEST(NativeFiles, ShortReadReportsTheBytesRead) {
  // Files in /sys claim a size of 4096 but hold a few bytes: the tail must not be handed on.
  const char* path = "/sys/kernel/mm/transparent_hugepage/enabled";
  std::ifstream in(path);
  if (!in) GTEST_SKIP() << "no " << path;
  std::stringstream ss;
  ss << in.rdbuf();
  size_t size = 0;
  void* data = readNativeFile(TavWString(path), size);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(size, ss.str().size());
  EXPECT_LT(size, 4096u);
  memoryFree(data);
}

TEST_F(FileLayer, FolderListings) {
  root.write("Data/pkg/b.png", "b");
  root.write("Data/pkg/a.png", "a");
  root.write("Data/pkg/.hidden", "h");
  root.mkdirs("Data/pkg/.svn");
  root.write("Data/pkg/sub/z.xml", "z");
  root.write("Data/pkg/sub/deeper/y.txt", "y");
  root.write("Data/pkg/Z.txt", "Z");

  IODir dir;
  ASSERT_TRUE(dir.open(TavWString("pkg")));
  std::string base = data + "pkg";
  EXPECT_EQ(utf8Of(dir.getPath()), base);

  TavPathList all, files, folders, tree, treeFolders;
  EXPECT_TRUE(dir.listEntries(all, kListFolders | kListFiles, false));
  EXPECT_EQ(toVector(all), (std::vector<std::string>{base + "/Z.txt", base + "/a.png",
                                                     base + "/b.png", base + "/sub"}));
  dir.listEntries(files, kListFiles, false);
  EXPECT_EQ(toVector(files),
            (std::vector<std::string>{base + "/Z.txt", base + "/a.png", base + "/b.png"}));
  dir.listEntries(folders, kListFolders, false);
  EXPECT_EQ(toVector(folders), (std::vector<std::string>{base + "/sub"}));
  dir.listEntries(tree, kListFiles, true);
  EXPECT_EQ(toVector(tree),
            (std::vector<std::string>{base + "/Z.txt", base + "/a.png", base + "/b.png",
                                      base + "/sub/z.xml", base + "/sub/deeper/y.txt"}));
  dir.listEntries(treeFolders, kListFolders, true);
  EXPECT_EQ(toVector(treeFolders), (std::vector<std::string>{base + "/sub", base + "/sub/deeper"}));

  // Every listed file reads back.
  for (const std::string& path : toVector(tree)) EXPECT_NE(readWhole(wideOf(path)), "<null>") << path;

  IODir upper;
  EXPECT_TRUE(upper.open(TavWString("PKG/SUB")));  // case-insensitive fallback
  IODir missing;
  EXPECT_FALSE(missing.open(TavWString("nope")));
  TavPathList none;
  EXPECT_FALSE(missing.listEntries(none, kListFiles, true));
}

// Entries are "folder/name" with one separator: a folder path ending in "/" gets no second one,
// and the working folder opened by the empty path lists bare names, never names at "/".
TEST_F(FileLayer, ListingsJoinNamesWithOneSeparator) {
  root.write("Data/pkg/a.txt", "a");
  IODir dir;
  ASSERT_TRUE(dir.open(wideOf(data + "pkg/")));
  TavPathList entries;
  dir.listEntries(entries, kListFiles, true);
  EXPECT_EQ(toVector(entries), std::vector<std::string>{data + "pkg/a.txt"});

  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof(saved)), nullptr);
  TempDir work;
  work.write("here.txt", "here");
  ASSERT_EQ(chdir(work.path().c_str()), 0);
  manager->setDataPath(TavWString());
  IODir cwd;
  bool opened = cwd.open(TavWString(""));
  TavPathList names;
  cwd.listEntries(names, kListFiles, false);
  std::string content = names.count() == 1 ? readWhole(names.begin()->value) : "<none>";
  ASSERT_EQ(chdir(saved), 0);
  EXPECT_TRUE(opened);
  EXPECT_EQ(toVector(names), std::vector<std::string>{"here.txt"});
  EXPECT_EQ(content, "here");
}

// A folder is listed at any path the system takes, however long: a listing that refused paths
// of more than 260 bytes (a Windows buffer's size) lost the folders of a data folder installed at a
// deep path without a word. An entry whose path the system does not take (PATH_MAX) is named on an
// ERROR line, which reaches stderr, and left out; a folder asked for at such a path is refused
// with the same line.
TEST_F(FileLayer, ListingsTakeEveryPathTheSystemTakes) {
  std::string deep = root.path();
  while (deep.size() < 300) deep += "/abcdefghij";
  const std::string relative = deep.substr(root.path().size() + 1);
  root.write(relative + "/file", "f");
  root.write(relative + "/sub/inner", "i");
  IODir atDepth;
  ASSERT_TRUE(atDepth.open(wideOf(deep)));
  TavPathList entries;
  atDepth.listEntries(entries, kListFiles | kListFolders, true);
  EXPECT_EQ(toVector(entries), (std::vector<std::string>{deep + "/file", deep + "/sub", deep + "/sub/inner"}));

  // Below "edge": folders up to the last whose path fits, then one whose path does not.
  root.mkdirs("edge");
  const std::string edge = root.file("edge");
  const std::vector<std::string> chain = folderChainPastPathLimit(edge.size());
  ASSERT_TRUE(makeFolderChain(edge, chain, "below.txt"));
  const std::string fits = folderChainPath(edge, chain, chain.size() - 1);
  const std::string beyond = folderChainPath(edge, chain, chain.size());
  ASSERT_LE(fits.size(), size_t(PATH_MAX - 1));
  ASSERT_GT(beyond.size(), size_t(PATH_MAX - 1));
  const std::string cause = "has a path longer than the system takes (" + std::to_string(PATH_MAX - 1) + " bytes)";
  // The line shows a path of more than a thousand bytes by its first 200 and last 800 bytes.
  const auto shown = [](const std::string& path) { return path.substr(0, 200) + "..." + path.substr(path.size() - 800); };

  LogCapture log;
  IODir last;
  ASSERT_TRUE(last.open(wideOf(fits)));
  TavPathList listed;
  last.listEntries(listed, kListFiles | kListFolders, true);
  EXPECT_EQ(toVector(listed), std::vector<std::string>{});
  EXPECT_NE(log.debugger().find("ERROR: Files: skipped \"" + shown(beyond) + "\": " + cause + "\n"), std::string::npos)
      << log.debugger();
  log.clear();
  IODir past;
  EXPECT_FALSE(past.open(wideOf(beyond)));
  EXPECT_NE(log.debugger().find("ERROR: Files: skipped \"" + shown(beyond) + "\": " + cause + "\n"), std::string::npos)
      << log.debugger();
}

TEST(FileNames, Extensions) {
  struct Case {
    const char* path;
    const char* extension;
  } cases[] = {{"ui/a.png", "png"},   {"a.tar.gz", "gz"},  {"dir.d/file", ""}, {".hidden", ""},
               {"x/.hidden", "hidden"}, {"noext", ""},   {"a.", ""},         {"", ""},
               {"a\\b.c", "c"}};
  for (const Case& c : cases) EXPECT_EQ(utf8Of(getFileExtension(TavWString(c.path))), c.extension) << c.path;
  EXPECT_EQ(utf8Of(toNativePath(TavWString("a/b\\c"))), "a/b\\c");
}

TEST_F(FileLayer, OpenStateAndMoves) {
  root.write("Data/a.txt", "a");
  IOFile file;
  ASSERT_TRUE(file.open(TavWString("a.txt"), kFileModeRead));
  EXPECT_FALSE(file.open(TavWString("missing.txt"), kFileModeRead));
  EXPECT_FALSE(file.isOpen());

  ASSERT_TRUE(file.open(TavWString("a.txt"), kFileModeRead));
  ASSERT_TRUE(file.open(file.getPath(), kFileModeRead));  // reopened by its own stored path
  EXPECT_EQ(utf8Of(file.getPath()), "a.txt");
  IOFile other;
  other = std::move(file);
  EXPECT_TRUE(other.isOpen());
  EXPECT_FALSE(file.isOpen());
  EXPECT_EQ(utf8Of(file.getPath()), "");
  EXPECT_EQ(utf8Of(other.getPath()), "a.txt");
  char c = 0;
  EXPECT_EQ(other.read(1, &c), 1u);
  EXPECT_EQ(c, 'a');
  other = std::move(other);
  EXPECT_TRUE(other.isOpen());

  AssertCapture capture;
  EXPECT_EQ(file.read(1, &c), 0u);
  EXPECT_TRUE(capture.saw("File is not open"));
  EXPECT_EQ(file.getSize(), -1);
  file.close();  // closing a file that is not open does nothing
}

TEST_F(FileLayer, RenameMovesNativeFiles) {
  root.write("Data/from.txt", "moved");
  EXPECT_TRUE(renameFile(wideOf(data + "from.txt"), wideOf(data + "to.txt")));
  EXPECT_EQ(root.read("Data/to.txt"), "moved");
  EXPECT_FALSE(renameFile(wideOf(data + "from.txt"), wideOf(data + "again.txt")));
}

TEST_F(FileLayer, FileManagerOpensAndJoinsTheUpdateList) {
  root.write("Data/a.txt", "a");
  FileManager* files = FileManager::getInstance();
  ASSERT_NE(files, nullptr);
  EXPECT_EQ(files, FileManager::getInstance());
  EXPECT_TRUE(EventManager::getInstance()->containsManager(files));
  EXPECT_EQ(files->getClassID(), hashString("FileManager"));

  IOFile* file = files->openFile(TavWString("a.txt"), kFileModeRead);
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->isOpen());
  delete file;
  EXPECT_EQ(files->openFile(TavWString("missing"), kFileModeRead), nullptr);
  IODir* dir = files->openDir(TavWString(""));
  ASSERT_NE(dir, nullptr);
  delete dir;

  FileManager::destroyInstance();
  EXPECT_EQ(FileManager::peekInstance(), nullptr);
  EXPECT_FALSE(EventManager::getInstance()->containsManager(files));
  EventManager::destroyInstance();
}

// The roots are the file layer's own: reads resolve below them with no ResourceManager at all,
// the manager's path calls read and write the same roots, and the roots end with the manager.
// In a child process: ending the manager here would take the registered types from the tests
// that follow.
TEST(DataRoots, FileLayerOwnsTheRootsAndTheManagerForwards) {
  TempDir dir;
  dir.mkdirs("Data");
  dir.write("Data/a.txt", "alpha");
  const std::string data = dir.path() + "/Data/";
  auto check = [&]() {
    int failures = 0;
    auto expect = [&](bool ok, int bit) { failures |= ok ? 0 : bit; };
    ResourceManager::destroyInstance();
    setDataRoot(TavWString(data.c_str()));
    expect(ResourceManager::peekInstance() == nullptr, 1);
    expect(readWhole(TavWString("a.txt")) == "alpha", 2);
    {
      AssertCapture quiet;
      expect(readWhole(TavWString("../Data/a.txt")) == "<null>", 4);  // refused below the root
    }
    ResourceManager* manager = ResourceManager::getInstance();
    expect(utf8Of(manager->getDataPath()) == data, 8);
    manager->setCachePath(TavWString("/cache/"));
    manager->setUserPath(TavWString("/user/"));
    expect(utf8Of(getCacheRoot()) == "/cache/" && utf8Of(getUserRoot()) == "/user/", 16);
    ResourceManager::destroyInstance();
    expect(getDataRoot().isEmptyString() && getCacheRoot().isEmptyString() && getUserRoot().isEmptyString(), 32);
    expect(readWhole(TavWString("a.txt")) == "<null>", 64);
    std::fprintf(stderr, "failures %d\n", failures);
    std::_Exit(failures);
  };
  EXPECT_EXIT(check(), ::testing::ExitedWithCode(0), "failures 0");
}

// A file the process may not read is logged as a permission error, a missing one as missing.
// (Root reads everything, so the check runs as an unprivileged user in a child process.)
TEST_F(FileLayer, PermissionErrorsAreLoggedAsSuch) {
  root.write("Data/locked.txt", "secret");
  ASSERT_EQ(chmod(root.file("Data/locked.txt").c_str(), 0), 0);
  ASSERT_EQ(chmod(root.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(root.file("Data").c_str(), 0755), 0);
  EXPECT_EXIT(
      {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(2);
        LogCapture log;
        size_t size = 0;
        void* locked = readWholeFile(wideOf("locked.txt"), size);
        void* missing = readWholeFile(wideOf("missing.txt"), size);
        const bool ok = !locked && !missing &&
                        log.contains("Permission denied reading the file \"" + data + "locked.txt\"") &&
                        log.contains("Can't find the file") && !log.contains("Can't find the file \"" + data + "locked");
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
