// The checked close and flush of the file layer, and AtomicFileWriter, which replaces a file only
// with a complete one.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <string>

#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/AtomicFile.h"
#include "engine/files/IOFile.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

TavWString wide(const std::string& s) { return TavWString(s.c_str()); }
bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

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
    if (!flushed.open(wide(flushedPath), kFileModeWrite)) failures |= 1;
    if (flushed.write(5, "hello") != 5u) failures |= 2;
    if (flushed.flush()) failures |= 4;
    IOFile closed;
    if (!closed.open(wide(closedPath), kFileModeWrite)) failures |= 8;
    if (closed.write(5, "hello") != 5u) failures |= 16;
    if (closed.close()) failures |= 32;
    if (closed.close()) failures |= 64;  // nothing left to close
    std::_Exit(failures);  // the bits of what went wrong (the limit also cuts the child's stderr)
  };
  EXPECT_EXIT(writeUnderLimit(), ::testing::ExitedWithCode(0), "");
}

TEST(CheckedFile, AGoodFileFlushesAndClosesTrue) {
  TempDir dir;
  IOFile file;
  ASSERT_TRUE(file.open(wide(dir.file("a.bin")), kFileModeWrite));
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
  TempDir dir;
  dir.write("p.dat", "old");
  AtomicFileWriter writer(wide(dir.file("p.dat")));
  ASSERT_TRUE(writer.begin());
  ASSERT_TRUE(writer.write("new ", 4));
  ASSERT_TRUE(writer.write("bytes", 5));
  EXPECT_EQ(dir.read("p.dat"), "old");
  EXPECT_TRUE(exists(dir.file("p.dat.tmp")));
  ASSERT_TRUE(writer.commit());
  EXPECT_EQ(dir.read("p.dat"), "new bytes");
  EXPECT_FALSE(exists(dir.file("p.dat.tmp")));
  EXPECT_EQ(writer.getFailedStep(), nullptr);
  EXPECT_FALSE(writer.write("more", 4));  // a committed writer takes nothing more
}

TEST(AtomicFileWriter, AWriterDroppedWithoutACommitLeavesTheOldFile) {
  TempDir dir;
  dir.write("p.dat", "old");
  {
    AtomicFileWriter writer(wide(dir.file("p.dat")));
    ASSERT_TRUE(writer.begin());
    ASSERT_TRUE(writer.write("half", 4));
  }
  EXPECT_EQ(dir.read("p.dat"), "old");
  EXPECT_FALSE(exists(dir.file("p.dat.tmp")));
}

TEST(AtomicFileWriter, RealFailuresAreLoggedAndKeepTheOldFile) {
  TempDir dir;
  {
    // No such folder: the temporary file cannot be opened.
    LogCapture log;
    AtomicFileWriter writer(wide(dir.file("missing/p.dat")));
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
    AtomicFileWriter writer(wide(dir.file("p.dat")));
    ASSERT_TRUE(writer.begin());
    ASSERT_TRUE(writer.write("x", 1));
    EXPECT_FALSE(writer.commit());
    EXPECT_STREQ(writer.getFailedStep(), "rename");
    EXPECT_EQ(dir.read("p.dat/keep"), "kept");
    EXPECT_FALSE(exists(dir.file("p.dat.tmp")));
    EXPECT_TRUE(log.contains("the rename of")) << log.stdOut();
  }
}
