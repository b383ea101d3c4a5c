#include "engine/files/AtomicFile.h"

#include <dirent.h>

#include <cerrno>
#include <cstring>

#include "engine/core/containers/Array.h"
#include "engine/core/memory/MemoryCore.h"
#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"

namespace {

// The characters createUniqueFile puts after its prefix.
constexpr uint32_t kUniqueNameLength = 6;

// The folder part of a path, ending with its "/"; empty for a bare name (the working folder).
TavWString folderOf(const TavWString& path) {
  for (uint32_t i = path.length(); i-- > 0;) {
    if (path.charAt(i) == '/') return path.substring(0, static_cast<int32_t>(i + 1));
  }
  return TavWString();
}

}  // namespace

TavWString AtomicFileWriter::temporaryPrefix(const TavWString& path) {
  const TavWString folder = folderOf(path);
  return folder + "." + path.substring(static_cast<int32_t>(folder.length())) + ".";
}

uint32_t AtomicFileWriter::removeLeftovers(const TavWString& path) {
  SetHeap heap(kHeapGeneral);
  const TavWString folder = folderOf(path);
  const TavWStringToChar prefix(temporaryPrefix(path).substring(static_cast<int32_t>(folder.length())));
  // The temporary names begin with "." and folder listings of the file layer leave such names
  // out, so the folder is read here directly.
  const TavWStringToChar nativeFolder(toNativePath(folder));
  DIR* dir = ::opendir(nativeFolder.byteLength() ? nativeFolder.c_str() : ".");
  if (!dir) return 0;
  TavArray<TavWString> leftovers;
  while (const dirent* entry = ::readdir(dir)) {
    const size_t length = std::strlen(entry->d_name);
    if (length == prefix.byteLength() + kUniqueNameLength &&
        std::strncmp(entry->d_name, prefix.c_str(), prefix.byteLength()) == 0) {
      leftovers.add(folder + entry->d_name);
    }
  }
  ::closedir(dir);
  uint32_t removed = 0;
  for (uint32_t i = 0; i < leftovers.size(); ++i) removed += removeFile(leftovers[i]) ? 1 : 0;
  return removed;
}

AtomicFileWriter::AtomicFileWriter(const TavWString& path)
    : m_path(path), m_pFailedStep(nullptr), m_bStarted(false), m_bCommitted(false) {}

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
  if (!createUniqueFile(temporaryPrefix(m_path), m_tempPath)) {
    m_tempPath = TavWString();
    return fail("open", errno);
  }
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

bool moveFileAside(const TavWString& path, const TavWString& suffix, TavWString& outPath) {
  // A bound on the names tried, so that a folder full of them cannot hold the caller for long.
  constexpr int32_t kMaxCandidates = 1000;
  for (int32_t n = 1; n <= kMaxCandidates; ++n) {
    TavWString candidate = path + suffix;
    if (n > 1) candidate += TavWString("-") + TavWString::fromInt(n);
    IOFile existing;
    if (existing.open(candidate, kFileModeRead)) continue;
    if (!renameFile(path, candidate)) return false;
    outPath = candidate;
    syncFolder(folderOf(path));
    return true;
  }
  return false;
}

bool AtomicFileWriter::fail(const char* step, int error) {
  m_pFailedStep = step;
  const TavWString temporary = m_tempPath.isEmptyString() ? temporaryPrefix(m_path) + "??????" : m_tempPath;
  logMessage("ERROR: Files: could not save \"%s\": the %s of \"%s\" failed (%s); the old file is kept",
             TavWStringToChar(m_path).c_str(), step, TavWStringToChar(temporary).c_str(),
             error ? std::strerror(error) : "no reason given");
  // A failed open leaves nothing started, but may have created the file.
  m_bStarted = !m_tempPath.isEmptyString();
  abandon();
  return false;
}
