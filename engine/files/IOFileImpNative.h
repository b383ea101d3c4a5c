#pragma once
#include <cstdio>

#include "engine/files/IOFileImplementation.h"

// The native back end over stdio streams and POSIX folders.
//
// Platform notes: paths are used as given ("/" is already the separator); reads and folder
// opens that miss fall back to a case-insensitive match of each path component, since data
// authored on case-insensitive systems may differ in case; folder listings are sorted by name.
// Listings walk by the rule of FolderWalk.h: links are followed, and an entry the walk cannot
// follow (a link to nothing, a loop of links, a link to a folder that holds it or holds the
// folder the listing started in, a folder that cannot be read) is left out of the listing and
// named once in the walk ("ERROR: Files: skipped "PATH": CAUSE" on stderr, or the program's hook); a
// recursive listing goes on without it. A path may be as long as the system takes (PATH_MAX less
// one byte, FolderWalk.h), however deep: an entry whose path is longer is named and left out in
// the same way, and a folder search asked for at such a path is refused with an ERROR line. A
// subfolder is opened beside the entry its parent listed and must be one of them
// (openSubdirectory).

class IOFileImpNative : public IOFileImplementation {
public:
  explicit IOFileImpNative(FILE* stream) : m_pStream(stream) {}
  ~IOFileImpNative() override;

  bool close() override;
  size_t read(size_t size, void* buffer) override;
  size_t write(size_t size, const void* data) override;
  // The C library's buffer to the kernel, then fsync to the disk.
  bool flush() override;
  bool seek(uint8_t origin, int64_t offset) override;
  int64_t tell() override;
  bool isEOF() override;
  int64_t getSize() override;
  bool rename(const TavWString& from, const TavWString& to) override;

private:
  FILE* m_pStream;
};

struct NativeDirSearch;

class IODirImplementationNative : public IODirImplementation {
public:
  explicit IODirImplementationNative(NativeDirSearch* search) : m_pSearch(search) {}
  ~IODirImplementationNative() override;

  void close() override;
  bool list(const TavWString& folderPath, TavPathList& out, TavPathList* subfolders,
            uint32_t kindFlags) override;
  IODirImplementation* openSubdirectory(const TavWString& path) override;

private:
  NativeDirSearch* m_pSearch;
};

// Opens a native file in one of the four modes; null when it cannot be opened (or is a folder).
IOFileImplementation* openNativeFile(const TavWString& path, uint8_t mode);
// A file over fd, open for writing; null (fd closed) when it cannot be made.
IOFileImplementation* adoptNativeDescriptor(int fd);
void closeNativeDescriptor(int fd);
// The whole file in a new 16-byte aligned buffer from the General heap (free with memoryFree),
// or null; outSize is the number of bytes actually read.
void* readNativeFile(const TavWString& path, size_t& outSize);
// A folder search, or null when the folder cannot be opened (a path longer than the system takes
// is named in an ERROR line; a folder that is not there is not).
IODirImplementation* openNativeDir(const TavWString& path);
// The C library's rename; true on success.
bool renameNativeFile(const TavWString& from, const TavWString& to);
// Deletes a native file; true when it is gone (also when it never existed).
bool removeNativeFile(const TavWString& path);
// Flushes a folder's entries (a rename or a new file in it) to the disk; true on success, and on
// file systems that cannot sync a folder at all.
bool syncNativeFolder(const TavWString& path);
// Creates a new empty file named prefix followed by six unique characters (mkstemp: created
// exclusively, mode 0600) and gives its path; false when it cannot be made.
bool createUniqueNativeFile(const TavWString& prefix, TavWString& outPath);
