#include "tools/tavtool/ToolEngine.h"

#include <cstring>
#include <string>

#include "engine/files/EFS.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/ResourceModule.h"
#include "engine/files/StandInGraphicsResources.h"
#include "engine/files/XmlResource.h"
#include "platform/Output.h"

bool tavtoolParseDataArgs(int argc, char** argv, const char* positional[2], bool& verbose) {
  verbose = false;
  positional[0] = positional[1] = nullptr;
  int count = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-v") == 0) {
      verbose = true;
    } else if (count < 2) {
      positional[count++] = argv[i];
    } else {
      return false;
    }
  }
  return count == 2;
}

void tavtoolOpenData(const char* folder, bool verbose) {
  platformSetOutputMuted(!verbose);
  if (verbose) platformSetDebugOutputEcho(true);  // the engine's located log lines too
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
