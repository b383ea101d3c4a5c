// tavtool's resource commands on the sample data folder: they run the built tool, which the
// sample data build needs anyway, so it is built before this test program.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

#include <gtest/gtest.h>

namespace {

struct ToolRun {
  int exitCode;
  std::string out;
};

ToolRun tavtool(const std::string& arguments) {
  std::string command = std::string(TAV_BINARY_DIR "/tools/tavtool/tavtool ") + arguments + " 2>/dev/null";
  ToolRun run{-1, std::string()};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0) run.out.append(buffer, got);
  int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

const std::string kData = TAV_SOURCE_DIR "/data";

}  // namespace

TEST(ResourceToolTest, CatPrintsResourcesAsTheGameLoadsThem) {
  struct Case {
    const char* resID;
    int exitCode;
    const char* begins;  // the first bytes printed
  } cases[] = {
      {"Common/version.txt", 0, "Lantern Hollow sample data 1\n"},
      {"Common/settings.xml", 0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TAV>\n  <Settings id=\"defaults\""},
      {"Sample/secret.xml", 0, "<?xml"},                                   // archive member, deciphered
      {"sample\\NOTES.TXT", 0, "US notes of the sample package.\n"},       // language folder wins
      {"Sample/missing.txt", 1, ""},
      {"nopackage", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resID);
    ToolRun run = tavtool("cat " + kData + " '" + c.resID + "'");
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.out.substr(0, std::string(c.begins).size()), c.begins);
  }
  // The engine's terminating zero after XML text is not printed.
  ToolRun xml = tavtool("cat " + kData + " Common/colours.xml");
  ASSERT_FALSE(xml.out.empty());
  EXPECT_EQ(xml.out.find('\0'), std::string::npos);
  EXPECT_EQ(tavtool("cat " + kData).exitCode, 2);
}

TEST(ResourceToolTest, StringPrintsTheTextOrFailsForAMissingKey) {
  ToolRun hint = tavtool("string " + kData + " HINT_FIRST");
  EXPECT_EQ(hint.exitCode, 0);
  EXPECT_EQ(hint.out, "Look closely.\nSomething is hidden\nin every room.\n");
  ToolRun quit = tavtool("string " + kData + " MENU_QUIT");
  EXPECT_EQ(quit.out, "Quit\n");
  ToolRun missing = tavtool("string " + kData + " NO_SUCH_KEY");
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.out, "");  // the reason goes to stderr
}

// tavtool texcache writes the decoded-texture cache files of the sample pictures, once.
TEST(ResourceToolTest, TexcacheWritesOneCacheFilePerPicture) {
  char folder[] = "/tmp/tavtool-texcache-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  ToolRun first = tavtool("texcache " + kData + " " + folder + " Common/Samples");
  EXPECT_EQ(first.exitCode, 0);
  EXPECT_EQ(first.out.rfind("5 cache files written", 0), 0u) << first.out;
  // Again over the same pictures: all found in the cache (other folders hold other pictures).
  ToolRun second = tavtool("texcache " + kData + " " + folder + " Common/Samples");
  EXPECT_EQ(second.out.rfind("0 cache files written", 0), 0u) << second.out;
  EXPECT_EQ(tavtool("texcache " + kData).exitCode, 2);
  std::system((std::string("rm -rf ") + folder).c_str());
}
