#include "engine/files/AtomicFile.h"

#include <cerrno>
#include <cstring>

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"

namespace {

// The folder part of a path, ending with its "/"; empty for a bare name (the working folder).
TavWString folderOf(const TavWString& path) {
  for (uint32_t i = path.length(); i-- > 0;) {
    if (path.charAt(i) == '/') return path.substring(0, static_cast<int32_t>(i + 1));
  }
  return TavWString();
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(const TavWString& path)
    : m_path(path), m_tempPath(path + ".tmp"), m_pFailedStep(nullptr), m_bStarted(false), m_bCommitted(false) {}

AtomicFileWriter::~AtomicFileWriter() {
  if (m_bStarted && !m_bCommitted) abandon();
}

bool AtomicFileWriter::begin() {
  if (m_bStarted || m_pFailedStep || m_bCommitted) {
    TAV_ASSERT_MSG(false, "AtomicFileWriter::begin called twice");
    return false;
  }
  SetHeap heap(kHeapGeneral);
  errno = 0;
  if (!m_file.open(m_tempPath, kFileModeWrite)) return fail("open", errno);
  m_bStarted = true;
  return true;
}

bool AtomicFileWriter::write(const void* data, size_t size) {
  if (!m_bStarted) return false;
  if (size == 0) return true;
  errno = 0;
  if (m_file.write(size, data) != size) return fail("write", errno);
  return true;
}

bool AtomicFileWriter::commit() {
  if (!m_bStarted) return false;
  errno = 0;
  if (!m_file.flush()) return fail("flush", errno);
  errno = 0;
  if (!m_file.close()) return fail("close", errno);
  errno = 0;
  if (!renameFile(m_tempPath, m_path)) return fail("rename", errno);
  m_bStarted = false;
  m_bCommitted = true;
  errno = 0;
  if (!syncFolder(folderOf(m_path))) {
    int error = errno;
    m_pFailedStep = "folder sync";
    logMessage("ERROR: Files: \"%s\" was replaced, but its folder could not be synced to the disk (%s)",
               TavWStringToChar(m_path).c_str(), error ? std::strerror(error) : "no reason given");
    return false;
  }
  return true;
}

void AtomicFileWriter::abandon() {
  if (!m_bStarted) return;
  m_bStarted = false;
  if (m_file.isOpen()) m_file.close();
  removeFile(m_tempPath);
}

bool AtomicFileWriter::fail(const char* step, int error) {
  m_pFailedStep = step;
  logMessage("ERROR: Files: could not save \"%s\": the %s of \"%s\" failed (%s); the old file is kept",
             TavWStringToChar(m_path).c_str(), step, TavWStringToChar(m_tempPath).c_str(),
             error ? std::strerror(error) : "no reason given");
  // A failed open leaves nothing started, but may have created the file.
  m_bStarted = true;
  abandon();
  return false;
}
