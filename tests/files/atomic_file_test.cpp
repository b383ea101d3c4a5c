// The checked close and flush of the file layer, and AtomicFileWriter, which replaces a file only
// with a complete one.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <set>
#include <string>

#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/AtomicFile.h"
#include "engine/files/IOFile.h"
#include "engine/files/TemporaryFile.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

TavWString widePath(const std::string& s) { return TavWString(s.c_str()); }
std::string narrowOf(const TavWString& s) { return TavWStringToChar(s).c_str(); }

// The names in a folder, "." and ".." left out.
std::set<std::string> namesIn(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.insert(name);
    }
    ::closedir(dir);
  }
  return names;
}

// Whether the folder's file system makes files without a name (O_TMPFILE).
bool makesUnnamedFiles(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool refuseUnnamedFiles(FileOperation operation, const TavWString&) { return operation == FileOperation::OpenUnnamed; }

// The writer's two ways to its temporary file: unnamed where the file system allows it, and the
// named one of a file system without unnamed files (forced by the fault hook).
struct TemporaryKind {
  const char* what;
  bool unnamedRefused;
};
const TemporaryKind kTemporaryKinds[] = {{"unnamed where allowed", false}, {"named", true}};

// Installs the hook that refuses unnamed files for the scope, when kind asks for it.
class TemporaryKindScope {
public:
  explicit TemporaryKindScope(const TemporaryKind& kind) {
    if (kind.unnamedRefused) setFileFaultHook(&refuseUnnamedFiles);
  }
  ~TemporaryKindScope() { setFileFaultHook(nullptr); }
};

// Whether name is ".p.dat.PID.XXXXXX" for pid.
bool isTemporaryOf(const std::string& name, pid_t pid) {
  const std::string prefix = ".p.dat." + std::to_string(pid) + ".";
  return name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// A full disk, made by a file-size limit in a child process: the C library's buffer takes every
// write, and the refusal comes when it is passed on, at the flush or at the close.
TEST(CheckedFile, AFullDiskFailsTheFlushAndTheClose) {
  TempDir dir;
  const std::string flushedPath = dir.file("flushed.bin"), closedPath = dir.file("closed.bin");
  auto writeUnderLimit = [&]() {
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit;
    limit.rlim_cur = limit.rlim_max = 2;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(2);
    int failures = 0;
    IOFile flushed;
    if (!flushed.open(widePath(flushedPath), kFileModeWrite)) failures |= 1;
    if (flushed.write(5, "hello") != 5u) failures |= 2;
    if (flushed.flush()) failures |= 4;
    IOFile closed;
    if (!closed.open(widePath(closedPath), kFileModeWrite)) failures |= 8;
    if (closed.write(5, "hello") != 5u) failures |= 16;
    if (closed.close()) failures |= 32;
    if (closed.close()) failures |= 64;  // nothing left to close
    std::_Exit(failures);                // the bits of what went wrong (the limit also cuts the child's stderr)
  };
  EXPECT_EXIT(writeUnderLimit(), ::testing::ExitedWithCode(0), "");
}

TEST(CheckedFile, AGoodFileFlushesAndClosesTrue) {
  TempDir dir;
  IOFile file;
  ASSERT_TRUE(file.open(widePath(dir.file("a.bin")), kFileModeWrite));
  EXPECT_EQ(file.write(3, "abc"), 3u);
  EXPECT_TRUE(file.flush());
  EXPECT_EQ(dir.read("a.bin"), "abc");  // on the file before the close
  EXPECT_TRUE(file.close());
  EXPECT_FALSE(file.flush());  // closed

  IOFile never;
  EXPECT_FALSE(never.close());
  EXPECT_FALSE(never.flush());
}

TEST(AtomicFileWriter, ReplacesTheFileOnlyAtTheCommit) {
  for (const TemporaryKind& kind : kTemporaryKinds) {
    SCOPED_TRACE(kind.what);
    TemporaryKindScope scope(kind);
    TempDir dir;
    dir.write("p.dat", "old");
    const bool unnamed = !kind.unnamedRefused && makesUnnamedFiles(dir.path());
    AtomicFileWriter writer(widePath(dir.file("p.dat")));
    ASSERT_TRUE(writer.begin());
    ASSERT_TRUE(writer.write("new ", 4));
    ASSERT_TRUE(writer.write("bytes", 5));
    EXPECT_EQ(dir.read("p.dat"), "old");
    // The temporary file has no name, or sits beside the target under one of its own that
    // carries the process id.
    const std::string temporary = narrowOf(writer.getTemporaryPath());
    if (unnamed) {
      EXPECT_EQ(temporary, "");
      EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"p.dat"});
    } else {
      ASSERT_EQ(temporary.rfind(dir.path() + "/", 0), 0u) << temporary;
      const std::string name = temporary.substr(dir.path().size() + 1);
      EXPECT_TRUE(isTemporaryOf(name, getpid())) << name;
      EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"p.dat", name}));
    }
    ASSERT_TRUE(writer.commit());
    EXPECT_EQ(dir.read("p.dat"), "new bytes");
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"p.dat"});
    EXPECT_EQ(writer.getFailedStep(), nullptr);
    EXPECT_FALSE(writer.write("more", 4));  // a committed writer takes nothing more
  }
}

