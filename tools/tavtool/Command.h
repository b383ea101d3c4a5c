#pragma once

// Subcommands of tavtool register themselves: a file defines
//   static int runThing(int argc, char** argv);   // argv[0] is the subcommand's name
//   TAVTOOL_COMMAND(thing, "thing ARG...  what it does", runThing)
// and main.cpp never changes. A command returns the process exit code: 0 on success, 1 when
// the work failed, and tavtoolUsage(argv[0]) (which prints the usage and gives 2) for bad
// arguments.

using TavToolFunction = int (*)(int argc, char** argv);

struct TavToolCommand {
  const char* name;
  const char* usage;
  TavToolFunction run;
  TavToolCommand* next;
};

// The registry: a list created on first use, sorted by name.
TavToolCommand* tavtoolCommands();
const TavToolCommand* tavtoolFindCommand(const char* name);

// Prints "usage: tavtool " + the command's usage line to stderr and returns 2.
int tavtoolUsage(const char* name);

class TavToolRegistrar {
public:
  TavToolRegistrar(TavToolCommand& command);
};

#define TAVTOOL_COMMAND(name, usage, function)                                       \
  static TavToolCommand tavtoolCommand_##name = {#name, usage, function, nullptr};  \
  static TavToolRegistrar tavtoolRegistrar_##name(tavtoolCommand_##name)
