#include <cstdio>
#include <cstring>

#include "tools/tavtool/Command.h"

int main(int argc, char** argv) {
  if (argc < 2) return tavtoolUsage(nullptr);
  if (std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0) {
    if (argc > 2 && tavtoolFindCommand(argv[2])) {
      std::printf("usage: tavtool %s\n", tavtoolFindCommand(argv[2])->usage);
      return 0;
    }
    std::printf("usage: tavtool COMMAND [ARGS...]\ncommands:\n");
    for (const TavToolCommand* c = tavtoolCommands(); c; c = c->next) {
      std::printf("  tavtool %s\n", c->usage);
    }
    return 0;
  }
  const TavToolCommand* command = tavtoolFindCommand(argv[1]);
  if (!command) {
    std::fprintf(stderr, "tavtool: unknown command \"%s\"\n", argv[1]);
    return tavtoolUsage(nullptr);
  }
  return command->run(argc - 1, argv + 1);
}
