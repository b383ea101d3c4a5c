/*
 * Pins down the base object header and the diagnostic channels built around it: class ID hashing,
 * reference count and lock, log lines, message boxes and the assertion forms. A failed assertion
 * travels from its macro through the handler, which then acts on a process-wide mode: record and
 * continue, halt through a hook, or abort. Captures placed at the top of a test collect that
 * output, so they must exist before the call under test. Tests that change the echo switch, mode
 * or hook by hand set them again before they end.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/object/Assert.h"
#include "engine/core/object/TavObject.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/StdDescriptors.h"

// The hash multiplies by 31 and adds each character as a signed value, starting from 0. So "ab"
// gives 97 * 31 + 98 = 3105, and the byte 0xE9 counts as -23, which wraps to 4294967273. Null and
// the empty string both give 0.
TEST(ClassId, HashTable) {
  struct Case {
    const char* text;
    uint32_t id;
  } cases[] = {
      {nullptr, 0u}, {"", 0u}, {"a", 97u}, {"ab", 3105u}, {"\xE9", 4294967273u},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hashString(c.text), c.id) << (c.text ? c.text : "(null)");
  }
  // Long names wrap modulo 2^32 without error and match the rule computed independently.
  std::string longName(1000, 'z');
  uint64_t h = 0;
  // Widening through signed char and int64_t keeps the sign of the character, and masking after
  // every step keeps h below 2^32, so the multiplication by 31 cannot overflow 64 bits.
  for (char ch : longName) h = (h * 31u + static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(ch)))) & 0xFFFFFFFFu;
  EXPECT_EQ(hashString(longName.c_str()), static_cast<uint32_t>(h));
}

TEST(TavObjectHeader, RefCountAndLockTable) {
  TavObject o;
  EXPECT_EQ(o.getRefCount(), 0);
  o.addRef();
  o.addRef();
  o.releaseRef();
  EXPECT_EQ(o.getRefCount(), 1);

  // Only the addresses of these two matter: they stand for two different lock owners.
  int a = 0, b = 0;
  EXPECT_TRUE(o.unlock(&a));   // unlocking a free lock succeeds
  EXPECT_TRUE(o.lock(&a));
  EXPECT_FALSE(o.lock(&a));    // a second lock fails, whoever asks
  EXPECT_FALSE(o.lock(&b));
  EXPECT_FALSE(o.unlock(&b));  // another owner cannot unlock
  EXPECT_TRUE(o.isLocked());
  EXPECT_TRUE(o.unlock(&a));
  EXPECT_FALSE(o.isLocked());

  // The source still has a count of 1 here, so a 0 in the copy proves that the count was not
  // carried over.
  TavObject copy(o);
  EXPECT_EQ(copy.getRefCount(), 0);  // a copy starts with a fresh header
}

// The base class has no ID of its own, so the call reports a failure and, once the handler
// returns, still yields 0.
TEST(TavObjectHeader, GetClassIdOnTheBaseAsserts) {
  AssertCapture capture;
  TavObject o;
  EXPECT_EQ(o.getClassID(), 0u);
  EXPECT_TRUE(capture.saw("getClassID called on invalid class"));
}

TEST(LogChannel, PlainLogCutsAt252AndAddsAnEmptyLineOnStdout) {
  LogCapture log;
  // 300 characters exceed the limit, so 252 remain; the newline is added after the cut and does
  // not count towards it.
  std::string text(300, 'x');
  logMessage("%s", text.c_str());
  EXPECT_EQ(log.debugger(), std::string(252, 'x') + "\n");
  EXPECT_EQ(log.stdOut(), std::string(252, 'x') + "\n\n");
}

TEST(LogChannel, LocatedLogGoesToTheDebuggerOnly) {
  LogCapture log;
  logMessageAt(SourcePosition("a", 12), "x");
  EXPECT_EQ(log.debugger(), "a(12) : x\n");
  EXPECT_EQ(log.stdOut(), "");
}

// A located error line reaches stderr without the debug switch, once, without its source
// position (also with the switch, then located); every other located line reaches stderr only
// with the switch. The sink sees each as debugger output, located.
TEST(LogChannel, LocatedErrorLinesReachStderrWithoutTheDebugSwitch) {
  // The echo switch is shared by the whole process, so its old value is kept and put back after
  // the loop.
  const bool before = platformIsDebugOutputEcho();
  // The pairs with the switch off and on show that an error line changes its form but is not
  // written twice. The last two rows fix the match: the text must begin with "ERROR:", so a
  // leading space or "ERRORS:" does not qualify.
  struct Case {
    const char* text;
    bool echo;
    const char* err;
  } cases[] = {
      {"ERROR: Unable to read \"a.png\"", false, "ERROR: Unable to read \"a.png\"\n"},
      {"ERROR: Unable to read \"a.png\"", true, "f(3) : ERROR: Unable to read \"a.png\"\n"},
      {"WARNING: a.png is odd", false, ""},
      {"WARNING: a.png is odd", true, "f(3) : WARNING: a.png is odd\n"},
      {"Adding resource type png", false, ""},
      {" ERROR: not at the start", false, ""},
      {"ERRORS: another word", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.echo ? " (switch on)" : ""));
    platformSetDebugOutputEcho(c.echo);
    LogCapture log(false);
    StdDescriptors fds;
    logMessageAt(SourcePosition("f", 3), "%s", c.text);
    // The descriptors are given back before the checks, so that a failed expectation is reported
    // on the real output.
    fds.restore();
    EXPECT_EQ(fds.err(), c.err);
    EXPECT_EQ(fds.out(), "");
    EXPECT_EQ(log.debugger(), std::string("f(3) : ") + c.text + "\n");
  }
  platformSetDebugOutputEcho(before);
}

// A plain error line reaches stderr once, with or without the debug switch, and standard output
// keeps the plain log as for every other line (the text, its newline and an empty line).
TEST(LogChannel, PlainErrorLinesReachStderrOnceAndStdoutAsEveryLine) {
  const bool before = platformIsDebugOutputEcho();
  // Unlike a located line, a plain one has no position to add, so the error text on stderr is the
  // same with the switch off or on.
  struct Case {
    const char* text;
    bool echo;
    const char* err;
  } cases[] = {
      {"ERROR: Audio: Ogg sound refused: a.ogg", false, "ERROR: Audio: Ogg sound refused: a.ogg\n"},
      {"ERROR: Audio: Ogg sound refused: a.ogg", true, "ERROR: Audio: Ogg sound refused: a.ogg\n"},
      {"WARNING: Profile: odd", false, ""},
      {"WARNING: Profile: odd", true, "WARNING: Profile: odd\n"},
      {"Loading package txtUI", false, ""},
      {"an ERROR: inside the text", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.echo ? " (switch on)" : ""));
    platformSetDebugOutputEcho(c.echo);
    LogCapture log(false);
    StdDescriptors fds;
    logMessage("%s", c.text);
    fds.restore();
    EXPECT_EQ(fds.err(), c.err);
    EXPECT_EQ(fds.out(), std::string(c.text) + "\n\n");
    EXPECT_EQ(log.debugger(), std::string(c.text) + "\n");
    EXPECT_EQ(log.stdOut(), std::string(c.text) + "\n\n");
  }
  platformSetDebugOutputEcho(before);
}

// The 255 characters apply to the body alone; the caption and the newline after it come on top.
TEST(LogChannel, MessageBoxCutsAt255) {
  LogCapture log;
  std::string text(400, 'm');
  showMessageBox(7, "Cap", "%s", text.c_str());
  EXPECT_EQ(log.messageBoxes(), "Cap\n" + std::string(255, 'm'));
}

TEST(AssertionForms, MessageFormShowsBoxThenTwoLogLinesThenHandler) {
  AssertCapture capture;
  int evaluated = 0;
  // The comma expression counts how often the macro evaluates its condition: exactly once, even
  // when it holds.
  TAV_ASSERT_MSG((++evaluated, true), "never");
  EXPECT_EQ(evaluated, 1);
  EXPECT_FALSE(capture.any());
  EXPECT_EQ(capture.log().debugger(), "");

  TAV_ASSERT_MSG(1 + 1 == 3, "Out of bounds array access");
  // Must stay directly below the assertion, since the expected line number is derived from this
  // position.
  int line = __LINE__ - 1;
  ASSERT_EQ(capture.count(), 1u);
  EXPECT_EQ(capture.last(), "Out of bounds array access");
  EXPECT_EQ(capture.failures()[0].line, line);
  std::string file = __FILE__;
  EXPECT_EQ(capture.log().messageBoxes(),
            "Assertion Failure\nOut of bounds array access\n File: " + file + "\n Line: " + std::to_string(line));
  EXPECT_EQ(capture.log().debugger(),
            "Out of bounds array access:\n@ " + file + ": " + std::to_string(line) + "\n");
}

TEST(AssertionForms, ExpressionFormHasNoBoxAndNoLog) {
  AssertCapture capture;
  int len = 7;
  // 7 & 7 is 7, not 0, so the condition fails. The macro hands the outcome back as a value, and
  // its message is the source text of the expression.
  EXPECT_FALSE(TAV_ASSERT((len & 7) == 0));
  EXPECT_TRUE(capture.saw("Assertion Failed: (len & 7) == 0"));
  EXPECT_EQ(capture.log().debugger(), "");
  EXPECT_EQ(capture.log().messageBoxes(), "");
  EXPECT_TRUE(TAV_ASSERT(len == 7));
}

TEST(AssertionForms, BareFormAndWarning) {
  AssertCapture capture;
  TAV_ASSERT_BARE(false);
  ASSERT_EQ(capture.count(), 1u);
  EXPECT_EQ(capture.failures()[0].message, "");
  EXPECT_EQ(capture.failures()[0].line, 0);

  // Empties the record of the bare failure, so that any() below speaks for the warning alone.
  capture.clear();
  TAV_WARN(false, "careful");
  EXPECT_FALSE(capture.any());  // a warning only logs
  EXPECT_NE(capture.log().debugger().find("careful:\n@ "), std::string::npos);
}

// The death test runs its statement in a child process, so the abort mode set there does not leak
// into later tests.
TEST(AssertionForms, AbortModeEndsTheProcess) {
  EXPECT_DEATH(
      {
        setAssertMode(AssertMode::Abort);
        TAV_ASSERT(1 == 2);
      },
      "Assertion Failed: 1 == 2");
}

TEST(AssertionForms, HaltWithoutAWindowLogsAndEndsTheProcess) {
  EXPECT_EXIT(
      {
        setAssertMode(AssertMode::Halt);
        setAssertHaltHook(nullptr);
        TAV_ASSERT(1 == 2);
      },
      ::testing::ExitedWithCode(3), "Assertion halt: Assertion Failed: 1 == 2");
}

TEST(AssertionForms, HandlerWithFlagsBehavesAsWithout) {
  AssertCapture capture;
  EXPECT_TRUE(assertHandler(true, "never", 1u, "f.cpp", 3));
  EXPECT_FALSE(capture.any());
  // A null message is recorded as an empty string, and a null file is accepted too.
  EXPECT_FALSE(assertHandler(false, nullptr, 0u, nullptr, 0));
  ASSERT_EQ(capture.count(), 1u);
  EXPECT_EQ(capture.failures()[0].message, "");
  EXPECT_FALSE(assertHandler(false, "flagged", 2u, "g.cpp", 9));
  EXPECT_EQ(capture.failures()[1].line, 9);
  EXPECT_TRUE(capture.saw("flagged"));
}

TEST(LogChannel, LocatedLogLimitsPrefixAndWholeLine) {
  // The suffix "(7) : " takes 6 characters, so a 10-character file name gives a prefix of 16 and
  // leaves 2046 - 16 = 2030 for the text. With 2000 characters the prefix stops at 1024, suffix
  // lost, leaving 1022. The final newline is not part of the 2046.
  struct Case {
    size_t fileLength, textLength;
    size_t expectedPrefix, expectedText;
  } cases[] = {
      {10, 20, 10 + 6, 20},              // "f...(7) : " fits whole
      {2000, 10, 1024, 10},              // the prefix is cut to 1024 characters
      {10, 3000, 16, 2046 - 16},         // prefix and text together take at most 2046
      {2000, 3000, 1024, 2046 - 1024},
  };
  for (const Case& c : cases) {
    std::string file(c.fileLength, 'f');
    std::string text(c.textLength, 't');
    LogCapture log;
    logMessageAt(SourcePosition(file.c_str(), 7), "%s", text.c_str());
    std::string full = (file + "(7) : ").substr(0, c.expectedPrefix);
    EXPECT_EQ(log.debugger(), full + std::string(c.expectedText, 't') + "\n") << c.fileLength << "/" << c.textLength;
  }
}

namespace {
// A line of -1 means the hook has not run, which stays distinct from the 0 that a failure without
// a position reports.
struct HaltSeen {
  std::string message, file;
  int32_t line = -1;
  bool asserting = false;
};
HaltSeen g_halt;
// The hook is a plain function pointer and cannot carry state, so it reports through g_halt. Null
// strings become "(null)", because a std::string cannot be built from a null pointer.
void recordingHalt(const char* message, const char* file, int32_t line) {
  g_halt.message = message ? message : "(null)";
  g_halt.file = file ? file : "(null)";
  g_halt.line = line;
  g_halt.asserting = isAsserting();
}
}  // namespace

TEST(AssertionForms, HaltOnTheMainThreadGoesThroughTheInstalledHook) {
  LogCapture log;
  g_halt = HaltSeen();
  setAssertMode(AssertMode::Halt);
  setAssertHaltHook(&recordingHalt);
  EXPECT_TRUE(assertHandler(true, "never", "x.cpp", 1));
  EXPECT_EQ(g_halt.line, -1);  // a holding condition never reaches the hook
  TAV_ASSERT_MSG(false, "shown");
  int line = __LINE__ - 1;
  // Were the hook to return, the handler clears the flag and reports the failure.
  bool result = assertHandler(false, nullptr, nullptr, 0);
  // Hook and mode are reset before the checks, so a failure reported below no longer depends on
  // the recording hook.
  setAssertHaltHook(nullptr);
  setAssertMode(AssertMode::Abort);
  EXPECT_FALSE(result);
  EXPECT_EQ(g_halt.message, "(null)");
  EXPECT_EQ(g_halt.line, 0);
  EXPECT_FALSE(isAsserting());
  // The first halt carried the message form's text, and the flag was set while the hook ran.
  EXPECT_NE(log.messageBoxes().find("Assertion Failure\nshown\n File: "), std::string::npos);
  // The second failure has overwritten g_halt by now, so the first one is traced through the box
  // and the log instead.
  EXPECT_NE(log.debugger().find("shown:\n@ " + std::string(__FILE__) + ": " + std::to_string(line)), std::string::npos);
  EXPECT_TRUE(g_halt.asserting);
}

TEST(AssertionForms, NestedCapturesEachSeeTheirOwnFailures) {
  AssertCapture outer;
  {
    AssertCapture inner;
    TAV_ASSERT_BARE(false);
    EXPECT_EQ(inner.count(), 1u);
  }
  // The end of the inner capture must leave the outer one working: the mode is still Continue, and
  // the count of 1 below excludes the inner failure.
  EXPECT_EQ(getAssertMode(), AssertMode::Continue);
  TAV_ASSERT_MSG(false, "after the inner capture");
  EXPECT_TRUE(outer.saw("after the inner capture"));
  EXPECT_EQ(outer.count(), 1u);
  EXPECT_NE(outer.log().debugger().find("after the inner capture:\n"), std::string::npos);
}
