/*
 * Mounts archives and serves lookups, member reads and folder listings from them. mountArchive
 * reads the header and the directory, which stays enciphered in memory, and appends the archive to
 * a process-wide list. A lookup normalises the name, hashes it to a search key and tries the
 * archives in mount order, deciphering entries as a binary search probes them; block index times
 * block size then gives the offset an EFSFile reads from. Folder listings are members too, so
 * EFSDir finds and reads them the same way. One lock guards the list, and each mount has its own
 * for its shared file.
 */
#include "engine/files/EFS.h"

#include <atomic>
#include <cstring>
#include <new>

#include "engine/core/containers/List.h"
#include "engine/core/containers/Map.h"
#include "engine/core/memory/MemoryCore.h"
#include "engine/core/object/Assert.h"
#include "engine/core/serial/ByteOrder.h"
#include "engine/core/text/StringUtil.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/Blowfish.h"
#include "engine/files/IOFile.h"
#include "engine/files/Keys.h"

namespace {

// The phrase digest, twice, as the directory key derivation reads it.
uint8_t s_phraseDigest[32];
bool s_phraseReady = false;

// Directory key schedules run so far, on every thread.
std::atomic<uint64_t> s_scheduleCount{0};

// The outermost key scope open on this thread, or null.
thread_local EFSKeyScope* t_keyScope = nullptr;  // constant-initialised: no guard

// Held around every walk of the mount list and every change to it, so an archive may be mounted
// while other threads look members up. Mounts last until the process ends, so a mount found
// under the lock stays valid after it. Constant-initialised; made usable on first use.
TavSystemMutex s_mountListLock;

TavSystemMutex& mountListLock() {
  s_mountListLock.create();
  return s_mountListLock;
}

// Created on first use; mounts last until the process ends.
TavList<MountedEFS*>& mounts() {
  // The list object is never deleted, so no destructor of it runs at exit. Callers hold
  // mountListLock while they use it.
  static TavList<MountedEFS*>* s_mounts = new TavList<MountedEFS*>();
  return *s_mounts;
}

// Writes through a volatile pointer, because plain stores to a buffer that is not read again may
// be optimised away.
void wipe(void* data, size_t size) {
  volatile uint8_t* p = static_cast<volatile uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) p[i] = 0;
}

// Derives an archive's directory key and runs the cipher's key schedule with it; the key itself
// is wiped at once.
void scheduleDirectoryKey(const uint8_t salt[16], BlowfishCipher& cipher) {
  uint8_t directoryKey[16];
  archiveDirectoryKey(salt, directoryKey);
  cipher.setKey(directoryKey, 16);
  wipe(directoryKey, sizeof(directoryKey));
  // Relaxed order is enough: the count orders no other data.
  s_scheduleCount.fetch_add(1, std::memory_order_relaxed);
}

bool normalise(const TavWString& name, char out[kMaxArchiveName + 1], size_t& length) {
  TavWStringToChar utf8(name);
  return normaliseArchiveName(utf8.c_str(), out, length);
}

// The one walk over the mounted archives: the first one (only `only`, when it is given) that
// holds the name, with the entry and its directory position; null when none does.
MountedEFS* findIn(MountedEFS* only, const TavWString& name, EFSEntry& entry, int32_t* position = nullptr) {
  char normalised[kMaxArchiveName + 1];
  size_t length = 0;
  if (!normalise(name, normalised, length)) return nullptr;
  TavMutexLock lock(mountListLock());
  TavList<MountedEFS*>& list = mounts();
  for (TavList<MountedEFS*>::Node* n = list.begin(); n != list.end(); n = list.next(n)) {
    MountedEFS* mount = n->value;
    if (only && mount != only) continue;
    // findEntry may write to entry even when it returns -1, so entry means something only when a
    // mount is returned.
    const int32_t found = mount->m_pEFS ? mount->m_pEFS->findEntry(normalised, length, entry) : -1;
    if (found < 0) continue;
    if (position) *position = found;
    return mount;
  }
  return nullptr;
}

