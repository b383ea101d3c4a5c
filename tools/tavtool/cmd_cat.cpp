#include <cstdio>
#include <cstring>
#include <string>

#include "engine/files/DataResource.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/XmlResource.h"
#include "tools/tavtool/Command.h"
#include "tools/tavtool/ToolEngine.h"

// tavtool cat DATA RESID [-v]: prints the bytes of one resource as the game loads them. The data
// folder is set up as the game does it (default.efs mounted, language folder "Loc/US/"), the package
// named by the ResID's first folder is loaded, and the ResID is looked up with the game's
// fallbacks (".png" as ".jp2", ".xml" as ".exml"). An encrypted XML file prints deciphered;
// an XML resource prints without the terminating zero the engine keeps after its text.
static int runCat(int argc, char** argv) {
  bool verbose = false;
  const char* positional[2];
  if (!tavtoolParseDataArgs(argc, argv, positional, verbose)) return tavtoolUsage(argv[0]);

  if (!tavtoolOpenData("cat", positional[0], verbose)) return 1;
  TavResource* loaded = tavtoolLoadResource("cat", positional[0], positional[1]);
  if (!loaded) return 1;
  DataResource* resource = dynamic_cast<DataResource*>(loaded);
  if (!resource) {
    std::fprintf(stderr, "tavtool cat: %s holds no bytes\n", positional[1]);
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
