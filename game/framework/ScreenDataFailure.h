#pragma once
// A screen the game cannot build from its data: a state XML that does not parse, one without its
// "UIManager" element, fonts that cannot be read, a game flow that is not there.
// Shown empty, such a screen would leave the player stuck with no word of why. Instead the error
// is logged naming the file, the profile is saved, a message box names the file and the cause and
// says whether the progress was saved (the failed save's cause when it was not), and the game
// ends with exit code 1 once the frame now running is done (the shell's quit: the profile is
// saved again as at any leave, the gamma ramp put back).
#include "engine/core/text/TavWString.h"

// Reports the failure (see above). Only the first failure of a run shows its box and ends the
// game; later ones, while the game winds down, are only logged. Without a shell (tests) the box
// and the log line appear and the call returns.
void reportScreenDataFailure(const TavWString& file, const char* cause);
// Whether a failure was reported in this run, and forgetting it (tests).
bool wasScreenDataFailureReported();
void clearScreenDataFailure();
