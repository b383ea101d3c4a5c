#pragma once
// A screen the game cannot build from its data: a state XML that does not parse, one without its
// "UIManager" element, fonts that cannot be read, a game flow that is not there.
// Shown empty, such a screen would leave the player stuck with no word of why. Instead the error
// is logged naming the file and the cause, the profile is saved, a message box names the file and
// says whether the progress was saved (when it was not: in which folder, why, and whether an
// earlier saved game is kept), and the game ends with exit code 1 once the frame now running is
// done (the shell's quit: the profile is saved again as at any leave, the gamma ramp put back).
// The box is the only word on the failed save: no notice of its own, and the leave says it no
// second time.
// The box's texts come from the string tables in the player's language (keys
// "screen_failed_title", "screen_failed_text" with "<file>", "<problem>" and "<progress>",
// "screen_failed_saved", "screen_failed_not_saved" with "<folder>", "<cause>" and "<kept>", and
// "screen_failed_item" with "<name>"),
// English before the tables are loaded. "<problem>" is the data's own technical wording, as the
// log line gives it; a language may leave it to the log.
#include "engine/core/text/TavWString.h"

// Reports the failure (see above). Only the first failure of a run shows its box and ends the
// game; later ones, while the game winds down, are only logged. Without a shell (tests) the box
// and the log line appear and the call returns.
void reportScreenDataFailure(const TavWString& file, const char* cause);
// The same for an item of a hidden-object scene that has no picture (ItemPicture.h): the log line
// says logCause (naming the item by its id, for the data's makers); the box says boxProblem of the
// file, then the sentence "screen_failed_item" with "<name>" the item's name as the player's list
// shows it, in the player's language ("Rope", "Seil"), after a space at the text's "<item>" (a text
// without it has the sentence at the end of its first line).
void reportItemPictureFailure(const TavWString& file, const char* logCause, const char* boxProblem,
                              const TavWString& itemName);
// Whether a failure was reported in this run, and forgetting it (tests).
bool wasScreenDataFailureReported();
void clearScreenDataFailure();
