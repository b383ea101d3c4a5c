/*
 * Builds a physics body from the attributes of one XML element. TextCursor cuts the text into
 * numbers, the parse and read helpers check them and leave the caller's default in place on
 * failure, and one make function per shape type turns them into a shape. loadPhysicsActor runs
 * these in a fixed order: pose, locks and masks, then shape, material and inertia, and last the
 * derived state, which is copied to the previous state.
 */
#include "engine/physics/XMLPhysicsLoader.h"

#include <tinyxml.h>

#include <cmath>
#include <cstring>

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/object/Assert.h"
#include "engine/core/text/StringUtil.h"
#include "engine/core/text/TavWString.h"
#include "engine/physics/PhysicsActor.h"
#include "engine/physics/PhysicsMesh.h"
#include "engine/physics/PhysicsShapes.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kTwoPi = 6.2831855f;
constexpr int kMinWaferSides = 3;
const char* const kInvalidFile = "invalid XML physics file";

// A NaN fails this comparison, so it counts as out of range, as infinity does.
bool inRange(float value) { return std::fabs(value) <= kMaxPhysicsValue; }

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A cursor over an attribute's text.
struct TextCursor {
  // p only moves forward and stops at end, so a call made after the last number sees an empty
  // range and stays inside the text.
  const char* p;
  const char* end;
  explicit TextCursor(const char* text) : p(text), end(text + std::strlen(text)) {}

  // The number up to the next separator (blanks before it are skipped); false when the
  // separator is missing or the number is out of range. With separator 0 the number runs to
  // ";" or the end of the text.
  bool number(char separator, float& value, bool* sawSemicolon = nullptr) {
    while (p < end && isBlank(*p)) ++p;
    const char* stop = p;
    if (separator != 0) {
      while (stop < end && *stop != separator) ++stop;
      // Neither value nor the separator position has been touched yet, so value may still be
      // uninitialised in the caller. It must not be used after a false answer.
      if (stop >= end) return false;
    } else {
      while (stop < end && *stop != ';') ++stop;
      if (sawSemicolon) *sawSemicolon = stop < end;
    }
    value = parseFloatRange(p, stop, true);
    // Steps over the separator so that the next call starts on the next number. In "1, 2,3" the
    // first call leaves p on the blank before 2, and the last one, finding no \";\", leaves it at
    // end.
    p = stop < end ? stop + 1 : stop;
    return inRange(value);
  }
  // Another entry follows when a comma lies ahead.
  bool moreEntries() const { return std::memchr(p, ',', static_cast<size_t>(end - p)) != nullptr; }
};

bool parseVector(const char* text, TavVector3D& out) {
  TextCursor c(text);
  float x, y, z;
  // The order of the calls is the order of the numbers, and || stops at the first failure, so x, y
  // and z are read only when all three were set.
  if (!c.number(',', x) || !c.number(',', y) || !c.number(0, z)) return false;
  out.set(x, y, z);
  return true;
}

bool parseOrientation(const char* text, TavQuaternion& out) {
  TextCursor c(text);
  float angle, x, y, z;
  // Unlike the last number of a vector, z needs its closing \";\" here: \"90,0,1,0;\" is a quarter
  // turn about y, while \"90,0,1,0\" is refused.
  if (!c.number(',', angle) || !c.number(',', x) || !c.number(',', y) || !c.number(';', z)) return false;
  const TavVector3D axis(x, y, z);
  if (!(axis.lengthSquared() > 0.0f)) return false;  // no axis to turn about
  out.setAxisAngle(angle * kDegreesToRadians, axis);
  return true;
}

// "a,b,c;" repeated while a comma follows; false when one entry lacks a separator.
bool parseTriples(const char* text, TavArray<TavVector3D>& out) {
  TextCursor c(text);
  // Only a comma ahead starts another entry. \"0,0,0;1,0,0;\" gives two, and a tail such as \" \"
  // or \"5;\" is ignored, but a tail of \"5,\" starts an entry that fails. Entries read before a
  // failure stay in out, so the caller has to drop the list.
  while (c.moreEntries()) {
    float x, y, z;
    if (!c.number(',', x) || !c.number(',', y) || !c.number(';', z)) return false;
    out.add(TavVector3D(x, y, z));
  }
  return true;
}

