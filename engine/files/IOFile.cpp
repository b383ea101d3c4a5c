/*
 * Turns a path into an archive or native back-end object, then forwards calls to that object while
 * tracking whether it was opened, closed and meant for writing. A read name passes through the
 * archives, then the root checks, and only then reaches the native file system; write names skip
 * both lookups. A closed file keeps its back end until the next open or its destruction, and
 * renaming depends on that. One process-wide fault hook is shared by the file object and the free
 * functions, and can make their write-side steps fail.
 */
#include "engine/files/IOFile.h"

#include <new>

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/DataRoots.h"
#include "engine/files/EFS.h"
#include "engine/files/IOFileImpNative.h"

namespace {

const uint16_t kSlash = '/';
const uint16_t kBackslash = '\\';

// Only "/" makes a path absolute here. A name starting with "\" counts as relative and is then
// refused by checkDataName.
bool isAbsolute(const TavWString& path) { return path.length() > 0 && path.charAt(0) == kSlash; }

// True when some segment between separators ("/" or "\") is exactly "..".
bool hasParentSegment(const TavWString& path, uint32_t from) {
  uint32_t n = path.length();
  uint32_t start = from;
  // The loop runs one step past the end and treats that position as a separator, so a trailing
  // ".." is caught too. In "a/../b" the separator at 1 sets start to 2, and the one at 4 closes a
  // segment of length 2 holding two dots: true. "a..b" is one segment of length 4 and passes.
  for (uint32_t i = from; i <= n; ++i) {
    uint16_t c = i < n ? path.charAt(i) : kSlash;
    if (c != kSlash && c != kBackslash) continue;
    if (i - start == 2 && path.charAt(start) == '.' && path.charAt(start + 1) == '.') return true;
    start = i + 1;
  }
  return false;
}

// The native path a read opens: as given below one of the roots or when absolute, else below
// the data folder. Whatever is resolved below a root must not climb out of it.
bool nativeReadPath(const TavWString& native, bool withUser, TavWString& out) {
  const TavWString* prefixes[3] = {&getDataRoot(), &getCacheRoot(), withUser ? &getUserRoot() : nullptr};
  for (const TavWString* prefix : prefixes) {
    // An empty root holds nothing: a name is below it only when the root is set.
    if (!prefix || prefix->isEmptyString() || !native.startsWith(*prefix)) continue;
    // Scanning starts after the root, so a ".." inside the configured root itself is not held
    // against the name.
    if (hasParentSegment(native, prefix->length())) {
      TAV_LOG_AT("ERROR: Refused path \"%s\": \"..\" below a data root",
                 TavWStringToChar(native).c_str());
      return false;
    }
    out = native;
    return true;
  }
  // An absolute path outside the roots tried above is taken exactly as given, with no test for
  // "..".
  if (isAbsolute(native)) {
    out = native;
    return true;
  }
  if (!checkDataName(native, "read")) return false;
  out = getDataRoot() + native;
  return true;
}

FileFaultHook g_faultHook = nullptr;

bool injectedFault(FileOperation operation, const TavWString& path) {
  return g_faultHook && g_faultHook(operation, path);
}

}  // namespace

void setFileFaultHook(FileFaultHook hook) { g_faultHook = hook; }

bool isFileFaultInjected(FileOperation operation, const TavWString& path) { return injectedFault(operation, path); }

// ---- IOFile ----

IOFile::IOFile() : m_pIO(nullptr), m_bOpen(false), m_bClosed(false), m_bWriting(false) {}

IOFile::~IOFile() {
  // The result of this close is dropped and the fault hook is not asked. A writer that must know
  // whether its data reached the file has to call close() itself first.
  if (m_bOpen && !m_bClosed && m_pIO) m_pIO->close();
  delete m_pIO;
}

IOFile& IOFile::operator=(IOFile&& other) {
  // Without this test a self-move would delete the very implementation it is about to take over.
  if (this == &other) return *this;
  if (m_bOpen && !m_bClosed && m_pIO) m_pIO->close();
  delete m_pIO;
  m_pIO = other.m_pIO;
  m_bOpen = other.m_bOpen;
  m_bClosed = other.m_bClosed;
  m_bWriting = other.m_bWriting;
  m_path = other.m_path;
  other.m_pIO = nullptr;
  other.m_bOpen = false;
  other.m_bClosed = false;
  other.m_bWriting = false;
  other.m_path = TavWString();
  return *this;
}

