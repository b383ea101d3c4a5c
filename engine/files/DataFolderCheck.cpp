/*
 * Runs the start-up checks from the general to the particular and stops at the first that fails,
 * so the message names the earliest cause. The folder and the archive are examined with system
 * calls, but the last checks ask the file layer, so their answers depend on the folders and mounts
 * set up beforehand.
 */
#include "engine/files/DataFolderCheck.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/text/TavWString.h"
#include "engine/files/EFS.h"
#include "engine/files/IOFile.h"

namespace {

// Returns false so that a check can report and leave in one statement. With a capacity of 0 the
// message is not touched.
bool fail(char* message, size_t capacity, const std::string& text) {
  if (capacity > 0) std::snprintf(message, capacity, "%s", text.c_str());
  return false;
}

}  // namespace

bool checkDataFolder(const char* dataPath, char* message, size_t capacity) {
  if (capacity > 0) message[0] = 0;
  std::string folder = dataPath ? dataPath : "";
  if (folder.empty()) return fail(message, capacity, "The data folder is unknown: the working folder cannot be read.");
  const std::string shown = "\"" + folder + "\"";

  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) {
    return fail(message, capacity, "The data folder " + shown + " cannot be found: " + std::strerror(errno) + ".");
  }
  if (!S_ISDIR(st.st_mode)) return fail(message, capacity, "The data folder " + shown + " is not a folder.");
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) {
    return fail(message, capacity, "The data folder " + shown + " cannot be read: " + std::strerror(errno) + ".");
  }
  bool empty = true;
  while (dirent* entry = ::readdir(dir)) {
    // Skips "." and "..", but hidden files too: a folder holding only ".cache" counts as empty.
    if (entry->d_name[0] != '.') {
      empty = false;
      break;
    }
  }
  ::closedir(dir);
  if (empty) return fail(message, capacity, "The data folder " + shown + " is empty.");

  std::string archive = folder;
  // Both "data" and "data/" give "data/default.efs"; back() needs the non-empty folder ensured
  // above.
  if (archive.back() != '/') archive += '/';
  archive += "default.efs";
  // lstat does not follow links, so a link to nothing still counts as an archive and is reported
  // by the open below.
  if (::lstat(archive.c_str(), &st) == 0) {
    // Without O_NONBLOCK, opening a FIFO that has no writer would wait here. The fstat then judges
    // the very node that was opened.
    int fd = ::open(archive.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      return fail(message, capacity, "The archive \"" + archive + "\" cannot be read: " + std::strerror(errno) + ".");
    }
    bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!regular) return fail(message, capacity, "The archive \"" + archive + "\" is not a file.");
    if (getMountedArchiveCount() == 0) {
      return fail(message, capacity, "The archive \"" + archive + "\" is damaged: it could not be mounted.");
    }
  }

  IODir common;
  if (!common.open(TavWString("Common"))) {
    return fail(message, capacity,
                "The data folder " + shown + " has no \"Common\" package (neither a folder nor in default.efs).");
  }
  return true;
}