// A vector attribute, with its own warning when absent; true when present and well formed.
bool readVector(const TiXmlElement* e, const char* name, TavVector3D& out, const char* missing) {
  const char* text = e->Attribute(name);
  if (!text) {
    if (missing) TAV_LOG_AT("%s", missing);
    return false;
  }
  // parseVector writes out only after all three numbers passed, so a bad text leaves the caller's
  // default whole. A null missing silences the warning for an absent attribute, not this error.
  if (!parseVector(text, out)) {
    TAV_LOG_AT("ERROR: %s: \"%s\" needs \"x,y,z\" within +-%g; the default is kept", kInvalidFile, name,
               static_cast<double>(kMaxPhysicsValue));
    return false;
  }
  return true;
}

// A number attribute; false (with the warning) when absent.
bool readNumber(const TiXmlElement* e, const char* name, float& out, const char* missing) {
  const char* text = e->Attribute(name);
  if (!text) {
    if (missing) TAV_LOG_AT("%s", missing);
    return false;
  }
  const float value = stringToFloat(text);
  if (!inRange(value)) {
    TAV_LOG_AT("ERROR: \"%s\" of %g is out of range (+-%g); the default is kept", name, static_cast<double>(value),
               static_cast<double>(kMaxPhysicsValue));
    return false;
  }
  // out is written last, which lets callers pass in their default and ignore the result.
  out = value;
  return true;
}

// A size or divisor: kept only when greater than 0.
void readPositive(const TiXmlElement* e, const char* name, float& out, const char* missing, const char* owner) {
  // The number goes to a local first, so a 0 or negative one never reaches out: radius=\"0\" logs
  // the error and keeps 1.
  float value = out;
  if (!readNumber(e, name, value, missing)) return;
  if (value > 0.0f && std::isfinite(value)) {
    out = value;
  } else {
    TAV_LOG_AT("ERROR: \"%s\" of %s must be greater than 0; %g is kept", name, owner, static_cast<double>(out));
  }
}

// The two words are matched exactly, case included. Other text, \"True\" among it, goes through
// toIntHex.
uint32_t readMask(const char* text) {
  if (std::strcmp(text, "true") == 0) return PhysicsActor::kAllMask;
  if (std::strcmp(text, "false") == 0) return 0u;
  return static_cast<uint32_t>(TavWString(text).toIntHex());
}

PhysicsAsset* makePlane(const TiXmlElement* e) {
  TavVector3D point, normal;
  readVector(e, "point", point, "Warning: no point defined for PhysicsPlane asset");
  const bool hasNormal = readVector(e, "normal", normal, "Warning: no normal defined for PhysicsPlane asset");
  TavVector3D unit = physicsNormalised(normal, TavVector3D());
  if (!(unit.lengthSquared() > 0.0f)) {
    // An absent or malformed normal was already reported by readVector, so this error is for one
    // that was read but has no length, such as \"0,0,0\".
    if (hasNormal) TAV_LOG_AT("ERROR: PhysicsPlane normal has no direction; the plane faces up");
    unit.set(0.0f, 1.0f, 0.0f);
  }
  PhysicsPlane* plane = new PhysicsPlane();
  plane->setPlane(point, unit);
  return plane;
}

PhysicsAsset* makeSphere(const TiXmlElement* e) {
  float radius = 1.0f;
  readPositive(e, "radius", radius, "Warning: no radius defined for PhysicsSphere asset", "PhysicsSphere");
  PhysicsSphere* sphere = new PhysicsSphere();
  sphere->setRadius(radius);
  return sphere;
}

PhysicsAsset* makeCube(const TiXmlElement* e) {
  TavVector3D bounds(1.0f, 1.0f, 1.0f);
  TavVector3D read;
  if (readVector(e, "bounds", read, "Warning: no bounds defined for PhysicsCube asset")) {
    // Signs are dropped, so \"-1,2,3\" gives (1, 2, 3), because setBounds needs half extents that
    // are not negative. A single 0 rejects all three values, not just its own axis.
    read.set(std::fabs(read.x), std::fabs(read.y), std::fabs(read.z));
    if (read.x > 0.0f && read.y > 0.0f && read.z > 0.0f)
      bounds = read;
    else
      TAV_LOG_AT("ERROR: PhysicsCube bounds must be greater than 0; (1, 1, 1) is kept");
  }
  PhysicsCube* cube = new PhysicsCube();
  cube->setBounds(bounds);
  return cube;
}

