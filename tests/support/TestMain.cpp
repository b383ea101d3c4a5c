#include <gtest/gtest.h>

#include "engine/core/object/Assert.h"
#include "engine/core/threads/TavThread.h"
#include "platform/Output.h"

namespace {
// The test programs' stand-in for the player: with a sink installed a message box reaches stderr
// and opens no window, so an assertion no test expected aborts at once instead of waiting for a
// click on a box nobody sees. A LogCapture replaces it while it lives; the message window's own
// test takes it away to show the real window.
void noPlayer(OutputChannel, const char*, size_t, void*) {}
}  // namespace

// Every test program starts here: the test thread is the main thread, and an assertion that a
// test did not expect aborts the program (with the failure on stderr) instead of halting.
int main(int argc, char** argv) {
  recordMainThreadId();  // also the assertion channel's main thread
  setAssertMode(AssertMode::Abort);
  platformSetOutputSink(&noPlayer, nullptr);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
