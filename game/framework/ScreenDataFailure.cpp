#include "game/framework/ScreenDataFailure.h"

#include <cstdio>

#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/kernel/ShellServices.h"

namespace {
bool g_reported = false;
}

void reportScreenDataFailure(const TavWString& file, const char* cause) {
  const TavWStringToChar name(file);
  TAV_LOG_AT("ERROR: The screen cannot be built: \"%s\" %s", name.c_str(), cause ? cause : "");
  if (g_reported) return;
  g_reported = true;
  char text[1024];
  std::snprintf(text, sizeof text,
                "The game cannot show its next screen: the file \"%s\" %s.\n\nThe game's data is damaged; "
                "installing the game again restores it. Your progress is saved.",
                name.c_str(), cause ? cause : "");
  platformMessageBox(kMessageBoxError, "Can't show the screen", text);
  quitApplicationFailed();
}

bool wasScreenDataFailureReported() { return g_reported; }

void clearScreenDataFailure() { g_reported = false; }
