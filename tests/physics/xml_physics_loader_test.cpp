// The physics XML loader: attributes into a body, the five shapes, and what it does with
// values it cannot use.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <cfloat>
#include <string>

#include "engine/physics/XMLPhysicsLoader.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "tests/support/LogCapture.h"

using namespace physics_test;

namespace {

// Loads one element's text into the body; the log of the load is kept.
struct Loaded {
  PhysicsActor body;
  // Members are built before the constructor's body runs, so the capture is already in place when
  // the load writes its first line.
  LogCapture log;
  explicit Loaded(const std::string& xml) {
    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    // An ASSERT cannot be used in a constructor, so text that does not parse is reported with its
    // source and the load is still tried.
    EXPECT_FALSE(doc.Error()) << xml;
    loadPhysicsActor(doc.RootElement(), &body);
  }
  // Null both for a body without a shape and for a shape of another type, so a test asserts on it
  // before reading points. The type is compared first because the static_cast checks nothing
  // itself.
  PhysicsMesh* mesh() const {
    PhysicsAsset* shape = body.getShape();
    return shape && shape->getType() == kPhysicsAssetMesh ? static_cast<PhysicsMesh*>(shape) : nullptr;
  }
};

}  // namespace

TEST(XMLPhysicsLoader, ReadsABodyReadyForTheWorld) {
  Loaded l(R"(<PhysicsActor id="ball" type="Sphere" radius="0.25" startingPosition="1,2,3"
      mass="2.5" drag="0.3" staticFriction="0.6" dynamicFriction="0.4" rollingFriction="0.05"
      restitution="0.8" enableCollisionCheck="0x0004" enableCollisionResponse="false"/>)");
  const PhysicsActor& b = l.body;
  EXPECT_EQ(b.getName(), "ball");
  ASSERT_NE(b.getShape(), nullptr);
  EXPECT_EQ(b.getShape()->getType(), kPhysicsAssetSphere);
  EXPECT_FLOAT_EQ(b.getBoundingRadius(), 0.25f);
  EXPECT_FLOAT_EQ(b.getMass(), 2.5f);
  EXPECT_FLOAT_EQ(b.getDrag(), 0.3f);
  EXPECT_FLOAT_EQ(b.getStaticFriction(), 0.6f);
  EXPECT_FLOAT_EQ(b.getDynamicFriction(), 0.4f);
  EXPECT_FLOAT_EQ(b.getRollingFriction(), 0.05f);
  EXPECT_FLOAT_EQ(b.getRestitution(), 0.8f);
  // The mask is read as hexadecimal, 0x0004 giving 4, while the word "false" in the response
  // attribute gives a mask with no bit set.
  EXPECT_EQ(b.getCollisionCheckMask(), 4u);
  EXPECT_EQ(b.getCollisionResponseMask(), 0u);
  EXPECT_VEC3_NEAR(TavVector3D(1, 2, 3), b.getPosition(), 0.0f);
  EXPECT_VEC3_NEAR(TavVector3D(1, 2, 3), b.getCurrentState().startPosition, 0.0f);
  // Loading places the physics position only; the drawable position is still at the origin
  // afterwards.
  EXPECT_VEC3_NEAR(TavVector3D(), b.getDrawablePosition(), 0.0f);
  EXPECT_FALSE(b.isPositionLocked());
  // Inertia of a solid sphere, both states equal, no force.
  EXPECT_NEAR(b.getShape()->getInertia().m[0], 0.4f * 2.5f * 0.0625f, 1e-6f);
  // The inertia is 0.4 * 2.5 * 0.0625 = 0.0625, so its inverse is 16; the larger number gets the
  // wider tolerance.
  EXPECT_NEAR(b.getCurrentState().inverseInertiaWorld.m[5], 1.0f / (0.4f * 2.5f * 0.0625f), 1e-3f);
  EXPECT_VEC3_NEAR(b.getCurrentState().position, b.getPreviousState().position, 0.0f);
  EXPECT_VEC3_NEAR(TavVector3D(), b.getCurrentState().force, 0.0f);
  EXPECT_TRUE(l.log.contains("Loading physics actor ball"));
  EXPECT_TRUE(l.log.contains("Detected type is Sphere"));
  EXPECT_TRUE(l.log.contains("Coll check = 4"));
  EXPECT_TRUE(l.log.contains("Coll resp  = 0"));
}

