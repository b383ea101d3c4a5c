#include "tools/tavtool/OutputFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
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

}  // namespace

AtomicOutput::AtomicOutput(const char* command, const char* path) : m_command(command), m_path(path) {
  if (m_path.empty() || m_path.back() == '/') {
    fail(EISDIR);
    return;
  }
  removeStaleTemporaries();

  mode_t mode = 0;
  struct stat old;
  if (::stat(path, &old) == 0 && S_ISREG(old.st_mode)) {
    mode = old.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }

  // Beside the target: a rename within one folder never crosses file systems.
  m_fd = ::open(folderOf(m_path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (m_fd >= 0) {
    m_unnamed = true;
  } else if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
    // No unnamed files here: a named one, which a kill may leave for a later run to remove.
    std::string pattern = folderOf(m_path) + "/." + baseOf(m_path) + "." + std::to_string(::getpid()) + ".XXXXXX";
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back(0);
    m_fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (m_fd < 0) {
      fail(errno);
      return;
    }
    m_temp = temp.data();
  } else {
    fail(errno);
    return;
  }
  if (::fchmod(m_fd, mode) != 0) fail(errno);
}

std::string AtomicOutput::temporaryName() const {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static unsigned counter = 0;
  unsigned seed = static_cast<unsigned>(::getpid()) * 2654435761u ^ static_cast<unsigned>(::time(nullptr)) ^ (++counter * 40503u);
  std::string suffix;
  for (int i = 0; i < 6; ++i) {
    seed = seed * 1103515245u + 12345u;
    suffix += kLetters[(seed >> 16) % (sizeof kLetters - 1)];
  }
  return folderOf(m_path) + "/." + baseOf(m_path) + "." + std::to_string(::getpid()) + "." + suffix;
}

void AtomicOutput::removeStaleTemporaries() const {
  const std::string folder = folderOf(m_path);
  const std::string prefix = "." + baseOf(m_path) + ".";
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    // PID, ".", six characters: nothing else is one of ours.
    const std::string rest = name.substr(prefix.size());
    const size_t dot = rest.find('.');
    if (dot == 0 || dot == std::string::npos || rest.size() - dot - 1 != 6 || dot > 9) continue;
    bool digits = true;
    for (size_t i = 0; i < dot; ++i) digits = digits && rest[i] >= '0' && rest[i] <= '9';
    if (!digits) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(rest.substr(0, dot)));
    if (pid <= 0 || ::kill(pid, 0) == 0 || errno != ESRCH) continue;  // its process may still write it
    struct stat st;
    const std::string path = folder + "/" + name;
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) ::unlink(path.c_str());
  }
  ::closedir(dir);
}

AtomicOutput::~AtomicOutput() {
  if (m_fd >= 0) ::close(m_fd);
  if (!m_temp.empty()) ::unlink(m_temp.c_str());
}

bool AtomicOutput::fail(int error) {
  if (m_error == 0) {
    m_error = error;
    std::fprintf(stderr, "tavtool %s: cannot write %s: %s\n", m_command, m_path.c_str(), std::strerror(error));
  }
  return false;
}

bool AtomicOutput::write(const void* data, size_t size) {
  if (m_error || m_fd < 0) return false;
  const char* bytes = static_cast<const char*>(data);
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(m_fd, bytes + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    if (n == 0) return fail(EIO);
    done += static_cast<size_t>(n);
  }
  return true;
}

bool AtomicOutput::commit() {
  if (m_error || m_fd < 0) return false;
  if (::fsync(m_fd) != 0) fail(errno);
  if (!m_error && m_unnamed) {
    // The unnamed file gets a name of its own beside the target, then takes the target's.
    const std::string procPath = "/proc/self/fd/" + std::to_string(m_fd);
    for (int attempt = 0; attempt < 100 && m_temp.empty(); ++attempt) {
      const std::string name = temporaryName();
      int linked = ::linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
      if (linked != 0 && errno == ENOENT) linked = ::linkat(m_fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
      if (linked == 0) {
        m_temp = name;
      } else if (errno != EEXIST) {
        fail(errno);
        break;
      }
    }
    if (!m_error && m_temp.empty()) fail(EEXIST);
  }
  const int closed = ::close(m_fd);
  m_fd = -1;
  if (closed != 0) fail(errno);
  if (!m_error && ::rename(m_temp.c_str(), m_path.c_str()) != 0) fail(errno);
  if (m_error) return false;
  m_temp.clear();  // renamed: nothing left to remove
  return true;
}

bool tavtoolWriteFileAtomically(const char* command, const char* path, const void* data, size_t size) {
  AtomicOutput out(command, path);
  return out.write(data, size) && out.commit();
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

bool tavtoolOutputIsInput(const char* command, const char* input, const char* output) {
  struct stat in, out;
  if (::stat(input, &in) != 0 || ::stat(output, &out) != 0) return false;
  if (in.st_dev != out.st_dev || in.st_ino != out.st_ino) return false;
  std::fprintf(stderr, "tavtool %s: %s is the input file %s; refusing to overwrite it\n", command, output, input);
  return true;
}

void tavtoolReportWritten(const char* command, const char* path, size_t bytes) {
  std::printf("tavtool %s: wrote %s (%zu bytes)\n", command, path, bytes);
}
