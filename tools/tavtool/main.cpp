#include <cstdio>
#include <cstring>

#include "platform/Output.h"
#include "tools/tavtool/Command.h"
#include "tools/tavtool/OutputFile.h"

namespace {
// A command-line tool opens no windows: an engine message box (an assertion's) reaches stderr
// alone. The commands that open a data folder put their own sink in its place.
void noPlayer(OutputChannel, const char*, size_t, void*) {}
}  // namespace

int main(int argc, char** argv) {
  platformSetOutputSink(&noPlayer, nullptr);
  tavtoolInstallTestHooksFromEnvironment();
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
