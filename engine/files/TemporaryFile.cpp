/*
 * Makes the temporary files written beside a target, names them and clears away those of dead
 * processes. A writer tries openUnnamedFile first and gives the file a name once its data is
 * complete; when isUnnamedFileUnsupported accepts the error, createProcessNamedFile makes a named
 * file at once. Both ways build the name with processPrefix, and temporaryNameProcess has to match
 * that form, or removeStaleTemporaryFiles finds nothing.
 */
#include "engine/files/TemporaryFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

// The characters after the PID and its ".".
constexpr size_t kUniqueLength = 6;

std::string processPrefix(const std::string& folder, const std::string& base) {
  return folder + "/." + base + "." + std::to_string(::getpid()) + ".";
}

// A candidate name for linkUnnamedFile; linkat never replaces a file, so a taken name is tried
// again with another.
std::string candidateName(const std::string& folder, const std::string& base) {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static unsigned counter = 0;
  // The counter gives two calls within the same second different seeds; the unsigned products
  // wrap, which is well defined.
  unsigned seed =
      static_cast<unsigned>(::getpid()) * 2654435761u ^ static_cast<unsigned>(::time(nullptr)) ^ (++counter * 40503u);
  std::string name = processPrefix(folder, base);
  for (size_t i = 0; i < kUniqueLength; ++i) {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat in short cycles, so the letter is taken from bit 16
    // upwards.
    name += kLetters[(seed >> 16) % (sizeof kLetters - 1)];
  }
  return name;
}

}  // namespace

std::string temporaryFolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string temporaryBaseOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

int openUnnamedFile(const std::string& folder) {
  return ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
}

// EISDIR comes from kernels that do not know O_TMPFILE and see only a folder opened for writing.
bool isUnnamedFileUnsupported(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

int createProcessNamedFile(const std::string& folder, const std::string& base, std::string& outPath) {
  const std::string pattern = processPrefix(folder, base) + "XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back(0);
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) outPath = name.data();
  return fd;
}

int linkUnnamedFile(int fd, const std::string& folder, const std::string& base, std::string& outPath) {
  const std::string procPath = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = candidateName(folder, base);
    // The /proc entry is a symbolic link: AT_SYMLINK_FOLLOW makes linkat name the open file
    // instead of that link.
    int linked = ::linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
    // Without /proc, the descriptor itself (which needs CAP_DAC_READ_SEARCH).
    if (linked != 0 && errno == ENOENT) linked = ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
    if (linked == 0) {
      outPath = name;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

pid_t temporaryNameProcess(const std::string& name, const std::string& base) {
  const std::string prefix = "." + base + ".";
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
  // With base "a.xml", the name ".a.xml.123.AbCdEf" leaves "123.AbCdEf": the dot is at 3, 10 - 3 -
  // 1 = 6 characters follow it, and the result is 123.
  const std::string rest = name.substr(prefix.size());
  const size_t dot = rest.find('.');
  // PID (at most nine digits), ".", six characters: nothing else is one of ours.
  if (dot == 0 || dot == std::string::npos || dot > 9 || rest.size() - dot - 1 != kUniqueLength) return 0;
  for (size_t i = 0; i < dot; ++i) {
    if (rest[i] < '0' || rest[i] > '9') return 0;
  }
  return static_cast<pid_t>(std::strtol(rest.c_str(), nullptr, 10));
}

uint32_t removeStaleTemporaryFiles(const std::string& folder, const std::string& base) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(dir)) {
    const pid_t pid = temporaryNameProcess(entry->d_name, base);
    // Signal 0 only tests whether the process exists. EPERM means a live process of another user,
    // so ESRCH alone counts as gone; a PID of 0 would address our own process group.
    if (pid <= 0 || ::kill(pid, 0) == 0 || errno != ESRCH) continue;  // its process may still write it
    stale.push_back(folder + "/" + entry->d_name);
  }
  ::closedir(dir);
  uint32_t removed = 0;
  for (const std::string& path : stale) {
    struct stat st;
    // lstat looks at the entry itself, so a symbolic link with such a name stays.
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        ::unlink(path.c_str()) == 0) {
      ++removed;
    }
  }
  return removed;
}