// Null stands both for an absent member and for a failed allocation. The caller owns the result.
EFSFile* openMember(MountedEFS* only, const TavWString& name) {
  EFSEntry entry;
  MountedEFS* mount = findIn(only, name, entry);
  if (!mount) return nullptr;
  // Widened before multiplying, as the product can pass 32 bits: index 3,000,000 with block size
  // 2048 gives 6,144,000,000.
  uint64_t base = uint64_t(entry.blockIndex) * mount->m_pEFS->getBlockSize();
  return new (std::nothrow) EFSFile(mount, base, entry.size);
}

// A folder over the listing member `name` of the mounted archives (only `only`, when given).
IODirImplementation* openListing(MountedEFS* only, const TavWString& name) {
  EFSFile* listing = openMember(only, name);
  if (!listing) return nullptr;
  IODirImplementation* dir = new (std::nothrow) EFSDir(listing);
  // The EFSDir owns the listing, so it is deleted here only when no EFSDir was made.
  if (!dir) delete listing;
  return dir;
}

// Adds a name of a listing to the names seen so far; false when it is there already (capitals
// folded as normaliseArchiveName folds them), so no path is listed twice.
bool rememberName(TavMap<uint8_t, TavWString>& seen, const char* name, size_t length) {
  char folded[256];
  for (size_t i = 0; i < length; ++i) {
    char c = name[i];
    folded[i] = charToLower(c);
  }
  // insert gives end() for a name already present, so the map serves as a set.
  return seen.insert(0, TavWString(folded, length)) != seen.end();
}

}  // namespace

// ---- names and keys ----

bool normaliseArchiveName(const char* name, char out[kMaxArchiveName + 1], size_t& outLength) {
  size_t n = 0;
  if (!name) name = "";
  // A leading separator of either kind is left to the loop; otherwise one is added. "Data\A.TXT"
  // and "/data/a.txt" both become "/data/a.txt", and a null or empty name becomes "/".
  if (name[0] != '/' && name[0] != '\\') out[n++] = '/';
  for (const char* p = name; *p; ++p) {
    // Tested before each write, so n stops at 255 and the terminator still fits. A name that is
    // too long gives an empty result, not a cut one that could match some other member.
    if (n >= kMaxArchiveName) {
      outLength = 0;
      out[0] = 0;
      return false;
    }
    char c = *p;
    if (c == '\\') c = '/';
    c = charToLower(c);
    out[n++] = c;
  }
  out[n] = 0;
  outLength = n;
  return true;
}

void archiveSearchKey(const char* normalisedName, size_t length, uint8_t key[8]) {
  uint8_t digest[16];
  TavMD5::digest(normalisedName, length, digest);
  std::memcpy(key, digest + 8, 8);
}

void archiveDirectoryKey(const uint8_t salt[16], uint8_t key[16]) {
  // The phrase digest must be filled before it is hashed below.
  initArchiveKey();
  TavMD5 md5;
  md5.update(salt, 16);
  md5.update(s_phraseDigest, 32);
  md5.final(key);
}

uint64_t getArchiveKeyScheduleCount() { return s_scheduleCount.load(std::memory_order_relaxed); }

void initArchiveKey() {
  if (s_phraseReady) return;
  TavMD5::digest(kArchivePhrase, kArchivePhraseLength, s_phraseDigest);
  // The second half repeats the first, so archiveDirectoryKey can hash both copies with one
  // 32-byte update.
  std::memcpy(s_phraseDigest + 16, s_phraseDigest, 16);
  s_phraseReady = true;
}

// ---- key scopes ----

EFSKeyScope::EFSKeyScope() : m_uUsed(0), m_bHolding(t_keyScope == nullptr) {
  // An inner scope leaves the pointer on the outer one, and its own slots stay unused.
  if (m_bHolding) t_keyScope = this;
}

EFSKeyScope::~EFSKeyScope() {
  if (!m_bHolding) return;
  TAV_ASSERT_MSG(t_keyScope == this,
                 "EFSKeyScope ended on a thread other than the one that opened it");
  for (uint32_t i = 0; i < m_uUsed; ++i) {
    m_slots[i].cipher.clear();
    wipe(m_slots[i].salt, sizeof(m_slots[i].salt));
  }
  m_uUsed = 0;
  if (t_keyScope == this) t_keyScope = nullptr;
}