// isStaticObject="true" sets both locks, and an explicit lockPosition or lockOrientation then
// overrides its own one. The comparison is case-sensitive: "True" locks nothing.
TEST(XMLPhysicsLoader, LocksAndTheStaticMass) {
  const struct {
    const char* attributes;
    bool position, orientation;
  } cases[] = {
      {R"(isStaticObject="true")", true, true},
      {R"(isStaticObject="true" lockOrientation="false")", true, false},
      {R"(isStaticObject="True")", false, false},
      {R"(lockOrientation="true")", false, true},
      {R"(isStaticObject="true" lockPosition="no")", false, true},
  };
  for (const auto& c : cases) {
    Loaded l(std::string(R"(<P type="Cube" bounds="1,1,1" mass="3" )") + c.attributes + "/>");
    EXPECT_EQ(l.body.isPositionLocked(), c.position) << c.attributes;
    EXPECT_EQ(l.body.isOrientationLocked(), c.orientation) << c.attributes;
    // The mass follows the position lock, not the static attribute. The last row is static with
    // its position unlocked, so it keeps mass 3 and inverse 1/3; a locked position gives FLT_MAX
    // and an inverse of exactly 0.
    EXPECT_EQ(l.body.getMass(), c.position ? FLT_MAX : 3.0f) << c.attributes;
    EXPECT_EQ(l.body.getInverseMass(), c.position ? 0.0f : 1.0f / 3.0f) << c.attributes;
  }
}

TEST(XMLPhysicsLoader, StartingOrientation) {
  {
    // The text is an angle in degrees, then the axis, closed by a semicolon. The axis has length 2
    // here, so the result also shows that the loader does not need a unit axis.
    Loaded l(R"(<P type="Sphere" radius="1" startingOrientation="90,0,2,0;"/>)");
    const TavVector3D x = l.body.getOrientation().rotate(TavVector3D(1, 0, 0));
    EXPECT_VEC3_NEAR(TavVector3D(0, 0, -1), x, 1e-5f);  // a quarter turn about y
    // The dot product of two equal unit quaternions is 1, so the start orientation must be the
    // same one the body now has.
    EXPECT_NEAR(l.body.getCurrentState().startOrientation.dot(l.body.getOrientation()), 1.0f, 1e-6f);
  }
  // In order: no closing semicolon, one number too few, a semicolon in place of the first comma,
  // and an axis of length zero. Each leaves the default orientation.
  for (const char* bad : {"90,0,1,0", "90,0,1;", "90;0,1,0;", "90,0,0,0;"}) {
    Loaded l(std::string(R"(<P type="Sphere" radius="1" startingOrientation=")") + bad + "\"/>");
    EXPECT_EQ(l.body.getOrientation(), TavQuaternion()) << bad;
    EXPECT_TRUE(l.log.contains("invalid XML physics file")) << bad;
    EXPECT_NE(l.body.getShape(), nullptr) << bad;  // loading goes on
  }
}

// Unlike the orientation, a vector needs no closing semicolon, and whatever follows one is
// ignored. A leading plus sign is accepted.
TEST(XMLPhysicsLoader, VectorForms) {
  const struct {
    const char* text;
    TavVector3D expected;
  } cases[] = {
      {"1,-2.5,3", TavVector3D(1, -2.5f, 3)},
      {"1,2,3;ignored", TavVector3D(1, 2, 3)},
      {"+1.5,0,-0.25;", TavVector3D(1.5f, 0, -0.25f)},
      {"1,2", TavVector3D()},  // a comma missing: the default is kept
      {"", TavVector3D()},
  };
  for (const auto& c : cases) {
    // No radius is given, so the sphere falls back to its default one; the position is read all
    // the same.
    Loaded l(std::string(R"(<P type="Sphere" startingPosition=")") + c.text + "\"/>");
    EXPECT_VEC3_NEAR(c.expected, l.body.getPosition(), 1e-6f);
  }
}

