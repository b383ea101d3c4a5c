#include "tools/tavtool/DataFiles.h"

#include <dirent.h>
#include <sys/stat.h>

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

std::string lowerAscii(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

std::string extensionOf(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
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
    if (out.size() % 8 != 0) {
      cause = "is not a whole number of 8-byte blocks";
      return false;
    }
    BlowfishCipher cipher;
    cipher.setKey(kXmlKey, kXmlKeyLength);
    cipher.decryptECB(reinterpret_cast<uint8_t*>(&out[0]), out.size());
    cipher.clear();
  }
  return true;
}

namespace {

void add(DataFiles& data, const std::string& path) {
  if (!path.empty()) data.files.emplace(lowerAscii(path), path);
}

// Lists one native folder and, below it, every folder it holds, links to folders followed as the
// game follows them. What cannot be followed (a link to nothing, a link in a loop of links, a
// link to a folder that holds it, a folder that cannot be read) is a problem named by its path;
// the listing goes on past it. Nothing here throws.
void listNativeFolder(DataFiles& data, const std::string& path, const std::string& relative,
                      std::vector<FolderIdentity>& walking) {
  DIR* dir = ::opendir(path.c_str());
  if (!dir) {
    data.problems.push_back((relative.empty() ? path : relative) + ": cannot be listed: " + std::strerror(errno));
    return;
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    // Names beginning with "." are no data: hidden files, temporary files, "." and "..".
    if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());

  for (const std::string& name : names) {
    const std::string full = path + "/" + name;
    const std::string shown = relative.empty() ? name : relative + "/" + name;
    struct stat st;
    if (::stat(full.c_str(), &st) != 0) {
      const int error = errno;
      struct stat link;
      const bool isLink = ::lstat(full.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
      if (isLink && error == ENOENT) {
        data.problems.push_back(shown + ": is a link to nothing");
      } else if (isLink) {
        data.problems.push_back(shown + ": is a link that cannot be followed: " + std::strerror(error));
      } else {
        data.problems.push_back(shown + ": cannot be looked at: " + std::strerror(error));
      }
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      if (shown == "source") continue;  // the inputs of the built archive
      const FolderIdentity identity(st.st_dev, st.st_ino);
      if (std::find(walking.begin(), walking.end(), identity) != walking.end()) {
        data.problems.push_back(shown + ": is a link to a folder that holds it (a loop of folders)");
        continue;
      }
      walking.push_back(identity);
      listNativeFolder(data, full, shown, walking);
      walking.pop_back();
      continue;
    }
    if (S_ISREG(st.st_mode)) {
      add(data, shown);
      continue;
    }
    // Anything else (a FIFO, a device, a socket) is a file the game cannot read.
    data.problems.push_back(shown + ": is " + tavtoolNotRegularCause(st.st_mode));
  }
}

void listNative(DataFiles& data, const std::string& folder) {
  std::string root = folder;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  std::vector<FolderIdentity> walking = folderAndAncestors(root);
  listNativeFolder(data, root, "", walking);
}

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
      data.problems.push_back("default.efs: the listing of " + std::string(TavWStringToChar(n->value).c_str()) +
                              " is not whole");
      continue;
    }
    listArchiveFolder(data, sub, n->value);
    delete sub;
  }
}

}  // namespace

std::vector<FolderIdentity> folderAndAncestors(const std::string& folder) {
  // Far more folders than any path holds: a bound on the walk up, whatever the file system does.
  constexpr int kMaxAncestors = 256;
  std::vector<FolderIdentity> chain;
  std::string path = folder.empty() ? "." : folder;
  struct stat st;
  for (int level = 0; level < kMaxAncestors && ::stat(path.c_str(), &st) == 0; ++level) {
    const FolderIdentity identity(st.st_dev, st.st_ino);
    if (!chain.empty() && chain.back() == identity) break;  // the root is its own parent
    chain.push_back(identity);
    path += "/..";
  }
  std::reverse(chain.begin(), chain.end());
  return chain;
}

void DataFiles::list(const std::string& folder) {
  listNative(*this, folder);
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
  return path.substr(path.find('/', 4) + 1);
}
