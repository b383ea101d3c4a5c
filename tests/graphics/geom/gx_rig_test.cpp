// Rigs: joints, tree bounds, bind poses and clips from the "rig" object, and the refusals.
#include <gtest/gtest.h>

#include <string>

#include "engine/files/JOM.h"
#include "engine/graphics/geom/GxMesh.h"
#include "engine/graphics/geom/GxRig.h"
#include "tests/support/LogCapture.h"

namespace {

// Each test writes a rig as JSON text, has RigDoc parse it into a JOM tree, builds a GxRig from
// the root object and checks either the values it holds or its refusal. The refusal test also
// wraps the same JSON in a model, to see what a GxMesh does with a bad rig. LogCapture is created
// before the rig, so it catches the lines written while the rig is built.
struct RigDoc {
  JOM doc;
  explicit RigDoc(const std::string& json) {
    JOM::StringReader reader(json.data(), json.size());
    EXPECT_TRUE(doc.parse(reader)) << json;
  }
  const JOM::Object* get() const { return doc.getRoot(); }
};

// Sixteen numbers, with 5, 6 and 7 at indices 12 to 14. They differ, so a transposed or shifted
// copy fails the checks on elements 12 and 14.
const char* kPose = "[1,0,0,0, 0,1,0,0, 0,0,1,0, 5,6,7,1]";

TEST(GxRigTest, TreeBounds) {
  struct Case {
    const char* tree;
    // One more than the largest middle number of the rows, at least 1 and at most 65535: middles 5
    // and 2 give 6, while 65535 stays 65535 instead of becoming 65536.
    int bound;
  } cases[] = {{"[]", 1}, {"[[1, 0, 2], [3, 0, 4]]", 1}, {"[[0, 5, 0], [1, 2, 1]]", 6}, {"[[0, 65535, 0]]", 65535}};
  for (const Case& c : cases) {
    RigDoc d(std::string(R"({"tree": )") + c.tree + "}");
    GxRig rig(d.get());
    EXPECT_TRUE(rig.isValid()) << c.tree;
    EXPECT_EQ(rig.getTreeBound(), c.bound) << c.tree;
  }
  GxRig none(static_cast<const JOM::Object*>(nullptr));
  EXPECT_EQ(none.getTreeBound(), 1);
}

TEST(GxRigTest, JointsPosesAndClips) {
  LogCapture log;
  RigDoc d(std::string(R"({"tree": [[4, 2, 7], [0, 0, 1]], "bindpose": [)") + kPose + R"(],
    "clips": [
      {"name": "walk", "rate": 30, "framenum": 12.9, "channels": [
        {"identmask": 65537, "animmask": 3, "transscale": 0.5, "basetrs": [1,2,3,4,5,6,7,8,9],
         "frames": [[1, 2, 3], [4, 5, 6, 7]]},
        {"basetrs": [0,0,0,0,0,0,0,0,-9]}]},
      {"name": "back", "framenum": -3.5},
      {"rate": 1},
      {"name": "walk", "framenum": 99}]})");
  GxRig rig(d.get());
  ASSERT_TRUE(rig.isValid());
  ASSERT_EQ(rig.getJointCount(), 2);
  const GxRig::Joint* j = rig.getJoint(0);
  EXPECT_EQ(j->values[0], 4);
  EXPECT_EQ(j->values[1], 7);
  // The row [4, 2, 7] is stored as 4, 7, 2, 0: its last two numbers change places and a zero fills
  // the fourth.
  EXPECT_EQ(j->values[2], 2);
  EXPECT_EQ(j->values[3], 0);
  EXPECT_EQ(rig.getTreeBound(), 3);
  ASSERT_EQ(rig.getBindPoseCount(), 1);
  EXPECT_EQ((*rig.getBindPose(0))[12], 5.0f);
  EXPECT_EQ((*rig.getBindPose(0))[14], 7.0f);

