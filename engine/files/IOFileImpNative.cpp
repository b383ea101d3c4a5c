#include "engine/files/IOFileImpNative.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <strings.h>
#include <vector>

#include "engine/core/object/Assert.h"
#include "engine/core/memory/MemoryCore.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/FolderWalk.h"

// An open folder and its walk: the folders the walk must never enter again (those above the folder
// it started in and those it came down through, this one last) and the entries it has named.
struct NativeDirSearch {
  DIR* dir;
  FolderTrail trail;
  std::shared_ptr<NamedEntries> named;  // shared by every folder of one walk
};

namespace {

const char* stdioMode(uint8_t mode) {
  switch (mode) {
    case kFileModeRead: return "rb";
    case kFileModeWrite: return "wb";
    case kFileModeReadWrite: return "r+b";
    case kFileModeAppend: return "ab";
    default: return nullptr;
  }
}

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// Matches each component of path that does not exist as written against the names of its
// folder without regard to ASCII case (the first match in name order). False when some
// component has no match.
bool resolveNoCase(const std::string& path, std::string& out) {
  std::string current = (!path.empty() && path[0] == '/') ? "/" : "";
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t slash = path.find('/', pos);
    if (slash == std::string::npos) slash = path.size();
    std::string component = path.substr(pos, slash - pos);
    pos = slash + 1;
    if (component.empty()) continue;
    std::string candidate = joinPath(current, component);
    struct stat st;
    if (component == "." || component == ".." || ::lstat(candidate.c_str(), &st) == 0) {
      current = candidate;
      continue;
    }
    DIR* dir = ::opendir(current.empty() ? "." : current.c_str());
    if (!dir) return false;
    std::string best;
    bool found = false;
    while (dirent* entry = ::readdir(dir)) {
      if (::strcasecmp(entry->d_name, component.c_str()) != 0) continue;
      if (!found || std::strcmp(entry->d_name, best.c_str()) < 0) best = entry->d_name;
      found = true;
    }
    ::closedir(dir);
    if (!found) return false;
    current = joinPath(current, best);
  }
  out = current;
  return true;
}

int openFlags(uint8_t mode) {
  switch (mode) {
    case kFileModeRead: return O_RDONLY;
    case kFileModeWrite: return O_WRONLY | O_CREAT | O_TRUNC;
    case kFileModeReadWrite: return O_RDWR;
    case kFileModeAppend: return O_WRONLY | O_CREAT | O_APPEND;
    default: return -1;
  }
}

// Opens without blocking (a FIFO or a device would otherwise hold the open forever), then keeps
// only regular files: folders are refused quietly, anything else with a log line. For reads a
// miss is retried with a case-insensitive match. On failure errno tells why.
FILE* openStream(const char* path, uint8_t mode) {
  const char* how = stdioMode(mode);
  int flags = openFlags(mode);
  if (!how || flags < 0) {
    errno = EINVAL;
    return nullptr;
  }
  flags |= O_NONBLOCK | O_CLOEXEC;
  int fd = ::open(path, flags, 0666);
  if (fd < 0 && mode == kFileModeRead && errno == ENOENT) {
    std::string resolved;
    if (resolveNoCase(path, resolved)) {
      fd = ::open(resolved.c_str(), flags, 0666);
    } else {
      errno = ENOENT;
    }
  }
  if (fd < 0) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    int error = errno;
    ::close(fd);
    errno = error;
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    int error = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
    if (error == ENODEV) TAV_LOG_AT("Error: Skipped \"%s\": not a regular file.", path);
    ::close(fd);
    errno = error;
    return nullptr;
  }
  // Reads and writes of a regular file block as usual from here on.
  int status = ::fcntl(fd, F_GETFL);
  if (status != -1) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  FILE* stream = ::fdopen(fd, how);
  if (!stream) {
    int error = errno;
    ::close(fd);
    errno = error;
  }
  return stream;
}

}  // namespace

IOFileImpNative::~IOFileImpNative() { close(); }

bool IOFileImpNative::close() {
  if (!m_pStream) return true;
  bool ok = std::fclose(m_pStream) == 0;
  m_pStream = nullptr;
  return ok;
}

size_t IOFileImpNative::read(size_t size, void* buffer) {
  if (!m_pStream || size == 0) return 0;
  return std::fread(buffer, 1, size, m_pStream);
}

size_t IOFileImpNative::write(size_t size, const void* data) {
  if (!m_pStream || size == 0) return 0;
  return std::fwrite(data, 1, size, m_pStream);
}

bool IOFileImpNative::flush() {
  if (!m_pStream) return false;
  if (std::fflush(m_pStream) != 0) return false;
  return ::fsync(::fileno(m_pStream)) == 0;
}

bool IOFileImpNative::seek(uint8_t origin, int64_t offset) {
  if (!m_pStream) return false;
  int whence = origin == kSeekEnd ? SEEK_END : (origin == kSeekCurrent ? SEEK_CUR : SEEK_SET);
  return ::fseeko(m_pStream, static_cast<off_t>(offset), whence) == 0;
}

