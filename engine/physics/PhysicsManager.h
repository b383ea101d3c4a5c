#pragma once
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/object/Manager.h"
#include "engine/physics/CollisionDetector.h"

class PhysicsActor;

// The rigid-body world: it lists its bodies (in ascending order of mass when added; not owned),
// numbers them, and keeps them in its collision detector (capacity 1024 bodies).
//
// This is the world's membership part, which bodies call when they leave or change their locks;
// the fixed-step update, the contact store and the solver build on it.
class PhysicsManager : public Manager {
public:
  // Update priority of the physics world (kept for reference; the kernel's list sets the order).
  static constexpr uint16_t kPriority = 400;

  PhysicsManager();
  ~PhysicsManager() override;
  PhysicsManager(const PhysicsManager&) = delete;
  PhysicsManager& operator=(const PhysicsManager&) = delete;

  TAV_CLASS_NAME(PhysicsManager)

  // Offers the body to the detector. Accepted: it is listed before the first heavier body,
  // linked to this world (leaving any other) and numbered. Refused (detector full, no shape):
  // the warning is logged and the body is linked but not listed. A body already listed here is
  // left as it is.
  void addActor(PhysicsActor* actor);
  // When the detector held the body: unlisted and unlinked. Otherwise nothing.
  void removeActor(PhysicsActor* actor);
  // Drops every contact the world keeps for the body of this id (a lock change makes them stale).
  void clearContactsOf(uint16_t id);

  const TavArray<PhysicsActor*>& getActors() const { return m_actors; }
  CollisionDetector* getDetector() const { return m_pDetector; }
  uint32_t getNextId() const { return m_uNextId; }

private:
  uint32_t m_uNextId;
  TavArray<PhysicsActor*> m_actors;
  CollisionDetector* m_pDetector;
};
