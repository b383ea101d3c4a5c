#pragma once
#include <cstdint>

#include "engine/kernel/debug/ConsoleLayer.h"

class PhysicsManager;

// The debug console page of one physics world ("Physics Performance"): five values edited in
// place (time scale, step size, solver iterations, linear and angular damping) and four
// counters of the world (bodies, collisions of the last step, arbiters, contacts prepared in
// the last step). The world creates and deletes its page.
class ConsoleLayerPhysicsPerf : public ConsoleLayerBase {
public:
  explicit ConsoleLayerPhysicsPerf(PhysicsManager* world);
  ~ConsoleLayerPhysicsPerf() override;

  uint32_t getPageCount() const override { return 1; }
  int32_t draw(int32_t x, int32_t y, int32_t h) override;
  void onActivated() override;

  PhysicsManager* getWorld() const { return m_pWorld; }

private:
  PhysicsManager* m_pWorld;
};
