// Archives: arbitrary bytes are written as an archive file and mounted; every folder reachable
// from the root listing is listed, every listed file and every directory entry is read. What a
// member read returns must be exactly the bytes of the file at the member's place.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/EFS.h"
#include "engine/files/IOFile.h"
#include "fuzz/FuzzSupport.h"

namespace {

const uint8_t* s_data = nullptr;
size_t s_size = 0;

// The archive's file: one per process, in a private temporary folder (plain arrays, so the
// clean-up at exit does not outlive them).
char s_folder[] = "/tmp/efs_fuzz.XXXXXX";
char s_path[sizeof(s_folder) + 16] = "";

const char* archivePath() {
  if (!s_path[0]) {
    TAV_FUZZ_CHECK(mkdtemp(s_folder) != nullptr);
    std::snprintf(s_path, sizeof s_path, "%s/fuzz.efs", s_folder);
  }
  return s_path;
}

void removeArchiveFolder() {
  if (!s_path[0]) return;
  std::remove(s_path);
  rmdir(s_folder);
}

bool writeArchive(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(archivePath(), "wb");
  if (!f) return false;
  bool ok = (size == 0 || std::fwrite(data, 1, size, f) == size);
  return std::fclose(f) == 0 && ok;
}

// The member bytes must be the file's bytes at [base, base + size).
void checkBytes(uint64_t base, const uint8_t* got, size_t size) {
  TAV_FUZZ_CHECK(base <= s_size && size <= s_size - base);
  TAV_FUZZ_CHECK(size == 0 || std::memcmp(got, s_data + base, size) == 0);
}

// Reads a member in uneven pieces with seeks in between and checks every piece.
void readInPieces(IOFileImplementation& member, uint64_t base) {
  const int64_t size = member.getSize();
  uint8_t buffer[97];
  TAV_FUZZ_CHECK(member.seek(kSeekEnd, 0) && member.tell() == size && member.isEOF());
  TAV_FUZZ_CHECK(member.read(sizeof buffer, buffer) == 0);
  TAV_FUZZ_CHECK(member.seek(kSeekStart, 0));
  int64_t position = 0;
  size_t piece = 1;
  while (position < size) {
    size_t got = member.read(piece, buffer);
    size_t expected = size_t(size - position) < piece ? size_t(size - position) : piece;
    TAV_FUZZ_CHECK(got == expected);
    checkBytes(base + uint64_t(position), buffer, got);
    position += int64_t(got);
    TAV_FUZZ_CHECK(member.tell() == position);
    piece = piece * 3 % sizeof buffer + 1;
  }
}

void readListedFile(const TavWString& path) {
  MountedEFS* mount = nullptr;
  EFSEntry entry;
  const bool present = findArchiveEntry(path, mount, entry) >= 0;
  size_t size = 0;
  void* whole = readArchiveMember(path, size);
  TAV_FUZZ_CHECK(present == (whole != nullptr));
  if (!whole) return;
  const uint64_t base = uint64_t(entry.blockIndex) * mount->m_pEFS->getBlockSize();
  TAV_FUZZ_CHECK(size == entry.size);
  checkBytes(base, static_cast<const uint8_t*>(whole), size);
  memoryFree(whole);

  IOFileImplementation* member = openArchiveMember(path, kFileModeRead);
  TAV_FUZZ_CHECK(member != nullptr && member->getSize() == int64_t(entry.size));
  readInPieces(*member, base);
  delete member;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavFuzzInit();
  static bool cleanupRegistered = false;
  if (!cleanupRegistered) {
    cleanupRegistered = true;
    std::atexit(removeArchiveFolder);
  }
  s_data = data;
  s_size = size;
  detachAllArchives();
  TAV_FUZZ_CHECK(writeArchive(data, size));
  if (!mountArchive(TavWString(archivePath()))) {
    TAV_FUZZ_CHECK(getMountedArchiveCount() == 0);
    return 0;
  }
  MountedEFS* mount = getMountedArchive(0);
  TAV_FUZZ_CHECK(mount != nullptr && mount->m_pEFS->getFileSize() == size);

  // Every directory entry, whether a listing names it or not.
  const EFS& efs = *mount->m_pEFS;
  for (uint32_t i = 0; i < efs.getEntryCount(); ++i) {
    EFSEntry entry;
    if (!efs.getEntryAt(i, entry)) continue;
    const uint64_t base = uint64_t(entry.blockIndex) * efs.getBlockSize();
    EFSFile member(mount, base, entry.size);
    readInPieces(member, base);
  }

  // Every folder and file the listings reach (only when the archive has a root listing: the
  // folder would otherwise be a native one).
  IODirImplementation* rootListing = openArchiveDir(TavWString(""));
  const bool hasRoot = rootListing != nullptr;
  delete rootListing;
  IODir root;
  if (hasRoot && root.open(TavWString(""))) {
    TavPathList files;
    TAV_FUZZ_CHECK(root.listEntries(files, kListFiles | kListFolders, true));
    // No path is listed twice (capitals folded as lookups fold them).
    std::set<std::string> seen;
    for (TavPathList::Node* n = files.begin(); n != files.end(); n = files.next(n)) {
      std::string folded = TavWStringToChar(n->value).c_str();
      for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
      }
      TAV_FUZZ_CHECK(seen.insert(folded).second);
      readListedFile(n->value);
    }
  }
  detachAllArchives();
  return 0;
}
