#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/Blowfish.h"
#include "engine/files/EFS.h"
#include "engine/files/Keys.h"
#include "tests/support/TempDir.h"
#include "tests/tools/ToolRunner.h"

TEST(TavtoolEfs, PackListAndCat) {
  TempDir dir;
  dir.write("in/Menu/Title.png", "title");
  dir.write("in/b.txt", "bee");
  dir.write("in/a.txt", "ay");
  dir.write("in/.svn/skip", "never packed");
  std::string archive = dir.file("out.efs");
  ToolResult pack = runTavtool({"efs", "pack", dir.file("in"), archive});
  ASSERT_EQ(pack.exitCode, 0) << pack.err;

  ToolResult list = runTavtool({"efs", "list", archive});
  EXPECT_EQ(list.exitCode, 0) << list.err;
  EXPECT_EQ(list.out, "a.txt\nb.txt\nMenu/Title.png\n");

  ToolResult cat = runTavtool({"efs", "cat", archive, "MENU\\title.PNG"});
  EXPECT_EQ(cat.exitCode, 0) << cat.err;
  EXPECT_EQ(cat.out, "title");

  ToolResult skipped = runTavtool({"efs", "cat", archive, ".svn/skip"});
  EXPECT_EQ(skipped.exitCode, 1);
  EXPECT_EQ(skipped.out, "");

  // The same folder packs to the same bytes.
  std::string again = dir.file("again.efs");
  ASSERT_EQ(runTavtool({"efs", "pack", dir.file("in"), again}).exitCode, 0);
  EXPECT_EQ(dir.read("out.efs"), dir.read("again.efs"));
}

