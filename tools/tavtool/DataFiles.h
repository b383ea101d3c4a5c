#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

// The files of a game data folder as the game sees them: the native files below the folder
// (names beginning with "." and the folder "source/", the inputs of the built archive, left
// out) and the members of its "default.efs", each once by its lower-case path. Read after
// tavtoolOpenData, which mounts the archive.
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

// The text of a data file as the game reads it: the archive first, then the native file; an
// ".exml" file deciphered. False with the cause in words ("cannot be read", ...) otherwise.
bool readDataText(const std::string& path, std::string& out, std::string& cause);

std::string lowerAscii(std::string text);
// The lower-case text after the file name's last ".", or "".
std::string extensionOf(const std::string& path);
