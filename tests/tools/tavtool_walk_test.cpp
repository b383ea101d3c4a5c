// What a data folder holds never stops a tavtool command that walks it, and every walk keeps one
// rule (engine/files/FolderWalk.h). An entry the walk cannot follow (a link to itself, a loop of
// links, a link to a folder that holds it or holds the data folder, a link to nothing, a folder
// that cannot be read) is named once, on the entry itself: a fault of "check" (exit code 1); one
// warning line of every other command, which goes on (string, texcache and cat through the
// engine's own listing, efs pack, which packs the rest and counts what it left out in its last
// line), and so is an entry whose path is longer than the system takes. A link
// into a loop of folders is never followed: two of them in one folder would have a walk list the
// same folders without end.
#include <gtest/gtest.h>

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/DeepFolders.h"
#include "tests/support/TempDir.h"
#include "tests/tools/ToolRunner.h"

namespace {
namespace walk_cases {

// A data folder without an archive: a package, a font description in the package "Common" that
// check loads through the engine, and a string table the "string" command answers from; the
// cache folder and the folder the archive is packed into open to an unprivileged run too.
void writeWalkData(const TempDir& dir) {
  dir.write("data/Pack/a.txt", "plain bytes");
  dir.write("data/Common/Fonts/fonts.font", "<TAV><Fonts/></TAV>\n");
  dir.write("data/txt/base.str", "<S><T><E id=\"greeting\" text=\"Hello\"/></T></S>");
  dir.mkdirs("data/txt/deep");  // where a case puts its link
  dir.mkdirs("cache");
  dir.mkdirs("packed");
  chmod(dir.path().c_str(), 0755);
  chmod(dir.file("cache").c_str(), 0777);
  chmod(dir.file("packed").c_str(), 0777);
}

// The lines of a text, sorted: compared as a whole.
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
  const char* fault;  // what a walk without the rule does
  std::vector<Entry> links;
  const char* locked;  // a folder below the data folder made unreadable (mode 000), or null
  std::vector<Skipped> skipped;
};

const char* const kCannotFollow = "is a link that cannot be followed: Too many levels of symbolic links";
const char* const kIntoLoop = "is a link to a folder that holds it (a loop of folders)";

const WalkCase kWalkCases[] = {
    {"a link to itself: texcache says nothing, efs pack fails", {{"Pack/self", "self"}}, nullptr, {{"Pack/self", kCannotFollow}}},
    {"a loop of links: texcache says nothing, efs pack fails",
     {{"Pack/la", "lb"}, {"Pack/lb", "la"}},
     nullptr,
     {{"Pack/la", kCannotFollow}, {"Pack/lb", kCannotFollow}}},
    {"a link to nothing: texcache says nothing, efs pack fails", {{"Pack/gone", "nowhere"}}, nullptr, {{"Pack/gone", "is a link to nothing"}}},
    {"a link to the data folder is walked again and again", {{"Pack/up", ".."}}, nullptr, {{"Pack/up", kIntoLoop}}},
    // Two of them in one folder: a walk that followed them would list 2^depth copies.
    {"two links into a loop of folders list without end",
     {{"Pack/up", ".."}, {"Pack/here", "."}},
     nullptr,
     {{"Pack/here", kIntoLoop}, {"Pack/up", kIntoLoop}}},
    {"a link into a loop in a sub folder is walked again and again", {{"txt/deep/down", "../.."}}, nullptr, {{"txt/deep/down", kIntoLoop}}},
    // Above the data folder: the walk never passed it, but following it leads back to the data.
    {"a link to the folder that holds the data folder leads back into it", {{"Pack/above", "../.."}}, nullptr, {{"Pack/above", kIntoLoop}}},
    // Check loads "Common" through the engine to build its fonts: the engine's own walk meets the
    // link too, and its line was pinned on the font description as a second fault.
    {"a loop in a package check loads is pinned on another file", {{"Common/here", "."}}, nullptr, {{"Common/here", kIntoLoop}}},
    {"a folder that cannot be read: texcache says nothing, efs pack fails", {}, "Pack/locked",
     {{"Pack/locked", "cannot be listed: Permission denied"}}},
};

class TavtoolWalk : public ::testing::Test {
protected:
  void SetUp() override {
    writeWalkData(dir);
    // A walk that does not end fails in seconds instead of hanging the test: each run here takes
    // a fraction of a second.
    limits.seconds = 30;
    const ToolResult clean = runTavtool({"check", dir.file("data")}, limits);
    ASSERT_EQ(clean.exitCode, 1) << clean.err;  // the folder holds no game: faults of its own
    cleanFaults = sortedLines(clean.out);
    ASSERT_FALSE(cleanFaults.empty());
    const ToolResult pack = runTavtool({"efs", "pack", dir.file("data"), dir.file("clean.efs")}, limits);
    ASSERT_EQ(pack.exitCode, 0) << pack.err;
    cleanArchive = dir.read("clean.efs");
    ASSERT_FALSE(cleanArchive.empty());
  }

