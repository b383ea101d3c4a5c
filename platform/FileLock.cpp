/*
 * Takes a non-blocking exclusive flock on a file it opens or creates, and hands out the open
 * descriptor as the handle that keeps the lock.
 */
#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

FileLockResult platformLockFile(const char* path, int& handle) {
  handle = -1;
  if (!path || !*path) return FileLockResult::kFailed;
  int fd;
  do {
    // O_NOFOLLOW makes the open fail when the path's last part is a symbolic link.
    fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return FileLockResult::kFailed;
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    // close may change errno, and the result below depends on flock's value.
    const int error = errno;
    ::close(fd);
    errno = error;
    return error == EWOULDBLOCK ? FileLockResult::kHeldElsewhere : FileLockResult::kFailed;
  }
  handle = fd;
  return FileLockResult::kLocked;
}

void platformUnlockFile(int handle) {
  if (handle < 0) return;
  ::flock(handle, LOCK_UN);
  ::close(handle);
}
