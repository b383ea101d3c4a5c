#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/math/MD5.h"
#include "engine/core/memory/MemoryCore.h"
#include "engine/core/serial/ByteOrder.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/Blowfish.h"
#include "engine/files/EFS.h"
#include "engine/files/IOFile.h"
#include "tools/tavtool/Command.h"
#include "tools/tavtool/DataFiles.h"
#include "tools/tavtool/OutputFile.h"

// tavtool efs pack DIR OUT.efs | list ARCHIVE | cat ARCHIVE NAME
//
// pack writes every file below DIR (names beginning with "." are left out) and one listing
// member per folder; the directory is sorted by search key, and two names with the same key
// (for instance names that differ only in case) stop the packing. An entry the walk cannot follow
// (engine/files/FolderWalk.h: a link to nothing, a loop of links, a link to a folder that holds
// it, a folder that cannot be read, a path longer than the system takes), a file that is no
// regular file and an entry the archive cannot hold (a path of more than 255 bytes as the archive
// stores it, a name holding a backslash) are left out, each with a line
// "tavtool efs pack: WARNING: skipped PATH: CAUSE"; the rest is packed, and the last line says
// how many entries were left out. An OUT that exists must be an
// archive (it is replaced, and left out of the packing when it lies in DIR); any other file there
// is refused with exit code 2 and nothing is written.

namespace fs = std::filesystem;

namespace {

const uint32_t kBlockSize = 16;

struct Member {
  std::string name;        // as packed, relative, "/" separated
  std::string normalised;  // the archive's form
  uint8_t key[8];
  std::string data;
  uint64_t offset = 0;
};

void putLE32(std::string& out, uint32_t v) {
  uint8_t bytes[4];
  storeLE32(bytes, v);
  out.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
}


// The packing's walk (DataFiles.h, by the rule of engine/files/FolderWalk.h): each folder's
// listing member, then its files and subfolders in name order. What the walk cannot follow, and
// a file that is no regular file, is left out with a warning line and counted; the archive being
// written is left out silently when it lies in the packed tree, so packing into the input folder
// never packs an earlier archive (its temporary file begins with "." and is left out too).
class PackWalk : public NativeTreeWalk {
public:
  PackWalk(const std::string& root, std::vector<Member>& members) : m_root(root), m_members(members) {}

  void leaveOut(const struct stat& output) {
    m_output.device = output.st_dev;
    m_output.inode = output.st_ino;
    m_hasOutput = true;
  }
  unsigned leftOut() const { return m_leftOut; }

  bool folder(const std::string& relative, std::vector<FolderEntry>& entries) override {
    m_listed.erase(relative);
    std::vector<FolderEntry> packed;
    for (FolderEntry& entry : entries) {
      if (entry.kind == FolderEntryKind::File && m_hasOutput && entry.identity == m_output) continue;
      const std::string path = joinUnder(relative, entry.name);
      if (entry.kind == FolderEntryKind::Other) {
        warn(path, "not a regular file");
        continue;
      }
      if (const char* cause = unpackableCause(path, entry.kind == FolderEntryKind::Folder)) {
        warn(path, cause);
        continue;
      }
      packed.push_back(std::move(entry));
    }
    entries.swap(packed);
    Member listing;
    listing.name = relative.empty() ? "~/." : "~/" + relative + "/.";
    putLE32(listing.data, uint32_t(entries.size()));
    for (const FolderEntry& e : entries) {
      if (e.kind == FolderEntryKind::Folder) m_listed.insert(joinUnder(relative, e.name));
      listing.data += char(e.kind == FolderEntryKind::Folder ? 1 : 0);
      listing.data += char(e.name.size());
      listing.data += e.name;
    }
    m_members.push_back(listing);
    return true;
  }

  bool file(const std::string& relative, const FolderEntry&) override {
    Member m;
    m.name = relative;
    if (!tavtoolReadRegularFile("efs", shown(relative).c_str(), m.data)) return false;
    m_members.push_back(std::move(m));
    return true;
  }

  void skipped(const std::string& relative, const std::string& cause) override {
    warn(relative, cause);
    // A folder already in its parent's listing that could not be entered after all: an empty
    // listing of its own keeps the archive whole.
    if (m_listed.erase(relative)) {
      Member empty;
      empty.name = "~/" + relative + "/.";
      putLE32(empty.data, 0);
      m_members.push_back(empty);
    }
  }

private:
  // Why the archive cannot hold the entry at path below the packed folder (a file, or a folder
  // and its listing member), or null.
  static const char* unpackableCause(const std::string& path, bool folder) {
    // The archive reads "\\" as a folder separator, and listings refuse names holding one.
    if (path.find('\\') != std::string::npos) return "has a backslash in its name, which an archive reads as a folder separator";
    const std::string member = folder ? "~/" + path + "/." : path;
    char normalised[kMaxArchiveName + 1];
    size_t length = 0;
    if (!normaliseArchiveName(member.c_str(), normalised, length)) {
      return "has a path too long for an archive (at most 255 bytes with its folders and a leading \"/\")";
    }
    return nullptr;
  }
  static std::string joinUnder(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "/" + name;
  }
  std::string shown(const std::string& relative) const {
    return relative.empty() ? m_root : (fs::path(m_root) / relative).string();
  }
  void warn(const std::string& relative, const std::string& cause) {
    std::fprintf(stderr, "tavtool efs pack: WARNING: skipped %s: %s\n", shown(relative).c_str(), cause.c_str());
    ++m_leftOut;
  }

