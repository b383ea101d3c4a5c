// Physics XML: arbitrary text parsed by TinyXML, every "PhysicsActor" element loaded into a body
// and the bodies stepped in one world over a floor. Whatever the attributes, a loaded body has
// no shape or one of the five kinds with whole triangles of its own points, and one second of
// steps leaves every body's state finite.
#include <tinyxml.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/files/XmlResource.h"
#include "engine/kernel/EventManager.h"
#include "engine/physics/PhysicsActor.h"
#include "engine/physics/PhysicsManager.h"
#include "engine/physics/PhysicsMesh.h"
#include "engine/physics/PhysicsShapes.h"
#include "engine/physics/XMLPhysicsLoader.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Inputs and element counts beyond these only make the run slow.
constexpr size_t kMaxInput = 1 << 14;
constexpr size_t kMaxBodies = 12;
constexpr int kSteps = 60;

bool finite(const TavVector3D& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void checkShape(const PhysicsAsset* shape) {
  if (!shape) return;
  const int32_t type = shape->getType();
  TAV_FUZZ_CHECK(type >= kPhysicsAssetPlane && type <= kPhysicsAssetMesh);
  TAV_FUZZ_CHECK(shape->getMass() > 0.0f);
  if (type != kPhysicsAssetMesh) return;
  const PhysicsMesh* mesh = static_cast<const PhysicsMesh*>(shape);
  TAV_FUZZ_CHECK(mesh->getIndices().size() % 3 == 0);
  for (uint32_t i = 0; i < mesh->getIndices().size(); ++i) {
    const int32_t index = mesh->getIndices()[i];
    TAV_FUZZ_CHECK(index >= 0 && static_cast<uint32_t>(index) < mesh->getPoints().size());
  }
}

void collect(TiXmlElement* element, std::vector<TiXmlElement*>& out) {
  for (; element && out.size() < kMaxBodies; element = element->NextSiblingElement()) {
    if (std::strcmp(element->Value(), "PhysicsActor") == 0) out.push_back(element);
    collect(element->FirstChildElement(), out);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavFuzzInit();
  if (size > kMaxInput) return 0;
  TiXmlDocument doc;
  if (!XmlResource::parseText(doc, data, size)) return 0;
  std::vector<TiXmlElement*> elements;
  collect(doc.RootElement(), elements);

  PhysicsManager* world = new PhysicsManager();
  std::vector<std::unique_ptr<PhysicsActor>> bodies;
  {
    PhysicsActor* floor = new PhysicsActor();
    PhysicsPlane* plane = new PhysicsPlane();
    plane->setPlane(TavVector3D(), TavVector3D(0, 1, 0));
    plane->setMass(kPhysicsStaticMass);
    plane->computeInertia();
    floor->setShape(plane);
    floor->setLocks(true, true);
    floor->recalculate();
    bodies.emplace_back(floor);
    world->addActor(floor);
  }
  for (TiXmlElement* element : elements) {
    PhysicsActor* body = new PhysicsActor();
    bodies.emplace_back(body);
    loadPhysicsActor(element, body);
    checkShape(body->getShape());
    world->addActor(body);
  }
  for (int i = 0; i < kSteps; ++i) world->step(world->getStepSize(), true);
  TavVector3D v0, v1, v2, hit;
  (void)world->rayQuery(TavVector3D(0.1f, 10, 0.2f), TavVector3D(0, -1, 0), v0, v1, v2, hit, 0);
  for (const auto& body : bodies) {
    const PhysicsState& s = body->getCurrentState();
    TAV_FUZZ_CHECK(finite(s.position) && finite(s.velocity) && finite(s.angularVelocity));
    TAV_FUZZ_CHECK(std::isfinite(s.orientation.x) && std::isfinite(s.orientation.w));
  }
  for (auto& body : bodies) body->setWorld(nullptr);
  EventManager::retireManager(world);
  return 0;
}
