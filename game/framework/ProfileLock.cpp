/*
 * Keeps two running games from saving over one profile, and words the box that a second game
 * shows. claimProfileFolder takes the lock through the platform layer and keeps its handle in
 * g_lockHandle; a repeated claim is answered from that handle, and releaseProfileFolder resets it.
 * describeOtherGameRunning works without the lock: it reads the language out of the sealed profile
 * file, looks up that language's string table and keeps the built-in English pair wherever a step
 * yields nothing. Both only peek at the ResourceManager, so the user folder has to be known before
 * they are called.
 */
#include "game/framework/ProfileLock.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/core/memory/MemoryCore.h"
#include "engine/files/AtomicFile.h"
#include "engine/files/IOFile.h"
#include "engine/files/ResourceManager.h"
#include "game/framework/LanguageFolder.h"
#include "game/framework/PlayerText.h"
#include "game/framework/ProfileFile.h"
#include "platform/FileLock.h"

namespace {
// Zero counts as a held handle, since claimProfileFolder tests for >= 0; a reset therefore has to
// store -1.
int g_lockHandle = -1;  // the held lock's handle, -1 while none is held

const char* const kOtherGameCaption = "The game is already running";
const char* const kOtherGameText =
    "Another copy of the game is running with the same player profiles. Switch to its window, "
    "or close it before you start the game again.";
const char* const kOtherGameTable = "txtUI/popups.str";
const char* const kOtherGameCaptionKey = "already_running_title";
const char* const kOtherGameTextKey = "already_running_text";

// The language code the profile file holds; empty when it holds none or cannot be read.
TavWString profileLanguage(const TavWString& userFolder) {
  size_t size = 0;
  void* bytes = readWholeFile(userFolder + kProfileFileName, size);
  if (!bytes) return TavWString();
  TavWString code;
  JOM document;
  // The status is tested before getRoot is used, because any other status leaves the root null.
  if (readSealedProfile(bytes, size, document) == ProfileFileStatus::Sealed) {
    std::unique_ptr<TavWString> text(document.getRoot()->getString(TavWString("language")));
    if (text) code = *text;
  }
  memoryFree(bytes);
  return code;
}

// The texts of a string table's entries of the two keys; false unless both are there.
bool readBoxTexts(const TavWString& path, OtherGameBox& box) {
  const LanguageTexts table(path);
  if (!table.holds(kOtherGameCaptionKey) || !table.holds(kOtherGameTextKey)) return false;
  OtherGameBox found{table.text(kOtherGameCaptionKey, ""), table.text(kOtherGameTextKey, "")};
  if (found.caption.empty() || found.text.empty()) return false;
  // box is assigned only after both texts proved non-empty, so on failure the caller's English
  // pair stays whole and no box mixes two languages.
  box = found;
  return true;
}
}  // namespace

OtherGameBox describeOtherGameRunning() {
  OtherGameBox box{kOtherGameCaption, kOtherGameText};
  ResourceManager* resources = ResourceManager::peekInstance();
  if (!resources || resources->getUserPath().isEmptyString()) return box;
  const TavWString code = profileLanguage(resources->getUserPath());
  if (code.isEmptyString()) return box;
  const TavWString table = resources->getDataPath() + getLanguageFolder(code) + kOtherGameTable;
  if (!readBoxTexts(table, box)) {
    logMessage("WARNING: Profile: \"%s\" holds no texts for the second game's box; it is shown in English",
               TavWStringToChar(table).c_str());
  }
  return box;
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
  // Cleared so that a non-zero value after a failure belongs to this call and not to an older one.
  errno = 0;
  switch (platformLockFile(TavWStringToChar(lockPath).c_str(), g_lockHandle)) {
    case FileLockResult::kLocked:
      break;
    // Returns before the clean-up below, which could otherwise delete the temporary file the other
    // game is writing at that moment.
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