bool IOFile::open(const TavWString& path, uint8_t mode) {
  if (m_bOpen && !m_bClosed && m_pIO) m_pIO->close();
  delete m_pIO;
  m_pIO = nullptr;
  m_bOpen = false;
  m_bClosed = false;
  m_bWriting = mode != kFileModeRead;

  SetHeap heap(kHeapGeneral);
  m_path = path;
  TavWString native = toNativePath(path);
  // A fault injected here leaves the object not open, but m_path is already set, so getPath()
  // still names the file that failed.
  if (m_bWriting && injectedFault(FileOperation::OpenForWriting, path)) return false;
  // The archives see the name before any root check; nativeReadPath judges it only when no archive
  // has the member.
  if (mode == kFileModeRead) m_pIO = openArchiveMember(native, mode);
  if (!m_pIO) {
    if (mode != kFileModeRead) {
      // Writes go exactly where they are told, never below the data folder by themselves.
      m_pIO = openNativeFile(native, mode);
    } else {
      TavWString target;
      if (nativeReadPath(native, false, target)) m_pIO = openNativeFile(target, mode);
    }
  }
  m_bOpen = m_pIO != nullptr;
  return m_bOpen;
}

// The descriptor belongs to this object from the call on: an injected fault closes it here, and
// adoptNativeDescriptor closes it when it fails.
bool IOFile::adoptForWriting(int fd, const TavWString& path) {
  if (m_bOpen && !m_bClosed && m_pIO) m_pIO->close();
  delete m_pIO;
  m_pIO = nullptr;
  m_bOpen = false;
  m_bClosed = false;
  m_bWriting = true;
  SetHeap heap(kHeapGeneral);
  m_path = path;
  if (injectedFault(FileOperation::OpenForWriting, path)) {
    closeNativeDescriptor(fd);
    return false;
  }
  m_pIO = adoptNativeDescriptor(fd);
  m_bOpen = m_pIO != nullptr;
  return m_bOpen;
}

bool IOFile::close() {
  if (!m_bOpen || m_bClosed) return false;
  if (!TAV_ASSERT(m_pIO!= NULL)) return false;
  // Set before the back end closes, so a second close() returns false even if this one fails.
  // m_bOpen and m_pIO stay as they are.
  m_bClosed = true;
  bool ok = m_pIO->close();
  // Asked after the real close, so an injected failure changes only the result and the descriptor
  // is still released.
  if (m_bWriting && injectedFault(FileOperation::Close, m_path)) ok = false;
  return ok;
}

bool IOFile::flush() {
  if (!m_bOpen || m_bClosed || !m_pIO) return false;
  if (injectedFault(FileOperation::Flush, m_path)) return false;
  return m_pIO->flush();
}

bool IOFile::checkUsable() {
  if (!m_bOpen) {
    TAV_ASSERT_MSG(m_bOpen, "File is not open");
    return false;
  }
  return TAV_ASSERT(m_pIO!= NULL);
}

size_t IOFile::read(size_t size, void* buffer) { return checkUsable() ? m_pIO->read(size, buffer) : 0; }
bool IOFile::readExact(size_t size, void* buffer) {
  return checkUsable() && m_pIO->readExact(size, buffer);
}
// The hook is asked last, so it sees only writes that would otherwise reach the back end, once per
// call whatever the size.
bool IOFile::checkWritable() { return checkUsable() && !injectedFault(FileOperation::Write, m_path); }

size_t IOFile::write(size_t size, const void* buffer) { return checkWritable() ? m_pIO->write(size, buffer) : 0; }
size_t IOFile::writeU8(uint8_t value) { return checkWritable() ? m_pIO->writeU8(value) : 0; }
size_t IOFile::writeU16(uint16_t value) { return checkWritable() ? m_pIO->writeU16(value) : 0; }
size_t IOFile::writeU32(uint32_t value) { return checkWritable() ? m_pIO->writeU32(value) : 0; }
bool IOFile::seek(uint8_t origin, int64_t offset) {
  return checkUsable() && m_pIO->seek(origin, offset);
}
int64_t IOFile::tell() { return checkUsable() ? m_pIO->tell() : -1; }
// An unusable file counts as ended, so a loop that reads until the end stops instead of spinning.
bool IOFile::isEOF() { return checkUsable() ? m_pIO->isEOF() : true; }
int64_t IOFile::getSize() { return checkUsable() ? m_pIO->getSize() : -1; }

// ---- IODir ----

IODir::IODir() : m_pImpl(nullptr), m_bOpen(false) {}

IODir::~IODir() { close(); }

void IODir::close() {
  if (m_pImpl) {
    m_pImpl->close();
    delete m_pImpl;
    m_pImpl = nullptr;
  }
  m_bOpen = false;
}