  // Four entries leave two clips: the nameless one and the second "walk" are dropped with a log
  // line, and the rig stays valid.
  EXPECT_EQ(rig.getClips().size(), 2u);
  const GxRig::Clip* walk = rig.getClip(TavWString("walk"));
  ASSERT_NE(walk, nullptr);
  // Fractions are cut towards zero: 12.9 gives 12 and, in "back", -3.5 gives -3.
  EXPECT_EQ(walk->frameCount, 12);  // the first "walk"
  EXPECT_EQ(walk->rate, 30.0f);
  ASSERT_EQ(walk->channelCount, 2);
  const GxRig::Channel& c = walk->channels[0];
  // 65537 is 0x10001, and its low 16 bits are 1.
  EXPECT_EQ(c.identityMask, 1);
  EXPECT_EQ(c.animatedMask, 3);
  EXPECT_EQ(c.translationScale, 0.5f);
  EXPECT_EQ(c.baseTransform[8], 9);
  ASSERT_EQ(c.keyRows, 2);
  // The first row sets the width, so the 7 that ends the longer second row is left out. A shorter
  // later row refuses the rig instead, as the next test shows.
  ASSERT_EQ(c.valuesPerRow, 3);
  const int16_t keys[6] = {1, 2, 3, 4, 5, 6};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(c.keys[k], keys[k]);
  EXPECT_EQ(walk->channels[1].keys, nullptr);
  EXPECT_EQ(walk->channels[1].keyRows, 0);
  EXPECT_EQ(walk->channels[1].baseTransform[8], -9);
  ASSERT_NE(rig.getClip(TavWString("back")), nullptr);
  EXPECT_EQ(rig.getClip(TavWString("back"))->frameCount, -3);
  EXPECT_EQ(rig.getClip(TavWString("back"))->channelCount, 0);
  EXPECT_TRUE(log.contains("second clip \"walk\""));
  EXPECT_TRUE(log.contains("no name"));
}

TEST(GxRigTest, ShortArraysRefuseTheRigAndItsModel) {
  const std::string channel = R"("basetrs": [1,2,3,4,5,6,7,8,9])";
  // In turn: two numbers of a joint's three, three of a pose's sixteen, two of a base transform's
  // nine, a second key row shorter than the first, and a number in place of a channel.
  const std::string cases[] = {
      R"({"tree": [[1, 2]]})",
      R"({"bindpose": [[1, 0, 0]]})",
      R"({"clips": [{"name": "a", "channels": [{"basetrs": [1, 2]}]}]})",
      R"({"clips": [{"name": "a", "channels": [{)" + channel + R"(, "frames": [[1, 2, 3], [4, 5]]}]}]})",
      R"({"clips": [{"name": "a", "channels": [7]}]})",
  };
  for (const std::string& json : cases) {
    LogCapture log;
    RigDoc d(json);
    GxRig rig(d.get());
    EXPECT_FALSE(rig.isValid()) << json;
    RigDoc model(R"({"vattrs": [{"name": "p", "type": 1, "usage": 0, "data": [[0, 0], [1, 0], [0, 1]]}],
                  "strips": [{"tri3IA": [0, 1, 2]}], "rig": )" + json + "}");
    GxMesh mesh(model.get());
    // The model's attributes and strips are well formed, so the empty mesh comes from the rig
    // alone.
    EXPECT_EQ(mesh.getAttributeCount(), 0) << json;
    EXPECT_EQ(mesh.getIndexSetCount(), 0) << json;
    EXPECT_EQ(mesh.getRig(), nullptr) << json;
    EXPECT_TRUE(log.contains("the rig is refused")) << json;
  }
}

TEST(GxRigTest, CountsBeyondSixteenBitsRefuseTheRig) {
  std::string tree = "{\"tree\": [";
  // 65536 rows are one more than 16 bits can count.
  for (int i = 0; i < 65536; ++i) tree += i ? ",[0,0,0]" : "[0,0,0]";
  tree += "]}";
  LogCapture log;
  RigDoc d(tree);
  GxRig rig(d.get());
  // A count wrapped to 16 bits would also read 0, so the joint count alone would not prove the
  // refusal.
  EXPECT_FALSE(rig.isValid());
  EXPECT_EQ(rig.getJointCount(), 0);
}

}  // namespace