// A process killed in the middle of a save leaves the old file whole and, where the file system
// has unnamed files, nothing else; elsewhere its temporary file, which the next save of the file
// removes. A temporary file of a process that still runs, and names that are not ours, stay.
TEST(AtomicFileWriter, AKilledSaveLeavesNothingOnceTheFileIsSavedAgain) {
  for (const TemporaryKind& kind : kTemporaryKinds) {
    SCOPED_TRACE(kind.what);
    TemporaryKindScope scope(kind);
    TempDir dir;
    dir.write("p.dat", "old");
    const bool unnamed = !kind.unnamedRefused && makesUnnamedFiles(dir.path());
    const TavWString path = widePath(dir.file("p.dat"));
    const pid_t killed = fork();
    ASSERT_GE(killed, 0);
    if (killed == 0) {
      AtomicFileWriter writer(path);
      if (writer.begin() && writer.write("half of a save", 14)) std::raise(SIGKILL);
      std::_Exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(killed, &status, 0), killed);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(dir.read("p.dat"), "old");
    std::set<std::string> left = namesIn(dir.path());
    left.erase("p.dat");
    if (unnamed) {
      EXPECT_TRUE(left.empty()) << *left.begin();
    } else {
      ASSERT_EQ(left.size(), 1u);
      EXPECT_TRUE(isTemporaryOf(*left.begin(), killed)) << *left.begin();
    }

    const std::string live = ".p.dat." + std::to_string(getpid()) + ".AbCdEf";
    dir.write(live, "being written by a save that goes on");
    dir.write(".p.dat.Xq3kLm", "not named as ours");
    dir.write(".p.dat.12x.AbCdEf", "not named as ours either");
    dir.write(".q.dat." + std::to_string(killed) + ".AbCdEf", "another file's");
    AtomicFileWriter writer(path);
    ASSERT_TRUE(writer.begin());
    ASSERT_TRUE(writer.write("saved again", 11));
    ASSERT_TRUE(writer.commit());
    EXPECT_EQ(dir.read("p.dat"), "saved again");
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"p.dat", live, ".p.dat.Xq3kLm", ".p.dat.12x.AbCdEf",
                                                          ".q.dat." + std::to_string(killed) + ".AbCdEf"}));
    EXPECT_EQ(dir.read(live), "being written by a save that goes on");
  }
}

// The names a temporary file of "p.dat" may have, and what is not one.
TEST(TemporaryFile, OnlyProcessNamedTemporariesOfTheTargetAreRecognised) {
  struct Case {
    const char* name;
    pid_t pid;
  } cases[] = {{".p.dat.123.AbCdEf", 123},      {".p.dat.1.zzzzzz", 1},       {".p.dat.AbCdEf", 0},
               {".p.dat.123.AbCdE", 0},         {".p.dat.123.AbCdEfg", 0},    {".p.dat.12a.AbCdEf", 0},
               {".p.dat..AbCdEf", 0},           {".q.dat.123.AbCdEf", 0},     {"p.dat.123.AbCdEf", 0},
               {".p.dat.1234567890.AbCdEf", 0}, {".p.dat.123.AbCdEf.more", 0}};
  for (const Case& c : cases) EXPECT_EQ(temporaryNameProcess(c.name, "p.dat"), c.pid) << c.name;
}

