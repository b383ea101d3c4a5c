#include "tools/tavtool/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string folderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool fail(const char* command, const char* path, int error) {
  std::fprintf(stderr, "tavtool %s: cannot write %s: %s\n", command, path, std::strerror(error));
  return false;
}

}  // namespace

bool tavtoolWriteFileAtomically(const char* command, const char* path, const void* data, size_t size) {
  const std::string target(path);
  if (target.empty() || target.back() == '/') return fail(command, path, EISDIR);
  // ".NAME.XXXXXX" beside the target: a rename within one folder never crosses file systems.
  std::string pattern = folderOf(target) + "/." + baseOf(target) + ".XXXXXX";
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back(0);
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return fail(command, path, errno);

  mode_t mode = 0;
  struct stat old;
  if (::stat(path, &old) == 0 && S_ISREG(old.st_mode)) {
    mode = old.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }

  int error = 0;
  if (::fchmod(fd, mode) != 0) error = errno;
  const char* bytes = static_cast<const char*>(data);
  size_t done = 0;
  while (!error && done < size) {
    ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
    } else if (n == 0) {
      error = EIO;
    } else {
      done += static_cast<size_t>(n);
    }
  }
  if (!error && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && ::rename(temp.data(), path) != 0) error = errno;
  if (error) {
    ::unlink(temp.data());
    return fail(command, path, error);
  }
  return true;
}

bool tavtoolReadRegularFile(const char* command, const char* path, std::string& out) {
  out.clear();
  int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  int error = fd < 0 ? errno : 0;
  struct stat st;
  if (!error && ::fstat(fd, &st) != 0) error = errno;
  if (!error && S_ISDIR(st.st_mode)) error = EISDIR;
  if (!error && !S_ISREG(st.st_mode)) {
    std::fprintf(stderr, "tavtool %s: cannot read %s: not a regular file\n", command, path);
    ::close(fd);
    return false;
  }
  if (fd < 0) {
    std::fprintf(stderr, "tavtool %s: cannot open %s: %s\n", command, path, std::strerror(error));
    return false;
  }
  char buffer[1 << 16];
  while (!error) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
    } else if (n == 0) {
      break;
    } else {
      out.append(buffer, static_cast<size_t>(n));
    }
  }
  ::close(fd);
  if (error) {
    std::fprintf(stderr, "tavtool %s: cannot read %s: %s\n", command, path, std::strerror(error));
    out.clear();
    return false;
  }
  return true;
}
