#pragma once
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/files/FolderWalk.h"

// The files of a game data folder as the game sees them: the native files below the folder
// (names beginning with "." and the folder "source/", the inputs of the built archive, left
// out) and the members of its "default.efs", each once by its lower-case path. Read after
// tavtoolOpenData, which mounts the archive.
//
// The native files are walked by the rule every walk keeps (engine/files/FolderWalk.h): links are
// followed as the game follows them, and what the walk cannot follow (a link to nothing, a link
// in a loop of links or to itself, a link to a folder that holds it or holds the data folder, a
// folder that cannot be read, an entry whose path is longer than the system takes) is left out and
// becomes a problem, "PATH: cause", named once; so does a file that is no regular file. Nothing in the folder makes the listing throw or stop.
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

// One walk through a native folder tree by the rule of engine/files/FolderWalk.h, for the tools'
// commands. Paths given to the walk are relative to its root ("" for the root, "a/b" below it).
class NativeTreeWalk {
public:
  virtual ~NativeTreeWalk() = default;
  // The entries of the folder at relative that the walk can follow (files, folders, FIFOs and
  // devices), sorted by name, before any of them is visited; the walker may erase entries to
  // leave them out. False stops the walk.
  virtual bool folder(const std::string& relative, std::vector<FolderEntry>& entries) = 0;
  // Each entry folder() kept that is no folder, in name order between the folders' walks. False
  // stops the walk.
  virtual bool file(const std::string& relative, const FolderEntry& entry) = 0;
  // An entry the walk cannot follow and leaves out, with its cause; named once in the whole run
  // (an entry reached again by another way, by this walk, another one or the engine's listings
  // in the same run, is not given again). A folder that folder() kept can come here too, when it
  // cannot be entered after all (it changed in between), and so can a folder that could not be
  // read to its end, after its folder() (relative "" is the root).
  virtual void skipped(const std::string& relative, const std::string& cause) = 0;
};

// Walks the tree below root, depth first in name order. An entry's path is root as given, "/" and
// its relative path: one longer than the system takes (FolderWalk.h) goes to skipped(). False when the walk was stopped (cause
// empty) or root cannot be listed (cause says why).
bool walkNativeTree(const std::string& root, NativeTreeWalk& walk, std::string& cause);

// Whether an entry the walk cannot follow, by the folder that holds it and its name, is named for
// the first time in this run; the tool's hook on the engine's listings asks it too, so that an
// entry a command's own walk has named is not named again by the engine.
bool tavtoolFirstNaming(const FolderIdentity& folder, const std::string& name);

// The text of a data file as the game reads it: the archive first, then the native file; an
// ".exml" file deciphered. False with the cause in words ("cannot be read", ...) otherwise.
bool readDataText(const std::string& path, std::string& out, std::string& cause);

std::string lowerAscii(std::string text);
// The lower-case text after the file name's last ".", or "".
std::string extensionOf(const std::string& path);