TEST(AtomicFileWriter, AWriterDroppedWithoutACommitLeavesTheOldFile) {
  TempDir dir;
  dir.write("p.dat", "old");
  {
    AtomicFileWriter writer(widePath(dir.file("p.dat")));
    ASSERT_TRUE(writer.begin());
    ASSERT_TRUE(writer.write("half", 4));
  }
  EXPECT_EQ(dir.read("p.dat"), "old");
  EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"p.dat"});
}

TEST(AtomicFileWriter, RealFailuresAreLoggedAndKeepTheOldFile) {
  TempDir dir;
  {
    // No such folder: the temporary file cannot be opened.
    LogCapture log;
    AtomicFileWriter writer(widePath(dir.file("missing/p.dat")));
    EXPECT_FALSE(writer.begin());
    EXPECT_STREQ(writer.getFailedStep(), "open");
    EXPECT_FALSE(writer.write("x", 1));
    EXPECT_FALSE(writer.commit());
    EXPECT_TRUE(log.contains("ERROR: Files: could not save \"" + dir.file("missing/p.dat") + "\": the open of"))
        << log.stdOut();
    EXPECT_TRUE(log.contains("No such file or directory")) << log.stdOut();
  }
  {
    // The target is a folder with something in it: the rename fails.
    dir.write("p.dat/keep", "kept");
    LogCapture log;
    AtomicFileWriter writer(widePath(dir.file("p.dat")));
    ASSERT_TRUE(writer.begin());
    ASSERT_TRUE(writer.write("x", 1));
    EXPECT_FALSE(writer.commit());
    EXPECT_STREQ(writer.getFailedStep(), "rename");
    EXPECT_EQ(dir.read("p.dat/keep"), "kept");
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"p.dat"});
    EXPECT_TRUE(log.contains("the rename of")) << log.stdOut();
  }
}

// Two writers of one file at once (two games on one profile did this): neither touches the
// other's temporary file, both saves succeed, and the file is the complete text of the last one.
TEST(AtomicFileWriter, InterleavedWritersOfOneFileEachCommitTheirOwnCompleteFile) {
  TempDir dir;
  dir.write("p.dat", "old");
  const TavWString path = widePath(dir.file("p.dat"));
  struct Case {
    const char* what;
    bool firstCommitsFirst;
  } cases[] = {{"the first begun commits first", true}, {"the second begun commits first", false}};
  for (const TemporaryKind& kind : kTemporaryKinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      SCOPED_TRACE(kind.what);
      TemporaryKindScope scope(kind);
      AtomicFileWriter first(path), second(path);
      ASSERT_TRUE(first.begin());
      ASSERT_TRUE(second.begin());
      ASSERT_TRUE(first.write("first ", 6));
      ASSERT_TRUE(second.write("second ", 7));
      ASSERT_TRUE(first.write("writer", 6));
      ASSERT_TRUE(second.write("writer", 6));
      AtomicFileWriter& early = c.firstCommitsFirst ? first : second;
      AtomicFileWriter& late = c.firstCommitsFirst ? second : first;
      EXPECT_TRUE(early.commit());
      EXPECT_TRUE(late.commit());
      EXPECT_NE(narrowOf(first.getTemporaryPath()), narrowOf(second.getTemporaryPath()));
      EXPECT_EQ(dir.read("p.dat"), c.firstCommitsFirst ? "second writer" : "first writer");
      EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"p.dat"});
    }
  }
}

// Two processes saving one file in a loop: every save succeeds and, whenever both are stopped,
// the file holds one whole text of one of them, never a mix, a part or nothing.
TEST(AtomicFileWriter, TwoProcessesSavingOneFileNeverFailOrMixTheirTexts) {
  TempDir dir;
  const TavWString path = widePath(dir.file("p.dat"));
  const std::string texts[2] = {std::string(3000, 'a') + "end of a", std::string(5000, 'b') + "end of b"};
  pid_t children[2];
  for (int i = 0; i < 2; ++i) {
    children[i] = fork();
    ASSERT_GE(children[i], 0);
    if (children[i] == 0) {
      int failures = 0;
      for (int round = 0; round < 200; ++round) {
        AtomicFileWriter writer(path);
        if (!(writer.begin() && writer.write(texts[i].data(), texts[i].size()) && writer.commit())) ++failures;
      }
      std::_Exit(failures > 100 ? 100 : failures);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed saves";
  }
  const std::string bytes = dir.read("p.dat");
  EXPECT_TRUE(bytes == texts[0] || bytes == texts[1]) << bytes.size() << " bytes";
  EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"p.dat"});
}
