// tavtool's commands that read a data folder the way the game does: cat and string.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "tests/support/TempDir.h"
#include "tests/tools/ToolRunner.h"

namespace {

// A data folder without an archive: the native files are what the game loads.
void writeDataFolder(TempDir& dir) {
  dir.write("data/Pack/a.txt", "plain bytes");
  dir.write("data/Pack/doc.xml", "<TAV><Item id=\"x\"/></TAV>");
  dir.write("data/txt/base.str", "<S><T><E id=\"greeting\" text=\"Hello\\nthere\"/></T></S>");
}

}  // namespace

TEST(TavtoolData, CatPrintsResourceBytesWithOrWithoutTheTrailingSlash) {
  TempDir dir;
  writeDataFolder(dir);
  for (const std::string& folder : {dir.file("data"), dir.file("data") + "/"}) {
    ToolResult cat = runTavtool({"cat", folder, "Pack/a.txt"});
    EXPECT_EQ(cat.exitCode, 0) << folder << ": " << cat.err;
    EXPECT_EQ(cat.out, "plain bytes") << folder;
  }
  // An XML resource prints its text without the terminating zero the engine keeps.
  ToolResult xml = runTavtool({"cat", dir.file("data"), "Pack/doc.xml"});
  EXPECT_EQ(xml.exitCode, 0) << xml.err;
  EXPECT_EQ(xml.out, "<TAV><Item id=\"x\"/></TAV>");
  // "-v" may come anywhere after the command and lets the engine's log lines through.
  ToolResult verbose = runTavtool({"cat", "-v", dir.file("data"), "Pack/a.txt"});
  EXPECT_EQ(verbose.exitCode, 0) << verbose.err;
  EXPECT_EQ(verbose.out, "plain bytes");
  EXPECT_NE(verbose.err, "");
  ToolResult quiet = runTavtool({"cat", dir.file("data"), "Pack/a.txt"});
  EXPECT_EQ(quiet.err, "");
}

TEST(TavtoolData, CatRefusesMissingResourcesAndBadArguments) {
  TempDir dir;
  writeDataFolder(dir);
  ToolResult missing = runTavtool({"cat", dir.file("data"), "Pack/none.txt"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("is not a resource"), std::string::npos) << missing.err;
  ToolResult noPackage = runTavtool({"cat", dir.file("data"), "a.txt"});
  EXPECT_EQ(noPackage.exitCode, 1);
  EXPECT_NE(noPackage.err.find("names no package"), std::string::npos) << noPackage.err;
  EXPECT_EQ(runTavtool({"cat", dir.file("data")}).exitCode, 2);
  EXPECT_EQ(runTavtool({"cat", dir.file("data"), "Pack/a.txt", "extra"}).exitCode, 2);
}

TEST(TavtoolData, StringPrintsTheTextOrSaysNoTableHoldsTheKey) {
  TempDir dir;
  writeDataFolder(dir);
  ToolResult found = runTavtool({"string", dir.file("data"), "greeting"});
  EXPECT_EQ(found.exitCode, 0) << found.err;
  EXPECT_EQ(found.out, "Hello\nthere\n");
  ToolResult missing = runTavtool({"string", dir.file("data"), "absent", "-v"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("no string table of " + dir.file("data") + " holds the key \"absent\""), std::string::npos)
      << missing.err;
  EXPECT_EQ(runTavtool({"string", "-v", dir.file("data")}).exitCode, 2);
}

// A FIFO in a package folder is skipped (with a log line under -v) instead of blocking the
// package load in its open; the other files of the package still print.
TEST(TavtoolData, CatSkipsAFifoInThePackage) {
  TempDir dir;
  writeDataFolder(dir);
  ASSERT_EQ(mkfifo(dir.file("data/Pack/b.txt").c_str(), 0600), 0);
  ToolLimits bounded;
  bounded.seconds = 60;
  ToolResult cat = runTavtool({"cat", "-v", dir.file("data"), "Pack/a.txt"}, bounded);
  EXPECT_EQ(cat.exitCode, 0) << cat.err;
  EXPECT_EQ(cat.out, "plain bytes");
  EXPECT_NE(cat.err.find("b.txt\": not a regular file"), std::string::npos) << cat.err;
}