  TempDir dir;
  ToolLimits limits;
  std::vector<std::string> cleanFaults;
  std::string cleanArchive;  // what every packing of the data with entries left out must equal
};

// check: exactly the faults of the clean folder and one more per entry it could not follow; the
// other walks: their output as on a clean folder and one warning line per entry; efs pack: the
// archive of the clean folder, byte for byte, and the count of what it left out.
TEST_F(TavtoolWalk, AnEntryTheWalkCannotFollowIsNamedOnceAndTheWalkGoesOn) {
  for (const WalkCase& c : kWalkCases) {
    SCOPED_TRACE(c.fault);
    TempDir other;
    writeWalkData(other);
    for (const Entry& link : c.links) {
      const std::string path = other.file("data/" + std::string(link.path));
      ASSERT_EQ(symlink(link.target, path.c_str()), 0) << path;
    }
    ToolLimits run = limits;
    if (c.locked) {
      other.write("data/" + std::string(c.locked) + "/hidden.txt", "hidden");
      ASSERT_EQ(chmod(other.file("data/" + std::string(c.locked)).c_str(), 0), 0);
      run.unprivileged = true;  // root reads a folder of mode 000
    }

    const ToolResult check = runTavtool({"check", other.file("data")}, run);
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
    EXPECT_EQ(check.err, "");

    // Every other command: one warning line per entry it walks past (below package, when given),
    // named as check names it.
    auto warnings = [&](const std::string& command, const std::string& folder, const std::string& package = "") {
      std::vector<std::string> lines;
      for (const Skipped& s : c.skipped) {
        if (std::string(s.path).compare(0, package.size(), package) != 0) continue;
        lines.push_back("tavtool " + command + ": WARNING: skipped " + folder + s.path + ": " + s.cause);
      }
      std::sort(lines.begin(), lines.end());
      return lines;
    };
    const ToolResult string = runTavtool({"string", other.file("data"), "greeting"}, run);
    EXPECT_EQ(string.exitCode, 0) << string.err;
    EXPECT_EQ(string.out, "Hello\n");
    EXPECT_EQ(sortedLines(string.err), warnings("string", ""));

    // The texture cache walks the folder through the engine's own listing, as the game does.
    const ToolResult texcache = runTavtool({"texcache", other.file("data"), other.file("cache")}, run);
    EXPECT_EQ(texcache.exitCode, 0) << texcache.err;
    EXPECT_EQ(texcache.out, "0 cache files written to " + other.file("cache") + "/ (0 there already)\n");
    EXPECT_EQ(sortedLines(texcache.err), warnings("texcache", ""));

    // A command that loads one package through the engine: what that package's walk passes.
    const ToolResult cat = runTavtool({"cat", other.file("data"), "Pack/a.txt"}, run);
    EXPECT_EQ(cat.exitCode, 0) << cat.err;
    EXPECT_EQ(cat.out, "plain bytes");
    EXPECT_EQ(sortedLines(cat.err), warnings("cat", "", "Pack/"));

    // Packing leaves the entries out and packs the rest: the archive of the clean folder.
    const std::string archive = other.file("packed/out.efs");
    const ToolResult pack = runTavtool({"efs", "pack", other.file("data"), archive}, run);
    EXPECT_EQ(pack.exitCode, 0) << pack.err;
    EXPECT_EQ(sortedLines(pack.err), warnings("efs pack", other.file("data") + "/"));
    const size_t count = c.skipped.size();
    EXPECT_EQ(pack.out, "tavtool efs pack: wrote " + archive + " (" + std::to_string(cleanArchive.size()) + " bytes), leaving out " +
                            std::to_string(count) + (count == 1 ? " entry" : " entries") + " named above\n");
    EXPECT_TRUE(other.read("packed/out.efs") == cleanArchive);

    if (c.locked) chmod(other.file("data/" + std::string(c.locked)).c_str(), 0700);  // so that it can be removed
  }
}

// A data folder installed deep enough that one of its entries has a path longer than the system
// takes: every walk names that entry (check as a fault, exit 1; the others with a warning line)
// and goes on, where a walk that entered it would give paths nothing can open. Packing leaves out
// the chain's second folder already, whose name is too long for an archive.
TEST_F(TavtoolWalk, AnEntryWhosePathTheSystemDoesNotTakeIsNamedByEveryWalk) {
  const std::string data = dir.file("data");
  const std::vector<std::string> chain = folderChainPastPathLimit((data + "/Pack").size());
  ASSERT_TRUE(makeFolderChain(data + "/Pack", chain, "below.png"));
  std::string beyond = "Pack";
  for (const std::string& name : chain) beyond += "/" + name;
  const std::string cause = "has a path longer than the system takes (" + std::to_string(PATH_MAX - 1) + " bytes)";

  const ToolResult check = runTavtool({"check", data}, limits);
  EXPECT_EQ(check.exitCode, 1) << check.err;
  std::vector<std::string> expected = cleanFaults;
  expected.push_back(beyond + ":0: " + cause);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sortedLines(check.out), expected);
  EXPECT_EQ(check.err, "");

