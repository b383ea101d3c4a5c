// The system's requests to end (platform/EndSignals.h): each of the three signals is noted, never
// ends the process, and is taken once; that one came is kept after the take; one the process was
// started with ignored stays ignored; the dispositions in place before come back at the release.
#include <gtest/gtest.h>

#include <signal.h>

#include "platform/EndSignals.h"

namespace {

struct EndSignalCase {
  const char* name;
  int signal;
};
const EndSignalCase kEndSignals[] = {{"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}};

// A handler of the test's own, to see that the release puts it back.
volatile sig_atomic_t g_ownHandlerRan = 0;
void ownHandler(int) { g_ownHandlerRan = 1; }

class EndSignalsTest : public ::testing::TestWithParam<EndSignalCase> {
protected:
  void SetUp() override {
    struct sigaction own = {};
    own.sa_handler = &ownHandler;
    sigemptyset(&own.sa_mask);
    ASSERT_EQ(sigaction(GetParam().signal, &own, &m_before), 0);
    g_ownHandlerRan = 0;
  }
  void TearDown() override {
    platformReleaseEndSignals();
    sigaction(GetParam().signal, &m_before, nullptr);
  }
  struct sigaction m_before = {};
};

// Raised while caught, the signal is noted (the process goes on) and taken exactly once.
TEST_P(EndSignalsTest, TheSignalIsNotedAndTakenOnce) {
  const int signal = GetParam().signal;
  platformCatchEndSignals();
  EXPECT_FALSE(platformIsEndSignalPending());
  ASSERT_EQ(raise(signal), 0);
  EXPECT_TRUE(platformIsEndSignalPending());
  EXPECT_TRUE(platformIsEndSignalPending()) << "looking took the signal";
  EXPECT_EQ(platformTakeEndSignal(), signal);
  EXPECT_EQ(platformTakeEndSignal(), 0) << "one signal was taken twice";
  EXPECT_FALSE(platformIsEndSignalPending());
  EXPECT_STREQ(platformEndSignalName(signal), GetParam().name);
  EXPECT_EQ(g_ownHandlerRan, 0) << "the handler before ours still ran";
}

// Taken or not, the signal leaves its mark until the release: the game is on its way out, and
// nothing may wait for the player (a box asked for after the main loop took it).
TEST_P(EndSignalsTest, ThatTheEndWasAskedOutlastsTheTake) {
  const int signal = GetParam().signal;
  platformCatchEndSignals();
  EXPECT_FALSE(platformIsEndAsked());
  ASSERT_EQ(raise(signal), 0);
  EXPECT_TRUE(platformIsEndAsked());
  EXPECT_EQ(platformTakeEndSignal(), signal);
  EXPECT_TRUE(platformIsEndAsked()) << "the take forgot that the end was asked";
  platformReleaseEndSignals();
  EXPECT_FALSE(platformIsEndAsked());
}

// A signal the process was started with ignored (nohup's hang-up, a script's background job's
// interrupt) stays ignored: it is neither noted nor does it end the process, and the release
// leaves it ignored.
TEST_P(EndSignalsTest, ASignalIgnoredBeforeStaysIgnored) {
  const int signal = GetParam().signal;
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ASSERT_EQ(sigaction(signal, &ignore, nullptr), 0);
  platformCatchEndSignals();
  struct sigaction now = {};
  ASSERT_EQ(sigaction(signal, nullptr, &now), 0);
  EXPECT_EQ(now.sa_handler, SIG_IGN) << "the handler was put over an ignored signal";
  ASSERT_EQ(raise(signal), 0);  // ends this test program unless it is still ignored
  EXPECT_FALSE(platformIsEndSignalPending());
  EXPECT_FALSE(platformIsEndAsked());
  EXPECT_EQ(platformTakeEndSignal(), 0);
  platformReleaseEndSignals();
  ASSERT_EQ(sigaction(signal, nullptr, &now), 0);
  EXPECT_EQ(now.sa_handler, SIG_IGN);
}

// Two signals before a look: the first is the one taken, and the end is not asked twice.
TEST_P(EndSignalsTest, TheFirstOfTwoSignalsIsTaken) {
  const int signal = GetParam().signal;
  const int other = signal == SIGTERM ? SIGINT : SIGTERM;
  struct sigaction otherBefore = {};
  ASSERT_EQ(sigaction(other, nullptr, &otherBefore), 0);
  platformCatchEndSignals();
  ASSERT_EQ(raise(signal), 0);
  ASSERT_EQ(raise(other), 0);
  EXPECT_EQ(platformTakeEndSignal(), signal);
  EXPECT_EQ(platformTakeEndSignal(), 0);
  platformReleaseEndSignals();
  struct sigaction otherAfter = {};
  ASSERT_EQ(sigaction(other, nullptr, &otherAfter), 0);
  EXPECT_EQ(otherAfter.sa_handler, otherBefore.sa_handler);
}

// The release puts back the disposition from before and forgets a signal not taken; catching
// again catches again.
TEST_P(EndSignalsTest, TheReleasePutsTheDispositionBack) {
  const int signal = GetParam().signal;
  platformCatchEndSignals();
  platformCatchEndSignals();  // a second catch keeps the first one's record of what was there
  ASSERT_EQ(raise(signal), 0);
  platformReleaseEndSignals();
  EXPECT_FALSE(platformIsEndSignalPending());
  EXPECT_EQ(platformTakeEndSignal(), 0);
  ASSERT_EQ(raise(signal), 0);
  EXPECT_EQ(g_ownHandlerRan, 1) << "the disposition from before did not come back";
  EXPECT_EQ(platformTakeEndSignal(), 0);
  g_ownHandlerRan = 0;
  platformCatchEndSignals();
  ASSERT_EQ(raise(signal), 0);
  EXPECT_EQ(platformTakeEndSignal(), signal);
  EXPECT_EQ(g_ownHandlerRan, 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignalsTest, ::testing::ValuesIn(kEndSignals),
                         [](const ::testing::TestParamInfo<EndSignalCase>& info) { return std::string(info.param.name); });

}  // namespace
