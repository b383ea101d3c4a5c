#include "engine/files/ToolOutput.h"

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
#include "engine/files/TestFolder.h"

ToolOutput::ToolOutput(const std::string& who, const char* path) : m_who(who), m_shown(path) {
  if (m_shown.empty() || m_shown.back() == '/') {
    fail(EISDIR);
    return;
  }
  // A FIFO, a socket, a device or a folder at the name is refused (reported there) before
  // anything is made or removed.
  if (!toolOutputTarget(m_who, path, m_path)) {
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

ToolOutput::~ToolOutput() {
  if (m_fd >= 0) ::close(m_fd);
  if (!m_temp.empty()) ::unlink(m_temp.c_str());
}

bool ToolOutput::fail(int error) { return fail(error, std::strerror(error)); }

bool ToolOutput::fail(int error, const char* cause) {
  if (m_error == 0) {
    m_error = error;
    std::fprintf(stderr, "%s: cannot write %s: %s\n", m_who.c_str(), m_shown.c_str(), cause);
  }
  return false;
}

bool ToolOutput::write(const void* data, size_t size) {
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

bool ToolOutput::commit() {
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

bool toolOutputTarget(const std::string& who, const char* path, std::string& target) {
  const OutputTarget found = findOutputTarget(path);
  target = found.path;
  if (found.isWritable()) return true;
  std::fprintf(stderr, "%s: cannot write %s: %s\n", who.c_str(), path, describeOutputTarget(found));
  return false;
}

namespace {

// The tool named in the hooks' own lines.
const char* g_hookProgram = "tool";
// TAV_TEST_FIFO_AT_RENAME's folder.
TestFolder g_fifoFolder;

// TAV_TEST_FIFO_AT_RENAME: a FIFO in place of what stands at the name, at the first check of an
// output in the test's folder; an output anywhere else is never touched.
void putFifoAtFirstRename(const std::string& path) {
  static std::atomic<bool> s_done{false};
  if (!g_fifoFolder.holds(path) || s_done.exchange(true)) return;
  ::unlink(path.c_str());
  if (::mkfifo(path.c_str(), 0600) != 0) {
    std::fprintf(stderr, "%s: TAV_TEST_FIFO_AT_RENAME: cannot make a FIFO at %s: %s\n", g_hookProgram, path.c_str(),
                 std::strerror(errno));
  }
}

}  // namespace

void installToolTestHooksFromEnvironment(const char* program) {
  g_hookProgram = program;
  // Only an absolute path of a folder that exists names one; any other value turns nothing on.
  if (g_fifoFolder.name(std::getenv("TAV_TEST_FIFO_AT_RENAME"))) setRenameCheckHook(&putFifoAtFirstRename);
}
