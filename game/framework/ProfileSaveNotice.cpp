/*
 * Turns a failed profile write into the words the player reads. The write's step and error number
 * are reduced to one cause, the cause selects a sentence from a text source, and that sentence,
 * the folder and the word on an earlier saved game go into two box texts, one for play and one for
 * the leave. The variant for every language runs the same composition once per usable language
 * table and joins the results. The composing functions only return strings; the question at the
 * leave is passed on to the profile manager.
 */
#include "game/framework/ProfileSaveNotice.h"

#include <cerrno>

#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"
#include "game/framework/LanguageFolder.h"
#include "game/framework/PlayerText.h"
#include "game/framework/ProfileManager.h"

namespace {

// The English texts, while no string table holds the keys.
const char* const kNoticeTitle = "Your game could not be saved";
const char* const kNoticeText =
    "Your progress could not be saved in the folder \"<folder>\": <cause>.\n<kept> The game goes on and tries "
    "again at the next save.";
const char* const kLeaveNoticeTitle = "Your game was not saved";
const char* const kLeaveNoticeText =
    "The game ends without saving your latest progress in the folder \"<folder>\": <cause>.\n<kept>";
const char* const kSavedGameKept = "Your last saved game is kept.";
const char* const kNoSavedGameKept = "No saved game exists yet.";
const char* const kCauseReadOnly = "the folder may not be written to";
const char* const kCauseDiskFull = "the disk is full";
const char* const kCauseOther = "the system refused the file";
const char* const kCauseNotAFile =
    "what is called \"<file>\" there is not a file the game can write to but, for example, a folder, a pipe or a "
    "link that leads to no file, and it is left as it is";

// The string table of the save's texts in a language folder, read on its own before the player
// has chosen a language; how the languages' captions and texts are joined then.
const char* const kSaveFailureTable = "txtUI/save.str";
const std::string kCaptionJoin = " / ";
const std::string kTextJoin = "\n\n";

// A box's text with its markers filled in.
std::string filledIn(const std::string& text, const SaveFailureTexts& texts) {
  // Reads folder, cause and kept from texts, so the caller must have set all three before.
  return replaceMarker(replaceMarker(replaceMarker(text, "<folder>", texts.folder), "<cause>", texts.cause), "<kept>",
                       texts.kept);
}

}  // namespace

SaveFailureCause classifySaveError(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
      return SaveFailureCause::kFolderReadOnly;
    case ENOSPC:
#ifdef EDQUOT
    // Not every platform defines this error; a used-up quota is told as a full disk.
    case EDQUOT:
#endif
      return SaveFailureCause::kDiskFull;
    default:
      return SaveFailureCause::kOther;
  }
}

SaveFailureCause classifySaveFailure(const ProfileWriteFailure& failure) {
  // The step is tested before the error number, so a "target" failure is kNotAFile even if its
  // error is EACCES. A null step must not reach strcmp.
  if (failure.step && std::strcmp(failure.step, "target") == 0) return SaveFailureCause::kNotAFile;
  return classifySaveError(failure.error);
}

SaveFailureTexts composeSaveFailureTexts(const TavWString& folder, const ProfileWriteFailure& failure,
                                         bool savedGameKept, const PlayerTextSource& source) {
  SaveFailureTexts texts;
  switch (classifySaveFailure(failure)) {
    case SaveFailureCause::kFolderReadOnly:
      texts.cause = source("save_failed_readonly", kCauseReadOnly);
      break;
    case SaveFailureCause::kDiskFull:
      texts.cause = source("save_failed_full", kCauseDiskFull);
      break;
    case SaveFailureCause::kNotAFile:
      texts.cause = replaceMarker(source("save_failed_not_file", kCauseNotAFile), "<file>", kProfileFileName);
      break;
    case SaveFailureCause::kOther:
      // The system's own words (the log's ERROR line has them) are not the player's.
      texts.cause = source("save_failed_other", kCauseOther);
      break;
  }
  // A first run has no saved game to keep: the box does not claim one.
  texts.kept = savedGameKept ? source("save_failed_kept", kSavedGameKept)
                             : source("save_failed_none_kept", kNoSavedGameKept);
  // The string copies the characters within this statement, before the temporary converter is
  // destroyed.
  texts.folder = TavWStringToChar(folder).c_str();
  texts.caption = source("save_failed_title", kNoticeTitle);
  // Comes after cause, kept and folder are set, since filledIn takes them from the same struct.
  texts.text = filledIn(source("save_failed_text", kNoticeText), texts);
  texts.leaveCaption = source("save_failed_leave_title", kLeaveNoticeTitle);
  texts.leaveText = filledIn(source("save_failed_leave_text", kLeaveNoticeText), texts);
  return texts;
}

SaveFailureTexts composeSaveFailureTextsInEveryLanguage(const TavWString& folder, const ProfileWriteFailure& failure,
                                                        bool savedGameKept) {
  // The parts the other boxes take in the tables loaded now; the boxes' own texts in every language.
  SaveFailureTexts texts = composeSaveFailureTexts(folder, failure, savedGameKept);
  std::string caption, text, leaveCaption, leaveText;
  const TavArray<TavWString> codes = shippedLanguageCodes();
  for (uint32_t i = 0; i < codes.size(); ++i) {
    const TavWString table = getLanguageFolder(codes[i]) + kSaveFailureTable;
    const LanguageTexts language(table);
    // One missing key drops the whole language, so the four joined strings hold the same languages
    // in the same order.
    if (!language.holds("save_failed_title") || !language.holds("save_failed_text") ||
        !language.holds("save_failed_leave_title") || !language.holds("save_failed_leave_text")) {
      logMessage("WARNING: Profile: \"%s\" holds no texts for a failed save; the box before the language is chosen "
                 "leaves that language out",
                 TavWStringToChar(table).c_str());
      continue;
    }
    // Cause and kept come from this language's table too, so its box text is not mixed with the
    // loaded tables' language. The lambda may hold language by reference because the source is
    // only called during this call.
    const SaveFailureTexts one =
        composeSaveFailureTexts(folder, failure, savedGameKept, [&language](const char* key, const char* english) {
          return language.text(key, english);
        });
    // Taken before anything is appended; the four strings grow together, so one flag serves them
    // all. Captions "A" and "B" become "A / B", with no separator in front.
    const bool first = caption.empty();
    caption += (first ? "" : kCaptionJoin) + one.caption;
    text += (first ? "" : kTextJoin) + one.text;
    leaveCaption += (first ? "" : kCaptionJoin) + one.leaveCaption;
    leaveText += (first ? "" : kTextJoin) + one.leaveText;
  }
  // When no language had a full table, the texts composed at the start from the loaded tables stay
  // in place.
  if (!caption.empty()) {
    texts.caption = caption;
    texts.text = text;
    texts.leaveCaption = leaveCaption;
    texts.leaveText = leaveText;
  }
  return texts;
}

bool tellFailedLeaveSave() {
  ProfileManager* profile = ProfileManager::peekInstance();
  // Without a profile there is no failed save to tell, and the answer is false.
  return profile && profile->tellFailedLeave();
}
