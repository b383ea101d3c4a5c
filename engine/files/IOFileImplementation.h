#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/core/containers/List.h"
#include "engine/core/text/TavWString.h"

// Open modes of the file layer.
enum : uint8_t {
  kFileModeRead = 0,       // "rb"
  kFileModeWrite = 1,      // "wb": create or truncate
  kFileModeReadWrite = 2,  // "r+b": an existing file
  kFileModeAppend = 3      // "ab"
};

// Seek origins.
enum : uint8_t { kSeekStart = 0, kSeekEnd = 1, kSeekCurrent = 2 };

// Kind flags of folder listings.
enum : uint32_t { kListFolders = 1, kListFiles = 2 };

// A list of full paths, as folder listings produce them.
using TavPathList = TavList<TavWString>;

// One open file of some back end (native files, archive members).
class IOFileImplementation {
public:
  virtual ~IOFileImplementation() {}
  // Ends the file; false when what was written could not be finished (a buffered write that
  // never reached the file). The file is closed either way.
  virtual bool close() = 0;
  // Bytes actually transferred.
  virtual size_t read(size_t size, void* buffer) = 0;
  virtual size_t write(size_t size, const void* data) = 0;
  // Hands everything written so far to the storage device; false when it cannot be made
  // durable. Back ends that hold nothing unwritten have nothing to do.
  virtual bool flush() { return true; }
  // Machine order (little-endian).
  virtual size_t writeU8(uint8_t value) { return write(1, &value); }
  virtual size_t writeU16(uint16_t value) { return write(2, &value); }
  virtual size_t writeU32(uint32_t value) { return write(4, &value); }
  virtual bool seek(uint8_t origin, int64_t offset) = 0;
  virtual int64_t tell() = 0;
  virtual bool isEOF() = 0;
  // The size in bytes, or -1 when it cannot be found.
  virtual int64_t getSize() = 0;
  virtual bool readExact(size_t size, void* buffer) { return read(size, buffer) == size; }
  virtual bool isValid() { return true; }
  // Archives refuse.
  virtual bool rename(const TavWString& from, const TavWString& to) {
    (void)from;
    (void)to;
    return false;
  }
};

// One open folder of some back end.
class IODirImplementation {
public:
  virtual ~IODirImplementation() {}
  virtual void close() = 0;
  // Appends "folderPath/name" for each entry (one "/" between them; the empty folder path gives
  // the bare name; names beginning with "." are never listed):
  // folders when kindFlags holds kListFolders, files when it holds kListFiles; every folder
  // also goes to subfolders when that is given. Entries come sorted by name.
  virtual bool list(const TavWString& folderPath, TavPathList& out, TavPathList* subfolders,
                    uint32_t kindFlags) = 0;
  // A new implementation of the same back end for the folder at path (a folder this one's list
  // gave), or null.
  virtual IODirImplementation* openSubdirectory(const TavWString& path) = 0;
};
