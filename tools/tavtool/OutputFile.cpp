#include "tools/tavtool/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/files/OutputTarget.h"
#include "engine/files/TemporaryFile.h"

AtomicOutput::AtomicOutput(const char* command, const char* path) : m_command(command), m_shown(path) {
  if (m_shown.empty() || m_shown.back() == '/') {
    fail(EISDIR);
    return;
  }
  // A FIFO, a socket, a device or a folder at the name is refused (reported there) before
  // anything is made or removed.
  if (!tavtoolOutputTarget(command, path, m_path)) {
    m_error = EEXIST;
    return;
  }
  removeStaleTemporaryFiles(temporaryFolderOf(m_path), temporaryBaseOf(m_path));

  mode_t mode = 0;
  struct stat old;
  if (::stat(m_path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    mode = old.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }

  // Beside the target: a rename within one folder never crosses file systems.
  const std::string folder = temporaryFolderOf(m_path);
  m_fd = openUnnamedFile(folder);
  if (m_fd >= 0) {
    m_unnamed = true;
  } else if (isUnnamedFileUnsupported(errno)) {
    // No unnamed files here: a named one, which a kill may leave for a later run to remove.
    m_fd = createProcessNamedFile(folder, temporaryBaseOf(m_path), m_temp);
    if (m_fd < 0) {
      fail(errno);
      return;
    }
  } else {
    fail(errno);
    return;
  }
  if (::fchmod(m_fd, mode) != 0) fail(errno);
}

AtomicOutput::~AtomicOutput() {
  if (m_fd >= 0) ::close(m_fd);
  if (!m_temp.empty()) ::unlink(m_temp.c_str());
}

bool AtomicOutput::fail(int error) { return fail(error, std::strerror(error)); }

bool AtomicOutput::fail(int error, const char* cause) {
  if (m_error == 0) {
    m_error = error;
    std::fprintf(stderr, "tavtool %s: cannot write %s: %s\n", m_command, m_shown.c_str(), cause);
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
    const int error = linkUnnamedFile(m_fd, temporaryFolderOf(m_path), temporaryBaseOf(m_path), m_temp);
    if (error) fail(error);
  }
  const int closed = ::close(m_fd);
  m_fd = -1;
  if (closed != 0) fail(errno);
  // Whatever was put at the name since it was looked at is replaced only if it is a regular file.
  OutputTarget now;
  if (!m_error && !isReplaceableByRename(m_path, &now)) fail(EEXIST, describeOutputTarget(now));
  if (!m_error && ::rename(m_temp.c_str(), m_path.c_str()) != 0) fail(errno);
  if (m_error) return false;
  m_temp.clear();  // renamed: nothing left to remove
  return true;
}

bool tavtoolWriteFileAtomically(const char* command, const char* path, const void* data, size_t size) {
  AtomicOutput out(command, path);
  return out.write(data, size) && out.commit();
}

bool tavtoolOutputTarget(const char* command, const char* path, std::string& target) {
  const OutputTarget found = findOutputTarget(path);
  target = found.path;
  if (found.isWritable()) return true;
  std::fprintf(stderr, "tavtool %s: cannot write %s: %s\n", command, path, describeOutputTarget(found));
  return false;
}

const char* tavtoolNotRegularCause(unsigned mode) { return describeNodeMode(mode); }

bool tavtoolIsRegularInput(const char* command, const char* path) {
  struct stat st;
  if (::stat(path, &st) != 0) {
    std::fprintf(stderr, "tavtool %s: cannot open %s: %s\n", command, path, std::strerror(errno));
    return false;
  }
  if (const char* cause = tavtoolNotRegularCause(st.st_mode)) {
    std::fprintf(stderr, "tavtool %s: cannot read %s: %s\n", command, path, cause);
    return false;
  }
  return true;
}

bool tavtoolReadRegularFile(const char* command, const char* path, std::string& out) {
  out.clear();
  if (!tavtoolIsRegularInput(command, path)) return false;
  // Opened without blocking and looked at again: the name may have been given to a FIFO since.
  int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  int error = fd < 0 ? errno : 0;
  struct stat st;
  if (!error && ::fstat(fd, &st) != 0) error = errno;
  const char* cause = error ? nullptr : tavtoolNotRegularCause(st.st_mode);
  if (cause) {
    std::fprintf(stderr, "tavtool %s: cannot read %s: %s\n", command, path, cause);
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

namespace {

// TAV_TEST_FIFO_AT_RENAME: a FIFO in place of what stands at the name, at the first check.
void putFifoAtFirstRename(const std::string& path) {
  static std::atomic<bool> s_done{false};
  if (s_done.exchange(true)) return;
  ::unlink(path.c_str());
  if (::mkfifo(path.c_str(), 0600) != 0) {
    std::fprintf(stderr, "tavtool: TAV_TEST_FIFO_AT_RENAME: cannot make a FIFO at %s: %s\n", path.c_str(),
                 std::strerror(errno));
  }
}

}  // namespace

void tavtoolInstallTestHooksFromEnvironment() {
  const char* fifo = std::getenv("TAV_TEST_FIFO_AT_RENAME");
  if (fifo && *fifo && std::strcmp(fifo, "0") != 0) setRenameCheckHook(&putFifoAtFirstRename);
}
