// tavtool texcache and tavtool check on pictures that once crashed or hung SDL_image's readers
// (an XPM under a ".png" name without its pixel rows, one announcing two billion colours, a cut
// XCF): each run ends, exits 1 and names the file with the cause.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/tools/ToolRunner.h"

namespace {

struct BrokenPicture {
  const char* file;   // below the data folder
  std::string bytes;
  const char* cause;  // after "refused: "
};

// An XCF of 16 x 2 pixels cut after the first property's id.
std::string cutXcf() {
  std::string xcf(30, '\0');
  xcf.replace(0, 13, "gimp xcf file");
  xcf[17] = 16;  // width, big-endian
  xcf[21] = 2;   // height
  return xcf;
}

std::vector<BrokenPicture> brokenPictures() {
  return {
      {"Pics/rows.png", "/* XPM */\n\"4 4 1 1\",\n\"a c #ff0000\",\n",
       "XPM header: an XPM whose pixel rows are missing or not of its width"},
      {"Pics/colours.png", "/* XPM */\nstatic char *x[] = {\n\"4 4 2000000000 1\",\n\"a c #ff0000\",\n};\n",
       "XPM header: an XPM of 2000000000 colours"},
      {"Pics/cut.xcf", cutXcf(), "XCF header: an XCF cut inside its properties"},
  };
}

// Runs end within this even on a busy machine; a reader that loops for ever is stopped by it.
constexpr unsigned kRunSeconds = 120;

TEST(TavtoolPicture, TexcacheNamesABrokenPictureAndFails) {
  for (const BrokenPicture& picture : brokenPictures()) {
    SCOPED_TRACE(picture.file);
    TempDir dir;
    dir.write(std::string("pics/") + picture.file, picture.bytes);
    dir.mkdirs("cache");
    ToolLimits limits;
    limits.seconds = kRunSeconds;
    const ToolResult r = runTavtool({"texcache", dir.file("pics"), dir.file("cache")}, limits);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find(std::string(picture.file) + "\" refused: " + picture.cause), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("1 picture(s) could not be cached"), std::string::npos) << r.err;
  }
}

TEST(TavtoolPicture, CheckNamesABrokenPictureAndFails) {
  for (const BrokenPicture& picture : brokenPictures()) {
    SCOPED_TRACE(picture.file);
    TempDir dir;
    dir.write(std::string("data/") + picture.file, picture.bytes);
    ToolLimits limits;
    limits.seconds = kRunSeconds;
    const ToolResult r = runTavtool({"check", dir.file("data")}, limits);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    const std::string line = std::string(picture.file) + ":0: no decoder of the game reads it to pixels (ERROR: Picture \"" +
                             picture.file + "\" refused: " + picture.cause;
    EXPECT_NE((r.out + r.err).find(line), std::string::npos) << r.out << r.err;
  }
}

}  // namespace
