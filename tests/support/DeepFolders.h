#pragma once
// Folders deeper than the system's path limit (PATH_MAX), for the tests of what a walk does with
// an entry whose path the system does not take. Such folders can be made only one at a time
// through descriptors; std::filesystem::remove_all (TempDir) removes them again.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

// The names of a chain of folders below a folder whose path has baseBytes bytes, each name 200
// bytes long: just enough of them that the path of the last one (the base, then "/" and a name
// for each) is longer than PATH_MAX - 1 bytes, while that of every one before it fits.
inline std::vector<std::string> folderChainPastPathLimit(size_t baseBytes) {
  std::vector<std::string> names;
  size_t bytes = baseBytes;
  while (bytes <= PATH_MAX - 1) {
    names.push_back(std::string(200, static_cast<char>('a' + names.size() % 26)));
    bytes += 1 + names.back().size();
  }
  return names;
}

// The path of the chain's first names (count of them) below base, "/" between them.
inline std::string folderChainPath(const std::string& base, const std::vector<std::string>& names, size_t count) {
  std::string path = base;
  for (size_t i = 0; i < count && i < names.size(); ++i) path += "/" + names[i];
  return path;
}

// Makes the chain of folders below the existing folder base, each opened below the one before,
// and in the last a file of that name holding "deep" when file is not empty. Whether all of it
// was made.
inline bool makeFolderChain(const std::string& base, const std::vector<std::string>& names,
                            const std::string& file = "") {
  int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  bool made = fd >= 0;
  for (const std::string& name : names) {
    if (!made) break;
    made = ::mkdirat(fd, name.c_str(), 0755) == 0 || errno == EEXIST;
    const int sub = made ? ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    ::close(fd);
    fd = sub;
    made = fd >= 0;
  }
  if (made && !file.empty()) {
    const int out = ::openat(fd, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    made = out >= 0 && ::write(out, "deep", 4) == 4;
    if (out >= 0) ::close(out);
  }
  if (fd >= 0) ::close(fd);
  return made;
}
