// The checked close and flush of the file layer, and AtomicFileWriter, which replaces a file only
// with a complete one, and only a regular file: a link to one is written through, any other node
// at the name is refused and stays, also one put there while the file is written.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/AtomicFile.h"
#include "engine/files/IOFile.h"
#include "engine/files/OutputTarget.h"
#include "engine/files/TemporaryFile.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/support/FileNodes.h"

namespace {

TavWString widePath(const std::string& s) { return TavWString(s.c_str()); }
std::string narrowOf(const TavWString& s) { return TavWStringToChar(s).c_str(); }

// The names in a folder as a set, "." and ".." left out.
std::set<std::string> nameSet(const std::string& folder) {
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

// Whether name is ".BASE.PID.XXXXXX" for pid.
bool isTemporaryOf(const std::string& name, pid_t pid, const std::string& base = "p.dat") {
  const std::string prefix = "." + base + "." + std::to_string(pid) + ".";
  return name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0;
}

// The lines a capture's standard output holds, each ended by one line end (the log's blank lines
// left out).
std::string loggedLines(const LogCapture& log) {
  std::string lines;
  const std::string out = log.stdOut();
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    if (end > start) lines += out.substr(start, end - start) + "\n";
    start = end + 1;
  }
  return lines;
}

// A socket bound to path, open until the object goes.
class BoundSocket {
public:
  explicit BoundSocket(const std::string& path) {
    m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (m_fd < 0 || path.size() >= sizeof address.sun_path) return;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    m_bound = ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~BoundSocket() {
    if (m_fd >= 0) ::close(m_fd);
  }
  BoundSocket(const BoundSocket&) = delete;
  BoundSocket& operator=(const BoundSocket&) = delete;
  bool bound() const { return m_bound; }

private:
  int m_fd = -1;
  bool m_bound = false;
};

// Makes the node a case names at path ("FIFO", "socket", "folder", "device", "file"; "link:X" a
// link to X); sockets live in sockets. Whether it was made (a device needs the right to make one).
bool makeNode(const std::string& path, const std::string& kind, std::vector<std::unique_ptr<BoundSocket>>& sockets) {
  if (kind.rfind("link:", 0) == 0) return ::symlink(kind.substr(5).c_str(), path.c_str()) == 0;
  if (kind == "FIFO") return ::mkfifo(path.c_str(), 0600) == 0;
  if (kind == "folder") return ::mkdir(path.c_str(), 0700) == 0;
  if (kind == "device") return ::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;  // as /dev/null
  if (kind == "socket") {
    sockets.push_back(std::make_unique<BoundSocket>(path));
    return sockets.back()->bound();
  }
  return false;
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
      EXPECT_EQ(nameSet(dir.path()), std::set<std::string>{"p.dat"});
    } else {
      ASSERT_EQ(temporary.rfind(dir.path() + "/", 0), 0u) << temporary;
      const std::string name = temporary.substr(dir.path().size() + 1);
      EXPECT_TRUE(isTemporaryOf(name, getpid())) << name;
      EXPECT_EQ(nameSet(dir.path()), (std::set<std::string>{"p.dat", name}));
    }
    ASSERT_TRUE(writer.commit());
    EXPECT_EQ(dir.read("p.dat"), "new bytes");
    EXPECT_EQ(nameSet(dir.path()), std::set<std::string>{"p.dat"});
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
    std::set<std::string> left = nameSet(dir.path());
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
    EXPECT_EQ(nameSet(dir.path()), (std::set<std::string>{"p.dat", live, ".p.dat.Xq3kLm", ".p.dat.12x.AbCdEf",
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
  EXPECT_EQ(nameSet(dir.path()), std::set<std::string>{"p.dat"});
}

// A failed step is logged with the file, the step and what it tried, and says that the old file
// is kept only where there is one: a first run's failed save keeps nothing.
TEST(AtomicFileWriter, RealFailuresAreLoggedAndClaimAKeptFileOnlyWhereThereIsOne) {
  TempDir dir;
  {
    // No such folder: the temporary file cannot be opened, and there is no old file.
    LogCapture log;
    AtomicFileWriter writer(widePath(dir.file("missing/p.dat")));
    EXPECT_FALSE(writer.begin());
    EXPECT_STREQ(writer.getFailedStep(), "open");
    EXPECT_FALSE(writer.write("x", 1));
    EXPECT_FALSE(writer.commit());
    EXPECT_TRUE(log.contains("ERROR: Files: could not save \"" + dir.file("missing/p.dat") + "\": the open of"))
        << log.stdOut();
    EXPECT_TRUE(log.contains("No such file or directory); there is no old file to keep\n")) << log.stdOut();
    EXPECT_FALSE(log.contains("kept")) << log.stdOut();
  }
  struct Case {
    const char* what;
    const char* old;  // the file at the name before; null: none
    FileOperation operation;
    const char* step;
    const char* ending;  // how the line ends
  } cases[] = {
      {"a folder that may not be written, a first run", nullptr, FileOperation::OpenUnnamed, "open",
       "; there is no old file to keep\n"},
      {"a folder that may not be written, a saved file", "old", FileOperation::OpenUnnamed, "open",
       "; the old file is kept\n"},
      {"a full disk, a first run", nullptr, FileOperation::Write, "write", "; there is no old file to keep\n"},
      {"a failed rename, a saved file", "old", FileOperation::Rename, "rename", "; the old file is kept\n"},
  };
  static FileOperation s_failed;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(dir.file("p.dat").c_str());
    if (c.old) dir.write("p.dat", c.old);
    s_failed = c.operation;
    // The unnamed file is refused as a read-only folder refuses it; so is the named one then.
    setFileFaultHook([](FileOperation operation, const TavWString&) {
      const bool open = s_failed == FileOperation::OpenUnnamed &&
                        (operation == FileOperation::OpenUnnamed || operation == FileOperation::OpenForWriting);
      if (!open && operation != s_failed) return false;
      errno = s_failed == FileOperation::Write ? ENOSPC : s_failed == FileOperation::Rename ? EIO : EACCES;
      return true;
    });
    LogCapture log;
    AtomicFileWriter writer(widePath(dir.file("p.dat")));
    const bool saved = writer.begin() && writer.write("new", 3) && writer.commit();
    setFileFaultHook(nullptr);
    EXPECT_FALSE(saved);
    EXPECT_STREQ(writer.getFailedStep(), c.step);
    const std::string said = loggedLines(log);
    EXPECT_EQ(said.find("ERROR"), said.rfind("ERROR")) << said;
    EXPECT_EQ(said.rfind("ERROR: Files: could not save \"" + dir.file("p.dat") + "\": the " + c.step + " of ", 0), 0u)
        << said;
    ASSERT_GE(said.size(), std::strlen(c.ending));
    EXPECT_EQ(said.substr(said.size() - std::strlen(c.ending)), c.ending) << said;
    EXPECT_EQ(nameSet(dir.path()), c.old ? std::set<std::string>{"p.dat"} : std::set<std::string>{});
    if (c.old) {
      EXPECT_EQ(dir.read("p.dat"), c.old);
    }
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
      EXPECT_EQ(nameSet(dir.path()), std::set<std::string>{"p.dat"});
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
  EXPECT_EQ(nameSet(dir.path()), std::set<std::string>{"p.dat"});
}

// Every node at the name that is no regular file, and every link that does not lead to one, is
// refused at the begin: the step "target", one ERROR line saying what stands there, the node as
// it was (a link still leading where it led), nothing written into a FIFO, no file made anywhere.
TEST(AtomicFileWriter, ANodeThatIsNoRegularFileIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* node;  // what makeNode makes at "p.dat"
    const char* kind;  // what lstat says of it afterwards
    const char* said;  // what the line says it is
  } cases[] = {
      {"FIFO", "FIFO", "it is a FIFO, not a regular file"},
      {"socket", "socket", "it is a socket, not a regular file"},
      {"folder", "folder", "it is a folder, not a regular file"},
      {"device", "device", "it is a device, not a regular file"},
      {"link:fifo", "link", "it is a link to a FIFO, not a regular file"},
      {"link:socket", "link", "it is a link to a socket, not a regular file"},
      {"link:folder", "link", "it is a link to a folder, not a regular file"},
      {"link:/dev/null", "link", "it is a link to a device, not a regular file"},
      {"link:nothing-here", "link", "it is a link to nothing, not a regular file"},
      {"link:p.dat", "link",
       "it is a link that cannot be followed (Too many levels of symbolic links), not a regular file"},
      {"link:loop", "link",
       "it is a link that cannot be followed (Too many levels of symbolic links), not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node);
    TempDir dir;
    std::vector<std::unique_ptr<BoundSocket>> sockets;
    ASSERT_TRUE(makeNode(dir.file("fifo"), "FIFO", sockets));
    ASSERT_TRUE(makeNode(dir.file("socket"), "socket", sockets));
    ASSERT_TRUE(makeNode(dir.file("folder"), "folder", sockets));
    ASSERT_TRUE(makeNode(dir.file("loop"), "link:p.dat", sockets));
    if (!makeNode(dir.file("p.dat"), c.node, sockets)) {
      ASSERT_STREQ(c.node, "device") << std::strerror(errno);
      continue;  // no right to make a device here: its link case covers the kind
    }
    const std::set<std::string> before = nameSet(dir.path());
    const int reader = ::open(dir.file("fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    LogCapture log;
    AtomicFileWriter writer(widePath(dir.file("p.dat")));
    EXPECT_FALSE(writer.begin());
    EXPECT_STREQ(writer.getFailedStep(), "target");
    EXPECT_FALSE(writer.write("new", 3));
    EXPECT_FALSE(writer.commit());
    EXPECT_EQ(loggedLines(log), "ERROR: Files: could not save \"" + dir.file("p.dat") + "\": " + c.said +
                                    "; it is left as it is, and nothing was written\n");
    EXPECT_EQ(nodeKind(dir.file("p.dat")), c.kind);
    if (std::string(c.node).rfind("link:", 0) == 0) {
      EXPECT_EQ(linkTarget(dir.file("p.dat")), c.node + 5);
    }
    char byte;
    EXPECT_LE(::read(reader, &byte, 1), 0) << "bytes were written into the FIFO";
    ::close(reader);
    EXPECT_EQ(nameSet(dir.path()), before);
    EXPECT_EQ(nameSet(dir.file("folder")), std::set<std::string>{});
  }
}

// A link to a regular file (in another folder, through a second link too) is written through:
// the links stay as they were, the file they lead to takes the new bytes, and the temporary file
// is made beside that file, never beside the link.
TEST(AtomicFileWriter, ALinkToARegularFileIsWrittenThroughAndStays) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // at, to (the last leads to the file)
  } cases[] = {
      {"one link", {{"profile/p.dat", "../elsewhere/kept.dat"}}},
      {"two links", {{"profile/p.dat", "../profile/hop"}, {"profile/hop", "../elsewhere/kept.dat"}}},
  };
  for (const TemporaryKind& temporary : kTemporaryKinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", " + temporary.what);
      TemporaryKindScope scope(temporary);
      TempDir dir;
      dir.write("elsewhere/kept.dat", "old");
      dir.mkdirs("profile");
      for (const auto& link : c.links) ASSERT_EQ(::symlink(link.second.c_str(), dir.file(link.first).c_str()), 0);
      const std::set<std::string> profileBefore = nameSet(dir.file("profile"));
      AtomicFileWriter writer(widePath(dir.file("profile/p.dat")));
      ASSERT_TRUE(writer.begin());
      ASSERT_TRUE(writer.write("new bytes", 9));
      char real[PATH_MAX];
      ASSERT_NE(::realpath(dir.file("elsewhere/kept.dat").c_str(), real), nullptr);
      EXPECT_EQ(narrowOf(writer.getTargetPath()), real);
      const std::string temporaryPath = narrowOf(writer.getTemporaryPath());
      if (!temporaryPath.empty()) {
        EXPECT_EQ(temporaryPath.rfind(std::string(real, std::strrchr(real, '/') + 1), 0), 0u) << temporaryPath;
        EXPECT_TRUE(isTemporaryOf(temporaryPath.substr(temporaryPath.rfind('/') + 1), getpid(), "kept.dat"))
            << temporaryPath;
      }
      EXPECT_EQ(nameSet(dir.file("profile")), profileBefore);
      EXPECT_EQ(dir.read("elsewhere/kept.dat"), "old");
      ASSERT_TRUE(writer.commit());
      EXPECT_EQ(dir.read("elsewhere/kept.dat"), "new bytes");
      EXPECT_EQ(nameSet(dir.file("elsewhere")), std::set<std::string>{"kept.dat"});
      EXPECT_EQ(nameSet(dir.file("profile")), profileBefore);
      for (const auto& link : c.links) {
        EXPECT_EQ(nodeKind(dir.file(link.first)), "link") << link.first;
        EXPECT_EQ(linkTarget(dir.file(link.first)), link.second) << link.first;
      }
    }
  }
}

// The temporary files killed saves left beside the file a link leads to go as those beside the
// profile go: at the profile folder's claim (removeLeftovers) and at each begin, those of ended
// processes; those of a live process and names not ours stay.
TEST(AtomicFileWriter, LeftoversBesideTheFileALinkLeadsToAreRemovedAsThoseBesideTheLink) {
  pid_t ended = fork();
  if (ended == 0) _exit(0);
  ASSERT_GT(ended, 0);
  waitpid(ended, nullptr, 0);
  const std::string stale = ".kept.dat." + std::to_string(ended) + ".AbCdEf";
  const std::string live = ".kept.dat." + std::to_string(getpid()) + ".AbCdEf";
  struct Case {
    const char* what;
    std::function<void(const TavWString&)> clean;
    const char* earlier;  // a name of an earlier version, removed only by removeLeftovers
    bool earlierRemoved;
  } cases[] = {
      {"the folder's claim", [](const TavWString& path) { AtomicFileWriter::removeLeftovers(path); },
       ".kept.dat.Xq3kLm", true},
      {"a save",
       [](const TavWString& path) {
         AtomicFileWriter writer(path);
         ASSERT_TRUE(writer.begin());
         ASSERT_TRUE(writer.write("saved", 5));
         ASSERT_TRUE(writer.commit());
       },
       ".kept.dat.Xq3kLm", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("elsewhere/kept.dat", "old");
    dir.write("elsewhere/" + stale, "left by a killed save");
    dir.write("elsewhere/" + live, "being written by a save that goes on");
    dir.write("elsewhere/" + std::string(c.earlier), "an earlier version's");
    dir.write("elsewhere/.other.dat." + std::to_string(ended) + ".AbCdEf", "another file's");
    dir.mkdirs("profile");
    ASSERT_EQ(::symlink("../elsewhere/kept.dat", dir.file("profile/p.dat").c_str()), 0);
    c.clean(widePath(dir.file("profile/p.dat")));
    std::set<std::string> expected = {"kept.dat", live, ".other.dat." + std::to_string(ended) + ".AbCdEf"};
    if (!c.earlierRemoved) expected.insert(c.earlier);
    EXPECT_EQ(nameSet(dir.file("elsewhere")), expected);
    EXPECT_EQ(nodeKind(dir.file("profile/p.dat")), "link");
  }
}

namespace {

// What the rename check's hook puts at the name it is asked about, once.
std::string g_nodeAtRename;
std::string g_checkedAtRename;
std::vector<std::unique_ptr<BoundSocket>> g_socketsAtRename;
void putNodeAtRename(const std::string& path) {
  g_checkedAtRename = path;
  if (g_nodeAtRename.empty()) return;
  ::unlink(path.c_str());
  makeNode(path, g_nodeAtRename, g_socketsAtRename);
  g_nodeAtRename.clear();
}

}  // namespace

// A node put in the file's place between the last write and the rename (by the check's own test
// hook: no race) is found just before the rename: the commit fails with the step "target", one
// ERROR line, the node stays as it was put, and the temporary file is gone. Through a link the
// file it leads to is looked at.
TEST(AtomicFileWriter, ANodePutInTheFilesPlaceWhileItIsWrittenIsNotReplaced) {
  struct Case {
    const char* node;
    const char* kind;
    const char* said;
  } cases[] = {
      {"FIFO", "FIFO", "a FIFO"},
      {"socket", "socket", "a socket"},
      {"folder", "folder", "a folder"},
      {"link:elsewhere", "link", "a link"},
  };
  struct Way {
    const char* what;
    bool throughLink;  // the name is a link to "kept.dat"
    bool oldFile;      // a file is there at the begin
  } ways[] = {{"over a file", false, true}, {"a new file", false, false}, {"through a link", true, true}};
  setRenameCheckHook(&putNodeAtRename);
  for (const TemporaryKind& temporary : kTemporaryKinds) {
    for (const Way& way : ways) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.node) + ", " + way.what + ", " + temporary.what);
        TemporaryKindScope scope(temporary);
        TempDir dir;
        const std::string replaced = dir.file(way.throughLink ? "kept.dat" : "p.dat");
        if (way.oldFile) dir.write(way.throughLink ? "kept.dat" : "p.dat", "old");
        if (way.throughLink) {
          ASSERT_EQ(::symlink("kept.dat", dir.file("p.dat").c_str()), 0);
        }
        AtomicFileWriter writer(widePath(dir.file("p.dat")));
        ASSERT_TRUE(writer.begin());
        ASSERT_TRUE(writer.write("new", 3));
        g_nodeAtRename = c.node;
        LogCapture log;
        EXPECT_FALSE(writer.commit());
        g_nodeAtRename.clear();
        char real[PATH_MAX];
        ASSERT_NE(::realpath(dir.path().c_str(), real), nullptr);
        const std::string checked = way.throughLink ? std::string(real) + "/kept.dat" : replaced;
        EXPECT_EQ(g_checkedAtRename, checked);
        EXPECT_STREQ(writer.getFailedStep(), "target");
        EXPECT_EQ(loggedLines(log), "ERROR: Files: could not save \"" + dir.file("p.dat") +
                                        "\": just before the rename, \"" + checked + "\" was " + c.said +
                                        ", not a regular file; it is left as it is, and the new file was removed\n");
        EXPECT_EQ(nodeKind(replaced), c.kind);
        std::set<std::string> expected = {"kept.dat", "p.dat"};
        if (!way.throughLink) expected.erase("kept.dat");
        EXPECT_EQ(nameSet(dir.path()), expected);
        if (way.throughLink) {
          EXPECT_EQ(nodeKind(dir.file("p.dat")), "link");
        }
        g_socketsAtRename.clear();
      }
    }
  }
  setRenameCheckHook(nullptr);
  g_checkedAtRename.clear();
}
