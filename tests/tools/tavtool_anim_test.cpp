// tavtool anim: the attribute animation library of an XML resource, read and written back.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/TempDir.h"
#include "tests/tools/ToolRunner.h"

namespace {

// The search resumes one character behind each hit, so overlapping matches count as well: "aa" is
// found twice in "aaa".
size_t countOf(const std::string& text, const std::string& needle) {
  size_t n = 0;
  for (size_t p = text.find(needle); p != std::string::npos; p = text.find(needle, p + 1)) ++n;
  return n;
}

}  // namespace

TEST(TavtoolAnim, PrintsTheSampleAnimationsAsTheEngineWritesThem) {
  ToolResult anim = runTavtool({"anim", TAV_SOURCE_DIR "/data", "Common/animations.xml"});
  EXPECT_EQ(anim.exitCode, 0) << anim.err;
  EXPECT_EQ(anim.err, "");
  // The trailing space keeps longer tag names out of the count, and closing tags start with "</".
  EXPECT_EQ(countOf(anim.out, "<Animation "), 5u) << anim.out;
  // Sorted by name, endless repeats as "inf", degrees back from radians.
  EXPECT_LT(anim.out.find("id=\"fadeIn\""), anim.out.find("id=\"spin\""));
  // The order test above would also hold without "spin", since npos is the largest size_t; this
  // line proves the element is there.
  EXPECT_NE(anim.out.find("<Animation id=\"spin\" repeat=\"inf\""), std::string::npos) << anim.out;
  EXPECT_NE(anim.out.find("rotate=\"240.00\""), std::string::npos) << anim.out;
  EXPECT_NE(anim.out.find("<AnimEvent id=\"peak\" type=\"event\" frames=\"15\" params=\"pulsePeak\" />"),
            std::string::npos) << anim.out;
}

TEST(TavtoolAnim, ReportsSkippedElementsAndMissingInput) {
  TempDir dir;
  // The first "ok" is kept although its event lacks an id, the second repeats that id, and "nokey"
  // has a KeyFrames element without a key: three errors, one animation left.
  dir.write("data/Pack/anims.xml",
            "<TAV><GxAnim2DAttribute>"
            "<Animation id=\"ok\"><KeyFrames key=\"0\"/><AnimEvent frames=\"1\"/></Animation>"
            "<Animation id=\"ok\"><KeyFrames key=\"0\"/></Animation>"
            "<Animation id=\"nokey\"><KeyFrames/></Animation>"
            "</GxAnim2DAttribute></TAV>");
  dir.write("data/Pack/plain.xml", "<TAV><Item id=\"x\"/></TAV>");
  ToolResult bad = runTavtool({"anim", dir.file("data"), "Pack/anims.xml"});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.err.find("ERROR: Animation with id=\"ok\" already exists"), std::string::npos) << bad.err;
  EXPECT_NE(bad.err.find("ERROR: Unable to find the key value for animation nokey"), std::string::npos) << bad.err;
  EXPECT_NE(bad.err.find("ERROR: AnimEvent without \"id\""), std::string::npos) << bad.err;
  // What could be read is still printed when the run fails.
  EXPECT_EQ(countOf(bad.out, "<Animation "), 1u) << bad.out;

  ToolResult none = runTavtool({"anim", dir.file("data"), "Pack/plain.xml"});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_NE(none.err.find("no GxAnim2DAttribute element"), std::string::npos) << none.err;
  EXPECT_EQ(runTavtool({"anim", dir.file("data"), "Pack/missing.xml"}).exitCode, 1);
  // Exit code 2 marks a wrong command line; input that cannot be used gives 1.
  EXPECT_EQ(runTavtool({"anim", dir.file("data")}).exitCode, 2);
}
