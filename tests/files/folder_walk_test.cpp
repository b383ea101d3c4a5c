// The engine's recursive listings walk by the one rule of engine/files/FolderWalk.h: links are
// followed, and each entry the walk cannot follow (a link to nothing, a loop of links, a link to
// itself, a link to a folder that holds it or lies above the folder the walk started in, a folder
// that cannot be read) is left out and named once, on the entry itself, with one ERROR line,
// which reaches stderr; the walk goes on.
//
// Each walk runs in a child process under a deadline of a few seconds: a walk that follows a link
// into a loop of folders never ends (two such links in one folder list 2^depth copies), and must
// fail here in seconds, not hang the test run.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/FolderWalk.h"
#include "engine/files/IOFile.h"
#include "engine/files/ResourceManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {
namespace folder_walk {

// Far longer than a listing of the small fixture takes, even under the sanitizers on a busy
// machine; far shorter than the test run's own limit.
constexpr unsigned kWalkDeadlineSeconds = 10;
constexpr uid_t kNobody = 65534;

const char* const kLinkLoop = "is a link that cannot be followed: Too many levels of symbolic links";
const char* const kFolderLoop = "is a link to a folder that holds it (a loop of folders)";

struct Link {
  const char* path;    // below the data folder
  const char* target;  // what the link holds
};
struct Skipped {
  const char* path;  // below the data folder
  const char* cause;
};
struct WalkCase {
  const char* fault;  // what a walk without the rule would do
  std::vector<Link> links;
  std::vector<const char*> locked;    // folders below the data folder made unreadable (mode 000)
  std::vector<Skipped> skipped;       // the entries named, each once
  std::vector<const char*> extra;     // entries listed besides those of the fixture
};

// The package walked, "pkg", holds a file and a subfolder; "other" lies beside it.
const std::vector<std::string> kFixtureListing = {"pkg/a.txt", "pkg/sub", "pkg/sub/b.txt"};

const WalkCase kWalkCases[] = {
    {"a link to itself is listed as a file", {{"pkg/self", "self"}}, {}, {{"pkg/self", kLinkLoop}}, {}},
    {"a loop of links is listed as two files",
     {{"pkg/la", "lb"}, {"pkg/lb", "la"}},
     {},
     {{"pkg/la", kLinkLoop}, {"pkg/lb", kLinkLoop}},
     {}},
    {"a link to nothing is listed as a file", {{"pkg/gone", "nowhere"}}, {}, {{"pkg/gone", "is a link to nothing"}}, {}},
    {"a link to the folder it lies in is walked again and again", {{"pkg/here", "."}}, {}, {{"pkg/here", kFolderLoop}}, {}},
    {"a link to the folder above the walk's start leads back into it",
     {{"pkg/up", ".."}},
     {},
     {{"pkg/up", kFolderLoop}},
     {}},
    {"two links into a loop of folders list 2^depth copies",
     {{"pkg/here", "."}, {"pkg/up", ".."}},
     {},
     {{"pkg/here", kFolderLoop}, {"pkg/up", kFolderLoop}},
     {}},
    {"a link deep down to the walk's start is walked again and again",
     {{"pkg/sub/down", "../.."}},
     {},
     {{"pkg/sub/down", kFolderLoop}},
     {}},
    {"a link to the folder that holds the data folder leads back into the walk",
     {{"pkg/above", "../.."}},
     {},
     {{"pkg/above", kFolderLoop}},
     {}},
    {"a folder that cannot be read is listed as a folder with nothing in it", {}, {"pkg/locked"},
     {{"pkg/locked", "cannot be listed: Permission denied"}}, {}},
    // Links that lead elsewhere are followed: the loop check holds only the walk's own trail.
    {"a link to a folder beside the walk is not followed", {{"pkg/link", "../other"}}, {}, {},
     {"pkg/link", "pkg/link/c.txt"}},
    {"an entry reached two ways is named twice",
     {{"pkg/sub/gone", "nowhere"}, {"pkg/alias", "sub"}},
     {},
     {{"pkg/alias/gone", "is a link to nothing"}},
     {"pkg/alias", "pkg/alias/b.txt"}},
};

// The ERROR lines of the log, without their source position, sorted.
std::vector<std::string> warningLines(const std::string& log) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find("ERROR:");
    if (at != std::string::npos) lines.push_back(line.substr(at));
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "  " + line + "\n";
  return text;
}

class FolderWalk : public ::testing::Test {
protected:
  void SetUp() override { useData(root); }
  void TearDown() override { ResourceManager::getInstance()->setDataPath(TavWString()); }

