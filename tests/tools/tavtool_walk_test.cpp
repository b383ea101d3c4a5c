// What a data folder holds never stops a tavtool command that walks it. An entry the walk cannot
// follow (a link to itself, a loop of links, a link to a folder that holds it, a link to nothing,
// a folder that cannot be read) is a fault of "check", named with its path, and exit code 1; the
// other commands (string, texcache through the engine's own listing, efs pack) leave it out with
// one warning line and go on. A link into a loop of folders is never followed: two of them in one
// folder would have a walk list the same folders without end.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/tools/ToolRunner.h"

namespace {
namespace walk_cases {

// A data folder without an archive: a package and a string table the "string" command answers
// from.
void writeWalkData(const TempDir& dir) {
  dir.write("data/Pack/a.txt", "plain bytes");
  dir.write("data/txt/base.str", "<S><T><E id=\"greeting\" text=\"Hello\"/></T></S>");
  dir.mkdirs("cache");
}

// The lines of a text, sorted: the faults "check" prints, compared as a whole.
std::vector<std::string> sortedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

struct Entry {
  const char* path;    // below the data folder
  const char* target;  // what the link holds
};
struct Skipped {
  const char* path;  // below the data folder, as the lines name it
  const char* cause;
};
struct WalkCase {
  const char* what;
  std::vector<Entry> links;
  std::vector<Skipped> skipped;
  bool intoLoop;  // the engine's own listing meets a link to a folder that holds it
};

const char* const kCannotFollow = "is a link that cannot be followed: Too many levels of symbolic links";
const char* const kIntoLoop = "is a link to a folder that holds it (a loop of folders)";

const WalkCase kWalkCases[] = {
    {"a link to itself", {{"Pack/self", "self"}}, {{"Pack/self", kCannotFollow}}, false},
    {"a loop of links", {{"Pack/la", "lb"}, {"Pack/lb", "la"}}, {{"Pack/la", kCannotFollow}, {"Pack/lb", kCannotFollow}}, false},
    {"a link to nothing", {{"Pack/gone", "nowhere"}}, {{"Pack/gone", "is a link to nothing"}}, false},
    {"a link to the data folder", {{"Pack/up", ".."}}, {{"Pack/up", kIntoLoop}}, true},
    // Two of them in one folder: a walk that followed them would list 2^depth copies.
    {"two links into a loop of folders", {{"Pack/up", ".."}, {"Pack/here", "."}}, {{"Pack/here", kIntoLoop}, {"Pack/up", kIntoLoop}}, true},
    {"a link into a loop in a sub folder", {{"txt/deep/down", "../.."}}, {{"txt/deep/down", kIntoLoop}}, true},
    // Above the data folder: the walk never passed it, but following it leads back to the data.
    {"a link to the folder that holds the data folder", {{"Pack/above", "../.."}}, {{"Pack/above", kIntoLoop}}, true},
};

class TavtoolWalk : public ::testing::Test {
protected:
  void SetUp() override {
    writeWalkData(dir);
    limits.seconds = 120;
    const ToolResult clean = runTavtool({"check", dir.file("data")}, limits);
    ASSERT_EQ(clean.exitCode, 1) << clean.err;  // the folder holds no game: faults of its own
    cleanFaults = sortedLines(clean.out);
    ASSERT_FALSE(cleanFaults.empty());
  }