uint32_t EFSKeyScope::heldSchedules() { return t_keyScope ? t_keyScope->m_uUsed : 0; }

// Slots stay where they are until the scope ends, so a returned pointer remains good for the whole
// lookup. With four slots, a fifth distinct salt gets null, and acquireCipher then schedules into
// the caller's own cipher each time.
const BlowfishCipher* EFSKeyScope::scheduleFor(const uint8_t salt[16]) {
  // The directory key depends on the salt alone (the phrase is fixed), so a salt names its
  // schedule whichever archive object asks, even one mounted after the scope opened.
  for (uint32_t i = 0; i < m_uUsed; ++i) {
    if (std::memcmp(m_slots[i].salt, salt, 16) == 0) return &m_slots[i].cipher;
  }
  if (m_uUsed == kSlots) return nullptr;
  Slot& slot = m_slots[m_uUsed];
  std::memcpy(slot.salt, salt, 16);
  scheduleDirectoryKey(salt, slot.cipher);
  // Raised after the slot is filled, since the loop above and the destructor read the first
  // m_uUsed slots.
  ++m_uUsed;
  return &slot.cipher;
}

// ---- EFS ----

EFS::EFS() : m_salt{}, m_uBlockSize(0), m_uEntryCount(0), m_uFileSize(0), m_pDirectory(nullptr) {}

// Also frees the directory of a load that failed after allocating it.
EFS::~EFS() {
  if (m_pDirectory) memoryFree(m_pDirectory);
}

bool EFS::load(IOFile& file, const char* nameForLog) {
  int64_t fileSize = file.getSize();
  uint8_t head[20];
  // 76 bytes is the smallest possible header: 44 before the block, with nothing skipped, and the
  // block's 32.
  if (fileSize < 76 || !file.seek(kSeekStart, 0) || !file.readExact(20, head)) {
    TAV_LOG_AT("ERROR: Archive %s: truncated header", nameForLog);
    return false;
  }
  uint64_t skip = loadLE32(head + 16);
  // A 64-bit sum, so a large skip cannot wrap it. With skip 0 the block covers offsets 44 to 75,
  // which puts the salt at block + 4, file offset 48.
  uint64_t blockAt = 44 + skip;
  uint8_t block[32];
  if (blockAt + 32 > uint64_t(fileSize) || !file.seek(kSeekStart, int64_t(blockAt)) ||
      !file.readExact(32, block)) {
    TAV_LOG_AT("ERROR: Archive %s: truncated header", nameForLog);
    return false;
  }
  std::memcpy(m_salt, block + 4, 16);
  m_uBlockSize = loadLE32(block + 20);
  m_uEntryCount = loadLE32(block + 24);
  m_uFileSize = uint64_t(fileSize);
  uint64_t directoryAt = blockAt + 32;
  // Cannot wrap below zero, because the block was checked to end within the file.
  uint64_t room = m_uFileSize - directoryAt;
  if (m_uBlockSize == 0) {
    TAV_LOG_AT("ERROR: Archive %s: block size 0", nameForLog);
    return false;
  }
  // Bounds the allocation below by what the file can really hold. With 100 bytes left, 100 / 16 =
  // 6 entries fit and a count of 7 is refused.
  if (uint64_t(m_uEntryCount) > room / 16) {
    TAV_LOG_AT("ERROR: Archive %s: %u directory entries do not fit in the file", nameForLog,
               m_uEntryCount);
    return false;
  }
  size_t bytes = size_t(m_uEntryCount) * 16;
  m_pDirectory = static_cast<uint8_t*>(memoryAllocate(bytes, 16, kHeapCurrent));
  if (!m_pDirectory) {
    TAV_LOG_AT("Error: Not enough memory.");
    return false;
  }
  // Needs no seek: reading the block left the file position at the first directory entry.
  if (bytes && !file.readExact(bytes, m_pDirectory)) {
    TAV_LOG_AT("ERROR: Archive %s: truncated directory", nameForLog);
    return false;
  }
  return true;
}

