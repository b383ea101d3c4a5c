#pragma once
#include <dirent.h>
#include <limits.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The one rule of every walk through native folders: the engine's recursive listings (the game's
// package loads, the texture cache's build) and the tools' walks of a data folder (tavtool check,
// string, efs pack) all look at their entries here, so that they follow and leave out the same.
//
// Links are followed. An entry the walk cannot follow is left out, named once on the entry itself
// with its cause, and the walk goes on:
//   a link to nothing                    "is a link to nothing"
//   a link in a loop of links or to      "is a link that cannot be followed: Too many levels of
//   itself                                symbolic links"
//   a link to a folder that holds it, or "is a link to a folder that holds it (a loop of folders)"
//   to one above the folder the walk
//   started in
//   a folder that cannot be read         "cannot be listed: Permission denied" (the system's cause)
//   an entry that cannot be looked at    "cannot be looked at: ..." (the system's cause)
//   an entry whose path is longer than   "has a path longer than the system takes (4095 bytes)"
//   the system takes
// A link into a loop of folders is never entered: two of them in one folder would have a walk
// list 2^depth copies of the same folders. A folder is known by its device and inode; a walk
// never enters one its trail holds: the folders above the folder it started in, up to the
// file-system root, and those it came down through.
//
// A path is spelled as the walk spells it: the folder it started in as it was given, then the
// names below it. The system takes paths up to PATH_MAX - 1 bytes, whatever the folder's depth;
// an entry with a longer path could be walked into but never opened by its path, so it is left
// out and named like the others.
//
// What "named" means is the walker's: the engine logs one "ERROR: Files: skipped "PATH": CAUSE"
// line, which reaches stderr (or hands the entry to the hook a program installs), tavtool check
// reports a fault, the other tool commands warn. Everything else (a regular file, a folder, a FIFO or a device, which
// its reader refuses) is the walker's to take.

// The longest path the system opens (PATH_MAX less the terminating zero), in bytes.
constexpr size_t kMaxSystemPath = PATH_MAX - 1;
// Whether a path of that many bytes is one the system opens.
inline bool fitsSystemPath(size_t bytes) { return bytes <= kMaxSystemPath; }
// The cause named for an entry whose path is longer than kMaxSystemPath bytes.
std::string tooLongPathCause();

// A folder (or any node) by its device and inode.
struct FolderIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FolderIdentity& other) const { return device == other.device && inode == other.inode; }
  bool operator!=(const FolderIdentity& other) const { return !(*this == other); }
  bool operator<(const FolderIdentity& other) const {
    return device != other.device ? device < other.device : inode < other.inode;
  }
};

// The folders a walk must never enter again: the loop check and the ancestor chain of every walk.
class FolderTrail {
public:
  // The trail of a walk that starts in the open folder fd: the folders above it, up to the
  // file-system root (at most kMaxFolderAncestors of them), then the folder itself. Empty when fd
  // cannot be looked at.
  static FolderTrail startingAt(int fd);

  // Whether entering the folder would lead the walk back into its trail (a loop of folders).
  bool leadsBack(const FolderIdentity& folder) const;
  // The folder the walk is in (the trail's last), or the zero identity for an empty trail.
  FolderIdentity current() const;
  void enter(const FolderIdentity& folder) { m_folders.push_back(folder); }
  void leave() { m_folders.pop_back(); }

  // The most folders looked at on the way up to the file-system root.
  static constexpr int kMaxFolderAncestors = 256;

private:
  std::vector<FolderIdentity> m_folders;  // from the root down, the current folder last
};

// What an entry of a folder is, looked at through its links.
enum class FolderEntryKind : uint8_t {
  File,          // a regular file
  Folder,        // a folder the walk can enter
  Other,         // a FIFO, a socket or a device: the walker decides (no reader takes one)
  Unfollowable,  // left out, named by its cause
};

struct FolderEntry {
  std::string name;          // as listed, never beginning with "."
  FolderEntryKind kind = FolderEntryKind::File;
  mode_t mode = 0;           // of what the entry leads to (0 when unfollowable)
  FolderIdentity identity;   // of what the entry leads to (zero when unfollowable)
  std::string cause;         // why an unfollowable entry is left out ("is a link to nothing")
};

// Looks at the entry name of the open folder folderFd for a walk with that trail. A folder is
// opened (openFolderEntry) and closed again, so that one that cannot be read, or one the trail
// holds, is unfollowable here already, before a listing names it as a folder.
FolderEntry lookAtFolderEntry(int folderFd, const char* name, const FolderTrail& trail);

// The entries of the open folder dir (read from its start), names beginning with "." left out,
// each looked at as lookAtFolderEntry does, sorted by name (bytewise), so that a walk goes the
// same way on every machine. False, with errno, when the folder cannot be read to its end.
bool readFolderEntries(DIR* dir, const FolderTrail& trail, std::vector<FolderEntry>& out);

// Opens the folder name of the open folder folderFd to walk it (O_DIRECTORY, close-on-exec): its
// descriptor and identity, or -1 with the cause of an unfollowable entry when it cannot be
// opened or its trail holds it. The check of lookAtFolderEntry, made again on the folder actually
// opened, since the entry may have been changed in between.
int openFolderEntry(int folderFd, const char* name, const FolderTrail& trail, FolderIdentity& identity,
                    std::string& cause);

// The cause of an unfollowable entry from the identity of the folder opened (an entry the trail
// holds), or "" when the walk may enter it.
std::string loopCauseOf(const FolderIdentity& folder, const FolderTrail& trail);
// The cause for a folder that could not be opened to be listed (errno error).
std::string unlistableCauseOf(int error);

// The entries one walk has named, by the folder that holds them and their name: an entry the
// walk reaches again by another way (through a link to a folder it also enters where that folder
// lies) is named once.
class NamedEntries {
public:
  // True the first time an entry is given.
  bool firstNaming(const FolderIdentity& folder, const std::string& name);

private:
  std::vector<std::pair<FolderIdentity, std::string>> m_named;
};

// How the engine's own walks name an entry they leave out: the entry's path as the listing spells
// it, the folder holding it, its name and the cause. Without a hook the engine logs
// "ERROR: Files: skipped "PATH": CAUSE" (a path of more than a thousand bytes shown by its first
// and last bytes around "..."); a program that names such entries its own way (tavtool, on its own
// lines) installs one. Null puts the log line back.
using SkippedEntryHook = void (*)(const std::string& path, const FolderIdentity& folder, const std::string& name,
                                  const std::string& cause);
void setSkippedEntryHook(SkippedEntryHook hook);
void tellSkippedEntry(const std::string& path, const FolderIdentity& folder, const std::string& name,
                      const std::string& cause);
