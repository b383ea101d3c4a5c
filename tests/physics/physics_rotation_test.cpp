// A body's prepared rotation gives the bits of the quaternion's own rotations, and follows the
// orientation however it changes.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/physics/PhysicsRotation.h"
#include "tests/physics/PhysicsTestSupport.h"

using namespace physics_test;

namespace {

bool sameBits(const TavVector3D& a, const TavVector3D& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST(PhysicsRotation, GivesTheBitsOfTheQuaternionsOwnRotations) {
  // Unit, slightly off-unit (as integration leaves them between normalisations), identity,
  // half-turn and negative-w quaternions, with vectors of mixed size and signed zeros.
  const TavQuaternion quaternions[] = {
      TavQuaternion(),
      axisAngle(37.0f, TavVector3D(1, 2, 3)),
      axisAngle(180.0f, TavVector3D(0, 1, 0)),
      TavQuaternion(0.1f, -0.7f, 0.3f, -0.62f),
      TavQuaternion(0.5001f, 0.4999f, -0.5f, 0.50003f),
      TavQuaternion(0.0f, 0.0f, -0.0f, 1.0000001f),
  };
  const TavVector3D vectors[] = {TavVector3D(1, 0, 0),       TavVector3D(-0.0f, 0.0f, -0.0f),
                                 TavVector3D(0.3f, -2.5f, 7), TavVector3D(1e-6f, 3e4f, -0.125f),
                                 TavVector3D(-1, -1, -1)};
  for (const TavQuaternion& q : quaternions) {
    PhysicsRotation rotation;
    rotation.set(q);
    EXPECT_TRUE(rotation.holds(q));
    for (const TavVector3D& v : vectors) {
      EXPECT_TRUE(sameBits(rotation.toWorld(v), q.rotate(v))) << q.x << " " << q.y << " " << q.z << " " << q.w;
      EXPECT_TRUE(sameBits(rotation.toBody(v), q.inverse().rotate(v))) << q.x << " " << q.y << " " << q.z << " " << q.w;
    }
  }
}

TEST(PhysicsRotation, BodyRotationFollowsEveryChangeOfOrientation) {
  PhysicsActor body;
  place(body, makeCube(TavVector3D(1, 2, 3)), TavVector3D(4, 5, 6));
  const TavVector3D p(0.5f, -1.0f, 2.0f);
  auto check = [&](const char* after) {
    const PhysicsState& s = body.getCurrentState();
    EXPECT_TRUE(sameBits(body.toWorld(p), s.toWorld(p))) << after;
    EXPECT_TRUE(sameBits(body.toLocal(p), s.toLocal(p))) << after;
    EXPECT_TRUE(sameBits(body.getRotation().toWorld(p), s.orientation.rotate(p))) << after;
  };
  check("placing");
  body.setOrientation(axisAngle(30.0f, TavVector3D(0, 0, 1)));
  check("setOrientation");
  body.getCurrentState().orientation = axisAngle(-75.0f, TavVector3D(1, 1, 0));  // written in place
  check("a write to the state");
  body.setAngularVelocity(TavVector3D(0.0f, 3.0f, 1.0f));
  body.integratePosition(0.016f);
  check("integratePosition");
  // Only the sign of zero differs: the bits still tell the two apart.
  body.getCurrentState().orientation = TavQuaternion(0.0f, 0.0f, 0.0f, 1.0f);
  check("the identity");
  body.getCurrentState().orientation = TavQuaternion(-0.0f, 0.0f, 0.0f, 1.0f);
  EXPECT_FALSE(body.getRotation().q.x == 0.0f && !std::signbit(body.getRotation().q.x));
  check("the identity with -0");
}
