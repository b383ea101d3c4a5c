#include "engine/files/AtomicFile.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/OutputTarget.h"
#include "engine/files/TemporaryFile.h"

namespace {

// The characters createUniqueFile puts after its prefix (the names of earlier versions).
constexpr uint32_t kUniqueNameLength = 6;

// The folder part of a path, ending with its "/"; empty for a bare name (the working folder).
TavWString folderOf(const TavWString& path) {
  for (uint32_t i = path.length(); i-- > 0;) {
    if (path.charAt(i) == '/') return path.substring(0, static_cast<int32_t>(i + 1));
  }
  return TavWString();
}

std::string nativeOf(const TavWString& path) { return TavWStringToChar(toNativePath(path)).c_str(); }

}  // namespace

TavWString AtomicFileWriter::temporaryPrefix(const TavWString& path) {
  const TavWString folder = folderOf(path);
  return folder + "." + path.substring(static_cast<int32_t>(folder.length())) + ".";
}

namespace {

// removeLeftovers for one file (native path).
uint32_t removeLeftoversOf(const std::string& native) {
  const std::string folder = temporaryFolderOf(native);
  const std::string base = temporaryBaseOf(native);
  const std::string oldPrefix = "." + base + ".";
  // The temporary names begin with "." and folder listings of the file layer leave such names
  // out, so the folder is read here directly.
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  std::vector<std::string> leftovers;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    // ".NAME.XXXXXX", the names of earlier versions, which carry no process id.
    if (name.size() == oldPrefix.size() + kUniqueNameLength && name.compare(0, oldPrefix.size(), oldPrefix) == 0 &&
        name.find('.', oldPrefix.size()) == std::string::npos) {
      leftovers.push_back(folder + "/" + name);
    }
  }
  ::closedir(dir);
  // Another program (tavtool) may write the file without the game's lock: a process-named file
  // goes only once its process has ended.
  uint32_t removed = removeStaleTemporaryFiles(folder, base);
  for (const std::string& leftover : leftovers) removed += removeFile(TavWString(leftover.c_str())) ? 1 : 0;
  return removed;
}