TEST(XMLPhysicsLoader, Planes) {
  {
    // The normal has length 5, so it is stored divided by that: 3/5 = 0.6 and 4/5 = 0.8.
    Loaded l(R"(<P type="Plane" point="0,1,0" normal="0,3,4" isStaticObject="true"/>)");
    // A static_cast of a null pointer stays null, so the assertion below still catches a plane
    // that was refused.
    auto* plane = static_cast<PhysicsPlane*>(l.body.getShape());
    ASSERT_NE(plane, nullptr);
    EXPECT_VEC3_NEAR(TavVector3D(0, 1, 0), plane->getPoint(), 0.0f);
    EXPECT_VEC3_NEAR(TavVector3D(0, 0.6f, 0.8f), plane->getNormal(), 1e-6f);
  }
  // Without a normal (or with one of no direction) the plane faces up, with the warning.
  for (const char* attributes : {"", R"(normal="0,0,0")"}) {
    // Neither row gives a point, which is why both expect the warning about the point.
    Loaded l(std::string(R"(<P type="Plane" )") + attributes + "/>");
    auto* plane = static_cast<PhysicsPlane*>(l.body.getShape());
    ASSERT_NE(plane, nullptr);
    EXPECT_VEC3_NEAR(TavVector3D(0, 1, 0), plane->getNormal(), 0.0f);
    EXPECT_TRUE(l.log.contains("Warning: no point defined for PhysicsPlane asset"));
  }
  // The warning about the normal is checked only for a plane that has no such attribute at all.
  Loaded l(R"(<P type="Plane"/>)");
  EXPECT_TRUE(l.log.contains("Warning: no normal defined for PhysicsPlane asset"));
}

// Radius and mass fall back to 1 independently of each other: a radius of -2 beside a mass of 4
// gives radius 1 and keeps the 4.
TEST(XMLPhysicsLoader, SizesAndMassesMustBePositive) {
  const struct {
    const char* xml;
    float radius, mass;
    const char* log;
  } cases[] = {
      {R"(<P type="Sphere" radius="0"/>)", 1.0f, 1.0f, "\"radius\" of PhysicsSphere must be greater than 0"},
      {R"(<P type="Sphere" radius="-2" mass="4"/>)", 1.0f, 4.0f, "greater than 0"},
      {R"(<P type="Sphere" radius="2" mass="0"/>)", 2.0f, 1.0f, "\"mass\""},
      {R"(<P type="Sphere" radius="2" mass="-1"/>)", 2.0f, 1.0f, "\"mass\""},
      {R"(<P type="Sphere"/>)", 1.0f, 1.0f, "Warning: no radius defined for PhysicsSphere asset"},
  };
  for (const auto& c : cases) {
    Loaded l(c.xml);
    ASSERT_NE(l.body.getShape(), nullptr) << c.xml;
    EXPECT_EQ(l.body.getBoundingRadius(), c.radius) << c.xml;
    EXPECT_EQ(l.body.getMass(), c.mass) << c.xml;
    EXPECT_TRUE(l.log.contains(c.log)) << c.xml;
    // A zero radius or mass that got through would make the inertia zero and its inverse infinite,
    // which this catches even where the getters look right.
    EXPECT_TRUE(physicsIsFinite(l.body.getCurrentState().inverseInertiaWorld.transformVector(TavVector3D(1, 1, 1))));
  }
}

// The limit is 100000 in either direction and is itself allowed; beyond it a sphere's radius, mass
// or position keeps its default and the log says so.
TEST(XMLPhysicsLoader, NumbersOutOfRangeAreRefused) {
  {
    Loaded l(R"(<P type="Sphere" radius="200000" mass="100001" startingPosition="0,100001,0"/>)");
    EXPECT_EQ(l.body.getBoundingRadius(), 1.0f);
    EXPECT_EQ(l.body.getMass(), 1.0f);
    EXPECT_VEC3_NEAR(TavVector3D(), l.body.getPosition(), 0.0f);
    EXPECT_TRUE(l.log.contains("out of range"));
  }
  {
    Loaded l(R"(<P type="Sphere" radius="100000" startingPosition="0,-100000,0"/>)");  // the limit itself
    EXPECT_EQ(l.body.getBoundingRadius(), 100000.0f);
    EXPECT_VEC3_NEAR(TavVector3D(0, -100000, 0), l.body.getPosition(), 0.0f);
  }
  // A mesh has no default to fall back to: the indices are valid, but one coordinate beyond the
  // limit refuses the whole shape.
  Loaded mesh(R"(<P type="Mesh" points="0,0,0;1,0,0;0,2000000000,0;" indicies="0,1,2;"/>)");
  EXPECT_EQ(mesh.body.getShape(), nullptr);
}