  // The fixture in dir's folder "Data/", made the data folder.
  void useData(const TempDir& dir) {
    data = dir.path() + "/Data/";
    dir.write("Data/pkg/a.txt", "a");
    dir.write("Data/pkg/sub/b.txt", "b");
    dir.write("Data/other/c.txt", "c");
    // An unprivileged walker must reach the data folder (mkdtemp makes its folder 0700).
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    ResourceManager::getInstance()->setDataPath(TavWString(data.c_str()));
  }

  // Walks "pkg" recursively in a child process that must end within the deadline, and compares
  // the whole outcome there: every entry listed (files and folders) and every ERROR line.
  // Unprivileged when asked and run as root (root reads a folder of mode 000).
  void expectWalk(const std::vector<std::string>& listing, const std::vector<std::string>& warnings,
                  bool unprivileged) {
    auto walk = [&]() {
      alarm(kWalkDeadlineSeconds);
      if (unprivileged && geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) std::_Exit(2);
      std::vector<std::string> listed;
      std::vector<std::string> logged;
      {
        LogCapture log;
        IODir dir;
        if (!dir.open(TavWString("pkg"))) std::_Exit(3);
        TavPathList entries;
        dir.listEntries(entries, kListFiles | kListFolders, true);
        for (auto* n = entries.begin(); n != entries.end(); n = entries.next(n)) {
          listed.push_back(TavWStringToChar(n->value).c_str());
        }
        logged = warningLines(log.debugger());
      }
      std::sort(listed.begin(), listed.end());
      if (listed == listing && logged == warnings) std::_Exit(0);
      std::fprintf(stderr, "listed:\n%swanted:\n%slogged:\n%swanted:\n%s", joined(listed).c_str(),
                   joined(listing).c_str(), joined(logged).c_str(), joined(warnings).c_str());
      std::_Exit(1);
    };
    EXPECT_EXIT(walk(), ::testing::ExitedWithCode(0), "");
  }

  TempDir root;
  std::string data;
};

TEST_F(FolderWalk, EachEntryTheWalkCannotFollowIsNamedOnceAndLeftOut) {
  for (const WalkCase& c : kWalkCases) {
    SCOPED_TRACE(c.fault);
    TempDir other;
    useData(other);
    for (const Link& link : c.links) ASSERT_EQ(symlink(link.target, (data + link.path).c_str()), 0) << link.path;
    for (const char* folder : c.locked) {
      other.write(std::string("Data/") + folder + "/hidden.txt", "hidden");
      ASSERT_EQ(chmod((data + folder).c_str(), 0), 0);
    }

    std::vector<std::string> listing;
    for (const std::string& entry : kFixtureListing) listing.push_back(data + entry);
    for (const char* entry : c.extra) listing.push_back(data + entry);
    std::sort(listing.begin(), listing.end());
    std::vector<std::string> warnings;
    for (const Skipped& s : c.skipped) {
      warnings.push_back("ERROR: Files: skipped \"" + data + s.path + "\": " + s.cause);
    }
    std::sort(warnings.begin(), warnings.end());
    expectWalk(listing, warnings, !c.locked.empty());

    for (const char* folder : c.locked) chmod((data + folder).c_str(), 0700);  // so that it can be removed
  }
}

// A program that names such entries its own way (tavtool) gets each through the hook, with the
// folder that holds it and its name, and the engine writes no line of its own.
std::vector<std::string> s_hooked;
void recordSkipped(const std::string& path, const FolderIdentity& folder, const std::string& name,
                   const std::string& cause) {
  struct stat st;
  const bool inFolder = ::stat(path.substr(0, path.rfind('/')).c_str(), &st) == 0 && st.st_dev == folder.device &&
                        st.st_ino == folder.inode;
  s_hooked.push_back(path + " | " + name + " | " + cause + (inFolder ? " | in its folder" : " | elsewhere"));
}

TEST_F(FolderWalk, AHookTakesTheEntriesInPlaceOfTheLogLine) {
  ASSERT_EQ(symlink("nowhere", (data + "pkg/sub/gone").c_str()), 0);
  s_hooked.clear();
  LogCapture log;
  TavPathList entries;
  setSkippedEntryHook(recordSkipped);
  IODir dir;
  const bool opened = dir.open(TavWString("pkg"));
  dir.listEntries(entries, kListFiles, true);
  setSkippedEntryHook(nullptr);
  EXPECT_TRUE(opened);
  EXPECT_EQ(s_hooked, std::vector<std::string>{data + "pkg/sub/gone | gone | is a link to nothing | in its folder"});
  EXPECT_EQ(warningLines(log.debugger()), std::vector<std::string>{});
  EXPECT_EQ(entries.count(), 2u);
}

}  // namespace folder_walk
}  // namespace