// Builds a prism with n sides as a mesh: two rings of n points, a wall of 2n triangles between
// them and a fan of n - 2 triangles on each end. The triangles wind counter-clockwise seen from
// outside, and changing the order of points or indices would turn their normals.
PhysicsAsset* makeWafer(const TiXmlElement* e) {
  float sidesValue = static_cast<float>(kMinWaferSides);
  float radius = 1.0f, thickness = 1.0f, angleOffset = 0.0f, bias = 1.0f;
  readNumber(e, "sides", sidesValue, "Warning: no sides defined for PolygonWafer asset");
  readPositive(e, "radius", radius, "Warning: no radius defined for PolygonWafer asset", "PolygonWafer");
  readPositive(e, "thickness", thickness, "Warning: no thickness defined for PolygonWafer asset", "PolygonWafer");
  readNumber(e, "angleOffset", angleOffset, "Warning: no angleOffset defined for PolygonWafer asset");
  readPositive(e, "bias", bias, "Warning: no bias defined for PolygonWafer asset", "PolygonWafer");

  int n = kMinWaferSides;
  // The limit is tested on the float because the truncation comes later: 256.9 passes and becomes
  // 256 without a warning, while 257 is capped with one.
  if (sidesValue >= static_cast<float>(kMaxWaferSides + 1)) {  // in range: no overflow below
    TAV_LOG_AT("Warning: at most %d sides defined for PolygonWafer asset", kMaxWaferSides);
    n = kMaxWaferSides;
  } else {
    // Negative values become 0 here and so meet the same minimum as 2.9, which truncates to 2:
    // both end as 3 sides.
    n = sidesValue > 0.0f ? static_cast<int>(sidesValue) : 0;  // truncated
    if (n < kMinWaferSides) {
      TAV_LOG_AT("Warning: three sides minimum defined for PolygonWafer asset");
      n = kMinWaferSides;
    }
  }

  const float r = radius, t = thickness;
  // bias stretches the ring along z only: radius 1 and bias 2 give an ellipse reaching 1 in x and
  // 2 in z.
  const float rz = bias * r;
  const float s = kTwoPi / static_cast<float>(n);
  const float o = angleOffset / 360.0f * kTwoPi;
  PhysicsMesh* mesh = new PhysicsMesh();
  for (int k = 0; k < n; ++k) {
    // Wrapping to 0 instead of counting on to n makes the last lower point use exactly the angle
    // of the first upper one, free of rounding differences.
    const int next = k + 1 < n ? k + 1 : 0;
    const float a = static_cast<float>(k) * s + o;
    const float b = static_cast<float>(next) * s + o;
    // Point 2k lies on the upper ring at step k and point 2k + 1 on the lower ring one step
    // further. For n = 3 and no offset, points 0, 2, 4 stand at 0, 120 and 240 degrees and points
    // 1, 3, 5 at 120, 240 and 0.
    mesh->addPoint(TavVector3D(std::sin(a) * r, t / 2.0f, std::cos(a) * rz));
    mesh->addPoint(TavVector3D(std::sin(b) * r, -t / 2.0f, std::cos(b) * rz));
  }
  for (int k = 0; k < n; ++k) {
    const int next = k + 1 < n ? k + 1 : 0;
    // The wall is a closed strip of slanted pairs. For n = 3 and k = 0 the pair is (2, 0, 1) and
    // (1, 3, 2), sharing the edge from 1 to 2.
    mesh->addTriangle(2 * next, 2 * k, 2 * k + 1);
    mesh->addTriangle(2 * k + 1, 2 * next + 1, 2 * next);
  }
  // Each end is a fan from its ring's first point. For n = 4 the upper one is (0, 2, 4) and (0, 4,
  // 6). The lower one swaps its last two indices so that it faces down.
  for (int j = 1; j <= n - 2; ++j) {
    const int next = j + 1;
    mesh->addTriangle(0, 2 * j, 2 * next);
    mesh->addTriangle(1, 2 * next + 1, 2 * j + 1);
  }
  mesh->updateBounds();
  return mesh;
}

