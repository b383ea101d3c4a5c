#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "platform/Output.h"
#include "platform/Tick.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ManualClock.h"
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

namespace {
// What reaches the real stdout and stderr (file descriptors 1 and 2) while it lives.
class Descriptors {
public:
  Descriptors() {
    std::fflush(stdout);
    for (int fd : {1, 2}) {
      m_saved[fd - 1] = dup(fd);
      int file = open(m_tmp.file(std::to_string(fd)).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(file, fd);
      close(file);
    }
  }
  ~Descriptors() { restore(); }
  void restore() {
    std::fflush(stdout);
    for (int fd : {1, 2}) {
      if (m_saved[fd - 1] < 0) continue;
      dup2(m_saved[fd - 1], fd);
      close(m_saved[fd - 1]);
      m_saved[fd - 1] = -1;
    }
  }
  std::string out() const { return m_tmp.read("1"); }
  std::string err() const { return m_tmp.read("2"); }

private:
  TempDir m_tmp;
  int m_saved[2] = {-1, -1};
};
}  // namespace

TEST(Output, DebuggerOutputReachesStderrOnlyWhenAskedAndTheSinkAlways) {
  bool before = platformIsDebugOutputEcho();
  for (bool echo : {false, true}) {
    SCOPED_TRACE(echo);
    platformSetDebugOutputEcho(echo);
    LogCapture log(false);
    Descriptors fds;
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
