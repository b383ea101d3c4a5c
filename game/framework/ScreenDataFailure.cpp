#include "game/framework/ScreenDataFailure.h"

#include <string>

#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/kernel/ShellServices.h"
#include "game/framework/PlayerText.h"
#include "game/framework/ProfileManager.h"

namespace {
bool g_reported = false;

// The English texts, while no string table holds the keys.
const char* const kScreenTitle = "Can't show the screen";
const char* const kScreenText =
    "The game cannot show its next screen: the file \"<file>\" <problem>.<item>\n\nThe game's data is damaged; "
    "installing the game again restores it. <progress>";
const char* const kItemSentence = "The item \"<name>\" of the list cannot be shown without it.";
const char* const kProgressSaved = "Your progress is saved.";
const char* const kProgressNotSaved = "Your progress could not be saved in the folder \"<folder>\": <cause>. <kept>";

// What the box says of the player's progress: saved only when the save just made succeeded.
std::string progressSentence() {
  ProfileManager* profile = ProfileManager::peekInstance();
  if (!profile) return std::string();
  if (profile->save(ProfileManager::SaveTelling::kCaller)) return playerText("screen_failed_saved", kProgressSaved);
  profile->noteFailedSaveToldForLeave();
  const SaveFailureTexts& failure = profile->getLastSaveFailure();
  std::string sentence = playerText("screen_failed_not_saved", kProgressNotSaved);
  sentence = replaceMarker(sentence, "<folder>", failure.folder);
  sentence = replaceMarker(sentence, "<cause>", failure.cause);
  return replaceMarker(sentence, "<kept>", failure.kept);
}

// text without the spaces and line ends it ends with (a box without a sentence on the progress).
std::string trimmedEnd(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
  return text;
}

// The box's text: the file, what is wrong with it (in the data's own words, which a translation
// may leave to the log), the sentence on the item it leaves without a picture (empty for none)
// and the sentence on the progress.
std::string boxText(const TavWString& file, const char* problem, const std::string& item,
                    const std::string& progress) {
  std::string text = playerText("screen_failed_text", kScreenText);
  text = replaceMarker(text, "<file>", TavWStringToChar(file).c_str());
  text = replaceMarker(text, "<problem>", problem ? problem : "");
  // A text without the marker has the sentence after its first line.
  if (!item.empty() && text.find("<item>") == std::string::npos) {
    const size_t lineEnd = text.find('\n');
    text.insert(lineEnd == std::string::npos ? text.size() : lineEnd, "<item>");
  }
  text = replaceMarker(text, "<item>", item);
  return trimmedEnd(replaceMarker(text, "<progress>", progress));
}

void report(const TavWString& file, const char* logCause, const char* boxProblem, const std::string& item) {
  const TavWStringToChar name(file);
  TAV_LOG_AT("ERROR: The screen cannot be built: \"%s\" %s", name.c_str(), logCause ? logCause : "");
  if (g_reported) return;
  g_reported = true;
  const std::string text = boxText(file, boxProblem, item, progressSentence());
  platformMessageBox(kMessageBoxError, playerText("screen_failed_title", kScreenTitle).c_str(), text.c_str());
  quitApplicationFailed();
}
}  // namespace

void reportScreenDataFailure(const TavWString& file, const char* cause) { report(file, cause, cause, std::string()); }

void reportItemPictureFailure(const TavWString& file, const char* logCause, const char* boxProblem,
                              const TavWString& itemName) {
  // The sentence follows the one before it after a space.
  report(file, logCause, boxProblem,
         " " + replaceMarker(playerText("screen_failed_item", kItemSentence), "<name>", TavWStringToChar(itemName).c_str()));
}

bool wasScreenDataFailureReported() { return g_reported; }

void clearScreenDataFailure() { g_reported = false; }