  std::string m_root;
  std::vector<Member>& m_members;
  FolderIdentity m_output;
  bool m_hasOutput = false;
  unsigned m_leftOut = 0;
  std::set<std::string> m_listed;  // folders in a listing member, not entered yet
};

// Whether an existing file is an archive: its header and directory read as the game reads them.
bool isArchive(const char* path) {
  char resolved[PATH_MAX];
  if (!realpath(path, resolved)) return false;
  IOFile file;
  if (!file.open(TavWString(resolved), kFileModeRead)) return false;
  EFS archive;
  return archive.load(file, resolved);
}

int pack(const char* dirArg, const char* outArg) {
  std::vector<Member> members;
  std::error_code ec;
  if (!fs::is_directory(dirArg, ec)) {
    std::fprintf(stderr, "tavtool efs pack: %s is not a folder\n", dirArg);
    return 1;
  }
  // An earlier archive is replaced; any other file at the output's name is a data maker's file,
  // wherever it lies (in the packed folder too), and is never written over.
  // Only a regular file is looked into: opening a FIFO would block.
  struct stat existing;
  if (::stat(outArg, &existing) == 0) {
    const char* cause = tavtoolNotRegularCause(existing.st_mode);
    if (cause) {
      std::fprintf(stderr, "tavtool efs pack: %s exists and is not an archive (%s); refusing to overwrite it\n", outArg,
                   cause);
      return 2;
    }
    if (!isArchive(outArg)) {
      std::fprintf(stderr, "tavtool efs pack: %s exists and is not an archive; refusing to overwrite it\n", outArg);
      return 2;
    }
  }
  PackWalk walk(dirArg, members);
  if (::stat(outArg, &existing) == 0) walk.leaveOut(existing);
  std::string cause;
  if (!walkNativeTree(dirArg, walk, cause)) {
    if (!cause.empty()) std::fprintf(stderr, "tavtool efs pack: cannot list %s: %s\n", dirArg, cause.c_str());
    return 1;
  }

  TavMD5 saltDigest;
  std::map<std::string, const Member*> byKey;
  for (Member& m : members) {
    char normalised[kMaxArchiveName + 1];
    size_t length = 0;
    if (!normaliseArchiveName(m.name.c_str(), normalised, length)) {
      std::fprintf(stderr, "tavtool efs pack: name too long for an archive: %s\n", m.name.c_str());
      return 1;
    }
    m.normalised.assign(normalised, length);
    archiveSearchKey(normalised, length, m.key);
    std::string key(reinterpret_cast<const char*>(m.key), 8);
    auto found = byKey.find(key);
    if (found != byKey.end()) {
      std::fprintf(stderr, "tavtool efs pack: %s and %s have the same archive key\n",
                   found->second->name.c_str(), m.name.c_str());
      return 1;
    }
    byKey[key] = &m;
    saltDigest.update(m.normalised.data(), m.normalised.size());
    uint32_t size = uint32_t(m.data.size());
    saltDigest.update(&size, 4);
  }
  uint8_t salt[16];
  saltDigest.final(salt);

  // Layout: header (76 bytes), directory, then each member at a block boundary.
  const uint64_t headerSize = 76;
  uint64_t offset = headerSize + 16ull * members.size();
  for (Member& m : members) {
    offset = (offset + kBlockSize - 1) / kBlockSize * kBlockSize;
    m.offset = offset;
    offset += m.data.size();
  }
  if (offset > 0xFFFFFFFFull || members.size() > 0xFFFFFFFFull / 16) {
    std::fprintf(stderr, "tavtool efs pack: the archive would exceed 4 GiB\n");
    return 1;
  }

  std::string out;
  out.append("TAV EFS archive", 15);
  out += '\0';
  putLE32(out, 0);          // L: nothing skipped
  out.append(8, '\0');      // read and dropped
  out.append(16, '\0');     // skipped
  putLE32(out, 0);          // reserved
  out.append(reinterpret_cast<const char*>(salt), 16);
  putLE32(out, kBlockSize);
  putLE32(out, uint32_t(members.size()));
  putLE32(out, 0);          // reserved

  uint8_t directoryKey[16];
  archiveDirectoryKey(salt, directoryKey);
  BlowfishCipher cipher;
  cipher.setKey(directoryKey, 16);
  std::memset(directoryKey, 0, sizeof(directoryKey));
  for (const auto& item : byKey) {  // ascending unsigned key order
    const Member& m = *item.second;
    uint8_t entry[16];
    std::memcpy(entry, m.key, 8);
    uint32_t index = uint32_t(m.offset / kBlockSize);
    uint32_t size = uint32_t(m.data.size());
    for (int i = 0; i < 4; ++i) {
      entry[8 + i] = uint8_t(index >> (8 * i));
      entry[12 + i] = uint8_t(size >> (8 * i));
    }
    cipher.encryptECB(entry, 16);
    out.append(reinterpret_cast<const char*>(entry), 16);
  }
  cipher.clear();
  for (const Member& m : members) {
    out.append(m.offset - out.size(), '\0');
    out += m.data;
  }

  // A temporary file of its own beside OUT, renamed over it at the end: a link planted at some
  // fixed name is never followed, and packings running at once each leave a whole archive.
  if (!tavtoolWriteFileAtomically("efs pack", outArg, out.data(), out.size())) return 1;
  if (walk.leftOut() == 0) {
    tavtoolReportWritten("efs pack", outArg, out.size());
  } else {
    std::printf("tavtool efs pack: wrote %s (%zu bytes), leaving out %u %s named above\n", outArg, out.size(),
                walk.leftOut(), walk.leftOut() == 1 ? "entry" : "entries");
  }
  return 0;
}

bool mountForReading(const char* archive) {
  if (!tavtoolIsRegularInput("efs", archive)) return false;
  char resolved[PATH_MAX];
  if (!realpath(archive, resolved)) {
    std::fprintf(stderr, "tavtool efs: cannot open %s: %s\n", archive, std::strerror(errno));
    return false;
  }
  if (!mountArchive(TavWString(resolved))) {
    std::fprintf(stderr, "tavtool efs: %s is not a valid archive\n", archive);
    return false;
  }
  return true;
}

// Prints the files below a folder; false when a listed file or folder is not whole in the
// archive (a truncated or damaged archive), which is reported.
bool listFolder(const char* archive, IODirImplementation* dir, const TavWString& path) {
  bool whole = true;
  TavPathList files, folders;
  dir->list(path, files, &folders, kListFiles);
  for (TavPathList::Node* n = files.begin(); n != files.end(); n = files.next(n)) {
    TavWStringToChar name(n->value);
    const char* shown = name.c_str() + (name.c_str()[0] == '/' ? 1 : 0);
    MountedEFS* mount = nullptr;
    EFSEntry entry;
    if (findArchiveEntry(n->value, mount, entry) < 0) {
      std::fprintf(stderr, "tavtool efs list: %s is truncated or damaged: %s is not in it whole\n", archive, shown);
      whole = false;
      continue;
    }
    std::printf("%s\n", shown);
  }
  for (TavPathList::Node* n = folders.begin(); n != folders.end(); n = folders.next(n)) {
    IODirImplementation* sub = dir->openSubdirectory(n->value);
    if (!sub) {
      TavWStringToChar name(n->value);
      std::fprintf(stderr, "tavtool efs list: %s is truncated or damaged: the listing of %s is not in it whole\n",
                   archive, name.c_str() + (name.c_str()[0] == '/' ? 1 : 0));
      whole = false;
      continue;
    }
    whole = listFolder(archive, sub, n->value) && whole;
    delete sub;
  }
  return whole;
}

int list(const char* archive) {
  if (!mountForReading(archive)) return 1;
  IODirImplementation* root = openArchiveDir(TavWString(""));
  if (!root) {
    std::fprintf(stderr, "tavtool efs list: %s has no root listing\n", archive);
    return 1;
  }
  bool whole = listFolder(archive, root, TavWString(""));
  delete root;
  return whole ? 0 : 1;
}

int cat(const char* archive, const char* name) {
  if (!mountForReading(archive)) return 1;
  size_t size = 0;
  void* data = readArchiveMember(TavWString(name), size);
  if (!data) {
    std::fprintf(stderr, "tavtool efs cat: %s is not in %s\n", name, archive);
    return 1;
  }
  size_t written = std::fwrite(data, 1, size, stdout);
  memoryFree(data);
  return written == size ? 0 : 1;
}

int runEfs(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "pack") == 0) return pack(argv[2], argv[3]);
  if (argc == 3 && std::strcmp(argv[1], "list") == 0) return list(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "cat") == 0) return cat(argv[2], argv[3]);
  return tavtoolUsage(argv[0]);
}

}  // namespace

TAVTOOL_COMMAND(efs,
                "efs pack DIR OUT.efs | efs list ARCHIVE | efs cat ARCHIVE NAME  pack, list or "
                "read an archive",
                runEfs);
