// tavtool camera: the "Camera" elements of an XML resource, read and written back.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/TempDir.h"
#include "tests/tools/ToolRunner.h"

namespace {

TEST(TavtoolCamera, PrintsEachCameraAsTheEngineWritesIt) {
  TempDir dir;
  // "hall" leaves out aspect, near and far, so the output shows their defaults. "top" lies inside
  // a Group, so cameras must be found below the first level too.
  dir.write("data/Scene/cameras.xml",
            "<TAV><Cameras>"
            "<Camera id=\"hall\" version=\"1\" positionX=\"2\" positionY=\"1.5\" positionZ=\"8\" fovy=\"90\" "
            "viewMethod=\"VIEW_AIM\" twist=\"0.25\"/>"
            "<Group><Camera id=\"top\" viewMethod=\"VIEW_ROTATE\" rotationX=\"-1.5\"/></Group>"
            "</Cameras></TAV>");
  ToolResult run = runTavtool({"camera", dir.file("data"), "Scene/cameras.xml"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // Position 0 means that nothing may be printed before the first camera.
  EXPECT_EQ(run.out.find("<!-- hall -->\n<Camera version=\"1\"\npositionX=\"2\" positionY=\"1.5\" positionZ=\"8\"\n"), 0u)
      << run.out;
  // Nine significant digits are enough to read a float back exactly, so 4/3 appears as 1.33333337
  // and 0.01 as 0.00999999978.
  EXPECT_NE(run.out.find("twist=\"0.25\" viewMethod=\"VIEW_AIM\"\nfovy=\"90\" aspect=\"1.33333337\" near=\"0.00999999978\" far=\"800\"\n/>\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("<!-- top -->\n"), std::string::npos);
  EXPECT_NE(run.out.find("rotationX=\"-1.5\" rotationY=\"0\" rotationZ=\"0\"\ntwist=\"0\" viewMethod=\"VIEW_ROTATE\""),
            std::string::npos)
      << run.out;
}

TEST(TavtoolCamera, RejectedValuesFailTheRun) {
  TempDir dir;
  dir.write("data/Scene/bad.xml", "<TAV><Camera id=\"odd\" version=\"3\" viewMethod=\"VIEW_BACKWARDS\"/></TAV>");
  dir.write("data/Scene/none.xml", "<TAV><Item/></TAV>");
  ToolResult bad = runTavtool({"camera", dir.file("data"), "Scene/bad.xml"});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.err.find("camera \"odd\" (line 1) was rejected"), std::string::npos) << bad.err;
  EXPECT_NE(bad.out.find("viewMethod=\"VIEW_LOOKAT\""), std::string::npos) << bad.out;  // the default kept
  // A resource without a camera and a resource that is not there both give 1; only the missing
  // argument below gives 2.
  EXPECT_EQ(runTavtool({"camera", dir.file("data"), "Scene/none.xml"}).exitCode, 1);
  EXPECT_EQ(runTavtool({"camera", dir.file("data"), "Scene/missing.xml"}).exitCode, 1);
  EXPECT_EQ(runTavtool({"camera", dir.file("data")}).exitCode, 2);
}
}  // namespace
