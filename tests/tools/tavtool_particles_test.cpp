// tavtool particles: descriptions into 128-byte parameter blocks and back, and the lines it
// refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/TempDir.h"
#include "tests/tools/ToolRunner.h"

namespace {

// Fields of a block by their offsets in the format (little-endian).
uint32_t u32At(const std::string& block, size_t offset) {
  // The bytes are read as unsigned, because a plain char of 0x80 or more may be negative and would
  // fill the higher bits with ones when widened.
  const auto* p = reinterpret_cast<const unsigned char*>(block.data() + offset);
  // The top byte is cast before its shift: as an int, a byte of 0x80 or more shifted by 24 would
  // run into the sign bit.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
float f32At(const std::string& block, size_t offset) {
  const uint32_t bits = u32At(block, offset);
  float f;
  // Copying the bits gives the float they encode without reading an integer through a float
  // pointer, which the aliasing rules forbid.
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Reads in binary mode, 4096 bytes at a time. A file that cannot be opened gives an empty string,
// so callers check the exit code or the size before they rely on the bytes.
std::string fileText(const std::string& path) {
  std::string out;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    std::fclose(f);
  }
  return out;
}

TEST(TavtoolParticles, EncodeDecodeAndEncodeAgainGiveTheSameBlock) {
  TempDir dir;
  dir.write("fx.txt",
            "# a test effect\n"
            "cell 3\nblend alpha\nrate 40   # per second\nduration -1\nlife 0.5 1.25\n"
            "direction 0.1\nspread 6.2831855\nrelative 1\nspeed 10 20\ngravity 1 2\nradial -3 4\n"
            "tangential 5 6\nsize 1 0.25 0.5\nspin 0.5 1.5 0.1\ncolour-start -1 0 0 1\n"
            "colour-end 0.1 0.2 0.3 0\ncolour-variation 0.3\nalpha-variation 0.4\n");
  ToolResult encode = runTavtool({"particles", "encode", dir.file("fx.txt"), dir.file("fx.psi")});
  ASSERT_EQ(encode.exitCode, 0) << encode.err;
  const std::string block = fileText(dir.file("fx.psi"));
  // Must stop the test on a wrong size, since the offset readers below do no bounds check of their
  // own.
  ASSERT_EQ(block.size(), 128u);
  // The first word holds two 16-bit halves: cell 3 in the low one and 2, for blend alpha, in the
  // high one, so 0x00020003.
  EXPECT_EQ(u32At(block, 0), 3u | (2u << 16));
  EXPECT_EQ(u32At(block, 4), 40u);
  EXPECT_EQ(f32At(block, 8), -1.0f);
  // The second of the two life values; the first, 0.5, is not checked here.
  EXPECT_EQ(f32At(block, 16), 1.25f);
  EXPECT_EQ(block[28], 1);
  EXPECT_EQ(u32At(block, 28), 1u);  // padding written as 0
  // From here on the offsets pick single values out of their groups: the first radial, the third
  // size, the first colour-start, the second colour-end, then the alpha variation, which fills the
  // last four bytes.
  EXPECT_EQ(f32At(block, 48), -3.0f);
  EXPECT_EQ(f32At(block, 72), 0.5f);
  EXPECT_EQ(f32At(block, 88), -1.0f);
  EXPECT_EQ(f32At(block, 108), 0.2f);
  EXPECT_EQ(f32At(block, 124), 0.4f);

  ToolResult decode = runTavtool({"particles", "decode", dir.file("fx.psi")});
  ASSERT_EQ(decode.exitCode, 0) << decode.err;
  // Decoding prints fields in its own order: relative follows rate here, though the description
  // had it after spread. Encoding the result again therefore also shows that the order of lines
  // does not matter.
  EXPECT_NE(decode.out.find("cell 3\nblend alpha\nrate 40\nrelative 1\n"), std::string::npos) << decode.out;
  dir.write("again.txt", decode.out);
  ASSERT_EQ(runTavtool({"particles", "encode", dir.file("again.txt"), dir.file("again.psi")}).exitCode, 0);
  // Equal bytes mean the decoded text keeps enough digits for each float, such as 6.2831855, to
  // come back to the same bits.
  EXPECT_EQ(fileText(dir.file("again.psi")), block);
}

TEST(TavtoolParticles, BadLinesAndBlocksFailTheRun) {
  TempDir dir;
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"rate 10\nsparkle 3\n", "line 2: unknown field \"sparkle\""},
      {"life 1\n", "line 1: wrong number of values for \"life\""},
      {"speed 1 fast\n", "not a number in \"speed\""},
      {"cell 70000\n", "cell must be 0 to 65535"},
      {"blend sideways\n", "blend must be"},
      {"colour-start 1 1 1\n", "needs four values"},
      {"rate 2.5\n", "rate must be a whole number"},
  };
  for (const auto& c : cases) {
    dir.write("bad.txt", c.text);
    ToolResult run = runTavtool({"particles", "encode", dir.file("bad.txt"), dir.file("bad.psi")});
    EXPECT_EQ(run.exitCode, 1) << c.text;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // One byte short of a block, the nearest size that must be refused.
  dir.write("short.psi", std::string(127, '\0'));
  ToolResult shortBlock = runTavtool({"particles", "decode", dir.file("short.psi")});
  EXPECT_EQ(shortBlock.exitCode, 1);
  EXPECT_NE(shortBlock.err.find("not a 128-byte parameter block"), std::string::npos) << shortBlock.err;
  EXPECT_EQ(runTavtool({"particles", "decode"}).exitCode, 2);
}

TEST(TavtoolParticles, TheSampleBlockIsTheSampleDescription) {
  TempDir dir;
  ToolResult run = runTavtool({"particles", "encode", std::string(TAV_SOURCE_DIR) + "/tools/particles/sparkles.txt",
                               dir.file("sparkles.psi")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The stored block must be encoded again whenever the sample description changes, or this
  // comparison fails.
  EXPECT_EQ(fileText(dir.file("sparkles.psi")), fileText(std::string(TAV_SOURCE_DIR) + "/data/Common/Effects/sparkles.psi"));
}

}  // namespace
