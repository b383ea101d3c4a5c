// tavtool physics: the physics actors of an XML resource stepped in one world.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/TempDir.h"
#include "tests/tools/ToolRunner.h"

namespace {

struct Pose {
  double x = 0, y = 0, z = 0, qx = 0, qy = 0, qz = 0, qw = 0;
};

// "NAME position X Y Z orientation QX QY QZ QW" lines by name.
std::map<std::string, Pose> poses(const std::string& out) {
  std::map<std::string, Pose> result;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    char name[64];
    Pose p;
    if (std::sscanf(line.c_str(), "%63s position %lf %lf %lf orientation %lf %lf %lf %lf", name, &p.x, &p.y, &p.z,
                    &p.qx, &p.qy, &p.qz, &p.qw) == 8)
      result[name] = p;
  }
  return result;
}

}  // namespace

TEST(TavtoolPhysics, StepsTheSampleScene) {
  ToolResult run = runTavtool({"physics", TAV_SOURCE_DIR "/data", "Scene/Physics.xml", "4"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("240 updates, 4.000 s, 8 bodies"), std::string::npos) << run.out;
  std::map<std::string, Pose> p = poses(run.out);
  ASSERT_EQ(p.size(), 8u) << run.out;
  // The floor stays; the balls rest on it; the crates stand stacked.
  EXPECT_EQ(p["Floor"].y, 0.0);
  EXPECT_NEAR(p["BigBall"].y, 0.5, 0.05);
  EXPECT_NEAR(p["SmallBall"].y, 0.25, 0.05);
  EXPECT_NEAR(p["CrateBottom"].y, 0.5, 0.05);
  EXPECT_NEAR(p["CrateMiddle"].y, 1.5, 0.05);
  EXPECT_NEAR(p["CrateTop"].y, 2.5, 0.05);
  EXPECT_NEAR(p["CrateTop"].x, 0.0, 0.1);
  EXPECT_NEAR(p["CrateTop"].z, 0.0, 0.1);
  // The coin and the tetrahedron fell to the floor (the coin's half thickness is 0.1).
  EXPECT_LT(p["Coin"].y, 0.7);
  EXPECT_GT(p["Coin"].y, 0.05);
  EXPECT_LT(p["Pyramid"].y, 1.0);
  EXPECT_GT(p["Pyramid"].y, 0.1);

  // No time: the starting poses.
  ToolResult still = runTavtool({"physics", TAV_SOURCE_DIR "/data", "Scene/Physics.xml", "0"});
  ASSERT_EQ(still.exitCode, 0) << still.err;
  EXPECT_NE(still.out.find("CrateTop position 0.0000 2.5000 0.0000 orientation 0.0000 0.3827 0.0000 0.9239"),
            std::string::npos) << still.out;
}

TEST(TavtoolPhysics, ReportsRefusedBodiesAndBadArguments) {
  TempDir dir;
  dir.write("data/Pack/bodies.xml",
            "<TAV><Group><PhysicsActor id=\"ok\" type=\"Sphere\" radius=\"1\" startingPosition=\"0,5,0\"/></Group>"
            "<PhysicsActor id=\"odd\" type=\"Capsule\"/>"
            "<PhysicsActor id=\"holes\" type=\"Mesh\" points=\"0,0,0;\" indicies=\"0,1,2;\"/></TAV>");
  dir.write("data/Pack/none.xml", "<TAV><Item/></TAV>");
  ToolResult run = runTavtool({"physics", dir.file("data"), "Pack/bodies.xml", "1"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("body \"odd\" was refused"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("body \"holes\" was refused"), std::string::npos) << run.err;
  std::map<std::string, Pose> p = poses(run.out);
  ASSERT_EQ(p.size(), 1u) << run.out;
  EXPECT_LT(p["ok"].y, 5.0 - 4.0);  // fell for a second

  EXPECT_EQ(runTavtool({"physics", dir.file("data"), "Pack/none.xml", "1"}).exitCode, 1);
  EXPECT_EQ(runTavtool({"physics", dir.file("data"), "Pack/missing.xml", "1"}).exitCode, 1);
  for (const char* seconds : {"-1", "abc", "1e9", "nan", ""})
    EXPECT_EQ(runTavtool({"physics", dir.file("data"), "Pack/bodies.xml", seconds}).exitCode, 2) << seconds;
  EXPECT_EQ(runTavtool({"physics", dir.file("data"), "Pack/bodies.xml"}).exitCode, 2);
}
