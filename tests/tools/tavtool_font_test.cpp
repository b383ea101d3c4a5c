// tavtool font: the fonts of a font description with their metrics and a text's measures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/TempDir.h"
#include "tests/tools/ToolRunner.h"

namespace {

// The number after "name=" on the line of the font id, or -1.
double field(const std::string& out, const std::string& id, const std::string& name) {
  // The " class=" suffix ties the match to the font's own line, not to another mention of the id.
  const size_t line = out.find(id + " class=");
  if (line == std::string::npos) return -1;
  const size_t end = out.find('\n', line);
  // The leading space keeps a name from matching the tail of a longer one.
  const size_t at = out.find(" " + name + "=", line);
  // The search does not stop at the newline, so a hit beyond it belongs to a later font and counts
  // as missing.
  if (at == std::string::npos || at > end) return -1;
  // The 2 covers the space and the "=": for "width" the number starts 7 characters after at, and
  // atof stops at the first character that is not part of it.
  return std::atof(out.c_str() + at + name.size() + 2);
}

}  // namespace

TEST(TavtoolFont, PrintsTheSampleFontsAndMeasuresATextInEach) {
  // The text mixes ASCII with a two-byte and a four-byte UTF-8 character, the latter outside the
  // 16-bit range.
  ToolResult fonts = runTavtool({"font", TAV_SOURCE_DIR "/data", "Common/Fonts/fonts.font", "Wave \xC3\x85 \xF0\x9D\x94\xB8"});
  EXPECT_EQ(fonts.exitCode, 0) << fonts.err;
  EXPECT_NE(fonts.out.find("Body class=texture size=14 "), std::string::npos) << fonts.out;
  EXPECT_NE(fonts.out.find("Mono class=polygon size=14 "), std::string::npos) << fonts.out;
  EXPECT_NE(fonts.out.find("Title class=texture size=22 "), std::string::npos) << fonts.out;
  EXPECT_LT(fonts.out.find("Body "), fonts.out.find("Title "));
  // One face at two sizes: the measures scale with the size.
  EXPECT_NEAR(field(fonts.out, "Title", "lineHeight") / field(fonts.out, "Body", "lineHeight"), 22.0 / 14.0, 0.01);
  // 22/14 is about 1.571. If both fields were missing, -1 / -1 would give 1 and still fail here.
  EXPECT_NEAR(field(fonts.out, "Title", "advance") / field(fonts.out, "Body", "advance"), 22.0 / 14.0, 0.03);
  EXPECT_GT(field(fonts.out, "Mono", "width"), 0.0);
  EXPECT_LT(field(fonts.out, "Mono", "descender"), 0.0);
}

TEST(TavtoolFont, AFileThatIsNoFontDescriptionOrHoldsNoFontFails) {
  TempDir dir;
  dir.write("data/Pack/empty.font", "<TAV><Fonts/></TAV>");
  dir.write("data/Pack/plain.xml", "<TAV/>");
  // The file parses but lists no font, which is told apart from a wrong root element below by its
  // message, not its exit code.
  ToolResult empty = runTavtool({"font", dir.file("data"), "Pack/empty.font"});
  EXPECT_EQ(empty.exitCode, 1);
  EXPECT_NE(empty.err.find("holds no font"), std::string::npos) << empty.err;
  ToolResult plain = runTavtool({"font", dir.file("data"), "Pack/plain.xml"});
  EXPECT_EQ(plain.exitCode, 1);
  EXPECT_NE(plain.err.find("is not a font description"), std::string::npos) << plain.err;
  ToolResult usage = runTavtool({"font", dir.file("data")});
  EXPECT_EQ(usage.exitCode, 2);
}
