/*
 * Links the tool's subcommands into one list through the static TavToolCommand objects themselves,
 * so registering allocates nothing. Lookup and the usage text walk that same list.
 */
#include "tools/tavtool/Command.h"

#include <cstdio>
#include <cstring>

namespace {
// Constant-initialised, so registration works from any static constructor.
TavToolCommand* g_commands = nullptr;
}  // namespace

TavToolCommand* tavtoolCommands() { return g_commands; }

TavToolRegistrar::TavToolRegistrar(TavToolCommand& command) {
  // link is the pointer to rewrite, so head, middle and end insert alike. An equal name goes in
  // front of the earlier one, and lookup then finds the newer.
  TavToolCommand** link = &g_commands;
  while (*link && std::strcmp((*link)->name, command.name) < 0) link = &(*link)->next;
  command.next = *link;
  *link = &command;
}

const TavToolCommand* tavtoolFindCommand(const char* name) {
  for (const TavToolCommand* c = g_commands; c; c = c->next) {
    if (std::strcmp(c->name, name) == 0) return c;
  }
  return nullptr;
}

int tavtoolUsage(const char* name) {
  const TavToolCommand* c = name ? tavtoolFindCommand(name) : nullptr;
  if (c) {
    std::fprintf(stderr, "usage: tavtool %s\n", c->usage);
  } else {
    std::fprintf(stderr, "usage: tavtool COMMAND [ARGS...]\ncommands:\n");
    for (const TavToolCommand* k = g_commands; k; k = k->next) {
      std::fprintf(stderr, "  tavtool %s\n", k->usage);
    }
  }
  return 2;
}
