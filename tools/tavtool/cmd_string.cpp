#include <cstdio>

#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/StringManager.h"
#include "tools/tavtool/Command.h"
#include "tools/tavtool/ToolEngine.h"

// tavtool string DATA KEY [-v]: prints the text of a string-table key as the game shows it (the
// "Common" and "txt" packages loaded with the language folder "Loc/US/", each backslash-"n" turned
// into a line break). A key no table holds is reported on stderr (where the game would show
// "NULL") and exits with 1.
static int runString(int argc, char** argv) {
  bool verbose = false;
  const char* positional[2];
  if (!tavtoolParseDataArgs(argc, argv, positional, verbose)) return tavtoolUsage(argv[0]);

  if (!tavtoolOpenData("string", positional[0], verbose)) return 1;
  ResourceManager::getInstance()->loadPackage(TavWString("Common"), false, false);
  ResourceManager::getInstance()->loadPackage(TavWString("txt"), false, false);
  TavWString text;
  if (!StringManager::getInstance()->getString(TavWString(positional[1]), text)) {
    std::fprintf(stderr, "tavtool string: no string table of %s holds the key \"%s\" (the game shows \"NULL\")\n",
                 positional[0], positional[1]);
    return 1;
  }
  std::printf("%s\n", TavWStringToChar(text).c_str());
  return 0;
}

TAVTOOL_COMMAND(string, "string DATA KEY [-v]  print a string-table text as the game shows it", runString);
