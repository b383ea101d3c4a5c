/*
 * Hands the console rows the addresses of the world's own fields, so edits need no copy-back step,
 * and reads the counters from the world again at each draw.
 */
#include "engine/physics/ConsoleLayerPhysicsPerf.h"

#include <cstdio>

#include "engine/physics/PhysicsManager.h"

namespace {

constexpr uint32_t kPage = 0;

}  // namespace

// The world must not be null: its addresses are taken here.
ConsoleLayerPhysicsPerf::ConsoleLayerPhysicsPerf(PhysicsManager* world)
    : ConsoleLayerBase(TavWString("Physics Performance")), m_pWorld(world) {
  addTweakable(TavWString("Upd. Rate"), kPage, world->getTimeScaleAddress(), kTweakFloat, 0.0f, 5.0f, 0.1f);
  addTweakable(TavWString("Step Size"), kPage, world->getStepSizeAddress(), kTweakFloat, 0.008f, 0.016f, 0.008f);
  // The type tag must match the field behind the address; this one is an integer although its
  // limits are passed as floats.
  addTweakable(TavWString("Iterations"), kPage, world->getIterationsAddress(), kTweakUInt32, 5.0f, 50.0f, 5.0f);
  addTweakable(TavWString("Lin. Damp"), kPage, world->getLinearDampingAddress(), kTweakFloat, 0.0f, 1.0f, 0.001f);
  addTweakable(TavWString("Ang. Damp"), kPage, world->getAngularDampingAddress(), kTweakFloat, 0.0f, 1.0f, 0.001f);
}

ConsoleLayerPhysicsPerf::~ConsoleLayerPhysicsPerf() {}

// Returns the y below the counters plus a blank row: with h = 10 and the base ending at 100, they
// sit at 110 to 140 and 160 is returned.
int32_t ConsoleLayerPhysicsPerf::draw(int32_t x, int32_t y, int32_t h) {
  y = ConsoleLayerBase::draw(x, y, h) + h;
  // The counters go through the page's own text output, as its rows do.
  char line[64];
  // The cast makes the argument match %d, which variadic calls do not convert.
  std::snprintf(line, sizeof line, "Number of actors: %d", static_cast<int>(m_pWorld->getActors().size()));
  drawText(x, y, line);
  y += h;
  std::snprintf(line, sizeof line, "Number of collisions: %d", static_cast<int>(m_pWorld->getCollisions().size()));
  drawText(x, y, line);
  y += h;
  std::snprintf(line, sizeof line, "Number of arbiters: %d", static_cast<int>(m_pWorld->getArbiters().size()));
  drawText(x, y, line);
  y += h;
  std::snprintf(line, sizeof line, "Number of constraints: %d", static_cast<int>(m_pWorld->getContactCount()));
  drawText(x, y, line);
  return y + 2 * h;
}

void ConsoleLayerPhysicsPerf::onActivated() { getStatus() = TavWString(); }