TEST(XMLPhysicsLoader, CubeBounds) {
  {
    // Signs are dropped, so the extents come out as 1, 2 and 3.
    Loaded l(R"(<P type="Cube" bounds="-1,2,-3"/>)");
    EXPECT_VEC3_NEAR(TavVector3D(1, 2, 3), l.body.getExtents(), 0.0f);
  }
  // Missing bounds, a zero among them and a list of only two numbers all end as the cube of
  // extents 1, 1, 1.
  for (const char* attributes : {"", R"(bounds="0,1,1")", R"(bounds="1,1")"}) {
    Loaded l(std::string(R"(<P type="Cube" )") + attributes + "/>");
    EXPECT_VEC3_NEAR(TavVector3D(1, 1, 1), l.body.getExtents(), 0.0f);
  }
}

// A wafer of n sides has 2n points, the top ring at the even indices and the bottom ring at the
// odd ones. Its triangles are 2n for the sides and n - 2 for each cap: 8 + 2 + 2 = 12 for four
// sides.
TEST(XMLPhysicsLoader, WaferPrism) {
  Loaded l(R"(<P type="PolygonWafer" sides="4" radius="1" thickness="2" angleOffset="0"/>)");
  PhysicsMesh* mesh = l.mesh();
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->getPoints().size(), 8u);
  EXPECT_EQ(mesh->getTriangleCount(), 12u);  // 4n - 4
  // Thickness 2 puts the top ring at y = 1. With no angle offset the corners start at +z and go
  // round by way of +x, a quarter turn each.
  const TavVector3D top[4] = {TavVector3D(0, 1, 1), TavVector3D(1, 1, 0), TavVector3D(0, 1, -1), TavVector3D(-1, 1, 0)};
  for (int k = 0; k < 4; ++k) EXPECT_VEC3_NEAR(top[k], mesh->getPoints()[2 * k], 1e-6f);
  // Point 1 lies beneath point 2, not beneath point 0: the bottom ring is one corner ahead of the
  // top one.
  EXPECT_VEC3_NEAR(TavVector3D(1, -1, 0), mesh->getPoints()[1], 1e-6f);
  EXPECT_TRUE(l.log.contains("Warning: no bias defined for PolygonWafer asset"));
  EXPECT_FALSE(l.log.contains("no sides"));
  // Every triangle names the mesh's own points; the side triangles of k = 0 as given.
  const auto& indices = mesh->getIndices();
  // The cast turns a negative index into a huge number, so one comparison covers both ends of the
  // range.
  for (uint32_t i = 0; i < indices.size(); ++i) EXPECT_LT(static_cast<uint32_t>(indices[i]), 8u);
  EXPECT_EQ(indices[0], 2);
  EXPECT_EQ(indices[1], 0);
  EXPECT_EQ(indices[2], 1);
  // Bias stretches z.
  Loaded stretched(R"(<P type="PolygonWafer" sides="4" radius="1" thickness="2" angleOffset="0" bias="2"/>)");
  EXPECT_VEC3_NEAR(TavVector3D(0, 1, 2), stretched.mesh()->getPoints()[0], 1e-6f);
}

TEST(XMLPhysicsLoader, WaferSidesAreBounded) {
  const struct {
    const char* sides;
    uint32_t expected;
    const char* log;
  } cases[] = {
      {"2.9", 3, "Warning: three sides minimum defined for PolygonWafer asset"},
      {"-5", 3, "three sides minimum"},
      {"6.99", 6, nullptr},
      {"5000", kMaxWaferSides, "at most"},
      {"100001", 3, "out of range"},  // too large: the default is kept, with the warning
      {"99999999999999", 3, nullptr},  // wraps as an integer: still bounded
  };
  for (const auto& c : cases) {
    Loaded l(std::string(R"(<P type="PolygonWafer" radius="1" thickness="1" angleOffset="0" bias="1" sides=")") +
             c.sides + "\"/>");
    ASSERT_NE(l.mesh(), nullptr) << c.sides;
    // Each side contributes one top and one bottom point, so half the point count is the number of
    // sides the loader settled on.
    const uint32_t sides = l.mesh()->getPoints().size() / 2;
    // Rows with a log text pin the exact count; rows without one only require it to lie between 3
    // and kMaxWaferSides.
    if (c.log) {
      EXPECT_EQ(sides, c.expected) << c.sides;
      EXPECT_TRUE(l.log.contains(c.log)) << c.sides;
    } else {
      EXPECT_GE(sides, 3u) << c.sides;
      EXPECT_LE(sides, static_cast<uint32_t>(kMaxWaferSides)) << c.sides;
    }
  }
}