TEST(TavtoolEfs, RefusesKeyCollisionsAndBadInput) {
  TempDir dir;
  dir.write("in/Name.txt", "1");
  dir.write("in/name.txt", "2");  // the same archive name
  ToolResult r = runTavtool({"efs", "pack", dir.file("in"), dir.file("out.efs")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("same archive key"), std::string::npos) << r.err;

  dir.write("junk.efs", "not an archive at all");
  ToolResult junk = runTavtool({"efs", "list", dir.file("junk.efs")});
  EXPECT_EQ(junk.exitCode, 1);
  EXPECT_NE(junk.err.find("not a valid archive"), std::string::npos) << junk.err;

  EXPECT_EQ(runTavtool({"efs", "pack", dir.file("missing"), dir.file("x.efs")}).exitCode, 1);
  EXPECT_EQ(runTavtool({"efs"}).exitCode, 2);
  EXPECT_EQ(runTavtool({"efs", "unpack", "a", "b"}).exitCode, 2);
}

TEST(TavtoolExml, EncryptsWithTheEngineKey) {
  TempDir dir;
  std::string text = "<TAV><Thing id=\"x\"/></TAV>";  // 26 bytes: padded to 32
  dir.write("plain.xml", text);
  ToolResult enc = runTavtool({"exml", "encrypt", dir.file("plain.xml"), dir.file("c.exml")});
  ASSERT_EQ(enc.exitCode, 0) << enc.err;
  std::string cipherText = dir.read("c.exml");
  ASSERT_EQ(cipherText.size(), 32u);

  std::string expected = text + std::string(6, ' ');
  BlowfishCipher bf;
  bf.setKey(kXmlKey, kXmlKeyLength);
  bf.encryptECB(reinterpret_cast<uint8_t*>(&expected[0]), expected.size());
  bf.clear();
  EXPECT_EQ(cipherText, expected);

  ToolResult dec = runTavtool({"exml", "decrypt", dir.file("c.exml"), dir.file("back.xml")});
  ASSERT_EQ(dec.exitCode, 0) << dec.err;
  EXPECT_EQ(dir.read("back.xml"), text + std::string(6, ' '));

  dir.write("odd.exml", "12345");
  EXPECT_EQ(runTavtool({"exml", "decrypt", dir.file("odd.exml"), dir.file("o.xml")}).exitCode, 1);
  EXPECT_EQ(runTavtool({"exml", "rot13", dir.file("plain.xml"), dir.file("o.xml")}).exitCode, 2);
}

namespace {

// What an archive holds as the engine sees it: every file reached from the root listing with
// its bytes (read by name, so the directory must find it), and every folder.
struct ArchiveView {
  std::map<std::string, std::string> files;
  std::set<std::string> folders;
};

void walk(IODirImplementation* dir, const TavWString& path, ArchiveView& view) {
  TavPathList files, folders;
  dir->list(path, files, &folders, kListFiles);
  for (TavPathList::Node* n = files.begin(); n != files.end(); n = files.next(n)) {
    std::string name = TavWStringToChar(n->value).c_str();
    size_t size = 0;
    void* data = readArchiveMember(n->value, size);
    view.files[name] = data ? std::string(static_cast<const char*>(data), size) : "<absent>";
    if (data) memoryFree(data);
  }
  for (TavPathList::Node* n = folders.begin(); n != folders.end(); n = folders.next(n)) {
    view.folders.insert(TavWStringToChar(n->value).c_str());
    IODirImplementation* sub = dir->openSubdirectory(n->value);
    if (!sub) {
      view.folders.insert(std::string(TavWStringToChar(n->value).c_str()) + " <no listing>");
      continue;
    }
    walk(sub, n->value, view);
    delete sub;
  }
}

}  // namespace

// Packed trees read back through the engine's own mount: every file by name, every folder by
// its listing, and nothing else in the directory.
TEST(TavtoolEfs, PackedTreesReadBackThroughTheMount) {
  const std::string limit254(254, 'L');   // "/" + name: exactly the longest archive name
  const std::string folder120(120, 'F');  // "/" + folder + "/" + file: 255 bytes as well
  const std::string file133(133, 'f');
  std::map<std::string, std::string> many;
  for (int i = 0; i < 700; ++i) {
    many["Bulk/" + std::to_string(i % 7) + "/Item" + std::to_string(i) + ".dat"] =
        std::string(size_t(i % 37), char('a' + i % 26));
  }

  struct Tree {
    const char* what;
    std::map<std::string, std::string> files;
    std::vector<std::string> emptyFolders;
  } trees[] = {
      {"nested", {{"a/b/c/d/e/deep.txt", "deep"}, {"a/top.txt", "top"}, {"z.txt", ""}}, {}},
      {"empty folders", {{"keep.txt", "k"}}, {"Empty", "Outer/Inner", "Outer/Also"}},
      {"only an empty folder", {}, {"Nothing"}},
      {"capitals", {{"UI/Menu/Title.PNG", "png"}, {"UI/menu2/x.Xml", "<TAV/>"}, {"README", "r"}}, {}},
      {"names at the limit",
       {{limit254, "long"}, {folder120 + "/" + file133, "long too"}, {"short", "s"}}, {}},
      {"many members", many, {}},
  };
  for (const Tree& tree : trees) {
    SCOPED_TRACE(tree.what);
    TempDir dir;
    dir.mkdirs("in");
    for (const auto& f : tree.files) dir.write("in/" + f.first, f.second);
    for (const std::string& e : tree.emptyFolders) dir.mkdirs("in/" + e);
    std::string archive = dir.file("out.efs");
    ToolResult pack = runTavtool({"efs", "pack", dir.file("in"), archive});
    ASSERT_EQ(pack.exitCode, 0) << pack.err;

    std::set<std::string> folders;
    for (const auto& f : tree.files) {
      for (size_t at = f.first.find('/'); at != std::string::npos; at = f.first.find('/', at + 1)) {
        folders.insert(f.first.substr(0, at));
      }
    }
    for (const std::string& e : tree.emptyFolders) {
      for (size_t at = e.find('/'); at != std::string::npos; at = e.find('/', at + 1)) {
        folders.insert(e.substr(0, at));
      }
      folders.insert(e);
    }

    detachAllArchives();
    ASSERT_TRUE(mountArchive(TavWString(archive.c_str())));
    // One entry per file and one listing per folder, the root's included: nothing lost.
    EXPECT_EQ(getMountedArchive(0)->m_pEFS->getEntryCount(), tree.files.size() + folders.size() + 1);
    IODirImplementation* root = openArchiveDir(TavWString(""));
    ASSERT_NE(root, nullptr);
    ArchiveView view;
    walk(root, TavWString(""), view);
    delete root;
    EXPECT_EQ(view.files, tree.files);
    EXPECT_EQ(view.folders, folders);
    // Names are found whatever their case and separators.
    for (const auto& f : tree.files) {
      std::string other = f.first;
      for (char& c : other) {
        if (c == '/') c = '\\';
        else if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
      }
      size_t size = 0;
      void* data = readArchiveMember(TavWString(other.c_str()), size);
      ASSERT_NE(data, nullptr) << other;
      EXPECT_EQ(std::string(static_cast<const char*>(data), size), f.second) << other;
      memoryFree(data);
    }
    detachAllArchives();
  }
}

// An entry no archive can hold is left out, as every other entry packing cannot take, and the
// rest packed: one line naming it with its cause, the count in the last line, and the archive of
// the folder without it, byte for byte. (A packing that met one wrote no archive at all. Links
// that lead nowhere and the other entries a walk cannot follow: tavtool_walk_test.cpp.)
TEST(TavtoolEfs, PackLeavesOutWhatTheArchiveCannotHold) {
  const std::string kTooLong = "has a path too long for an archive (at most 255 bytes with its folders and a leading \"/\")";
  struct Case {
    const char* what;
    std::string file;  // below the input folder
    std::string cause;
  } cases[] = {
      {"a name one byte over the limit", std::string(255, 'n'), kTooLong},
      {"a path over the limit", std::string(120, 'F') + "/" + std::string(134, 'f'), kTooLong},
      {"a folder whose listing would be over the limit", std::string(251, 'D') + "/x", kTooLong},
      {"a name with a backslash", "back\\slash.txt", "has a backslash in its name, which an archive reads as a folder separator"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("in/fine.txt", "fine");
    dir.write("in/" + c.file, "x");
    const ToolResult r = runTavtool({"efs", "pack", dir.file("in"), dir.file("out.efs")});
    // What is left out: the file, or the folder that holds it when the folder's listing is too long.
    const std::string firstLevel = c.file.substr(0, c.file.find('/'));
    const std::string leftOut = std::string(c.what).find("folder") != std::string::npos ? firstLevel : c.file;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "tavtool efs pack: WARNING: skipped " + dir.file("in") + "/" + leftOut + ": " + c.cause + "\n");
    const std::string archive = dir.read("out.efs");
    EXPECT_EQ(r.out, "tavtool efs pack: wrote " + dir.file("out.efs") + " (" + std::to_string(archive.size()) +
                         " bytes), leaving out 1 entry named above\n");
    std::filesystem::remove_all(dir.file("in/" + leftOut));
    ASSERT_EQ(runTavtool({"efs", "pack", dir.file("in"), dir.file("clean.efs")}).exitCode, 0);
    EXPECT_TRUE(archive == dir.read("clean.efs")) << "the archive differs from that of the folder without the entry";
    EXPECT_EQ(runTavtool({"efs", "cat", dir.file("out.efs"), "fine.txt"}).out, "fine");
  }
}

// An archive written into the folder it packs is not packed into the next archive.
TEST(TavtoolEfs, PackingIntoTheInputFolderLeavesTheArchiveOut) {
  TempDir dir;
  dir.write("in/a.txt", "a");
  std::string archive = dir.file("in/out.efs");
  ASSERT_EQ(runTavtool({"efs", "pack", dir.file("in"), archive}).exitCode, 0);
  std::string first = dir.read("in/out.efs");
  dir.write("in/.out.efs.Xq3kLm", "left by a packing that was cut short");
  ToolResult again = runTavtool({"efs", "pack", dir.file("in") + "/", archive});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(dir.read("in/out.efs"), first);
  ToolResult list = runTavtool({"efs", "list", archive});
  EXPECT_EQ(list.out, "a.txt\n");
}

namespace {

// The names in a folder, "." and ".." left out, sorted.
std::vector<std::string> folderNames(const std::string& path) {
  std::vector<std::string> names;
  if (DIR* d = opendir(path.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// The temporary file of a packing is created new, beside the archive: a link planted under a
// name the tool might use is never written through.
TEST(TavtoolEfs, PackNeverWritesThroughALinkBesideTheArchive) {
  TempDir dir;
  dir.write("in/a.txt", "a");
  dir.write("victim", "precious");
  ASSERT_EQ(symlink(dir.file("victim").c_str(), dir.file("out.efs.tmp").c_str()), 0);
  ToolResult pack = runTavtool({"efs", "pack", dir.file("in"), dir.file("out.efs")});
  ASSERT_EQ(pack.exitCode, 0) << pack.err;
  EXPECT_EQ(dir.read("victim"), "precious");
  ToolResult list = runTavtool({"efs", "list", dir.file("out.efs")});
  EXPECT_EQ(list.exitCode, 0) << list.err;
  EXPECT_EQ(list.out, "a.txt\n");
  EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"in", "out.efs", "out.efs.tmp", "victim"}));
}

// Packings into one archive at the same time each succeed and the archive is whole: one of the
// two trees, never a mixture.
TEST(TavtoolEfs, ConcurrentPacksIntoOneArchiveLeaveAWholeOne) {
  TempDir dir;
  for (int i = 0; i < 40; ++i) {
    dir.write("one/f" + std::to_string(i) + ".txt", std::string(3000 + i, 'a'));
    dir.write("two/g" + std::to_string(i) + ".txt", std::string(2000 + i, 'b'));
  }
  const std::string archive = dir.file("out.efs");
  const std::string one = runTavtool({"efs", "pack", dir.file("one"), dir.file("one.efs")}).exitCode == 0
                              ? dir.read("one.efs") : "";
  const std::string two = runTavtool({"efs", "pack", dir.file("two"), dir.file("two.efs")}).exitCode == 0
                              ? dir.read("two.efs") : "";
  ASSERT_FALSE(one.empty());
  ASSERT_FALSE(two.empty());
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::vector<ToolResult> results(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i) {
      threads.emplace_back([&, i] {
        results[i] = runTavtool({"efs", "pack", dir.file(i % 2 ? "two" : "one"), archive});
      });
    }
    for (std::thread& t : threads) t.join();
    for (const ToolResult& r : results) EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string packed = dir.read("out.efs");
    EXPECT_TRUE(packed == one || packed == two) << "a mixed archive of " << packed.size() << " bytes";
  }
  EXPECT_EQ(folderNames(dir.path()),
            (std::vector<std::string>{"one", "one.efs", "out.efs", "two", "two.efs"}));
}

// A full disk while packing leaves the old archive whole and no temporary file behind.
TEST(TavtoolEfs, PackOnAFullDiskKeepsTheOldArchive) {
  TempDir dir;
  dir.write("in/small.txt", "small");
  ASSERT_EQ(runTavtool({"efs", "pack", dir.file("in"), dir.file("out.efs")}).exitCode, 0);
  const std::string old = dir.read("out.efs");
  dir.write("in/big.bin", std::string(64 * 1024, 'x'));
  ToolLimits full;
  full.fileSizeBytes = 16 * 1024;
  ToolResult r = runTavtool({"efs", "pack", dir.file("in"), dir.file("out.efs")}, full);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("cannot write " + dir.file("out.efs")), std::string::npos) << r.err;
  EXPECT_EQ(dir.read("out.efs"), old);
  EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"in", "out.efs"}));
}

