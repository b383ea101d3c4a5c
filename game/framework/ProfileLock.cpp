#include "game/framework/ProfileLock.h"

#include <cerrno>
#include <cstring>

#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/AtomicFile.h"
#include "engine/files/ResourceManager.h"
#include "game/framework/ProfileFile.h"
#include "platform/FileLock.h"

namespace {
int g_lockHandle = -1;  // the held lock's handle, -1 while none is held
}

ProfileFolderClaim claimProfileFolder() {
  if (g_lockHandle >= 0) return ProfileFolderClaim::kClaimed;
  ResourceManager* resources = ResourceManager::peekInstance();
  const TavWString folder = resources ? resources->getUserPath() : TavWString();
  if (folder.isEmptyString()) {
    logMessage("WARNING: Profile: no user folder is known; no other game is kept off the profile");
    return ProfileFolderClaim::kNotLocked;
  }
  const TavWString lockPath = folder + kProfileLockFileName;
  errno = 0;
  switch (platformLockFile(TavWStringToChar(lockPath).c_str(), g_lockHandle)) {
    case FileLockResult::kLocked:
      break;
    case FileLockResult::kHeldElsewhere:
      return ProfileFolderClaim::kOtherGameRuns;
    case FileLockResult::kFailed: {
      const int error = errno;
      logMessage("WARNING: Profile: could not lock \"%s\" (%s); no other game is kept off the profile",
                 TavWStringToChar(lockPath).c_str(), error ? std::strerror(error) : "no reason given");
      return ProfileFolderClaim::kNotLocked;
    }
  }
  // No other game writes here now: temporary files of the profile are leftovers of a killed save.
  AtomicFileWriter::removeLeftovers(folder + kProfileFileName);
  return ProfileFolderClaim::kClaimed;
}

void releaseProfileFolder() {
  platformUnlockFile(g_lockHandle);
  g_lockHandle = -1;
}
