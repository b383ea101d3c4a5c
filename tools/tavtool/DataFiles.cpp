#include "tools/tavtool/DataFiles.h"

#include <sys/stat.h>

#include <filesystem>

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

void listNative(DataFiles& data, const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path root(folder);
  for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end;
       !error && it != end; it.increment(error)) {
    const std::string relative = it->path().lexically_relative(root).generic_string();
    const std::string name = it->path().filename().string();
    if (!name.empty() && name[0] == '.') {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (it->is_directory()) {
      if (relative == "source") it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file()) {
      add(data, relative);
      continue;
    }
    // Anything else (a FIFO, a device, a link to nothing) is a file the game cannot read.
    struct stat st;
    const char* cause = ::stat(it->path().c_str(), &st) != 0 ? "a link to nothing" : tavtoolNotRegularCause(st.st_mode);
    data.problems.push_back(relative + ": is " + (cause ? cause : "not a regular file"));
  }
  if (error) data.problems.push_back(folder + ": cannot be listed: " + error.message());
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
