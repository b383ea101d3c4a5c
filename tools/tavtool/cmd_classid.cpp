#include <cstdio>

#include "engine/core/object/TavObject.h"
#include "tools/tavtool/Command.h"

// Prints "0xXXXXXXXX  DECIMAL  NAME" per name: the class ID the engine computes for that class
// name (the same ID keys the class factory, the resource types and the game-state registry).
static int runClassId(int argc, char** argv) {
  if (argc < 2) return tavtoolUsage(argv[0]);
  for (int i = 1; i < argc; ++i) {
    const uint32_t id = hashString(argv[i]);
    std::printf("0x%08X  %u  %s\n", id, id, argv[i]);
  }
  return 0;
}

TAVTOOL_COMMAND(classid, "classid NAME...  print the class ID of each class name", runClassId);
