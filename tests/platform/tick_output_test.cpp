#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/LogOutput.h"
#include "platform/Output.h"
#include "platform/Tick.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ManualClock.h"
#include "tests/support/StdDescriptors.h"
#include "tests/support/TempDir.h"

TEST(Tick, RealClockAdvancesWithSleep) {
  uint32_t a = platformGetTickCount();
  platformSleepMs(20);
  uint32_t b = platformGetTickCount();
  EXPECT_GE(b - a, 19u);  // unsigned difference: correct across the 32-bit wrap too
  EXPECT_LT(b - a, 2000u);
}

TEST(Tick, ManualClockDrivesTheTickAndWraps) {
  {
    ManualClock clock(0xFFFFFFF0u);
    EXPECT_EQ(platformGetTickCount(), 0xFFFFFFF0u);
    clock.advance(0x20);
    EXPECT_EQ(platformGetTickCount(), 0x10u);
    EXPECT_TRUE(platformHasManualTicks());
  }
  EXPECT_FALSE(platformHasManualTicks());
}

TEST(Output, ChannelsReachTheSinkSeparately) {
  LogCapture log;
  platformDebugOutput("to the debugger\n");
  platformStdOutput("to stdout\n");
  platformMessageBox(2, "Caption", "Body text");
  EXPECT_EQ(log.debugger(), "to the debugger\n");
  EXPECT_EQ(log.stdOut(), "to stdout\n");
  EXPECT_EQ(log.messageBoxes(), "Caption\nBody text");
}

TEST(Output, SinkRemovedWhenCaptureEnds) {
  {
    LogCapture log;
    platformDebugOutput("seen\n");
    EXPECT_TRUE(log.contains("seen"));
  }
  LogCapture later;
  EXPECT_FALSE(later.contains("seen"));
}

TEST(Output, NestedCaptureGivesTheOuterOneBackItsOutput) {
  LogCapture outer;
  {
    LogCapture inner;
    platformDebugOutput("inner\n");
    EXPECT_EQ(inner.debugger(), "inner\n");
  }
  EXPECT_TRUE(platformIsOutputMuted());
  platformDebugOutput("outer\n");
  EXPECT_EQ(outer.debugger(), "outer\n");
}

TEST(Output, DebuggerOutputReachesStderrOnlyWhenAskedAndTheSinkAlways) {
  bool before = platformIsDebugOutputEcho();
  for (bool echo : {false, true}) {
    SCOPED_TRACE(echo);
    platformSetDebugOutputEcho(echo);
    LogCapture log(false);
    StdDescriptors fds;
    platformDebugOutput("debugger line\n");
    platformStdOutput("plain line\n");
    platformErrorOutput("last words\n");
    fds.restore();
    EXPECT_EQ(fds.err(), echo ? "debugger line\nlast words\n" : "last words\n");
    EXPECT_EQ(fds.out(), "plain line\n");
    EXPECT_EQ(log.debugger(), "debugger line\nlast words\n");
    EXPECT_EQ(log.stdOut(), "plain line\n");
  }
  platformSetDebugOutputEcho(before);
}

// The log writes each line to its channel (an error line to stderr) and then its plain copy to
// stdout (engine/core's logMessage). Where stdout and stderr are one file (a terminal, or both
// sent to one file as a player's "game > log 2>&1" does), an error line is read there once; where
// they are two files, each has it; every other line is copied as it always was, and the sink sees
// every copy.
TEST(Output, AnErrorLineReachesAFileThatIsBothOutputsOnce) {
  const bool before = platformIsDebugOutputEcho();
  platformSetDebugOutputEcho(false);
  for (bool oneFile : {true, false}) {
    SCOPED_TRACE(oneFile ? "stdout and stderr one file" : "two files");
    LogCapture log(false);
    StdDescriptors fds;
    if (oneFile) dup2(STDERR_FILENO, STDOUT_FILENO);
    const char* lines[] = {"ERROR: Profile: the game ends without saving\n", "Profile: a plain line\n",
                           "ERROR: Files: could not save\n"};
    for (const char* line : lines) {
      platformLogOutput(line, 0);
      platformStdOutput((std::string(line) + "\n").c_str());
    }
    platformLogOutput("ERROR: followed by other text\n", 0);
    platformStdOutput("No sound device\n");
    fds.restore();
    if (oneFile) {
      EXPECT_EQ(fds.err(),
                "ERROR: Profile: the game ends without saving\nProfile: a plain line\n\nERROR: Files: could not "
                "save\nERROR: followed by other text\nNo sound device\n");
    } else {
      EXPECT_EQ(fds.err(), "ERROR: Profile: the game ends without saving\nERROR: Files: could not save\nERROR: "
                           "followed by other text\n");
      EXPECT_EQ(fds.out(), "ERROR: Profile: the game ends without saving\n\nProfile: a plain line\n\nERROR: Files: "
                           "could not save\n\nNo sound device\n");
    }
    EXPECT_EQ(log.stdOut(), "ERROR: Profile: the game ends without saving\n\nProfile: a plain line\n\nERROR: Files: "
                            "could not save\n\nNo sound device\n");
  }
  platformSetDebugOutputEcho(before);
}
