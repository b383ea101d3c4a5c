#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/TavWStringToChar.h"
#include "engine/files/StringManager.h"
#include "engine/files/EFS.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/ResourceModule.h"
#include "engine/files/StandInGraphicsResources.h"
#include "engine/files/XmlResource.h"
#include "platform/Output.h"
#include "tools/tavtool/Command.h"

namespace {

// Sets the engine up on a data folder as the game does: the resource modules and the stand-in
// graphics types registered, the data path set, "default.efs" mounted, the language folder
// "US/" and the engine's XML root tags. Engine log lines go to stderr only with -v.
void openStringData(const char* folder, bool verbose) {
  platformSetOutputMuted(!verbose);
  initResourceModule();
  initPlatformModule();
  registerStandInGraphicsResourceTypes();
  XmlResource::setRootElementName(TavWString("TAV"));
  XmlResource::setSecondaryRootElementName(TavWString("ZRT"));
  std::string path(folder);
  if (path.empty() || path.back() != '/') path += '/';
  ResourceManager* manager = ResourceManager::getInstance();
  manager->setDataPath(TavWString(path.c_str()));
  mountArchive(TavWString((path + "default.efs").c_str()));
  manager->setLanguagePath(TavWString("US/"));
}

}  // namespace

// tavtool string DATA KEY [-v]: prints the text of a string-table key as the game shows it (the
// "Common" and "txt" packages loaded with the language folder "US/", each backslash-"n" turned
// into a line break). A key no table holds prints "NULL" and exits with 1.
static int runString(int argc, char** argv) {
  bool verbose = false;
  const char* positional[2] = {nullptr, nullptr};
  int count = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-v") == 0) {
      verbose = true;
    } else if (count < 2) {
      positional[count++] = argv[i];
    } else {
      return tavtoolUsage(argv[0]);
    }
  }
  if (count != 2) return tavtoolUsage(argv[0]);

  openStringData(positional[0], verbose);
  ResourceManager::getInstance()->loadPackage(TavWString("Common"), false, false);
  ResourceManager::getInstance()->loadPackage(TavWString("txt"), false, false);
  TavWString text;
  bool found = StringManager::getInstance()->getString(TavWString(positional[1]), text);
  std::printf("%s\n", TavWStringToChar(text).c_str());
  return found ? 0 : 1;
}

TAVTOOL_COMMAND(string, "string DATA KEY [-v]  print a string-table text as the game shows it", runString);
