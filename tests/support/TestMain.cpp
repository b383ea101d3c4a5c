#include <gtest/gtest.h>

#include "engine/core/object/Assert.h"
#include "engine/core/threads/TavThread.h"

// Every test program starts here: the test thread is the main thread, and an assertion that a
// test did not expect aborts the program (with the failure on stderr) instead of halting.
int main(int argc, char** argv) {
  recordMainThreadId();  // also the assertion channel's main thread
  setAssertMode(AssertMode::Abort);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
