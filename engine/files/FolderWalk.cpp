/*
 * Examines the entries of native folders through descriptors and sorts them into files, folders,
 * other things and entries that cannot be followed. readFolderEntries passes each name to
 * lookAtFolderEntry, which tries sub-folders with openFolderEntry. A FolderTrail holds the
 * identities of a folder and those above it, so a link leading back to one of them is refused
 * before a walk can circle. tellSkippedEntry reports an entry left out to a hook or the log.
 */
#include "engine/files/FolderWalk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "engine/core/object/Assert.h"

namespace {

std::atomic<SkippedEntryHook> s_skippedEntryHook{nullptr};

FolderIdentity identityOf(const struct stat& st) {
  FolderIdentity identity;
  identity.device = st.st_dev;
  identity.inode = st.st_ino;
  return identity;
}

}  // namespace

// For /a/b the climb collects a, then the root; reversed, and with b added last, the trail reads
// root, a, b. If fd itself cannot be examined the trail is empty; a parent that cannot be opened
// ends the climb and keeps what was found.
FolderTrail FolderTrail::startingAt(int fd) {
  FolderTrail trail;
  struct stat st;
  if (::fstat(fd, &st) != 0) return trail;
  const FolderIdentity self = identityOf(st);
  // Up through "..", each opened from the one below, until a folder is its own parent (the
  // root): a path's spelling plays no part.
  FolderIdentity last = self;
  int current = -1;
  for (int level = 0; level < kMaxFolderAncestors; ++level) {
    const int parent = ::openat(current >= 0 ? current : fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Closed only after the openat that starts from it.
    if (current >= 0) ::close(current);
    current = parent;
    if (parent < 0 || ::fstat(parent, &st) != 0) break;
    const FolderIdentity up = identityOf(st);
    // The root is its own "..", so stopping here keeps it from being added twice.
    if (up == last) break;
    trail.m_folders.push_back(up);
    last = up;
  }
  if (current >= 0) ::close(current);
  std::reverse(trail.m_folders.begin(), trail.m_folders.end());
  trail.m_folders.push_back(self);
  return trail;
}

bool FolderTrail::leadsBack(const FolderIdentity& folder) const {
  return std::find(m_folders.begin(), m_folders.end(), folder) != m_folders.end();
}

FolderIdentity FolderTrail::current() const { return m_folders.empty() ? FolderIdentity() : m_folders.back(); }

std::string loopCauseOf(const FolderIdentity& folder, const FolderTrail& trail) {
  return trail.leadsBack(folder) ? "is a link to a folder that holds it (a loop of folders)" : "";
}

std::string tooLongPathCause() {
  return "has a path longer than the system takes (" + std::to_string(kMaxSystemPath) + " bytes)";
}

std::string unlistableCauseOf(int error) { return std::string("cannot be listed: ") + std::strerror(error); }

// The caller closes the returned descriptor. The identity is read from that descriptor, not from
// the name, so the loop check holds for the folder actually opened even if the name changes
// meanwhile.
int openFolderEntry(int folderFd, const char* name, const FolderTrail& trail, FolderIdentity& identity,
                    std::string& cause) {
  // Never blocks: O_DIRECTORY refuses a FIFO put in the folder's place before opening it.
  const int fd = ::openat(folderFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    cause = unlistableCauseOf(errno);
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    cause = std::string("cannot be looked at: ") + std::strerror(errno);
    ::close(fd);
    return -1;
  }
  identity = identityOf(st);
  cause = loopCauseOf(identity, trail);
  if (!cause.empty()) {
    ::close(fd);
    return -1;
  }
  return fd;
}

FolderEntry lookAtFolderEntry(int folderFd, const char* name, const FolderTrail& trail) {
  FolderEntry entry;
  entry.name = name;
  struct stat st;
  if (::fstatat(folderFd, name, &st, 0) != 0) {
    // Saved first, as the second fstatat can overwrite errno.
    const int error = errno;
    struct stat link;
    const bool isLink = ::fstatat(folderFd, name, &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode);
    entry.kind = FolderEntryKind::Unfollowable;
    if (isLink && error == ENOENT) {
      entry.cause = "is a link to nothing";
    } else if (isLink) {
      entry.cause = std::string("is a link that cannot be followed: ") + std::strerror(error);
    } else {
      entry.cause = std::string("cannot be looked at: ") + std::strerror(error);
    }
    return entry;
  }
  entry.mode = st.st_mode;
  entry.identity = identityOf(st);
  if (S_ISREG(st.st_mode)) {
    entry.kind = FolderEntryKind::File;
  } else if (S_ISDIR(st.st_mode)) {
    FolderIdentity opened;
    // Opened only to learn whether a walk could enter it.
    const int fd = openFolderEntry(folderFd, name, trail, opened, entry.cause);
    if (fd < 0) {
      entry.kind = FolderEntryKind::Unfollowable;
      entry.mode = 0;
      entry.identity = FolderIdentity();
    } else {
      ::close(fd);
      entry.kind = FolderEntryKind::Folder;
      // The name may have come to mean another folder since the fstatat, so the opened one counts.
      entry.identity = opened;
    }
  } else {
    entry.kind = FolderEntryKind::Other;
  }
  return entry;
}

bool readFolderEntries(DIR* dir, const FolderTrail& trail, std::vector<FolderEntry>& out) {
  ::rewinddir(dir);
  const int fd = ::dirfd(dir);
  for (;;) {
    // readdir returns null both at the end and on an error, and only errno tells them apart.
    // Looking at the previous entry may have set it, so it is cleared each time.
    errno = 0;
    const dirent* listed = ::readdir(dir);
    if (!listed) break;
    // Names beginning with "." are no data: hidden files, temporary files, "." and "..".
    if (listed->d_name[0] == '.') continue;
    out.push_back(lookAtFolderEntry(fd, listed->d_name, trail));
  }
  const int error = errno;
  // Sorting by bytes makes the result independent of the system's listing order. Entries already
  // in out are sorted in too.
  std::sort(out.begin(), out.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return std::strcmp(a.name.c_str(), b.name.c_str()) < 0; });
  // Restored for the caller, since sorting may have changed it. Entries read before an error stay
  // in out.
  errno = error;
  return error == 0;
}

