/*
 * Runs the tool as a user would and checks its command line: usage and help text, the md5 command
 * and the classid command. Each test reads the exit code, the standard output and the error output
 * of a run separately. The codes asserted here are 0 for success, 1 when a named file could not be
 * read, and 2 for wrong usage.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/math/MD5.h"
#include "tests/support/TempDir.h"
#include "tests/tools/ToolRunner.h"

TEST(Tavtool, UnknownCommandOrNoneIsAUsageError) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"no-such-command"}}) {
    ToolResult r = runTavtool(args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("usage: tavtool"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("md5 FILE..."), std::string::npos) << r.err;  // commands are listed
    // Usage after a mistake goes to the error output only; asked for with help, it goes to
    // standard output with exit code 0.
    EXPECT_EQ(r.out, "");
  }
  ToolResult help = runTavtool({"help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("md5 FILE..."), std::string::npos);
}

TEST(Tavtool, Md5PrintsUpperCaseDigests) {
  TempDir dir;
  dir.write("abc.txt", "abc");
  dir.write("empty", "");
  std::string big(200000, '\0');
  // The multiplier alone would repeat every 256 bytes; the added i >> 8 shifts each run by one, so
  // byte 0 is 0 and byte 256 is 1.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 + (i >> 8));
  dir.write("big.bin", big);
  char bigHex[TavMD5::kHexSize];
  TavMD5::hexDigest(big.data(), big.size(), bigHex);

  ToolResult r = runTavtool({"md5", dir.file("abc.txt"), dir.file("empty"), dir.file("big.bin")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "900150983CD24FB0D6963F7D28E17F72  " + dir.file("abc.txt") + "\n" +
                       "D41D8CD98F00B204E9800998ECF8427E  " + dir.file("empty") + "\n" +
                       std::string(bigHex) + "  " + dir.file("big.bin") + "\n");
}

TEST(Tavtool, Md5ReportsUnreadableFilesAndGoesOn) {
  TempDir dir;
  dir.write("a", "a");
  // The missing file and the folder come before the readable one, so its digest shows that the run
  // carried on past both failures.
  ToolResult r = runTavtool({"md5", dir.file("missing"), dir.path(), dir.file("a")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "0CC175B9C0F1B6A831C399E269772661  " + dir.file("a") + "\n");
  EXPECT_NE(r.err.find(dir.file("missing")), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(dir.path()), std::string::npos) << r.err;

  ToolResult bare = runTavtool({"md5"});
  EXPECT_EQ(bare.exitCode, 2);
  EXPECT_NE(bare.err.find("usage: tavtool md5"), std::string::npos);
}

TEST(Tavtool, ClassIdPrintsTheEngineHashOfEachName) {
  // 'a' = 97; "ab" = 97 * 31 + 98.
  ToolResult r = runTavtool({"classid", "a", "ab"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "0x00000061  97  a\n0x00000C21  3105  ab\n");
  EXPECT_EQ(runTavtool({"classid"}).exitCode, 2);
}