// The result refers either to a slot of the open scope or to local, so local must outlive its use.
// Each call is paired with releaseCipher on the same two objects.
const BlowfishCipher& EFS::acquireCipher(BlowfishCipher& local) const {
  if (EFSKeyScope* scope = t_keyScope) {
    if (const BlowfishCipher* shared = scope->scheduleFor(m_salt)) return *shared;
  }
  scheduleDirectoryKey(m_salt, local);
  return local;
}

void EFS::releaseCipher(const BlowfishCipher& used, BlowfishCipher& local) {
  // Compares addresses: a scope's schedule must survive for the next lookup of the batch, so only
  // the caller's own is cleared.
  if (&used == &local) local.clear();
}

bool EFS::decodePlace(const uint8_t* cipherText, const BlowfishCipher& cipher,
                      EFSEntry& out) const {
  // Deciphers a copy, since decryptECB works in place and the directory must stay enciphered for
  // later lookups.
  uint8_t place[8];
  std::memcpy(place, cipherText, 8);
  cipher.decryptECB(place, 8);
  out.blockIndex = loadLE32(place);
  out.size = loadLE32(place + 4);
  if (out.blockIndex == 0) return false;
  uint64_t base = uint64_t(out.blockIndex) * m_uBlockSize;
  // base is tested first, so the subtraction cannot wrap. With block size 2048, index 3 gives base
  // 6144; in a file of 7000 bytes a size of 856 passes and 857 is refused.
  if (base > m_uFileSize || out.size > m_uFileSize - base) {
    TAV_LOG_AT("ERROR: Archive member lies outside the archive");
    return false;
  }
  return true;
}

// A binary search, so it relies on entries being in ascending order of their deciphered keys,
// compared as unsigned bytes. A probe deciphers just the 8 key bytes; the place is deciphered for
// the match alone. With 7 entries the first probe is position 3, the next 1 or 5.
int32_t EFS::findEntry(const char* normalisedName, size_t length, EFSEntry& out) const {
  if (!m_pDirectory || m_uEntryCount == 0) return -1;
  uint8_t key[8];
  archiveSearchKey(normalisedName, length, key);
  BlowfishCipher local;
  const BlowfishCipher& cipher = acquireCipher(local);

  // Signed, so that high can reach -1 when the key sorts before the first entry.
  int64_t low = 0, high = int64_t(m_uEntryCount) - 1, found = -1;
  uint8_t entry[8];
  while (low <= high) {
    int64_t middle = (low + high) / 2;
    std::memcpy(entry, m_pDirectory + size_t(middle) * 16, 8);
    cipher.decryptECB(entry, 8);
    int c = std::memcmp(key, entry, 8);
    if (c < 0) {
      high = middle - 1;
    } else if (c > 0) {
      low = middle + 1;
    } else {
      found = middle;
      break;
    }
  }
  // Must come before releaseCipher, which may clear the cipher used here.
  bool present = found >= 0 && decodePlace(m_pDirectory + size_t(found) * 16 + 8, cipher, out);
  releaseCipher(cipher, local);
  if (!present) return -1;
  // entry still holds the deciphered key of the last probe, which is the match.
  std::memcpy(out.key, entry, 8);
  return int32_t(found);
}

// Fills out before its place is checked, so a false result can leave it partly written.
bool EFS::getEntryAt(uint32_t position, EFSEntry& out) const {
  if (!m_pDirectory || position >= m_uEntryCount) return false;
  BlowfishCipher local;
  const BlowfishCipher& cipher = acquireCipher(local);
  const uint8_t* at = m_pDirectory + size_t(position) * 16;
  std::memcpy(out.key, at, 8);
  cipher.decryptECB(out.key, 8);
  bool present = decodePlace(at + 8, cipher, out);
  releaseCipher(cipher, local);
  return present;
}

// ---- mounts ----

MountedEFS::MountedEFS() : m_pEFS(nullptr), m_pFile(nullptr) {}

MountedEFS::~MountedEFS() {
  delete m_pEFS;
  delete m_pFile;
}

