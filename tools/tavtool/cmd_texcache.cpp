#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/ResourceManager.h"
#include "engine/graphics/image/TextureCache.h"
#include "tools/tavtool/Command.h"
#include "tools/tavtool/ToolEngine.h"

// tavtool texcache DATA CACHE [FOLDER] [-v]: decodes every picture of the data folder (or of
// FOLDER below it) whose decoded-texture cache file is missing from the folder CACHE and writes
// it there, as the game's first start would; prints how many files were written and how many
// were there already. Point CACHE at the game's cache folder
// (${XDG_CACHE_HOME:-$HOME/.cache}/VLR/Cache) to spare its first start the decoding. CACHE must
// be a folder the tool can write to; a picture that cannot be read, decoded or stored is named on
// stderr and the exit code is 1.
static int runTexcache(int argc, char** argv) {
  bool verbose = false;
  const char* positional[3];
  const int count = tavtoolParseArgs(argc, argv, positional, 2, 3, verbose);
  if (count < 0) return tavtoolUsage(argv[0]);
  std::string cache(positional[1]);
  struct stat st;
  const char* why = nullptr;
  if (::stat(cache.c_str(), &st) != 0) {
    why = std::strerror(errno);
  } else if (!S_ISDIR(st.st_mode)) {
    why = "not a folder";
  } else if (::access(cache.c_str(), W_OK | X_OK) != 0) {
    why = std::strerror(errno);
  }
  if (why) {
    std::fprintf(stderr, "tavtool texcache: cannot write to the cache folder %s: %s\n", cache.c_str(), why);
    return 1;
  }
  if (!tavtoolOpenData("texcache", positional[0], verbose)) return 1;
  if (cache.back() != '/') cache += '/';
  ResourceManager::getInstance()->setCachePath(TavWString(cache.c_str()));
  const TavWString folder(positional[2] ? TavWString(positional[2]) : ResourceManager::getInstance()->getDataPath());
  const TextureCacheBuild build = prebuildTextureCache(folder);
  if (!build.folderFound) {
    std::fprintf(stderr, "tavtool texcache: cannot list %s\n", TavWStringToChar(folder).c_str());
    return 1;
  }
  for (const std::string& problem : tavtoolEngineProblems()) std::fprintf(stderr, "tavtool texcache: %s\n", problem.c_str());
  std::printf("%u cache files written to %s (%u there already)\n", build.written, cache.c_str(), build.present);
  if (build.failed) {
    std::fprintf(stderr, "tavtool texcache: %u picture(s) could not be cached\n", build.failed);
    return 1;
  }
  return 0;
}

TAVTOOL_COMMAND(texcache, "texcache DATA CACHE [FOLDER] [-v]  write the decoded-texture cache files of DATA's pictures into CACHE", runTexcache);
