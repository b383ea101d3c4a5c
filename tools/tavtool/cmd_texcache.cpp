#include <cstdio>
#include <cstring>
#include <string>

#include "engine/files/ResourceManager.h"
#include "engine/graphics/image/TextureCache.h"
#include "tools/tavtool/Command.h"
#include "tools/tavtool/ToolEngine.h"

// tavtool texcache DATA CACHE [FOLDER] [-v]: decodes every picture of the data folder (or of
// FOLDER below it) whose decoded-texture cache file is missing from the folder CACHE and writes
// it there, as the game's first start would; prints how many files were written. Point CACHE at
// the game's cache folder (${XDG_CACHE_HOME:-$HOME/.cache}/VLR/Cache) to spare its first start
// the decoding.
static int runTexcache(int argc, char** argv) {
  bool verbose = false;
  const char* positional[3];
  const int count = tavtoolParseArgs(argc, argv, positional, 2, 3, verbose);
  if (count < 0) return tavtoolUsage(argv[0]);
  tavtoolOpenData(positional[0], verbose);
  std::string cache(positional[1]);
  if (cache.back() != '/') cache += '/';
  ResourceManager::getInstance()->setCachePath(TavWString(cache.c_str()));
  const uint32_t written = prebuildTextureCache(TavWString(positional[2] ? positional[2] : ResourceManager::getInstance()->getDataPath()));
  std::printf("%u cache files written to %s\n", written, cache.c_str());
  return 0;
}

TAVTOOL_COMMAND(texcache, "texcache DATA CACHE [FOLDER] [-v]  write the decoded-texture cache files of DATA's pictures into CACHE", runTexcache);
