#include "game/framework/ScreenDataFailure.h"

#include <cstdio>
#include <string>

#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/kernel/ShellServices.h"
#include "game/framework/ProfileManager.h"

namespace {
bool g_reported = false;

// What the box says of the player's progress: saved only when the save just made succeeded.
std::string progressSentence() {
  ProfileManager* profile = ProfileManager::peekInstance();
  if (!profile) return std::string();
  if (profile->save(ProfileManager::SaveTelling::kCaller)) return " Your progress is saved.";
  profile->noteFailedSaveToldForLeave();
  return " Your progress could not be saved (" + profile->getLastSaveCause() + "); your last saved game is kept.";
}
}  // namespace

void reportScreenDataFailure(const TavWString& file, const char* cause) {
  const TavWStringToChar name(file);
  TAV_LOG_AT("ERROR: The screen cannot be built: \"%s\" %s", name.c_str(), cause ? cause : "");
  if (g_reported) return;
  g_reported = true;
  const std::string progress = progressSentence();
  char text[1536];
  std::snprintf(text, sizeof text,
                "The game cannot show its next screen: the file \"%s\" %s.\n\nThe game's data is damaged; "
                "installing the game again restores it.%s",
                name.c_str(), cause ? cause : "", progress.c_str());
  platformMessageBox(kMessageBoxError, "Can't show the screen", text);
  quitApplicationFailed();
}

bool wasScreenDataFailureReported() { return g_reported; }

void clearScreenDataFailure() { g_reported = false; }
