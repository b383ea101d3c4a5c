#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/core/math/MD5.h"
#include "engine/core/threads/TavMutex.h"
#include "engine/core/object/TavObject.h"
#include "engine/files/Blowfish.h"
#include "engine/files/IOFileImplementation.h"

class IOFile;

// The read-only archive file system ("default.efs"). An archive stores no member names: its
// directory holds, per member, bytes 8-15 of the MD5 digest of the member's normalised name
// with the member's block index and size, enciphered with Blowfish under a key derived from the
// archive's salt and the archive phrase. Member data is plain. Folder listings are members
// named "~/<folder>/." holding a record count and (flags, length, name) records.
//
// The file layout (little-endian 32-bit integers; L = the value at offset 16):
//   0   16  not interpreted          20+L  8  not interpreted
//   16  4   L                        28+L 16  not interpreted
//   20  L   not interpreted          44+L  4  reserved
//   48+L 16 salt                     64+L  4  block size
//   68+L 4  entry count N            72+L  4  reserved
//   76+L 16*N directory entries; member data at block index * block size.
//
// Archives are outside data: every field is checked against the file, and a bad archive is
// refused with a log line; a member whose place lies outside the file is absent.

struct EFSEntry {
  uint8_t key[8];       // bytes 8-15 of the digest of the normalised name
  uint32_t blockIndex;  // 0: absent
  uint32_t size;
};

class EFS : public TavObject {
public:
  EFS();
  ~EFS() override;

  // Reads and checks the header and the directory; false (with a log line) for a bad archive.
  bool load(IOFile& file, const char* nameForLog);

  // Looks a normalised name up; the entry's position, or -1. A found entry with block index 0
  // counts as absent.
  int32_t findEntry(const char* normalisedName, size_t length, EFSEntry& out) const;
  // The entry at a directory position, checked as findEntry checks it; false when the position
  // is out of range, the entry is absent (block index 0) or it lies outside the file.
  bool getEntryAt(uint32_t position, EFSEntry& out) const;

  uint32_t getBlockSize() const { return m_uBlockSize; }
  uint32_t getEntryCount() const { return m_uEntryCount; }
  uint64_t getFileSize() const { return m_uFileSize; }

private:
  // The directory cipher for one lookup: the calling thread's key scope's schedule when a scope
  // is open (scheduled on its first use), otherwise local, scheduled now. A caller given local
  // clears it when done (releaseCipher).
  const BlowfishCipher& acquireCipher(BlowfishCipher& local) const;
  static void releaseCipher(const BlowfishCipher& used, BlowfishCipher& local);
  // Deciphers the second half of a directory entry into out and checks its place in the file.
  bool decodePlace(const uint8_t* cipherText, const BlowfishCipher& cipher, EFSEntry& out) const;

  uint8_t m_salt[16];
  uint32_t m_uBlockSize;
  uint32_t m_uEntryCount;
  uint64_t m_uFileSize;
  uint8_t* m_pDirectory;  // N x 16 bytes, still enciphered
};

// Lets the calling thread's archive lookups share one directory key schedule per archive while
// the scope lives, in place of one schedule per lookup. The schedules live inside the scope
// object and are wiped when it ends, so no key material outlives the operation that opened it.
// A scope belongs to the thread that opened it: lookups on other threads never see it and
// schedule for themselves. Scopes nest; the outermost one of a thread holds the schedules and an
// inner one does nothing. Open it on the stack around a batch of lookups (a package load, a
// recursive listing) and end it on the same thread.
class EFSKeyScope {
public:
  EFSKeyScope();
  ~EFSKeyScope();
  EFSKeyScope(const EFSKeyScope&) = delete;
  EFSKeyScope& operator=(const EFSKeyScope&) = delete;

  // True when this scope holds the thread's schedules (it is the outermost open one).
  bool isHolding() const { return m_bHolding; }
  // The schedules the calling thread's open scope holds now (0 when none is open).
  static uint32_t heldSchedules();