bool mountArchive(const TavWString& path) {
  initArchiveKey();
  IOFile* file = new (std::nothrow) IOFile();
  if (!file) return false;
  if (!file->open(path, kFileModeRead)) {
    delete file;
    return false;
  }
  EFS* efs = new (std::nothrow) EFS();
  MountedEFS* mount = new (std::nothrow) MountedEFS();
  // Until load succeeds the three objects are separate, so a failure deletes each of them;
  // deleting null does nothing.
  if (!efs || !mount || !efs->load(*file, TavWStringToChar(path).c_str())) {
    delete efs;
    delete mount;
    delete file;
    return false;
  }
  mount->m_pEFS = efs;
  mount->m_pFile = file;
  // The mount is complete, mutex included, before it joins the list, as other threads can find it
  // from then on.
  mount->m_mutex.create();
  // Taken only now, so the file reads in load hold up no lookup.
  TavMutexLock lock(mountListLock());
  mounts().pushBack(mount);
  return true;
}

void unmountArchives() {}

// Open EFSFile objects, and callers of getMountedArchive or findArchiveEntry, hold bare mount
// pointers that dangle after this.
void detachAllArchives() {
  TavMutexLock lock(mountListLock());
  TavList<MountedEFS*>& list = mounts();
  list.deleteAll();
}

uint32_t getMountedArchiveCount() {
  TavMutexLock lock(mountListLock());
  return mounts().size();
}

MountedEFS* getMountedArchive(uint32_t position) {
  TavMutexLock lock(mountListLock());
  TavList<MountedEFS*>& list = mounts();
  for (TavList<MountedEFS*>::Node* n = list.begin(); n != list.end(); n = list.next(n)) {
    // Counts down to the wanted mount; a position past the end runs out of the loop and gives
    // null.
    if (position-- == 0) return n->value;
  }
  return nullptr;
}

int32_t findArchiveEntry(const TavWString& name, MountedEFS*& outMount, EFSEntry& outEntry) {
  int32_t position = -1;
  outMount = findIn(nullptr, name, outEntry, &position);
  return outMount ? position : -1;
}

IOFileImplementation* openArchiveMember(const TavWString& path, uint8_t mode) {
  if (mode != kFileModeRead) return nullptr;
  return openMember(nullptr, path);
}

void* readArchiveMember(const TavWString& path, size_t& outSize) {
  outSize = 0;
  EFSFile* member = openMember(nullptr, path);
  if (!member) return nullptr;
  size_t size = size_t(member->getSize());
  void* buffer = memoryAllocate(size, 16, kHeapCurrent);
  if (!buffer) {
    TAV_LOG_AT("Error: Not enough memory.");
    delete member;
    return nullptr;
  }
  // A short read still returns the buffer, so callers must go by outSize, not by the size in the
  // directory.
  outSize = member->read(size, buffer);
  delete member;
  return buffer;
}

IODirImplementation* openArchiveDir(const TavWString& folder) {
  // "Folder/" names the folder "Folder", as it does for native folders.
  uint32_t length = folder.length();
  while (length > 0 && (folder.charAt(length - 1) == '/' || folder.charAt(length - 1) == '\\')) --length;
  TavWString path = folder.substring(0, int32_t(length));
  // The root leaves an empty path and gives "~/."; "data" and "/data" both give "~/data/.".
  // Normalising adds the leading "/".
  TavWString name = (path.length() == 0 || path.charAt(0) == '/') ? TavWString("~") + path + "/."
                                                                  : TavWString("~/") + path + "/.";
  return openListing(nullptr, name);
}

// ---- members ----

EFSFile::EFSFile(MountedEFS* mount, uint64_t base, uint32_t size)
    : m_pMount(mount), m_uPosition(0), m_uBase(base), m_uSize(size) {}

size_t EFSFile::read(size_t size, void* buffer) {
  if (!m_pMount || size == 0) return 0;
  // Members of one archive share its IOFile, so the seek and the read need a single lock;
  // otherwise another member's seek could move the position between them.
  TavMutexLock lock(m_pMount->m_mutex);
  if (!m_pMount->m_pFile->seek(kSeekStart, int64_t(m_uBase + m_uPosition))) return 0;
  if (m_uPosition >= m_uSize) return 0;
  // Keeps the read inside the member: at position 90 of 100, a request for 50 bytes becomes 10.
  if (size > m_uSize - m_uPosition) size = m_uSize - m_uPosition;
  size_t got = m_pMount->m_pFile->read(size, buffer);
  m_uPosition += uint32_t(got);
  return got;
}

