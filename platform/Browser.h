#pragma once
#include <cstddef>

// Opens a web page in the user's browser: "xdg-open URL" started through posix_spawnp with an
// argument vector (never a shell string). Does not wait for the helper: a thread of its own
// does. When the helper cannot be started (then false at once) or ends with a non-zero exit code
// or a signal (told from the waiting thread), the technical cause goes to stderr as one ERROR
// line naming the helper and the page, and the player is told in a message box wholly in the
// player's words (OpenUrlFailureTexts): the page, and the cause as the player meets it.
bool platformOpenUrl(const char* url);

// The failure box's words (UTF-8, each at most its array's size less one byte).
struct OpenUrlFailureTexts {
  char caption[256];
  char text[1024];       // with "<page>" where the page goes and "<why>" where the cause goes
  char notStarted[256];  // the cause when no program that opens web pages could be started
  char failed[256];      // the cause when that program ended with a failure
};
// The English words: "Can't open the web page", "The page <page> could not be opened in your web
// browser: <why>.", "no program that opens web pages could be started on this computer", "the
// program that opens web pages reported a failure".
const OpenUrlFailureTexts& platformEnglishOpenUrlTexts();
// The words in the player's language: fills every field, or returns false, and the English ones
// are used (all of them: a box never mixes two languages). Asked on the thread that calls
// platformOpenUrl, never on the waiting thread, so the game may answer from its string tables.
using OpenUrlTexts = bool (*)(OpenUrlFailureTexts& texts);
// Null: English.
void platformSetOpenUrlTexts(OpenUrlTexts texts);

// Test seam: the program started in place of "xdg-open" (looked up in PATH unless it contains a
// slash). Null restores "xdg-open". The text must stay valid while it is installed.
void platformSetOpenUrlProgram(const char* program);

// Waits for every helper started by platformOpenUrl that is still running, and for the player
// to dismiss what a failed one said (tests use it to read what the helper did). Returns the
// number of helpers ended since the last call.
int platformWaitOpenUrlHelpers();