// Compares the folder's identity, not its path, so an entry of a folder reached by two paths is
// named once.
bool NamedEntries::firstNaming(const FolderIdentity& folder, const std::string& name) {
  for (const auto& named : m_named) {
    if (named.first == folder && named.second == name) return false;
  }
  m_named.emplace_back(folder, name);
  return true;
}

void setSkippedEntryHook(SkippedEntryHook hook) { s_skippedEntryHook.store(hook); }

void tellSkippedEntry(const std::string& path, const FolderIdentity& folder, const std::string& name,
                      const std::string& cause) {
  // Loaded once, so the pointer tested is the one called even if the hook is changed meanwhile.
  if (SkippedEntryHook hook = s_skippedEntryHook.load()) {
    hook(path, folder, name, cause);
    return;
  }
  // An error line, which reaches the player's stderr: every entry of the data the game leaves out
  // is named there. The line has room for a thousand bytes of the path: a longer one (one the
  // system does not take) is shown by its beginning and its end, where its names are.
  constexpr size_t kShownHead = 200, kShownTail = 800;
  // 1000 bytes are shown whole; a path of 1500 becomes its first 200, "..." and its last 800.
  const std::string shown = path.size() <= kShownHead + kShownTail
                                ? path
                                : path.substr(0, kShownHead) + "..." + path.substr(path.size() - kShownTail);
  TAV_LOG_AT("ERROR: Files: skipped \"%s\": %s", shown.c_str(), cause.c_str());
}