TEST(XMLPhysicsLoader, Meshes) {
  {
    Loaded l(R"(<P type="Mesh" points="1,1,1;1,-1,-1;-1,1,-1;-1,-1,1;" indicies="0,1,2;0,3,1;0,2,3;1,3,2;"/>)");
    ASSERT_NE(l.mesh(), nullptr);
    EXPECT_EQ(l.mesh()->getPoints().size(), 4u);
    EXPECT_EQ(l.mesh()->getTriangleCount(), 4u);
    // The bounding radius reaches the farthest point from the origin; all four corners lie at the
    // square root of 1 + 1 + 1.
    EXPECT_NEAR(l.body.getBoundingRadius(), std::sqrt(3.0f), 1e-5f);
    EXPECT_TRUE(l.log.contains("Detected type is Mesh"));
  }
  {
    // No "type": a mesh, with the error line; reading stops where no comma follows.
    Loaded l(R"(<P id="m" points="0,0,0;1,0,0;0,1,0; and so on" indicies="0,1,2;"/>)");
    ASSERT_NE(l.mesh(), nullptr);
    EXPECT_EQ(l.mesh()->getPoints().size(), 3u);
    EXPECT_TRUE(l.log.contains("Error: no physics asset type defined for actor m, assuming mesh"));
  }
  // Malformed lists and triangles naming missing points refuse the mesh: the body has no shape.
  for (const char* attributes : {R"(points="0,0,0;1,0,0;0,1" indicies="0,1,2;")",
                                 R"(points="0,0,0;1,0,0;0,1,0;" indicies="0,1,3;")",
                                 R"(points="0,0,0;1,0,0;0,1,0;" indicies="0,-1,2;")",
                                 R"(points="0,0,0;1,0,0;0,1,0;" indicies="0,1,2;0,1")",
                                 R"(points="0,0,0;1,0,0;0,1,0;" indicies="0,1,2,")"}) {
    // A leftover such as "0,1" has a comma and so counts as a group begun but not finished, unlike
    // the plain words after the points above. With three points the valid indices are 0 to 2,
    // which makes 3 the first one out of range.
    Loaded l(std::string(R"(<P type="Mesh" )") + attributes + "/>");
    EXPECT_EQ(l.body.getShape(), nullptr) << attributes;
    EXPECT_TRUE(l.log.contains("Error: Invalid physics asset, cannot proceed with loading")) << attributes;
  }
  // Both warnings come from one load: missing points do not keep the loader from looking at the
  // indices.
  Loaded empty(R"(<P type="Mesh"/>)");
  EXPECT_TRUE(empty.log.contains("Warning: no points defined in PhysicsActor config"));
  EXPECT_TRUE(empty.log.contains("Warning: no indicies defined in PhysicsActor config"));
}

TEST(XMLPhysicsLoader, UnknownTypeAndMissingElement) {
  {
    Loaded l(R"(<P id="x" type="Capsule" mass="5"/>)");
    EXPECT_EQ(l.body.getShape(), nullptr);
    EXPECT_TRUE(l.log.contains("Error: unrecognized physics asset type defined for actor x"));
    // The first test finds this line after a full load; its absence here shows that an unknown
    // type ends the load before the collision masks are reported.
    EXPECT_FALSE(l.log.contains("Coll check"));
  }
  // Loaded passes on the root of a parsed text, so the null element needs a body and a capture of
  // its own, the capture again set up before the call.
  PhysicsActor body;
  LogCapture log;
  loadPhysicsActor(nullptr, &body);
  EXPECT_TRUE(log.contains("Unable to find the physics actor"));
  EXPECT_TRUE(log.contains("Warning: can't find the physics actor"));
  EXPECT_EQ(body.getShape(), nullptr);
}
