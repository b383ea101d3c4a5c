// The process helpers the end-to-end tests and the start-up benchmark share: an exit is reported
// once, a process whose end was collected before is not taken for a running one (its ID may be
// another process's by then), a repeated action stops once its aim holds, and a program the
// environment names replaces the one built beside the tests, and xdotool types in a UTF-8
// locale whatever the run's.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/e2e/E2ESupport.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

using namespace e2e;

namespace {

pid_t start(const std::vector<std::string>& args) { return spawnProcess(args, environmentWith({}, {}), nullptr); }

}  // namespace

TEST(E2ESupport, AnEndIsReportedOnceAndThenTheProcessIsNoChild) {
  struct Case {
    std::vector<std::string> args;
    int signal;  // sent once it runs, 0 for none
    int code;
  } cases[] = {
      {{"sh", "-c", "exit 3"}, 0, 3},
      {{"true"}, 0, 0},
      {{"sleep", "600"}, SIGKILL, 128 + SIGKILL},
      {{"sleep", "600"}, SIGTERM, 128 + SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const pid_t pid = start(c.args);
    ASSERT_GT(pid, 0);
    if (c.signal) {
      EXPECT_EQ(waitExit(pid, 0), -1000);  // still running
      ASSERT_EQ(kill(pid, c.signal), 0);
    }
    EXPECT_EQ(waitExit(pid, kToolDeadlineMs), c.code);
    // Collected: asked again, at once and with a long deadline alike, it is no child.
    const auto asked = Clock::now();
    EXPECT_EQ(waitExit(pid, kToolDeadlineMs), -1);
    EXPECT_EQ(endProcess(pid, kToolDeadlineMs), -1);
    EXPECT_LT(Clock::now() - asked, std::chrono::seconds(10));
  }
}

TEST(E2ESupport, EndProcessKillsWhatOutlivesItsDeadline) {
  const pid_t pid = start({"sleep", "600"});
  ASSERT_GT(pid, 0);
  EXPECT_EQ(endProcess(pid, 0), -1000);
  EXPECT_EQ(waitExit(pid, 0), -1);  // killed and collected
}

TEST(E2ESupport, RepeatUntilActsAgainUntilItsAimHolds) {
  int acts = 0;
  EXPECT_TRUE(repeatUntil([&] { ++acts; }, [&] { return acts >= 3; }, 10));
  EXPECT_EQ(acts, 3);
  acts = 0;
  EXPECT_TRUE(repeatUntil([&] { ++acts; }, [] { return true; }, 10));
  EXPECT_EQ(acts, 0);  // it already held
  acts = 0;
  EXPECT_FALSE(repeatUntil([&] { ++acts; }, [] { return false; }, 100, 1000));
  EXPECT_GE(acts, 2);
  EXPECT_LE(acts, 11);  // once a period at the most
}

TEST(E2ESupport, AProgramNamedByTheEnvironmentReplacesTheBuiltOne) {
  const char* const variable = "TAV_E2E_SUPPORT_PROGRAM";
  struct Case {
    const char* value;  // nullptr: unset
    const char* want;
  } cases[] = {
      {nullptr, "/build/app/game"},
      {"", "/build/app/game"},
      {"/optimised/app/game", "/optimised/app/game"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    if (c.value) {
      setenv(variable, c.value, 1);
    } else {
      unsetenv(variable);
    }
    EXPECT_EQ(programPath(variable, "/build/app/game"), c.want);
  }
  unsetenv(variable);
}

// xdotool, by name or by path, gets LC_ALL=C.UTF-8 in place of the one it was given (in the C
// locale it types nothing past ASCII); the rest of its environment, and every other program's
// whole environment, is as given. A stand-in xdotool first on PATH writes what it got.
TEST(E2ESupport, XdotoolRunsInAUtf8LocaleAndOtherProgramsInTheirOwn) {
  TempDir tmp;
  tmp.write("bin/xdotool", "#!/bin/sh\nenv > \"$1\"\n");
  ASSERT_EQ(chmod(tmp.file("bin/xdotool").c_str(), 0700), 0);
  const char* path = std::getenv("PATH");
  ScopedEnv searched("PATH", (tmp.file("bin") + ":" + (path ? path : "/usr/bin:/bin")).c_str());
  const std::vector<std::string> env{"LC_ALL=POSIX", "LANG=de_DE.ISO-8859-1", "PATH=/usr/bin:/bin"};
  struct Case {
    std::string program;
    const char* wantLcAll;
  } cases[] = {
      {"xdotool", "LC_ALL=C.UTF-8\n"},
      {tmp.file("bin/xdotool"), "LC_ALL=C.UTF-8\n"},
      {"/bin/sh", "LC_ALL=POSIX\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const std::string out = tmp.file("env.txt");
    std::vector<std::string> args{c.program, out};
    if (c.program == "/bin/sh") args = {c.program, tmp.file("bin/xdotool"), out};
    const pid_t pid = spawnProcess(args, env, nullptr);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(endProcess(pid, kToolDeadlineMs), 0);
    const std::string got = slurp(out);
    EXPECT_NE(got.find(c.wantLcAll), std::string::npos) << got;
    EXPECT_EQ(got.find("LC_ALL=", got.find("LC_ALL=") + 1), std::string::npos) << got;  // one LC_ALL only
    EXPECT_NE(got.find("LANG=de_DE.ISO-8859-1\n"), std::string::npos) << got;
  }
}