// Null when the lists are malformed or name points the mesh does not have.
PhysicsAsset* makeMesh(const TiXmlElement* e, const char* name) {
  // Triangles go through the same parser as points and are held as floats. The range limit of
  // 100000 is well below 2^24, so whole indices stay exact.
  TavArray<TavVector3D> points, triangles;
  const char* pointText = e->Attribute("points");
  const char* indexText = e->Attribute("indicies");
  // An absent list is only a warning and counts as empty. Without points, however, the first
  // triangle is refused below, as no index is less than 0 points.
  if (!pointText) TAV_LOG_AT("Warning: no points defined in PhysicsActor config");
  if (!indexText) TAV_LOG_AT("Warning: no indicies defined in PhysicsActor config");
  if (pointText && !parseTriples(pointText, points)) {
    TAV_LOG_AT("ERROR: %s: a point of physics actor %s lacks a \",\" or \";\" or is out of range; the mesh is refused",
               kInvalidFile, name);
    return nullptr;
  }
  if (indexText && !parseTriples(indexText, triangles)) {
    TAV_LOG_AT("ERROR: %s: a triangle of physics actor %s lacks a \",\" or \";\"; the mesh is refused", kInvalidFile,
               name);
    return nullptr;
  }
  // Indices are read as integers (the fraction of a float would be dropped the same way).
  int32_t indices[3];
  // All indices are checked before the mesh is created, so a refusal has nothing to delete.
  for (uint32_t i = 0; i < triangles.size(); ++i) {
    const float v[3] = {triangles[i].x, triangles[i].y, triangles[i].z};
    for (int k = 0; k < 3; ++k) {
      // The test is on the float, before truncation: with 3 points, 2.9 passes and becomes 2,
      // while 3 and -0.5 are refused.
      if (!(v[k] >= 0.0f) || !(v[k] < static_cast<float>(points.size()))) {
        TAV_LOG_AT("ERROR: triangle %u of physics actor %s names point %g of %u; the mesh is refused", i, name,
                   static_cast<double>(v[k]), points.size());
        return nullptr;
      }
    }
  }
  PhysicsMesh* mesh = new PhysicsMesh();
  for (uint32_t i = 0; i < points.size(); ++i) mesh->addPoint(points[i]);
  for (uint32_t i = 0; i < triangles.size(); ++i) {
    indices[0] = static_cast<int32_t>(triangles[i].x);
    indices[1] = static_cast<int32_t>(triangles[i].y);
    indices[2] = static_cast<int32_t>(triangles[i].z);
    mesh->addTriangle(indices[0], indices[1], indices[2]);
  }
  // The bounds are taken last, once all points are in.
  mesh->updateBounds();
  return mesh;
}

void readMaterial(const TiXmlElement* e, PhysicsAsset* shape, const char* name) {
  float value = 0.0f;
  // The shape's present mass serves as the default, so an absent or unusable \"mass\" sets it back
  // unchanged.
  float mass = shape->getMass();
  readPositive(e, "mass", mass, nullptr, name);
  shape->setMass(mass);
  // value is shared by the reads below, so each setter runs only after its own attribute was read.
  // Otherwise the shape keeps what its constructor gave it.
  if (readNumber(e, "drag", value, nullptr)) shape->setDrag(value);
  if (readNumber(e, "staticFriction", value, nullptr)) shape->setStaticFriction(value);
  if (readNumber(e, "dynamicFriction", value, nullptr)) shape->setDynamicFriction(value);
  if (readNumber(e, "rollingFriction", value, nullptr)) shape->setRollingFriction(value);
  if (readNumber(e, "restitution", value, nullptr)) shape->setRestitution(value);
}

}  // namespace