  TempDir dir;
  ToolLimits limits;  // a walk that does not end fails instead of hanging the test
  std::vector<std::string> cleanFaults;
};

// check: exactly the faults of the clean folder and one more per entry it could not follow; the
// other walks: their output as on a clean folder and one warning line per entry.
TEST_F(TavtoolWalk, AnEntryTheWalkCannotFollowIsNamedAndTheWalkGoesOn) {
  for (const WalkCase& c : kWalkCases) {
    SCOPED_TRACE(c.what);
    TempDir other;
    writeWalkData(other);
    for (const Entry& link : c.links) {
      const std::string path = other.file("data/" + std::string(link.path));
      other.mkdirs(path.substr(other.path().size() + 1, path.rfind('/') - other.path().size() - 1));
      ASSERT_EQ(symlink(link.target, path.c_str()), 0) << path;
    }

    const ToolResult check = runTavtool({"check", other.file("data")}, limits);
    EXPECT_EQ(check.exitCode, 1) << check.err;
    std::vector<std::string> expected;
    for (const std::string& line : cleanFaults) {
      const std::string oldFolder = dir.file("data");
      expected.push_back(line.compare(0, oldFolder.size(), oldFolder) == 0 ? other.file("data") + line.substr(oldFolder.size())
                                                                           : line);
    }
    for (const Skipped& s : c.skipped) expected.push_back(std::string(s.path) + ":0: " + s.cause);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sortedLines(check.out), expected);

    const ToolResult string = runTavtool({"string", other.file("data"), "greeting"}, limits);
    EXPECT_EQ(string.exitCode, 0) << string.err;
    EXPECT_EQ(string.out, "Hello\n");
    std::string warnings;
    for (const Skipped& s : c.skipped) warnings += "tavtool string: WARNING: skipped " + std::string(s.path) + ": " + s.cause + "\n";
    EXPECT_EQ(string.err, warnings);

    // The texture cache walks the folder through the engine's own listing, as the game does.
    const ToolResult texcache = runTavtool({"texcache", other.file("data"), other.file("cache")}, limits);
    EXPECT_EQ(texcache.exitCode, 0) << texcache.err;
    EXPECT_EQ(texcache.out, "0 cache files written to " + other.file("cache") + "/ (0 there already)\n");
    std::string engineWarnings;
    if (c.intoLoop) {
      for (const Skipped& s : c.skipped) {
        engineWarnings += "tavtool texcache: WARNING: Files: skipped the folder \"" + other.file("data/" + std::string(s.path)) +
                          "\": it is a link to a folder that holds it\n";
      }
    }
    EXPECT_EQ(texcache.err, engineWarnings);

    // Packing follows links too (one that cannot be followed fails the packing, as before); a
    // link into a loop of folders is left out of the archive with a warning.
    if (c.intoLoop) {
      const ToolResult pack = runTavtool({"efs", "pack", other.file("data"), other.file("out.efs")}, limits);
      EXPECT_EQ(pack.exitCode, 0) << pack.err;
      std::vector<std::string> packWarnings;
      for (const Skipped& s : c.skipped) {
        packWarnings.push_back("tavtool efs: skipped " + other.file("data/" + std::string(s.path)) +
                               ": a link to a folder that holds it (a loop of folders)");
      }
      std::sort(packWarnings.begin(), packWarnings.end());
      EXPECT_EQ(sortedLines(pack.err), packWarnings);
      EXPECT_EQ(runTavtool({"efs", "list", other.file("out.efs")}).out, "Pack/a.txt\ntxt/base.str\n");
    }
  }
}

// A folder that cannot be read is named by check and left out by the other walks. Root reads
// every folder, so the case cannot be made there.
TEST_F(TavtoolWalk, AFolderThatCannotBeReadIsNamedAndTheWalkGoesOn) {
  if (geteuid() == 0) GTEST_SKIP() << "run as root, which reads every folder: no folder can be made unreadable";
  dir.write("data/Pack/locked/inside.txt", "hidden");
  ASSERT_EQ(chmod(dir.file("data/Pack/locked").c_str(), 0), 0);
  const ToolResult check = runTavtool({"check", dir.file("data")}, limits);
  const ToolResult string = runTavtool({"string", dir.file("data"), "greeting"}, limits);
  ASSERT_EQ(chmod(dir.file("data/Pack/locked").c_str(), 0700), 0);  // so that the folder can be removed
  EXPECT_EQ(check.exitCode, 1) << check.err;
  std::vector<std::string> expected = cleanFaults;
  expected.push_back("Pack/locked:0: cannot be listed: Permission denied");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sortedLines(check.out), expected);
  EXPECT_EQ(string.exitCode, 0) << string.err;
  EXPECT_EQ(string.out, "Hello\n");
  EXPECT_EQ(string.err, "tavtool string: WARNING: skipped Pack/locked: cannot be listed: Permission denied\n");
}

}  // namespace walk_cases
}  // namespace
