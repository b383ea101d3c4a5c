#include "game/framework/ProfileSaveNotice.h"

#include <cerrno>
#include <cstring>

#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/StringManager.h"
#include "game/framework/ProfileManager.h"

namespace {

// The English texts, while no string table holds the keys.
struct DefaultText {
  const char* key;
  const char* text;
};
const DefaultText kDefaultTexts[] = {
    {"save_failed_title", "Your game could not be saved"},
    {"save_failed_text",
     "Your progress could not be saved in the folder \"<folder>\": <cause>.\nYour last saved game is kept. The game "
     "goes on and tries again at the next save."},
    {"save_failed_leave_title", "Your game was not saved"},
    {"save_failed_leave_text",
     "The game ends without saving your latest progress in the folder \"<folder>\": <cause>.\nYour last saved game "
     "is kept."},
    {"save_failed_readonly", "the folder may not be written to"},
    {"save_failed_full", "the disk is full"},
    {"save_failed_other", "the system refused the file (<error>)"},
};

// The text of key in the loaded string tables, else its English text; UTF-8.
std::string localText(const char* key) {
  TavWString text;
  StringManager* strings = StringManager::peekInstance();
  if (strings && strings->getString(TavWString(key), text)) return TavWStringToChar(text).c_str();
  for (const DefaultText& entry : kDefaultTexts)
    if (std::strcmp(entry.key, key) == 0) return entry.text;
  return std::string();
}

// text with every marker replaced by value.
std::string replaced(std::string text, const char* marker, const std::string& value) {
  const size_t length = std::strlen(marker);
  for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size())) {
    text.replace(at, length, value);
  }
  return text;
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
    case EDQUOT:
#endif
      return SaveFailureCause::kDiskFull;
    default:
      return SaveFailureCause::kOther;
  }
}

SaveFailureTexts composeSaveFailureTexts(const TavWString& folder, int error) {
  SaveFailureTexts texts;
  switch (classifySaveError(error)) {
    case SaveFailureCause::kFolderReadOnly:
      texts.cause = localText("save_failed_readonly");
      break;
    case SaveFailureCause::kDiskFull:
      texts.cause = localText("save_failed_full");
      break;
    case SaveFailureCause::kOther:
      texts.cause = replaced(localText("save_failed_other"), "<error>",
                             error ? std::strerror(error) : std::string("no reason given"));
      break;
  }
  const std::string where = TavWStringToChar(folder).c_str();
  texts.caption = localText("save_failed_title");
  texts.text = replaced(replaced(localText("save_failed_text"), "<folder>", where), "<cause>", texts.cause);
  texts.leaveCaption = localText("save_failed_leave_title");
  texts.leaveText = replaced(replaced(localText("save_failed_leave_text"), "<folder>", where), "<cause>", texts.cause);
  return texts;
}

bool tellFailedLeaveSave() {
  ProfileManager* profile = ProfileManager::peekInstance();
  return profile && profile->tellFailedLeave();
}