  const std::string warning = "WARNING: skipped " + beyond + ": " + cause;
  const ToolResult string = runTavtool({"string", data, "greeting"}, limits);
  EXPECT_EQ(string.exitCode, 0) << string.err;
  EXPECT_EQ(string.out, "Hello\n");
  EXPECT_EQ(string.err, "tavtool string: " + warning + "\n");
  const ToolResult texcache = runTavtool({"texcache", data, dir.file("cache")}, limits);
  EXPECT_EQ(texcache.exitCode, 0) << texcache.err;
  EXPECT_EQ(texcache.err, "tavtool texcache: " + warning + "\n");
  const ToolResult cat = runTavtool({"cat", data, "Pack/a.txt"}, limits);
  EXPECT_EQ(cat.exitCode, 0) << cat.err;
  EXPECT_EQ(cat.out, "plain bytes");
  EXPECT_EQ(cat.err, "tavtool cat: " + warning + "\n");

  const ToolResult pack = runTavtool({"efs", "pack", data, dir.file("packed/out.efs")}, limits);
  EXPECT_EQ(pack.exitCode, 0) << pack.err;
  EXPECT_EQ(pack.err, "tavtool efs pack: WARNING: skipped " + data + "/Pack/" + chain[0] + "/" + chain[1] +
                          ": has a path too long for an archive (at most 255 bytes with its folders and a leading \"/\")\n");
}

// A packing that leaves nothing out says so in the plain form.
TEST_F(TavtoolWalk, APackingThatLeavesNothingOutSaysOnlyWhatItWrote) {
  const ToolResult pack = runTavtool({"efs", "pack", dir.file("data"), dir.file("again.efs")}, limits);
  EXPECT_EQ(pack.exitCode, 0);
  EXPECT_EQ(pack.err, "");
  EXPECT_EQ(pack.out, "tavtool efs pack: wrote " + dir.file("again.efs") + " (" + std::to_string(cleanArchive.size()) + " bytes)\n");
}

}  // namespace walk_cases
}  // namespace