// Whether a regular file stands at path (through links): an old file a failed save keeps.
bool hasOldFile(const TavWString& path) {
  struct stat st;
  return !path.isEmptyString() && ::stat(nativeOf(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

uint32_t AtomicFileWriter::removeLeftovers(const TavWString& path) {
  SetHeap heap(kHeapGeneral);
  const std::string native = nativeOf(path);
  uint32_t removed = removeLeftoversOf(native);
  // A link's file keeps its temporary files beside it.
  const OutputTarget target = findOutputTarget(native);
  if (target.isWritable() && target.path != native) removed += removeLeftoversOf(target.path);
  return removed;
}

AtomicFileWriter::AtomicFileWriter(const TavWString& path)
    : m_path(path), m_fd(-1), m_pFailedStep(nullptr), m_iFailedError(0), m_bStarted(false), m_bCommitted(false) {}

AtomicFileWriter::~AtomicFileWriter() {
  if (m_bStarted && !m_bCommitted) abandon();
}

bool AtomicFileWriter::begin() {
  if (m_bStarted || m_pFailedStep || m_bCommitted) {
    TAV_ASSERT_MSG(false, "AtomicFileWriter::begin called twice");
    return false;
  }
  SetHeap heap(kHeapGeneral);
  // Only nothing or a regular file is replaced; a link to one is written through.
  OutputTarget target = findOutputTarget(nativeOf(m_path));
  // The file a caller moved aside from behind the link is made again where the link leads.
  if (target.node == OutputNode::kLinkToNothing && !target.linkEnd.empty() && !m_allowedLinkEnd.isEmptyString() &&
      target.linkEnd == nativeOf(m_allowedLinkEnd)) {
    target.node = OutputNode::kNothing;
    target.path = target.linkEnd;
  }
  if (!target.isWritable()) {
    const std::string what = "it is " + nameOutputNode(target) + ", not a regular file";
    return refuse(what.c_str(), "nothing was written");
  }
  m_target = TavWString(target.path.c_str());
  const std::string folder = temporaryFolderOf(target.path);
  const std::string base = temporaryBaseOf(target.path);
  removeStaleTemporaryFiles(folder, base);
  errno = 0;
  // Beside the file replaced, so that the rename never crosses file systems; without a name
  // where the file system allows it, so that a kill leaves nothing.
  int fd = isFileFaultInjected(FileOperation::OpenUnnamed, m_path) ? -1 : openUnnamedFile(folder);
  if (fd < 0 && (errno == 0 || isUnnamedFileUnsupported(errno))) {
    std::string named;
    errno = 0;
    fd = isFileFaultInjected(FileOperation::OpenForWriting, temporaryPrefix(m_target))
             ? -1
             : createProcessNamedFile(folder, base, named);
    if (fd >= 0) m_tempPath = TavWString(named.c_str());
  }
  if (fd < 0) return fail("open", errno);
  m_fd = fd;
  errno = 0;
  if (!m_file.adoptForWriting(fd, m_tempPath.isEmptyString() ? temporaryPrefix(m_target) : m_tempPath)) {
    m_fd = -1;
    return fail("open", errno);
  }
  m_bStarted = true;
  return true;
}

bool AtomicFileWriter::write(const void* data, size_t size) {
  if (!m_bStarted) return false;
  if (size == 0) return true;
  errno = 0;
  if (m_file.write(size, data) != size) return fail("write", errno);
  return true;
}

bool AtomicFileWriter::commit() {
  if (!m_bStarted) return false;
  errno = 0;
  if (!m_file.flush()) return fail("flush", errno);
  const std::string target = nativeOf(m_target);
  if (m_tempPath.isEmptyString()) {
    // The unnamed file gets a name of its own beside the target for the rename.
    std::string named;
    errno = 0;
    const int error = linkUnnamedFile(m_fd, temporaryFolderOf(target), temporaryBaseOf(target), named);
    if (error || named.empty()) return fail("rename", error);
    m_tempPath = TavWString(named.c_str());
  }
  errno = 0;
  m_fd = -1;
  if (!m_file.close()) return fail("close", errno);
  // Whatever was put in the file's place while it was written is replaced only if it is a
  // regular file.
  OutputTarget now;
  if (!isReplaceableByRename(target, &now)) {
    const std::string what =
        "just before the rename, \"" + target + "\" was " + nameOutputNode(now) + ", not a regular file";
    return refuse(what.c_str(), "the new file was removed");
  }
  errno = 0;
  if (!renameFile(m_tempPath, m_target)) return fail("rename", errno);
  m_bStarted = false;
  m_bCommitted = true;
  errno = 0;
  if (!syncFolder(folderOf(m_target))) {
    int error = errno;
    m_pFailedStep = "folder sync";
    m_iFailedError = error;
    logMessage("ERROR: Files: \"%s\" was replaced, but its folder could not be synced to the disk (%s)",
               TavWStringToChar(m_target).c_str(), error ? std::strerror(error) : "no reason given");
    return false;
  }
  return true;
}

void AtomicFileWriter::abandon() {
  if (!m_bStarted) return;
  m_bStarted = false;
  m_fd = -1;
  if (m_file.isOpen()) m_file.close();
  if (!m_tempPath.isEmptyString()) removeFile(m_tempPath);
}

bool moveFileAside(const TavWString& path, const TavWString& suffix, TavWString& outPath, TavWString* movedPath) {
  SetHeap heap(kHeapGeneral);
  // A link stays where it is: the file it leads to is moved, beside itself.
  const OutputTarget target = findOutputTarget(nativeOf(path));
  const TavWString moved =
      target.throughLink && target.node == OutputNode::kRegularFile ? TavWString(target.path.c_str()) : path;
  // A bound on the names tried, so that a folder full of them cannot hold the caller for long.
  constexpr int32_t kMaxCandidates = 1000;
  for (int32_t n = 1; n <= kMaxCandidates; ++n) {
    TavWString candidate = moved + suffix;
    if (n > 1) candidate += TavWString("-") + TavWString::fromInt(n);
    // Any node there, a link to nothing too, is never replaced; nothing is opened.
    struct stat st;
    if (::lstat(nativeOf(candidate).c_str(), &st) == 0) continue;
    if (!renameFile(moved, candidate)) return false;
    outPath = candidate;
    if (movedPath) *movedPath = moved;
    syncFolder(folderOf(moved));
    return true;
  }
  return false;
}

bool AtomicFileWriter::fail(const char* step, int error) {
  m_pFailedStep = step;
  m_iFailedError = error;
  // The file the step worked on; before a temporary file could be made, the folder it was to be
  // made in (its name is chosen only when it is made).
  const TavWString folder = folderOf(m_target.isEmptyString() ? m_path : m_target);
  const TavWString tried = !m_tempPath.isEmptyString() ? m_tempPath
                           : folder.isEmptyString()    ? TavWString("./")
                                                       : folder;
  // An old file is kept only where there is one (a first run has none).
  logMessage("ERROR: Files: could not save \"%s\": the %s of %s\"%s\" failed (%s); %s",
             TavWStringToChar(m_path).c_str(), step, m_tempPath.isEmptyString() ? "a new file in " : "",
             TavWStringToChar(tried).c_str(), error ? std::strerror(error) : "no reason given",
             hasOldFile(m_target.isEmptyString() ? m_path : m_target) ? "the old file is kept"
                                                                      : "there is no old file to keep");
  // A failed open leaves nothing started, but may have created the file.
  m_bStarted = m_bStarted || !m_tempPath.isEmptyString();
  abandon();
  return false;
}

bool AtomicFileWriter::refuse(const char* what, const char* when) {
  m_pFailedStep = "target";
  m_iFailedError = 0;
  logMessage("ERROR: Files: could not save \"%s\": %s; it is left as it is, and %s", TavWStringToChar(m_path).c_str(),
             what, when);
  m_bStarted = m_bStarted || !m_tempPath.isEmptyString();
  abandon();
  return false;
}