int64_t IOFileImpNative::tell() {
  if (!m_pStream) return -1;
  return static_cast<int64_t>(::ftello(m_pStream));
}

bool IOFileImpNative::isEOF() { return !m_pStream || std::feof(m_pStream) != 0; }

int64_t IOFileImpNative::getSize() {
  if (!m_pStream) return -1;
  off_t here = ::ftello(m_pStream);
  if (here < 0 || ::fseeko(m_pStream, 0, SEEK_END) != 0) return -1;
  off_t size = ::ftello(m_pStream);
  ::fseeko(m_pStream, here, SEEK_SET);
  return static_cast<int64_t>(size);
}

bool IOFileImpNative::rename(const TavWString& from, const TavWString& to) {
  return renameNativeFile(from, to);
}

IODirImplementationNative::~IODirImplementationNative() { close(); }

void IODirImplementationNative::close() {
  if (m_pSearch) {
    if (m_pSearch->dir) ::closedir(m_pSearch->dir);
    delete m_pSearch;
    m_pSearch = nullptr;
  }
}

namespace {

// Names an entry the walk leaves out, once in the walk.
void nameSkippedEntry(NativeDirSearch& search, const std::string& path, const std::string& name,
                      const std::string& cause) {
  if (search.named->firstNaming(search.trail.current(), name)) tellSkippedEntry(path, search.trail.current(), name, cause);
}

}  // namespace

bool IODirImplementationNative::list(const TavWString& folderPath, TavPathList& out,
                                     TavPathList* subfolders, uint32_t kindFlags) {
  if (!m_pSearch || !m_pSearch->dir) return true;
  // Sorted by name, so the load order is the same on every machine; what the walk cannot follow
  // is named and left out (FolderWalk.h).
  std::vector<FolderEntry> entries;
  if (!readFolderEntries(m_pSearch->dir, m_pSearch->trail, entries)) {
    nameSkippedEntry(*m_pSearch, TavWStringToChar(folderPath).c_str(), "", unlistableCauseOf(errno));
  }
  // "folder/name". A folder path that already ends in "/" gets no second one, and the empty
  // path (the working folder) gives bare names, not names at the file-system root.
  TavWString prefix = folderPath;
  if (!prefix.isEmptyString() && prefix.charAt(prefix.length() - 1) != '/') prefix += "/";
  for (const FolderEntry& entry : entries) {
    TavWString full = prefix + TavWString(entry.name.c_str());
    TavWStringToChar native(full);
    if (entry.kind == FolderEntryKind::Unfollowable) {
      nameSkippedEntry(*m_pSearch, native.c_str(), entry.name, entry.cause);
      continue;
    }
    // A path the system would refuse wherever it is used again: named, never listed.
    if (!fitsSystemPath(native.byteLength())) {
      nameSkippedEntry(*m_pSearch, native.c_str(), entry.name, tooLongPathCause());
      continue;
    }
    // A FIFO or a device is listed as a file: its reader refuses it with a line of its own.
    const bool folder = entry.kind == FolderEntryKind::Folder;
    if (folder && subfolders) subfolders->pushBack(full);
    if (folder ? (kindFlags & kListFolders) : (kindFlags & kListFiles)) out.pushBack(full);
  }
  return true;
}

IODirImplementation* IODirImplementationNative::openSubdirectory(const TavWString& path) {
  SetHeap heap(kHeapGeneral);
  if (!m_pSearch || !m_pSearch->dir) return nullptr;
  TavWStringToChar native(path);
  const std::string shown(native.c_str());
  const size_t slash = shown.rfind('/');
  const std::string name = slash == std::string::npos ? shown : shown.substr(slash + 1);
  // A path the system would refuse where it is used again: the folder is left out instead.
  if (!fitsSystemPath(native.byteLength())) {
    nameSkippedEntry(*m_pSearch, shown, name, tooLongPathCause());
    return nullptr;
  }
  // Opened beside the entry this folder listed, and checked again: it may have changed since.
  FolderIdentity identity;
  std::string cause;
  const int fd = openFolderEntry(::dirfd(m_pSearch->dir), name.c_str(), m_pSearch->trail, identity, cause);
  DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
  if (!dir) {
    if (fd >= 0) {
      cause = unlistableCauseOf(errno);
      ::close(fd);
    }
    nameSkippedEntry(*m_pSearch, shown, name, cause);
    return nullptr;
  }
  NativeDirSearch* search = new (std::nothrow) NativeDirSearch{dir, m_pSearch->trail, m_pSearch->named};
  if (!search) {
    ::closedir(dir);
    return nullptr;
  }
  search->trail.enter(identity);
  IODirImplementation* impl = new (std::nothrow) IODirImplementationNative(search);
  if (!impl) {
    ::closedir(dir);
    delete search;
  }
  return impl;
}

IOFileImplementation* openNativeFile(const TavWString& path, uint8_t mode) {
  SetHeap heap(kHeapGeneral);
  TavWStringToChar native(path);
  FILE* stream = openStream(native.c_str(), mode);
  if (!stream) return nullptr;
  IOFileImplementation* file = new (std::nothrow) IOFileImpNative(stream);
  if (!file) std::fclose(stream);
  return file;
}

