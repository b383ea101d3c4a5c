#include <tinyxml.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/files/XmlResource.h"
#include "engine/kernel/EventManager.h"
#include "engine/physics/PhysicsActor.h"
#include "engine/physics/PhysicsManager.h"
#include "engine/physics/XMLPhysicsLoader.h"
#include "tools/tavtool/Command.h"
#include "tools/tavtool/ToolEngine.h"

namespace {

constexpr int kUpdatesPerSecond = 60;
// The longest run the command accepts, in seconds of simulated time.
constexpr double kMaxSeconds = 3600.0;

// Every "PhysicsActor" element of the document, in document order.
void collectBodies(TiXmlElement* element, std::vector<TiXmlElement*>& out) {
  for (; element; element = element->NextSiblingElement()) {
    if (std::strcmp(element->Value(), "PhysicsActor") == 0) out.push_back(element);
    collectBodies(element->FirstChildElement(), out);
  }
}

// A whole decimal number of seconds from 0 to kMaxSeconds; false for anything else.
bool parseSeconds(const char* text, double& seconds) {
  char* end = nullptr;
  seconds = std::strtod(text, &end);
  return end != text && *end == 0 && std::isfinite(seconds) && seconds >= 0.0 && seconds <= kMaxSeconds;
}

std::string utf8(const TavWString& s) {
  std::string out;
  for (uint32_t i = 0; i < s.length(); ++i) {
    const uint16_t c = s.charAt(i);
    out += c < 0x80 ? static_cast<char>(c) : '?';
  }
  return out;
}

}  // namespace

// tavtool physics DATA RESID SECONDS [-v]: loads every "PhysicsActor" element of an XML resource
// as the actor loader does, adds the bodies to one physics world, runs SECONDS of frames at 60
// updates a second through the world's fixed-step update and prints each body's pose (position,
// then the orientation quaternion x, y, z, w). A body the loader or the world refuses is reported
// on stderr and makes the exit code 1; the others still run.
static int runPhysics(int argc, char** argv) {
  bool verbose = false;
  std::vector<const char*> positional;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-v") == 0)
      verbose = true;
    else
      positional.push_back(argv[i]);
  }
  double seconds = 0.0;
  if (positional.size() != 3) return tavtoolUsage(argv[0]);
  if (!parseSeconds(positional[2], seconds)) {
    std::fprintf(stderr, "tavtool physics: SECONDS must be a number from 0 to %g, not \"%s\"\n", kMaxSeconds,
                 positional[2]);
    return 2;
  }

  if (!tavtoolOpenData("physics", positional[0], verbose)) return 1;
  const char* resID = positional[1];
  TavResource* resource = tavtoolLoadResource("physics", positional[0], resID);
  if (!resource) return 1;
  XmlResource* xml = dynamic_cast<XmlResource*>(resource);
  if (!xml || !xml->getDocument()) {
    std::fprintf(stderr, "tavtool physics: %s is not an XML resource of %s\n", resID, positional[0]);
    return 1;
  }
  std::vector<TiXmlElement*> elements;
  collectBodies(xml->getDocument()->RootElement(), elements);
  if (elements.empty()) {
    std::fprintf(stderr, "tavtool physics: %s holds no PhysicsActor element\n", resID);
    return 1;
  }

  int status = 0;
  PhysicsManager* world = new PhysicsManager();  // the EventManager's list holds it
  std::vector<std::unique_ptr<PhysicsActor>> bodies;
  for (TiXmlElement* element : elements) {
    std::unique_ptr<PhysicsActor> body(new PhysicsActor(nullptr));
    loadPhysicsActor(element, body.get());
    const char* id = element->Attribute("id");
    world->addActor(body.get());
    if (world->getActors().find(body.get()) == TavArray<PhysicsActor*>::invalidIndex) {
      std::fprintf(stderr, "tavtool physics: body \"%s\" was refused (see the log with -v)\n", id ? id : "");
      body->setWorld(nullptr);
      status = 1;
      continue;
    }
    bodies.push_back(std::move(body));
  }

  // Frames of 1000 / 60 ms, rounded so that every second holds exactly 1000 ms.
  const long frames = std::lround(seconds * kUpdatesPerSecond);
  for (long i = 0; i < frames; ++i) {
    const long before = (i * 1000 + kUpdatesPerSecond / 2) / kUpdatesPerSecond;
    const long after = ((i + 1) * 1000 + kUpdatesPerSecond / 2) / kUpdatesPerSecond;
    world->update(static_cast<uint32_t>(after - before));
  }

  std::printf("%ld updates, %.3f s, %zu bodies\n", frames, static_cast<double>(frames) / kUpdatesPerSecond,
              bodies.size());
  for (const auto& body : bodies) {
    const TavVector3D& p = body->getPosition();
    const TavQuaternion& q = body->getOrientation();
    std::printf("%s position %.4f %.4f %.4f orientation %.4f %.4f %.4f %.4f\n", utf8(body->getName()).c_str(),
                static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z),
                static_cast<double>(q.x), static_cast<double>(q.y), static_cast<double>(q.z),
                static_cast<double>(q.w));
  }
  if (std::fflush(stdout) != 0) status = 1;
  for (auto& body : bodies) body->setWorld(nullptr);
  EventManager::retireManager(world);
  return status;
}

TAVTOOL_COMMAND(physics, "physics DATA RESID SECONDS [-v]  step the physics actors of an XML resource in one world and print their poses",
                runPhysics);
