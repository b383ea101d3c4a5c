#pragma once
#include <string>

// One game at a time on a profile folder. Two games saving one profile would each replace the
// other's file with their own document, and progress made in one would be lost at the other's
// next save. The game claims its user folder at start-up, before the profile is read, by an
// exclusive lock on "WendrickVN.lock" in it, and holds the lock until the process ends; a
// program killed without warning leaves no lock behind (the system frees it).

constexpr char kProfileLockFileName[] = "WendrickVN.lock";

enum class ProfileFolderClaim {
  kClaimed,        // this game holds the folder
  kOtherGameRuns,  // another game holds it: this one must end without touching the profile
  kNotLocked       // no lock could be taken (no user folder, a read-only one): the game goes on
};

// Claims the user folder (ResourceManager::getUserPath). kNotLocked is logged with its cause.
// Once claimed, leftover temporary files of saves that a killed game left beside the profile are
// removed. Claiming again while held answers kClaimed.
ProfileFolderClaim claimProfileFolder();
// Lets the folder go (tests; a game ending frees it by itself).
void releaseProfileFolder();

// What a second game tells the player before it ends: a caption and a text (UTF-8), in the
// language of the profile it did not open. The game's string tables are not loaded yet (no
// window, no screen), so the one table that holds them, "txtUI/popups.str" of the language's
// folder (keys "already_running_title" and "already_running_text"), is read here alone; the
// profile is only read. English when the profile names no language, cannot be read, or the table
// lacks either text.
struct OtherGameBox {
  std::string caption;
  std::string text;
};
OtherGameBox describeOtherGameRunning();