// Moves the member's own position only; the archive file is not touched until the next read.
// Targets out of range are clamped: with size 100, 5 past the end gives 100 and -5 from the start
// gives 0. An origin other than end or current counts from the start.
bool EFSFile::seek(uint8_t origin, int64_t offset) {
  if (origin == kSeekEnd) offset += m_uSize;
  else if (origin == kSeekCurrent) offset += m_uPosition;
  if (offset < 0) offset = 0;
  if (offset > int64_t(m_uSize)) offset = m_uSize;
  m_uPosition = uint32_t(offset);
  return true;
}

// ---- folders ----

void EFSDir::close() {
  delete m_pListing;
  // Lets the destructor call close again without a second delete.
  m_pListing = nullptr;
}

// Returns true even when the listing is closed, truncated or malformed; out then holds the names
// that could be used.
bool EFSDir::list(const TavWString& folderPath, TavPathList& out, TavPathList* subfolders,
                  uint32_t kindFlags) {
  if (!m_pListing) return true;
  // Rewinds, so one open folder can be listed more than once.
  m_pListing->seek(kSeekStart, 0);
  uint8_t countBytes[4];
  if (!m_pListing->readExact(4, countBytes)) {
    TAV_LOG_AT("ERROR: Archive listing of %s is truncated", TavWStringToChar(folderPath).c_str());
    return true;
  }
  uint32_t count = loadLE32(countBytes);
  // Entries are joined to the folder with exactly one "/"; the root folder gives bare names.
  uint32_t folderLength = folderPath.length();
  TavWString prefix = folderPath;
  if (folderLength > 0 && folderPath.units()[folderLength - 1] != '/') prefix += "/";
  TavMap<uint8_t, TavWString> seen;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t head[2];
    char name[256];
    // The length is a single byte, so at most 255 bytes are read and the terminator still fits in
    // name.
    if (!m_pListing->readExact(2, head) || !m_pListing->readExact(head[1], name)) {
      // The count claims more records than the member holds: keep what was read.
      TAV_LOG_AT("ERROR: Archive listing of %s ends after %u of %u records",
                 TavWStringToChar(folderPath).c_str(), i, count);
      break;
    }
    size_t length = head[1];
    name[length] = 0;
    if (length == 0 || name[0] == '.') continue;
    // A separator or zero byte inside a name would make the joined path something other than a
    // direct child of the folder.
    if (std::memchr(name, 0, length) || std::memchr(name, '/', length) ||
        std::memchr(name, '\\', length)) {
      TAV_LOG_AT("ERROR: Archive listing of %s has a malformed name",
                 TavWStringToChar(folderPath).c_str());
      continue;
    }
    bool folder = (head[0] & 1) != 0;
    if (!rememberName(seen, name, length)) {
      // Listed twice (names match as lookups do): a recursive listing would otherwise descend
      // twice at every level of a chain of such listings.
      TAV_LOG_AT("ERROR: Archive listing of %s names an entry twice",
                 TavWStringToChar(folderPath).c_str());
      continue;
    }
    TavWString full = prefix + TavWString(name, length);
    // Filled whatever kindFlags says, so a caller can descend into folders without having them
    // listed in out.
    if (folder && subfolders) subfolders->pushBack(full);
    if (folder ? (kindFlags & kListFolders) : (kindFlags & kListFiles)) out.pushBack(full);
  }
  return true;
}

// Searches only the archive this listing came from, whereas openArchiveDir takes the first archive
// that has the folder.
IODirImplementation* EFSDir::openSubdirectory(const TavWString& path) {
  if (!m_pListing || !m_pListing->getMount()) return nullptr;
  TavWString name = (path.length() > 0 && path.charAt(0) == '/') ? TavWString("/~") + path + "/."
                                                                 : TavWString("/~/") + path + "/.";
  return openListing(m_pListing->getMount(), name);
}