void loadPhysicsActor(const TiXmlElement* e, PhysicsActor* body) {
  if (!e || !body) {
    TAV_WARN(false, "Unable to find the physics actor");
    TAV_LOG_AT("Warning: can't find the physics actor %s", "");
    return;
  }
  const char* id = e->Attribute("id");
  // An absent id becomes an empty text, so the log calls below never format a null pointer.
  const char* name = id ? id : "";
  TAV_LOG_AT("Loading physics actor %s", name);
  body->setName(TavWString(name));

  TavVector3D position;
  if (readVector(e, "startingPosition", position, nullptr)) {
    body->setPosition(position);
    body->getCurrentState().startPosition = position;
    // The offset is the negative of the start position, so the two add up to zero at load.
    body->setDrawableOffset(-position);
  }
  if (const char* text = e->Attribute("startingOrientation")) {
    TavQuaternion q;
    if (parseOrientation(text, q)) {
      body->setOrientation(q);
      body->getCurrentState().startOrientation = q;
    } else {
      TAV_LOG_AT("ERROR: %s: \"startingOrientation\" needs \"degrees,x,y,z;\" within +-%g; the identity is kept",
                 kInvalidFile, static_cast<double>(kMaxPhysicsValue));
    }
  }

  bool lockPosition = false, lockOrientation = false;
  if (const char* text = e->Attribute("isStaticObject")) {
    if (std::strcmp(text, "true") == 0) lockPosition = lockOrientation = true;
  }
  // The single locks come after isStaticObject and override it both ways: a static object with
  // lockPosition=\"false\" keeps only its orientation locked. Any text but \"true\" unlocks.
  if (const char* text = e->Attribute("lockPosition")) lockPosition = std::strcmp(text, "true") == 0;
  if (const char* text = e->Attribute("lockOrientation")) lockOrientation = std::strcmp(text, "true") == 0;
  body->setLocks(lockPosition, lockOrientation);
  if (const char* text = e->Attribute("enableCollisionCheck")) body->setCollisionCheckMask(readMask(text));
  if (const char* text = e->Attribute("enableCollisionResponse")) body->setCollisionResponseMask(readMask(text));

  PhysicsAsset* shape = nullptr;
  {
    // The block ends the life of heap as soon as the shape is built, before the body is touched
    // again.
    SetHeap heap(kHeapGeneral);
    const char* type = e->Attribute("type");
    if (!type) {
      TAV_LOG_AT("Error: no physics asset type defined for actor %s, assuming mesh", name);
      shape = makeMesh(e, name);
    } else if (std::strcmp(type, "Plane") == 0) {
      TAV_LOG_AT("Detected type is Plane");
      shape = makePlane(e);
    } else if (std::strcmp(type, "Sphere") == 0) {
      TAV_LOG_AT("Detected type is Sphere");
      shape = makeSphere(e);
    } else if (std::strcmp(type, "Cube") == 0) {
      TAV_LOG_AT("Detected type is Cube");
      shape = makeCube(e);
    } else if (std::strcmp(type, "PolygonWafer") == 0) {
      TAV_LOG_AT("Detected type is PolygonWafer");
      shape = makeWafer(e);
    } else if (std::strcmp(type, "Mesh") == 0) {
      TAV_LOG_AT("Detected type is Mesh");
      shape = makeMesh(e, name);
    } else {
      TAV_LOG_AT("Error: unrecognized physics asset type defined for actor %s", name);
    }
  }
  // The body keeps the name, pose, locks and masks set so far, but gets no material, inertia or
  // derived state.
  if (!shape) {
    TAV_LOG_AT("Error: Invalid physics asset, cannot proceed with loading");
    return;
  }
  body->setShape(shape);

  readMaterial(e, shape, name);
  // This comes after readMaterial so that the lock wins over a \"mass\" attribute, and before
  // computeInertia so that the inertia is taken from the final mass. Locking the orientation alone
  // leaves the mass as read.
  if (lockPosition) shape->setMass(kPhysicsStaticMass);
  shape->computeInertia();

  PhysicsState& state = body->getCurrentState();
  body->recalculate();
  state.force.clear();
  state.torque.clear();
  // Copied last, with forces cleared and velocities derived, so that both states start out equal.
  body->getPreviousState() = state;

  TAV_LOG_AT("Coll check = %d", static_cast<int32_t>(body->getCollisionCheckMask()));
  TAV_LOG_AT("Coll resp  = %d", static_cast<int32_t>(body->getCollisionResponseMask()));
}
