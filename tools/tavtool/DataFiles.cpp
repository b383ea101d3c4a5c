/*
 * Collects the paths of a data folder into one map and provides the folder walk and path rules for
 * that. DataFiles::list walks the native tree, then adds the members of default.efs if the walk
 * found that file, and last reads the language codes off the collected paths, so languageOf gives
 * full answers only after list. The walk recurses through open folder descriptors and hands what
 * it meets to a NativeTreeWalk; DataFolderWalk is the one that fills the map and the problems.
 * Which unfollowable entries were already named is kept for the whole process, across walks.
 */
#include "tools/tavtool/DataFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/Blowfish.h"
#include "engine/files/EFS.h"
#include "engine/files/IOFile.h"
#include "engine/files/IOFileImplementation.h"
#include "engine/files/Keys.h"
#include "tools/tavtool/OutputFile.h"

// Bytes outside A to Z stay as they are, so UTF-8 sequences pass through unchanged and the locale
// plays no part.
std::string lowerAscii(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

std::string extensionOf(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  // A dot before the last slash belongs to a folder name: "a.b/c" gives "", while "a/.b" gives
  // "b".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return lowerAscii(path.substr(dot + 1));
}

bool readDataText(const std::string& path, std::string& out, std::string& cause) {
  size_t size = 0;
  void* data = readWholeFile(TavWString(path.c_str()), size);
  if (!data) {
    cause = "cannot be read";
    return false;
  }
  out.assign(static_cast<const char*>(data), size);
  memoryFree(data);
  if (extensionOf(path) == "exml") {
    // ECB works on whole 8-byte blocks, so 16 bytes pass and 17 are refused. On this failure out
    // still holds the enciphered text.
    if (out.size() % 8 != 0) {
      cause = "is not a whole number of 8-byte blocks";
      return false;
    }
    BlowfishCipher cipher;
    cipher.setKey(kXmlKey, kXmlKeyLength);
    // Deciphers in place; the length stays the same and no padding is stripped.
    cipher.decryptECB(reinterpret_cast<uint8_t*>(&out[0]), out.size());
    cipher.clear();
  }
  return true;
}

namespace {

void add(DataFiles& data, const std::string& path) {
  // emplace keeps the first path stored under a key. list adds native files before archive
  // members, so the native spelling stays when both have the file.
  if (!path.empty()) data.files.emplace(lowerAscii(path), path);
}

std::string joinRelative(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

NamedEntries& namedInThisRun() {
  static NamedEntries named;
  return named;
}

// Walks the open folder fd at relative; false when the walk was stopped. rootBytes: the length of
// the root as given with its separator, so that an entry's path is rootBytes + its relative path.
bool walkNativeFolder(int fd, const std::string& relative, size_t rootBytes, FolderTrail& trail, NativeTreeWalk& walk) {
  std::vector<FolderEntry> entries;
  // A description of its own for the listing: fd stays open to open the subfolders beside it.
  const int listing = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
  const bool whole = dir && readFolderEntries(dir, trail, entries);
  // Saved at once, because closedir or close may overwrite errno before the cause is worded below.
  const int error = errno;
  if (dir) {
    ::closedir(dir);
  } else if (listing >= 0) {
    ::close(listing);
  }
  std::vector<FolderEntry> followed;
  for (FolderEntry& entry : entries) {
    const std::string path = joinRelative(relative, entry.name);
    // An entry whose path the system would refuse is left out as the engine's listings leave it.
    if (entry.kind != FolderEntryKind::Unfollowable && !fitsSystemPath(rootBytes + path.size())) {
      entry.kind = FolderEntryKind::Unfollowable;
      entry.cause = tooLongPathCause();
    }
    // Unfollowable entries are reported here and never reach folder(); the others move to
    // followed, which folder() may still shorten before the loop below visits it.
    if (entry.kind != FolderEntryKind::Unfollowable) {
      followed.push_back(std::move(entry));
    } else if (tavtoolFirstNaming(trail.current(), entry.name)) {
      walk.skipped(path, entry.cause);
    }
  }
  if (!walk.folder(relative, followed)) return false;
  // A folder that could not be read to its end: named, and the entries read are walked still.
  if (!whole) walk.skipped(relative, unlistableCauseOf(error));
  for (const FolderEntry& entry : followed) {
    const std::string path = joinRelative(relative, entry.name);
    if (entry.kind != FolderEntryKind::Folder) {
      if (!walk.file(path, entry)) return false;
      continue;
    }
    FolderIdentity identity;
    std::string cause;
    const int sub = openFolderEntry(fd, entry.name.c_str(), trail, identity, cause);
    if (sub < 0) {
      // The subfolder has not been entered yet, so trail.current() is still the folder that holds
      // the entry, as the naming key needs.
      if (tavtoolFirstNaming(trail.current(), entry.name)) walk.skipped(path, cause);
      continue;
    }
    // The recursive call names its entries by trail.current(), so the subfolder must be on the
    // trail while it is walked. leave() comes before the stop check, which keeps the trail
    // balanced on both ways out.
    trail.enter(identity);
    const bool going = walkNativeFolder(sub, path, rootBytes, trail, walk);
    trail.leave();
    ::close(sub);
    if (!going) return false;
  }
  return true;
}

// The data folder's native files: "source/" left out, anything else that is no regular file a
// problem.
class DataFolderWalk : public NativeTreeWalk {
public:
  DataFolderWalk(DataFiles& data, const std::string& root) : m_data(data), m_root(root) {}

  bool folder(const std::string& relative, std::vector<FolderEntry>& entries) override {
    // Only a folder named exactly "source" directly below the root is dropped; "States/source" is
    // walked, and so is a plain file of that name.
    if (relative.empty()) {
      entries.erase(std::remove_if(entries.begin(), entries.end(),
                                   [](const FolderEntry& e) {
                                     return e.kind == FolderEntryKind::Folder && e.name == "source";  // the inputs of the built archive
                                   }),
                    entries.end());
    }
    return true;
  }
  bool file(const std::string& relative, const FolderEntry& entry) override {
    if (entry.kind == FolderEntryKind::File) {
      add(m_data, relative);
    } else {
      // A FIFO, a device, a socket: a file the game cannot read.
      m_data.problems.push_back(relative + ": is " + tavtoolNotRegularCause(entry.mode));
    }
    return true;
  }
  void skipped(const std::string& relative, const std::string& cause) override {
    m_data.problems.push_back((relative.empty() ? m_root : relative) + ": " + cause);
  }

private:
  DataFiles& m_data;
  // A reference, so the root string must outlive the walk; listNative declares it first for that.
  const std::string& m_root;
};

void listNative(DataFiles& data, const std::string& folder) {
  // Trailing slashes go so that problem lines name the folder plainly: "data//" becomes "data",
  // while "/" stays.
  std::string root = folder;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  DataFolderWalk walk(data, root);
  std::string cause;
  if (!walkNativeTree(root, walk, cause) && !cause.empty()) data.problems.push_back(root + ": " + cause);
}

// Adds the members at path, then recurses. A listed folder value serves both to open the subfolder
// and as the path of its own listing. One leading slash is dropped from file names so that their
// keys match those of the native walk.
void listArchiveFolder(DataFiles& data, IODirImplementation* dir, const TavWString& path) {
  TavPathList files, folders;
  dir->list(path, files, &folders, kListFiles);
  for (TavPathList::Node* n = files.begin(); n != files.end(); n = files.next(n)) {
    TavWStringToChar name(n->value);
    add(data, name.c_str() + (name.c_str()[0] == '/' ? 1 : 0));
  }
  for (TavPathList::Node* n = folders.begin(); n != folders.end(); n = folders.next(n)) {
    IODirImplementation* sub = dir->openSubdirectory(n->value);
    if (!sub) {
      // Only this branch is given up; its sibling folders are still listed.
      data.problems.push_back("default.efs: the listing of " + std::string(TavWStringToChar(n->value).c_str()) +
                              " is not whole");
      continue;
    }
    listArchiveFolder(data, sub, n->value);
    delete sub;
  }
}

}  // namespace

bool walkNativeTree(const std::string& root, NativeTreeWalk& walk, std::string& cause) {
  cause.clear();
  const int fd = ::open(root.empty() ? "." : root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    cause = unlistableCauseOf(errno);
    return false;
  }
  FolderTrail trail = FolderTrail::startingAt(fd);
  // The length before an entry's relative path: "data" and "data/" both give 5, "/" gives 1 and ""
  // gives 0. So "a/b" below "data" is measured as 8 bytes.
  const size_t rootBytes = root.empty() ? 0 : root.size() + (root.back() == '/' ? 0 : 1);
  // False means only that a callback stopped the walk. Folders that could not be read went to
  // skipped() and leave the result true.
  const bool whole = walkNativeFolder(fd, "", rootBytes, trail, walk);
  ::close(fd);
  return whole;
}

bool tavtoolFirstNaming(const FolderIdentity& folder, const std::string& name) {
  return namedInThisRun().firstNaming(folder, name);
}

// Nothing is cleared first, so a second call adds to what the first one found.
void DataFiles::list(const std::string& folder) {
  listNative(*this, folder);
  // The keys are lower case, so the archive is found however its name is written on disk.
  if (files.count("default.efs")) {
    if (IODirImplementation* root = openArchiveDir(TavWString(""))) {
      listArchiveFolder(*this, root, TavWString(""));
      delete root;
    } else {
      problems.push_back("default.efs: is not a readable archive");
    }
  }
  for (const auto& file : files) {
    const std::string& path = file.second;
    // Tests the path as listed, so "Loc/" must match in case. "Loc/DE/a.xml" yields "DE";
    // "Loc/readme.txt" has no second slash and yields no language.
    if (path.compare(0, 4, "Loc/") != 0) continue;
    const size_t slash = path.find('/', 4);
    if (slash != std::string::npos) languages.insert(path.substr(4, slash - 4));
  }
}

bool DataFiles::has(const std::string& path) const { return files.count(lowerAscii(path)) != 0; }

std::string DataFiles::languageOf(const std::string& path) const {
  if (path.compare(0, 4, "Loc/") == 0) {
    const size_t slash = path.find('/', 4);
    return slash == std::string::npos ? "" : path.substr(4, slash - 4);
  }
  size_t start = 0;
  for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', start)) {
    const std::string segment = path.substr(start, slash - start);
    // The first segment is the package and is never taken for a code. With DE known,
    // "WordSearchMG/DE/a.xml" passes over "WordSearchMG" and returns "DE". The file name is not
    // tested, as no slash follows it.
    if (start > 0 && languages.count(segment)) return segment;
    start = slash + 1;
  }
  return "";
}

bool DataFiles::inLanguageFolder(const std::string& path) {
  return path.compare(0, 4, "Loc/") == 0 && path.find('/', 4) != std::string::npos;
}

std::string DataFiles::resIDOf(const std::string& path) {
  if (!inLanguageFolder(path)) return path;
  // "Loc/DE/States/a.xml" becomes "States/a.xml", the same ResID as the base file it overrides.
  return path.substr(path.find('/', 4) + 1);
}