IOFileImplementation* adoptNativeDescriptor(int fd) {
  SetHeap heap(kHeapGeneral);
  FILE* stream = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
  if (!stream) {
    const int error = errno;
    closeNativeDescriptor(fd);
    errno = error;
    return nullptr;
  }
  IOFileImplementation* file = new (std::nothrow) IOFileImpNative(stream);
  if (!file) std::fclose(stream);
  return file;
}

void closeNativeDescriptor(int fd) {
  if (fd >= 0) ::close(fd);
}

void* readNativeFile(const TavWString& path, size_t& outSize) {
  SetHeap heap(kHeapGeneral);
  outSize = 0;
  TavWStringToChar native(path);
  FILE* stream = openStream(native.c_str(), kFileModeRead);
  struct stat st;
  if (!stream) {
    const int error = errno;
    if (error == EACCES || error == EPERM) {
      TAV_LOG_AT("Error: Permission denied reading the file \"%s\".", native.c_str());
    } else if (error == ENOENT || error == ENOTDIR) {
      TAV_LOG_AT("Error: Can't find the file \"%s\".", native.c_str());
    } else if (error != ENODEV) {  // a file that is not a regular one is logged where it is refused
      TAV_LOG_AT("Error: Can't open the file \"%s\": %s.", native.c_str(), std::strerror(error));
    }
    return nullptr;
  }
  if (::fstat(::fileno(stream), &st) != 0 || st.st_size < 0) {
    TAV_LOG_AT("Error: Can't read the file \"%s\".", native.c_str());
    std::fclose(stream);
    return nullptr;
  }
  size_t size = static_cast<size_t>(st.st_size);
  if (static_cast<uint64_t>(st.st_size) > SIZE_MAX / 2) {
    TAV_LOG_AT("Error: Not enough memory.");
    std::fclose(stream);
    return nullptr;
  }
  void* buffer = memoryAllocate(size, 16, kHeapGeneral);
  if (!buffer) {
    TAV_LOG_AT("Error: Not enough memory.");
    std::fclose(stream);
    return nullptr;
  }
  // Read until the size is reached or the stream ends: a file that shrank since its size was
  // taken reports only the bytes that were really read.
  size_t got = 0;
  while (got < size) {
    size_t n = std::fread(static_cast<char*>(buffer) + got, 1, size - got, stream);
    if (n == 0) break;
    got += n;
  }
  std::fclose(stream);
  if (got == 0) {
    memoryFree(buffer);
    TAV_LOG_AT("Error: Failed to load file into memory.");
    return nullptr;
  }
  outSize = got;
  return buffer;
}

IODirImplementation* openNativeDir(const TavWString& path) {
  SetHeap heap(kHeapGeneral);
  TavWStringToChar native(path);
  // Longer than the system takes: named, as a walk names such an entry.
  if (!fitsSystemPath(native.byteLength())) {
    tellSkippedEntry(native.c_str(), FolderIdentity(), "", tooLongPathCause());
    return nullptr;
  }
  const char* where = native.byteLength() ? native.c_str() : ".";
  DIR* dir = ::opendir(where);
  if (!dir && errno == ENOENT) {
    std::string resolved;
    if (resolveNoCase(where, resolved)) dir = ::opendir(resolved.c_str());
  }
  if (!dir) return nullptr;
  std::shared_ptr<NamedEntries> named(new (std::nothrow) NamedEntries);
  NativeDirSearch* search = named ? new (std::nothrow) NativeDirSearch{dir, FolderTrail::startingAt(::dirfd(dir)), named}
                                  : nullptr;
  if (!search) {
    ::closedir(dir);
    return nullptr;
  }
  IODirImplementation* impl = new (std::nothrow) IODirImplementationNative(search);
  if (!impl) {
    ::closedir(dir);
    delete search;
  }
  return impl;
}

bool renameNativeFile(const TavWString& from, const TavWString& to) {
  TavWStringToChar a(from), b(to);
  return std::rename(a.c_str(), b.c_str()) == 0;
}

bool removeNativeFile(const TavWString& path) {
  TavWStringToChar native(path);
  return ::unlink(native.c_str()) == 0 || errno == ENOENT;
}

bool syncNativeFolder(const TavWString& path) {
  TavWStringToChar native(path);
  int fd = ::open(native.byteLength() ? native.c_str() : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // Some file systems cannot sync a folder (EINVAL): there is nothing more to do on them.
  bool ok = ::fsync(fd) == 0 || errno == EINVAL;
  ::close(fd);
  return ok;
}

bool createUniqueNativeFile(const TavWString& prefix, TavWString& outPath) {
  TavWStringToChar native(prefix);
  std::string pattern = std::string(native.c_str()) + "XXXXXX";
  int fd = ::mkstemp(&pattern[0]);
  if (fd < 0) return false;
  ::close(fd);
  outPath = TavWString(pattern.c_str());
  return true;
}