bool IODir::open(const TavWString& path) {
  close();
  SetHeap heap(kHeapGeneral);
  m_pImpl = openArchiveDir(path);
  if (m_pImpl) {
    m_path = path;
  } else {
    const TavWString& dataRoot = getDataRoot();
    TavWString native = toNativePath(path);
    if (!dataRoot.isEmptyString() && native.startsWith(dataRoot)) {
      if (hasParentSegment(native, dataRoot.length())) {
        TAV_LOG_AT("ERROR: Refused folder \"%s\": \"..\" below a data root",
                   TavWStringToChar(native).c_str());
      } else {
        m_pImpl = openNativeDir(native);
        m_path = path;
      }
    } else if (isAbsolute(native)) {
      m_pImpl = openNativeDir(native);
      m_path = path;
    } else if (checkDataName(native, "folder")) {
      // The stored path includes the root, so listed entries come back with it: root "/data/" and
      // folder "maps" give "/data/maps/a.txt", which a later read recognizes as lying below the
      // root.
      m_path = dataRoot + path;
      m_pImpl = openNativeDir(dataRoot + native);
    }
  }
  m_bOpen = m_pImpl != nullptr;
  return m_bOpen;
}

bool IODir::listEntries(TavPathList& out, uint32_t kindFlags, bool recursive) {
  if (!m_bOpen) return false;
  if (!m_pImpl) return true;
  TavPathList subfolders;
  // Subfolders are collected apart from out, so recursion reaches them even when kindFlags leaves
  // folders out of the result.
  m_pImpl->list(m_path, out, recursive ? &subfolders : nullptr, kindFlags);
  if (recursive) {
    for (TavPathList::Node* n = subfolders.begin(); n != subfolders.end(); n = subfolders.next(n)) {
      IODir sub;
      // A subfolder that cannot be opened is passed over, and the listing still returns true.
      if (sub.openSubdirectory(*this, n->value)) sub.listEntries(out, kindFlags, true);
    }
  }
  return true;
}

bool IODir::openSubdirectory(IODir& parent, const TavWString& path) {
  // The parent must be another object: closing first would clear its back end if both were the
  // same.
  close();
  if (!parent.m_pImpl) return false;
  m_pImpl = parent.m_pImpl->openSubdirectory(path);
  if (!m_pImpl) return false;
  m_path = path;
  m_bOpen = true;
  return true;
}

// ---- free functions ----

void* readWholeFile(const TavWString& path, size_t& outSize) {
  SetHeap heap(kHeapGeneral);
  outSize = 0;
  TavWString native = toNativePath(path);
  size_t size = 0;
  void* data = readArchiveMember(native, size);
  if (data) {
    outSize = size;
    return data;
  }
  TavWString target;
  // Passing true makes the user root count as a root here, which IOFile::open does not do.
  if (!nativeReadPath(native, true, target)) return nullptr;
  data = readNativeFile(target, size);
  if (data) outSize = size;
  return data;
}

bool renameFile(const TavWString& from, const TavWString& to) {
  if (injectedFault(FileOperation::Rename, from)) return false;
  IOFile file;
  // Opening for reading shows that the source exists and selects the back end that will do the
  // move.
  if (!file.open(from, kFileModeRead)) return false;
  file.close();
  return file.m_pIO && file.m_pIO->rename(from, to);
}

bool removeFile(const TavWString& path) {
  if (injectedFault(FileOperation::Remove, path)) return false;
  // No data root is put in front, so a relative name is taken from the working folder, unlike in a
  // read.
  return removeNativeFile(toNativePath(path));
}

bool createUniqueFile(const TavWString& prefix, TavWString& outPath) {
  // The hook gets the prefix because the final name is not chosen yet.
  if (injectedFault(FileOperation::OpenForWriting, prefix)) return false;
  return createUniqueNativeFile(toNativePath(prefix), outPath);
}

bool syncFolder(const TavWString& folder) {
  if (injectedFault(FileOperation::SyncFolder, folder)) return false;
  return syncNativeFolder(toNativePath(folder));
}

TavWString getFileExtension(const TavWString& path) {
  uint32_t n = path.length();
  // The index runs from n - 1 down to 1 and an empty path never enters the loop. "a/b.tar.gz"
  // gives "gz" and ".cfg" gives nothing, but "a/.cfg" gives "cfg", since its dot is not at index
  // 0.
  for (uint32_t i = n; i-- > 1;) {
    uint16_t c = path.charAt(i);
    if (c == kSlash) break;
    if (c == '.') return path.substring(int32_t(i + 1));
  }
  return TavWString();
}

TavWString toNativePath(const TavWString& path) { return path; }

bool isSafeDataName(const TavWString& name) {
  // An empty name passes both tests and counts as acceptable.
  if (name.length() > 0 && (name.charAt(0) == kSlash || name.charAt(0) == kBackslash)) return false;
  return !hasParentSegment(name, 0);
}

bool checkDataName(const TavWString& name, const char* what) {
  if (isSafeDataName(name)) return true;
  TAV_LOG_AT("ERROR: Refused %s \"%s\": absolute or \"..\" names must stay below the data folder",
             what ? what : "name", TavWStringToChar(name).c_str());
  return false;
}
