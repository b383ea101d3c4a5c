#pragma once
#include <cstddef>

// Opens a web page in the user's browser: "xdg-open URL" started through posix_spawnp with an
// argument vector (never a shell string). Does not wait for the helper: a thread of its own
// does. The player is told in a message box (platformMessageBox, "Can't open the web page",
// naming the page and why) when the helper cannot be started (then false at once) or ends with
// a non-zero exit code or a signal (that box comes from the waiting thread).
bool platformOpenUrl(const char* url);

// The failure box's words in the player's language: fills caption and text (UTF-8, cut to their
// sizes), the text with "<page>" where the page goes and "<why>" where the cause goes; false keeps
// the English ones ("Can't open the web page", "The page <page> could not be opened in your web
// browser: <why>."). Asked on the thread that calls platformOpenUrl, never on the waiting
// thread, so the game may answer from its string tables. Null: English.
using OpenUrlTexts = bool (*)(char* caption, size_t captionSize, char* text, size_t textSize);
void platformSetOpenUrlTexts(OpenUrlTexts texts);

// Test seam: the program started in place of "xdg-open" (looked up in PATH unless it contains a
// slash). Null restores "xdg-open". The text must stay valid while it is installed.
void platformSetOpenUrlProgram(const char* program);

// Waits for every helper started by platformOpenUrl that is still running, and for the player
// to dismiss what a failed one said (tests use it to read what the helper did). Returns the
// number of helpers ended since the last call.
int platformWaitOpenUrlHelpers();