  // Archives of one batch: more distinct archives than this are scheduled per lookup.
  static constexpr uint32_t kSlots = 4;

private:
  friend class EFS;
  // The schedule for an archive salt, made on first use; null when every slot is taken.
  const BlowfishCipher* scheduleFor(const uint8_t salt[16]);

  struct Slot {
    uint8_t salt[16];
    BlowfishCipher cipher;
  };
  Slot m_slots[kSlots];
  uint32_t m_uUsed;
  bool m_bHolding;
};

class MountedEFS : public TavObject {
public:
  MountedEFS();
  ~MountedEFS() override;

  TavSystemMutex m_mutex;  // held around every member read
  EFS* m_pEFS;
  IOFile* m_pFile;
};

// One open archive member.
class EFSFile : public IOFileImplementation {
public:
  EFSFile(MountedEFS* mount, uint64_t base, uint32_t size);
  bool close() override {
    m_pMount = nullptr;
    return true;
  }
  size_t read(size_t size, void* buffer) override;
  size_t write(size_t, const void*) override { return 0; }
  bool seek(uint8_t origin, int64_t offset) override;
  int64_t tell() override { return m_uPosition; }
  bool isEOF() override { return m_uPosition >= m_uSize; }
  int64_t getSize() override { return m_uSize; }
  MountedEFS* getMount() const { return m_pMount; }

private:
  MountedEFS* m_pMount;
  uint32_t m_uPosition;
  uint64_t m_uBase;
  uint32_t m_uSize;
};

// One open archive folder: the member holding its listing.
class EFSDir : public IODirImplementation {
public:
  explicit EFSDir(EFSFile* listing) : m_pListing(listing) {}
  ~EFSDir() override { close(); }
  void close() override;
  bool list(const TavWString& folderPath, TavPathList& out, TavPathList* subfolders,
            uint32_t kindFlags) override;
  IODirImplementation* openSubdirectory(const TavWString& path) override;

private:
  EFSFile* m_pListing;
};

// The longest normalised name, its leading "/" included.
constexpr size_t kMaxArchiveName = 255;

// Normalises a name into out (leading "/", "\" to "/", "A"-"Z" to "a"-"z"); false when the
// result would be longer than kMaxArchiveName bytes.
bool normaliseArchiveName(const char* name, char out[kMaxArchiveName + 1], size_t& outLength);
// The 8-byte search key of a normalised name: bytes 8 to 15 of its MD5 digest.
void archiveSearchKey(const char* normalisedName, size_t length, uint8_t key[8]);
// The 16-byte directory key of an archive: MD5 of salt + phrase digest + phrase digest.
void archiveDirectoryKey(const uint8_t salt[16], uint8_t key[16]);

// How many directory key schedules this process has run (all threads); a measure for tests and
// benchmarks.
uint64_t getArchiveKeyScheduleCount();

// Computes the archive phrase digest (the platform module's start-up; mountArchive does it too
// when it has not been done).
void initArchiveKey();
// Mounts the archive at path (opened through the file layer); false when it cannot be opened
// or is not a valid archive (logged). The mount list is locked: a mount may be made while other
// threads read archives (it joins the search order at its end).
bool mountArchive(const TavWString& path);
// Mounts last until the process ends: nothing to do.
void unmountArchives();
// Removes and deletes every mount (tools and tests); no member of them may be open.
void detachAllArchives();
uint32_t getMountedArchiveCount();
// The mount at a position in search order, or null.
MountedEFS* getMountedArchive(uint32_t position);

// The member in the first mounted archive that has it: its entry and mount; -1 when absent.
int32_t findArchiveEntry(const TavWString& name, MountedEFS*& outMount, EFSEntry& outEntry);
// A new member for reading (mode 0 only), or null.
IOFileImplementation* openArchiveMember(const TavWString& path, uint8_t mode);
// The whole member in a new 16-byte aligned buffer from the current heap (free with
// memoryFree), or null; outSize is the bytes read.
void* readArchiveMember(const TavWString& path, size_t& outSize);
// The listing of a folder, or null.
IODirImplementation* openArchiveDir(const TavWString& path);
