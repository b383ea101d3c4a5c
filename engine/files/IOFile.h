#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/files/IOFileImplementation.h"

// The file object every caller uses. Reads look in the mounted archives first and fall back to
// native files (relative paths below the data folder); writes always go to native files.
class IOFile {
public:
  IOFile();
  virtual ~IOFile();
  IOFile(const IOFile&) = delete;
  IOFile& operator=(const IOFile&) = delete;
  // Takes over the other file's implementation, flags and path, and leaves it empty.
  IOFile& operator=(IOFile&& other);

  // Mode: kFileModeRead, kFileModeWrite, kFileModeReadWrite or kFileModeAppend.
  bool open(const TavWString& path, uint8_t mode);
  // Takes over fd, a native file open for writing, as if open had opened path in
  // kFileModeWrite (nothing is truncated); path names it in logs and for the fault hook. The
  // descriptor is closed when this fails (and by close).
  bool adoptForWriting(int fd, const TavWString& path);
  // Ends the file. True when it was open and everything written reached the file; a buffered
  // write that fails only now (a full disk) gives false. The file is closed either way.
  bool close();
  // Hands what was written to the storage device (fflush, then fsync); false when it could not
  // be made durable or the file is not open.
  bool flush();
  bool isOpen() const { return m_bOpen; }

  size_t read(size_t size, void* buffer);
  // True when exactly size bytes were read.
  bool readExact(size_t size, void* buffer);
  size_t write(size_t size, const void* buffer);
  size_t writeU8(uint8_t value);
  size_t writeU16(uint16_t value);
  size_t writeU32(uint32_t value);
  bool seek(uint8_t origin, int64_t offset);
  int64_t tell();
  bool isEOF();
  int64_t getSize();
  const TavWString& getPath() const { return m_path; }

private:
  friend bool renameFile(const TavWString& from, const TavWString& to);
  // Reports "File is not open" or a missing implementation; true when the file can be used.
  bool checkUsable();
  // checkUsable, and no injected write fault.
  bool checkWritable();

  IOFileImplementation* m_pIO;
  bool m_bOpen;
  bool m_bClosed;
  bool m_bWriting;  // opened in a mode that writes
  TavWString m_path;
};

// Test seam: a hook that may fail file operations before they reach the back end, so that tests
// can show what a full disk or a failed rename does to the code above. The hook sees the
// operation and the path it works on; true fails it (a failed close still closes the file).
// Reads are never offered to it. Null removes the hook.
enum class FileOperation : uint8_t {
  OpenForWriting,  // IOFile::open in a mode other than kFileModeRead
  Write,           // IOFile::write and the writeUN calls
  Flush,           // IOFile::flush
  Close,           // IOFile::close of a file opened for writing
  Rename,          // renameFile (the path is the source)
  Remove,          // removeFile
  SyncFolder,      // syncFolder
  OpenUnnamed      // AtomicFileWriter's file without a name (the path is the target); failing it
                   // makes the writer use a named one, as on a file system without them
};
using FileFaultHook = bool (*)(FileOperation operation, const TavWString& path);
void setFileFaultHook(FileFaultHook hook);
// Whether the hook fails this operation (for the steps outside IOFile that offer themselves).
bool isFileFaultInjected(FileOperation operation, const TavWString& path);

// A folder of a mounted archive or of the native file system.
class IODir {
public:
  IODir();
  virtual ~IODir();
  IODir(const IODir&) = delete;
  IODir& operator=(const IODir&) = delete;

  bool open(const TavWString& path);
  bool isOpen() const { return m_bOpen; }
  void close();
  const TavWString& getPath() const { return m_path; }

  // Appends full paths ("folder/name") of the entries: folders when kindFlags holds
  // kListFolders, files when it holds kListFiles; with recursive set, then each subfolder's
  // entries, depth first. False when the folder is not open.
  bool listEntries(TavPathList& out, uint32_t kindFlags, bool recursive);
  // Closes this object and opens the subfolder at path (a folder the parent's listing gave)
  // through the parent's back end.
  bool openSubdirectory(IODir& parent, const TavWString& path);

private:
  IODirImplementation* m_pImpl;
  bool m_bOpen;
  TavWString m_path;
};

// The whole file (archives first, then the native file) in a new 16-byte aligned buffer from
// the General heap, which the caller frees with memoryFree; null when it cannot be read. An
// empty native file cannot be read (null); an empty archive member gives a buffer and size 0.
void* readWholeFile(const TavWString& path, size_t& outSize);
// Opens from for reading and asks its back end to move from to to (paths as passed); archive
// members refuse. True when the file was moved.
bool renameFile(const TavWString& from, const TavWString& to);
// Deletes a native file (archive members cannot be deleted); true when it is gone, also when it
// never existed.
bool removeFile(const TavWString& path);
// Creates a new empty native file whose name is prefix followed by six characters chosen so that
// no other file has the name (mkstemp: made exclusively, mode 0600), and gives its path. False
// when it cannot be made (the fault hook sees it as OpenForWriting on the prefix).
bool createUniqueFile(const TavWString& prefix, TavWString& outPath);
// Flushes the entries of a native folder to the disk, so that a file renamed into it stays
// renamed after a power cut; true on success.
bool syncFolder(const TavWString& folder);
// The text after the last "." of the path; empty when a "/" comes after it, when there is no
// ".", or when the only "." is the first character.
TavWString getFileExtension(const TavWString& path);
// The native form of a path: on this platform "/" is already the separator, so a copy.
TavWString toNativePath(const TavWString& path);

// Names that come from data (resource IDs, included files, file names read from XML or JSON)
// must stay below the data roots: an absolute name ("/..." or "\...") or one with a ".."
// segment is refused with a log line naming what asked. True when the name is acceptable.
bool checkDataName(const TavWString& name, const char* what = "file name");
// The same test without the log line.
bool isSafeDataName(const TavWString& name);
