// Rigid bodies and their collision shapes read from an arbitrary serial stream: whatever the
// bytes, the body ends with no shape or one of the four shape classes, a mesh keeps only whole
// triangles of its own points, and every query and collision test on it runs to its end.
#include <cstring>
#include <vector>

#include "engine/core/serial/SerialBuffer.h"
#include "engine/physics/CollisionDetector.h"
#include "engine/physics/PhysicsActor.h"
#include "engine/physics/PhysicsMesh.h"
#include "engine/physics/PhysicsShapes.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Inputs beyond this would only make the quadratic cross-section sort slow.
constexpr size_t kMaxInput = 1 << 16;
// Room for what a body read from at most kMaxInput bytes writes back.
constexpr size_t kWriteBuffer = 1 << 20;

void checkShape(const PhysicsAsset* shape) {
  if (!shape) return;
  const int32_t type = shape->getType();
  TAV_FUZZ_CHECK(type >= kPhysicsAssetPlane && type <= kPhysicsAssetMesh);
  if (type != kPhysicsAssetMesh) return;
  const PhysicsMesh* mesh = static_cast<const PhysicsMesh*>(shape);
  TAV_FUZZ_CHECK(mesh->getIndices().size() % 3 == 0);
  for (uint32_t i = 0; i < mesh->getIndices().size(); ++i) {
    const int32_t index = mesh->getIndices()[i];
    TAV_FUZZ_CHECK(index >= 0 && static_cast<uint32_t>(index) < mesh->getPoints().size());
  }
}

void exercise(PhysicsActor& body) {
  const TavVector3D directions[] = {TavVector3D(1, 0, 0), TavVector3D(0, -1, 0), TavVector3D(0.3f, 0.4f, -0.5f),
                                    TavVector3D()};
  for (const TavVector3D& d : directions) {
    (void)body.getSupportPoint(d);
    (void)body.getSweptSupportPoint(d, TavVector3D(0, 0, 1));
    (void)body.getMaxProjection(d);
    (void)body.getMaxAbsProjection(d);
  }
  PhysicsCrossSection section;
  (void)body.getCrossSection(body.getPosition().y, section);
  if (body.getShape()) {
    TavVector3D c0, c1, c2, hit;
    (void)body.getShape()->rayIntersect(TavVector3D(0, 5, -5), TavVector3D(0, -1, 1), c0, c1, c2, hit);
  }
  body.integrateMomentum(0.016f, 0.995f, 0.995f);
  body.integratePosition(0.016f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavFuzzInit();
  if (size > kMaxInput) return 0;
  std::vector<uint8_t> bytes(data, data + size);

  // Two bodies from the one stream, one after the other.
  SerialBuffer in(bytes.data(), bytes.size(), false);
  PhysicsActor a, b;
  a.serialize(in);
  checkShape(a.getShape());
  if (!in.hasFailed()) {
    b.serialize(in);
    checkShape(b.getShape());
  }
  exercise(a);
  exercise(b);

  // The pair through the broad and the narrow phase, against a sphere and a cube as well.
  CollisionDetector detector(8);
  PhysicsActor sphere, cube;
  PhysicsSphere* ball = new PhysicsSphere();
  ball->setRadius(1.0f);
  sphere.setShape(ball);
  PhysicsCube* box = new PhysicsCube();
  box->setBounds(TavVector3D(1, 1, 1));
  cube.setShape(box);
  cube.setPosition(TavVector3D(0.5f, 0.5f, 0.5f));
  for (PhysicsActor* body : {&a, &b, &sphere, &cube}) (void)detector.addActor(body);
  TavArray<PhysicsCollision> out;
  detector.detectCollisions(out, 0.016f);
  PhysicsCollision record;
  PhysicsActor* bodies[] = {&a, &b, &sphere, &cube};
  for (PhysicsActor* x : bodies) {
    for (PhysicsActor* y : bodies) {
      if (x != y && x->getShape() && y->getShape()) (void)detector.testPair(x, y, record, 0.016f);
    }
  }

  // Whatever was read writes back and reads again to the same shape classes. The buffer is
  // made once: a fresh megabyte every run (mapped, zeroed and unmapped by the sanitizer's
  // allocator) cost more than everything else a run does.
  static std::vector<uint8_t> again(kWriteBuffer);
  SerialBuffer out1(again.data(), again.size(), true);
  a.serialize(out1);
  if (!out1.hasFailed()) {
    SerialBuffer in2(again.data(), out1.getOffset(), false);
    PhysicsActor c;
    c.serialize(in2);
    TAV_FUZZ_CHECK(!in2.hasFailed());
    TAV_FUZZ_CHECK((c.getShape() == nullptr) == (a.getShape() == nullptr));
    if (c.getShape()) TAV_FUZZ_CHECK(c.getShape()->getClassID() == a.getShape()->getClassID());
  }
  return 0;
}
