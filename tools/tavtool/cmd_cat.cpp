#include <cstdio>
#include <cstring>
#include <string>

#include "engine/files/DataResource.h"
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
void openCatData(const char* folder, bool verbose) {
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

// tavtool cat DATA RESID [-v]: prints the bytes of one resource as the game loads them. The data
// folder is set up as the game does it (default.efs mounted, language folder "US/"), the package
// named by the ResID's first folder is loaded, and the ResID is looked up with the game's
// fallbacks (".png" as ".jp2", ".xml" as ".exml"). An encrypted XML file prints deciphered;
// an XML resource prints without the terminating zero the engine keeps after its text.
static int runCat(int argc, char** argv) {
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

  openCatData(positional[0], verbose);
  const char* resID = positional[1];
  const char* slash = std::strpbrk(resID, "/\\");
  if (!slash || slash == resID) {
    std::fprintf(stderr, "tavtool cat: %s names no package (expected PACKAGE/FILE)\n", resID);
    return 1;
  }
  ResourceManager::getInstance()->loadPackage(TavWString(std::string(resID, static_cast<size_t>(slash - resID)).c_str()), false, false);

  DataResource* resource = dynamic_cast<DataResource*>(ResourceManager::getInstance()->getResource(TavWString(resID)));
  if (!resource) {
    std::fprintf(stderr, "tavtool cat: %s is not a resource of %s\n", resID, positional[0]);
    return 1;
  }
  size_t size = resource->getDataSize();
  if (size > 0 && dynamic_cast<XmlResource*>(resource)) --size;  // the engine's terminating zero
  if (size > 0 && std::fwrite(resource->getData(), 1, size, stdout) != size) {
    std::fprintf(stderr, "tavtool cat: write failed\n");
    return 1;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

TAVTOOL_COMMAND(cat, "cat DATA RESID [-v]  print a resource's bytes as the game loads them (archive first, fallbacks applied)",
                runCat);
