// tavtool geom: the models of a geometry library, or why a file is refused.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/TempDir.h"
#include "tests/tools/ToolRunner.h"

TEST(TavtoolGeom, PrintsTheSampleCube) {
  ToolResult r = runTavtool({"geom", TAV_SOURCE_DIR "/data", "Scene/cube.geom"});
  // Stops here on failure, since the searches below would only repeat it for each line.
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Each fragment is searched for on its own, so neither their order nor further text around them
  // is checked.
  for (const char* line : {"model Cube attributes=3 strips=2 vertices=8",
                           "attribute uv0 type=1 usage=2 rows=8 unitmask=0x1",
                           "attribute uv1 type=1 usage=2 rows=8 unitmask=0x2",
                           "strip 0 triangles=8 strip_triangles=0 lighting=1 blend=ONE/ZERO layers=2",
                           "layer 1 bitmap=BADGE channel=uv1 type=0 blend=2 flags=0x0 colour=255,255,255,127",
                           "strip 1 triangles=2 strip_triangles=2 lighting=3",
                           "rig joints=3 bindposes=3 treebound=2 clips=1", "clip bend rate=30 frames=4 channels=2"}) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  }
}

TEST(TavtoolGeom, RefusedFilesFail) {
  TempDir dir;
  // Broken JSON, cut off inside the array; the next file is well-formed but has no "models"
  // member. Both must end in the same refusal.
  dir.write("data/Pack/bad.geom", "{\"models\": [");
  dir.write("data/Pack/nomodels.geom", "{\"meshes\": []}");
  struct Case {
    const char* resID;
    const char* why;
  } cases[] = {{"Pack/bad.geom", "is refused"}, {"Pack/nomodels.geom", "is refused"}};
  for (const Case& c : cases) {
    ToolResult r = runTavtool({"geom", dir.file("data"), c.resID});
    // EXPECT lets the second case run even if the first fails.
    EXPECT_EQ(r.exitCode, 1) << c.resID;
    EXPECT_NE(r.err.find(c.why), std::string::npos) << c.resID << ": " << r.err;
  }
  // Leaving out the resource id is a usage error with exit code 2, distinct from the 1 of a
  // refused file.
  EXPECT_EQ(runTavtool({"geom", dir.file("data")}).exitCode, 2);
}
