#pragma once

// An exclusive advisory lock on a file (flock), held until it is released or the process ends:
// the system frees it with the process, so a killed program leaves no lock behind. The file is
// created (mode 0600) when missing and never written; its descriptor is not handed to programs
// the process starts, so a helper that outlives the game does not keep the lock.
enum class FileLockResult {
  kLocked,         // this process holds the lock now
  kHeldElsewhere,  // another open file (another process) holds it
  kFailed          // the file could not be created or opened, or the lock was refused otherwise
};

// Tries once, without waiting. On kLocked, handle receives what platformUnlockFile releases;
// otherwise it is -1.
FileLockResult platformLockFile(const char* path, int& handle);
// Releases a lock taken by platformLockFile (-1: nothing to do).
void platformUnlockFile(int handle);
