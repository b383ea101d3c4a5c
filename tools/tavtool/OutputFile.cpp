/*
 * Reads whole input files for the subcommands and hands their results to AtomicOutput. A read
 * tests the node type twice, once by name and once on the open descriptor, before it takes a byte;
 * tavtoolNotRegularCause decides both times. Nothing is kept here between calls.
 */
#include "tools/tavtool/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/files/OutputTarget.h"
#include "engine/files/ToolOutput.h"

bool tavtoolWriteFileAtomically(const char* command, const char* path, const void* data, size_t size) {
  AtomicOutput out(command, path);
  // The commit runs only after a complete write, so a failed write never replaces the file at
  // path.
  return out.write(data, size) && out.commit();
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
  // Cleared first, so the early returns leave no old content of the caller's.
  out.clear();
  if (!tavtoolIsRegularInput(command, path)) return false;
  // Opened without blocking and looked at again: the name may have been given to a FIFO since.
  int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  int error = fd < 0 ? errno : 0;
  struct stat st;
  if (!error && ::fstat(fd, &st) != 0) error = errno;
  // st is filled only when open and fstat both succeeded, hence the test of error first. After a
  // failed fstat the descriptor is still open: cause stays null, the loop is skipped, and the
  // error is reported below once the descriptor is closed.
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
      // A signal came before any byte was read; error stays 0 and the read is repeated.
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
    // Drops the bytes read before the error, so a part cannot pass for the whole file.
    out.clear();
    return false;
  }
  return true;
}

bool tavtoolOutputIsInput(const char* command, const char* input, const char* output) {
  struct stat in, out;
  if (::stat(input, &in) != 0 || ::stat(output, &out) != 0) return false;
  // Both numbers must match, since an inode number is unique only within its device.
  if (in.st_dev != out.st_dev || in.st_ino != out.st_ino) return false;
  std::fprintf(stderr, "tavtool %s: %s is the input file %s; refusing to overwrite it\n", command, output, input);
  return true;
}

void tavtoolReportWritten(const char* command, const char* path, size_t bytes) {
  std::printf("tavtool %s: wrote %s (%zu bytes)\n", command, path, bytes);
}

void tavtoolInstallTestHooksFromEnvironment() { installToolTestHooksFromEnvironment("tavtool"); }
