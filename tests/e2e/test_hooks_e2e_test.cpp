// The shipped game's test switches that write files (app/TestHooks.h) act only on files directly
// in the folder the test names (TAV_TEST_FOLDER): a switch pointing anywhere else, or set with no
// folder named, leaves that file as it was and says on stderr that it is off. Each row starts the
// real game on the sample data once, with the switches of the row and TAV_TEST_SIGNAL_AT ending
// it after its first intro frame (the switches' files are written at start and at that frame),
// and waits for its end.
#include <gtest/gtest.h>

#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/E2EPrograms.h"
#include "tests/e2e/E2ESupport.h"
#include "tests/support/TempDir.h"

namespace {

using namespace e2e;

const char* const kKept = "a file the test did not hand to the game\n";

struct HookCase {
  const char* name;
  // TAV_TEST_FOLDER: "hooks" for the case's folder (made), "relative" for its name without the
  // path, "" for none.
  const char* folder;
  const char* variable;  // the switch looked at
  // Its file, below the case's temporary folder ("hooks/NAME" is in the named folder); one
  // without a folder part is given as it is, to be taken in the named folder.
  const char* file;
  const char* link;  // a file made a symbolic link to kept ("" for none)
  // The file below the case's temporary folder that must keep kKept ("" when the switch works).
  const char* kept;
  const char* stderrLine;  // what the game's output says ("" for nothing)
};

const HookCase kHookCases[] = {
    // A file replaced through FILE.part renamed over it, in a folder beside the named one.
    {"FrameFileOutsideTheFolder", "hooks", "TAV_TEST_FRAME_FILE", "elsewhere/frames.txt", "", "elsewhere/frames.txt",
     "WARNING: test hook TAV_TEST_FRAME_FILE is off: "},
    // Below the named folder is not directly in it.
    {"ScreenFileInASubfolder", "hooks", "TAV_TEST_SCREEN_FILE", "hooks/sub/screen.txt", "", "hooks/sub/screen.txt",
     "WARNING: test hook TAV_TEST_SCREEN_FILE is off: "},
    // ".." spelled into a path that starts in the named folder.
    {"HeapLogThroughDotDot", "hooks", "TAV_TEST_HEAP_LOG", "hooks/../heap.log", "", "heap.log",
     "WARNING: test hook TAV_TEST_HEAP_LOG is off: "},
    // An appended log, and no folder named at all: a player's environment.
    {"HeapLogWithoutAFolder", "", "TAV_TEST_HEAP_LOG", "elsewhere/heap.log", "", "elsewhere/heap.log",
     "WARNING: test hook TAV_TEST_HEAP_LOG is off: TAV_TEST_FOLDER (): not set"},
    {"ClassLogWithARelativeFolder", "relative", "TAV_TEST_CLASS_LOG", "hooks/classes.log", "", "hooks/classes.log",
     "not an absolute path"},
    // A link in the folder is not followed to what it leads to.
    {"HeapLogThroughALinkInTheFolder", "hooks", "TAV_TEST_HEAP_LOG", "hooks/heap.log", "hooks/heap.log", "heap.log",
     ""},
    // The file written beside the frame file and renamed over it.
    {"FrameFileWhosePartIsALinkInTheFolder", "hooks", "TAV_TEST_FRAME_FILE", "hooks/frames.txt",
     "hooks/frames.txt.part", "frames.txt", ""},
    // In the folder: written.
    {"FrameFileInTheFolder", "hooks", "TAV_TEST_FRAME_FILE", "hooks/frames.txt", "", "", ""},
    {"ClassLogNamedRelativeToTheFolder", "hooks", "TAV_TEST_CLASS_LOG", "classes.log", "", "", ""},
};

void PrintTo(const HookCase& c, std::ostream* os) { *os << c.name; }

class TestHooksE2E : public ::testing::TestWithParam<HookCase> {};

TEST_P(TestHooksE2E, AHookWritesOnlyDirectlyInTheNamedFolder) {
  const HookCase& c = GetParam();
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "no Xvfb";
  TempDir tmp;
  tmp.mkdirs("hooks/sub");
  tmp.mkdirs("elsewhere");
  tmp.mkdirs("data-home");
  const std::string file = c.file;
  if (*c.kept) tmp.write(c.kept, kKept);
  if (*c.link) {
    ASSERT_EQ(::symlink(tmp.file(c.kept).c_str(), tmp.file(c.link).c_str()), 0);
  }

  std::vector<std::string> env = {"DISPLAY=" + x.display(),
                                  "LIBGL_ALWAYS_SOFTWARE=1",
                                  "SDL_AUDIODRIVER=disk",
                                  "SDL_DISKAUDIOFILE=/dev/null",
                                  "XDG_DATA_HOME=" + tmp.file("data-home"),
                                  "XDG_CACHE_HOME=" + tmp.file("cache-home"),
                                  "TAV_TEST_SIGNAL_AT=on-intro:TERM"};
  const std::string folder = c.folder;
  std::vector<std::string> drop = {"SDL_VIDEODRIVER", "TAV_TEST_FOLDER"};
  if (folder == "hooks") env.push_back("TAV_TEST_FOLDER=" + tmp.file("hooks"));
  if (folder == "relative") env.push_back("TAV_TEST_FOLDER=hooks");
  // A relative file (no folder part) is given as it is, to be taken in the named folder.
  const bool relative = file.find('/') == std::string::npos;
  env.push_back(std::string(c.variable) + "=" + (relative ? file : tmp.file(file)));
  const std::string out = tmp.file("output.txt");
  const pid_t pid = spawnProcess({e2e::gamePath(), TAV_DATA_DIR}, environmentWith(drop, env), out.c_str());
  ASSERT_GT(pid, 0);
  const int code = endProcess(pid, kGameDeadlineMs);
  const std::string text = slurp(out);
  ASSERT_NE(code, -1000) << "the game did not end at its first intro frame\n" << text;

  if (*c.kept) {
    EXPECT_EQ(slurp(tmp.file(c.kept)), kKept) << text;
    EXPECT_NE(::access((tmp.file(c.kept) + ".part").c_str(), F_OK), 0) << text;
    if (*c.stderrLine) {
      EXPECT_NE(text.find(c.stderrLine), std::string::npos) << text;
    }
  } else {
    const std::string written = relative ? tmp.file("hooks/" + file) : tmp.file(file);
    EXPECT_FALSE(slurp(written).empty()) << text;
    EXPECT_EQ(text.find("WARNING: test hook"), std::string::npos) << text;
  }
}

INSTANTIATE_TEST_SUITE_P(Hooks, TestHooksE2E, ::testing::ValuesIn(kHookCases),
                         [](const ::testing::TestParamInfo<HookCase>& info) { return std::string(info.param.name); });

}  // namespace
