#pragma once
// What the player is told when the profile cannot be saved (a read-only folder, a full disk).
//
// Every save of the profile is checked (ProfileManager::save). A failed save keeps the last saved
// file as it was, logs an ERROR line naming the file and the cause, and is told to the player
// once, in a message box in the game's language (before the player has chosen one, in every
// shipped language, as the language question is worded): why, in which folder, and that the last saved
// game is kept (or, while no saved game exists, as on a first run, that none does). A node at
// the profile's name that is no file the game may replace (a folder, a FIFO, a device, a link to
// nothing, ...: engine/files/OutputTarget.h) is such a failure too: it is left as it is, and no
// saved game is kept there. The game
// plays on and the next save tries again; a failure after a save that succeeded is told again.
// The pause screen says it in its own words, and a screen that cannot be built says it in its own
// box (they call the save without the notice): the player reads it once, in one form.
// During the leave the saves only note their result: once the shell has shut down, a leave whose
// last save failed shows one box of its own (unless a box said so already), logs an ERROR line
// naming the file it tried, and the program ends with exit code 1 (tellFailedLeaveSave).
//
// The texts come from the string tables (keys "save_failed_title", "save_failed_text",
// "save_failed_leave_title", "save_failed_leave_text", "save_failed_kept",
// "save_failed_none_kept", "save_failed_readonly", "save_failed_full", "save_failed_not_file",
// "save_failed_other"; "<folder>", "<cause>", "<kept>" and "<file>" stand for what they name),
// English while no table holds them. They are composed when the save fails, while the tables are loaded.
#include <string>

#include "engine/core/text/TavWString.h"
#include "game/framework/PlayerText.h"
#include "game/framework/ProfileFile.h"

// The causes the player is told apart.
enum class SaveFailureCause {
  kFolderReadOnly,  // the folder may not be written to
  kDiskFull,        // no space left
  kNotAFile,        // what stands at the profile's name is no file the game may replace
  kOther,           // the system's own words
};
// The cause of a system's error number (never kNotAFile).
SaveFailureCause classifySaveError(int error);
// The cause of a failed write: kNotAFile for the writer's "target" step, else its error's.
SaveFailureCause classifySaveFailure(const ProfileWriteFailure& failure);

// The player's texts for a failed save, UTF-8.
struct SaveFailureTexts {
  std::string caption;       // the box shown while the game plays on
  std::string text;
  std::string leaveCaption;  // the box of a leave whose last save failed
  std::string leaveText;
  std::string cause;         // the cause alone, in the same language
  std::string kept;          // what is kept: the last saved game, or that none exists yet
  std::string folder;        // the folder the save tried
};
// The texts for a save into folder that failed as failure says, in the language of the string
// tables loaded now (or of the source given); savedGameKept: a saved game of an earlier save is on
// disk (false on a first run).
SaveFailureTexts composeSaveFailureTexts(const TavWString& folder, const ProfileWriteFailure& failure,
                                         bool savedGameKept, const PlayerTextSource& source = &playerText);
// The same before the player has chosen a language: the two boxes' captions and texts in every
// shipped language, the default first, as the language question speaks them (captions joined by
// " / ", texts by an empty line), each read from its language's "txtUI/save.str"; a language whose
// table lacks them is left out with a WARNING line. The other fields as composeSaveFailureTexts
// gives them.
SaveFailureTexts composeSaveFailureTextsInEveryLanguage(const TavWString& folder, const ProfileWriteFailure& failure,
                                                        bool savedGameKept);

// Called by the shell once it has shut down (every screen saved the profile at the leave): when
// the last save failed, tells the player (the box, unless one told of it already, and one ERROR
// line) and returns true: the program then ends with exit code 1. False otherwise.
bool tellFailedLeaveSave();
