/*
 * Parses the commands' arguments, sets the engine up on a data folder and loads single resources
 * from it. tavtoolOpenData must come before tavtoolLoadResource: it installs the log sink and the
 * skipped-entry hook, which then run whenever the engine logs or leaves out an entry. The sink
 * fills the list that tavtoolEngineProblems returns; the hook reads the command name and folder
 * stored by tavtoolOpenData.
 */
#include "tools/tavtool/ToolEngine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/files/EFS.h"
#include "engine/files/FolderWalk.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/ResourceModule.h"
#include "engine/files/RawGraphicsResources.h"
#include "engine/files/XmlResource.h"
#include "platform/Output.h"
#include "tools/tavtool/DataFiles.h"
#include "tools/tavtool/OutputFile.h"

// Scanning starts at 1, past the subcommand's name. With both counts 2, "cat D -v R" gives D and
// R, sets verbose and returns 2; a third positional returns -1 at once.
int tavtoolParseArgs(int argc, char** argv, const char** positional, int minCount, int maxCount, bool& verbose) {
  verbose = false;
  for (int i = 0; i < maxCount; ++i) positional[i] = nullptr;
  int count = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-v") == 0) {
      verbose = true;
    } else if (count < maxCount) {
      positional[count++] = argv[i];
    } else {
      return -1;
    }
  }
  return count >= minCount ? count : -1;
}

bool tavtoolParseDataArgs(int argc, char** argv, const char* positional[2], bool& verbose) {
  return tavtoolParseArgs(argc, argv, positional, 2, 2, verbose) == 2;
}

namespace {

// Built on first use, so the sink can add a line at any time.
std::vector<std::string>& engineProblems() {
  static std::vector<std::string> problems;
  return problems;
}

// Keeps the engine's error and warning lines; a located line's "file(line) : " prefix is cut.
void collectProblems(OutputChannel channel, const char* text, size_t length, void* /*user*/) {
  if (channel != OutputChannel::Debugger) return;
  std::string line(text, length);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  size_t at = line.find("ERROR:");
  const size_t warning = line.find("WARNING:");
  // Takes whichever marker comes first. In "a.cpp(12) : WARNING: bad ERROR: x" the markers stand
  // at 25 and 12, so the text from 12 on is kept. With neither, at stays npos and the line is
  // dropped.
  if (at == std::string::npos || (warning != std::string::npos && warning < at)) at = warning;
  if (at != std::string::npos) engineProblems().push_back(line.substr(at));
}

// Only the pointer is kept, so the name must stay valid for as long as the hook can run.
const char* s_command = "";
std::string s_dataFolder;  // with its trailing "/"

// An entry the engine's listings leave out (engine/files/FolderWalk.h), told on stderr once in the
// run, by its path below the data folder as the command's own walks name it.
void warnSkippedEntry(const std::string& path, const FolderIdentity& folder, const std::string& name,
                      const std::string& cause) {
  if (!tavtoolFirstNaming(folder, name)) return;
  // The trailing "/" keeps sibling folders apart: with "data/", the path "data/Loc/a" is told as
  // "Loc/a", while "data2/a" is printed whole.
  const bool below = path.size() > s_dataFolder.size() && path.compare(0, s_dataFolder.size(), s_dataFolder) == 0;
  std::fprintf(stderr, "tavtool %s: WARNING: skipped %s: %s\n", s_command,
               (below ? path.substr(s_dataFolder.size()) : path).c_str(), cause.c_str());
}

}  // namespace

const std::vector<std::string>& tavtoolEngineProblems() { return engineProblems(); }

bool tavtoolOpenData(const char* command, const char* folder, bool verbose) {
  struct stat st;
  if (::stat(folder, &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "tavtool %s: cannot open the data folder %s: %s\n", command, folder,
                 ::stat(folder, &st) != 0 ? std::strerror(errno) : "not a folder");
    return false;
  }
  // Being a folder is not enough: listing it needs read permission, and reaching its entries needs
  // search permission.
  if (::access(folder, R_OK | X_OK) != 0) {
    std::fprintf(stderr, "tavtool %s: cannot open the data folder %s: %s\n", command, folder, std::strerror(errno));
    return false;
  }
  // Emptied before the sink goes in, and the sink goes in before the modules start, so the list
  // covers this whole set-up and nothing earlier.
  engineProblems().clear();
  platformSetOutputSink(collectProblems, nullptr);
  platformSetOutputMuted(!verbose);
  if (verbose) platformSetDebugOutputEcho(true);  // the engine's located log lines too
  initResourceModule();
  initPlatformModule();
  registerRawGraphicsResourceTypes();
  XmlResource::setRootElementName(TavWString("TAV"));
  XmlResource::setSecondaryRootElementName(TavWString("ZRT"));
  std::string path(folder);
  // File names are appended directly: "data" becomes "data/" and then "data/default.efs".
  if (path.empty() || path.back() != '/') path += '/';
  // Both are stored before the hook is installed, because warnSkippedEntry reads them and may be
  // called from then on.
  s_command = command;
  s_dataFolder = path;
  setSkippedEntryHook(warnSkippedEntry);
  ResourceManager* manager = ResourceManager::getInstance();
  manager->setDataPath(TavWString(path.c_str()));
  mountArchive(TavWString((path + "default.efs").c_str()));
  manager->setLanguagePath(TavWString("Loc/US/"));
  return true;
}

TavResource* tavtoolLoadResource(const char* command, const char* folder, const char* resID) {
  const char* slash = std::strpbrk(resID, "/\\");
  // Either slash ends the package name. One in first place would leave that name empty, so it is
  // refused like a missing one.
  if (!slash || slash == resID) {
    std::fprintf(stderr, "tavtool %s: %s names no package (expected PACKAGE/FILE)\n", command, resID);
    return nullptr;
  }
  // A native file by that name must be a regular file (the package listing passes over anything
  // else, which would then read as no resource at all).
  const std::string native = std::string(folder) + (folder[0] && folder[std::strlen(folder) - 1] == '/' ? "" : "/") + resID;
  struct stat st;
  // A failed stat is no error here: the resource may come from the archive or by a fallback name.
  if (::stat(native.c_str(), &st) == 0 && !tavtoolIsRegularInput(command, native.c_str())) return nullptr;
  ResourceManager* manager = ResourceManager::getInstance();
  // For "UI/Main/a.xml" this loads the package "UI"; the lookup after it takes the whole ResID.
  manager->loadPackage(TavWString(std::string(resID, static_cast<size_t>(slash - resID)).c_str()), false, false);
  TavResource* resource = manager->getResource(TavWString(resID));
  if (!resource) std::fprintf(stderr, "tavtool %s: %s is not a resource of %s\n", command, resID, folder);
  return resource;
}