// A FIFO (or any file that is not a regular file) in the packed tree is skipped with a line that
// names it, and never blocks the packing.
TEST(TavtoolEfs, PackSkipsAFifoWithALogLine) {
  TempDir dir;
  dir.write("in/a.txt", "a");
  ASSERT_EQ(mkfifo(dir.file("in/pipe").c_str(), 0600), 0);
  ToolLimits bounded;
  bounded.seconds = 60;
  ToolResult r = runTavtool({"efs", "pack", dir.file("in"), dir.file("out.efs")}, bounded);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("skipped " + dir.file("in/pipe") + ": not a regular file"), std::string::npos) << r.err;
  EXPECT_EQ(runTavtool({"efs", "list", dir.file("out.efs")}).out, "a.txt\n");
}

// An archive cut short lists with exit code 1 and names what is missing; the whole archive
// lists with 0.
TEST(TavtoolEfs, ListOfATruncatedArchiveFails) {
  TempDir dir;
  dir.write("in/a.txt", std::string(100, 'a'));
  dir.write("in/Sub/b.txt", std::string(100, 'b'));
  dir.write("in/z.txt", std::string(100, 'z'));
  ASSERT_EQ(runTavtool({"efs", "pack", dir.file("in"), dir.file("whole.efs")}).exitCode, 0);
  const std::string whole = dir.read("whole.efs");
  ASSERT_EQ(runTavtool({"efs", "list", dir.file("whole.efs")}).exitCode, 0);
  for (size_t cut : {whole.size() - 1, whole.size() - 150, whole.size() / 2, size_t(100), size_t(40)}) {
    SCOPED_TRACE(cut);
    dir.write("cut.efs", whole.substr(0, cut));
    ToolResult r = runTavtool({"efs", "list", dir.file("cut.efs")});
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_FALSE(r.err.empty());
  }
  dir.write("cut.efs", whole.substr(0, whole.size() - 1));
  ToolResult r = runTavtool({"efs", "list", dir.file("cut.efs")});
  EXPECT_NE(r.err.find("truncated or damaged: z.txt"), std::string::npos) << r.err;
}

