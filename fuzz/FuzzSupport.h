#pragma once
// Shared set-up of the fuzz entry points (also used when a corpus is replayed by the tests):
// an assertion aborts at once so the fuzzer sees it, and log output is muted so the bad-input
// lines that parsers write for every malformed case do not slow the run down.
#include <cstddef>
#include <cstdint>

#include "engine/core/object/Assert.h"
#include "platform/Output.h"

inline void tavFuzzInit() {
  static bool done = false;
  if (done) return;
  done = true;
  setAssertMainThread();
  setAssertMode(AssertMode::Abort);
  platformSetOutputMuted(true);
}

// Aborts with a message when an invariant of the code under test does not hold.
#define TAV_FUZZ_CHECK(cond)                                                          \
  do {                                                                                \
    if (!(cond)) {                                                                    \
      platformSetOutputMuted(false);                                                  \
      platformErrorOutput("fuzz check failed: " #cond "\n");                          \
      __builtin_trap();                                                               \
    }                                                                                 \
  } while (0)
