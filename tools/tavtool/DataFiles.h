#pragma once
#include <sys/types.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The files of a game data folder as the game sees them: the native files below the folder
// (names beginning with "." and the folder "source/", the inputs of the built archive, left
// out) and the members of its "default.efs", each once by its lower-case path. Read after
// tavtoolOpenData, which mounts the archive.
//
// Links are followed as the game follows them. What the listing cannot follow is left out and
// becomes a problem, "PATH: cause", and the listing goes on: a link to nothing, a link in a loop
// of links, a link to a folder that holds it or holds the data folder (never followed: it would
// list the same folders again and again), a folder that cannot be read, and a file that is no
// regular file. Nothing in the folder makes the listing throw or stop.
struct DataFiles {
  std::map<std::string, std::string> files;  // lower-case path to the path as listed
  std::set<std::string> languages;           // the codes of the folders below "Loc/"
  std::vector<std::string> problems;         // "PATH: cause" for what could not be listed

  void list(const std::string& folder);

  bool has(const std::string& path) const;
  // The language a file belongs to: the code of "Loc/<code>/..." or of a folder named by a
  // shipped code below its package (such as "WordSearchMG/DE/"); "" for every language.
  std::string languageOf(const std::string& path) const;
  // The ResID a package load gives the file: the path without its "Loc/<code>/" root.
  static std::string resIDOf(const std::string& path);
  // Whether the file lies in a language folder "Loc/<code>/" (an override of the base package).
  static bool inLanguageFolder(const std::string& path);
};

// A folder by its device and inode: how a link back into a folder being walked is recognised.
using FolderIdentity = std::pair<dev_t, ino_t>;
// The folders from the file-system root down to folder (folder last), as a walk of folder starts
// its set of folders never to enter again: a link to any of them leads into a loop. Empty when
// folder cannot be looked at.
std::vector<FolderIdentity> folderAndAncestors(const std::string& folder);

// The text of a data file as the game reads it: the archive first, then the native file; an
// ".exml" file deciphered. False with the cause in words ("cannot be read", ...) otherwise.
bool readDataText(const std::string& path, std::string& out, std::string& cause);

std::string lowerAscii(std::string text);
// The lower-case text after the file name's last ".", or "".
std::string extensionOf(const std::string& path);