// exml: a folder as input is reported (exit 1, not an abort); a full disk keeps the old output.
TEST(TavtoolExml, FolderInputAndFullDiskAreReported) {
  TempDir dir;
  dir.mkdirs("folder");
  for (const char* how : {"encrypt", "decrypt"}) {
    SCOPED_TRACE(how);
    ToolResult r = runTavtool({"exml", how, dir.file("folder"), dir.file("out.exml")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("tavtool exml: cannot read " + dir.file("folder")), std::string::npos) << r.err;
  }
  dir.write("in.xml", "<TAV>" + std::string(20000, ' ') + "</TAV>");
  dir.write("out.exml", "old output");
  ToolLimits full;
  full.fileSizeBytes = 4096;
  ToolResult r = runTavtool({"exml", "encrypt", dir.file("in.xml"), dir.file("out.exml")}, full);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("cannot write " + dir.file("out.exml")), std::string::npos) << r.err;
  EXPECT_EQ(dir.read("out.exml"), "old output");
  EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"folder", "in.xml", "out.exml"}));
  // Without the limit the same call replaces the output whole.
  ToolResult ok = runTavtool({"exml", "encrypt", dir.file("in.xml"), dir.file("out.exml")});
  EXPECT_EQ(ok.exitCode, 0) << ok.err;
  EXPECT_EQ(dir.read("out.exml").size(), 20016u);
}
