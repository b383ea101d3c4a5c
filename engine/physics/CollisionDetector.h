#pragma once
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/containers/Map.h"
#include "engine/core/object/TavObject.h"
#include "engine/physics/PhysicsCollision.h"

class PhysicsActor;

// The collision detector: a sweep and prune along the world's z axis (broad phase) and the
// shape-pair tests (narrow phase).
//
// Broad phase. Each body holds one interval [lower, upper] covering its bounding sphere over the
// last step's sweep along z. The lower bound lives in an IntervalElement taken from a fixed
// pool (allocated once for the whole capacity, so elements never move; the last released is
// the first reused); the upper bound and the body live in an AABBElement stored inside the
// actor map's node (map nodes stay put when other entries are erased, so the element's owner
// pointer stays valid). The sorted list holds element pointers, kept sorted by lower bound
// with an insertion sort that is close to linear from one step to the next. The sweep pairs
// bodies whose z intervals overlap; before the narrow phase it drops a pair whose bounded
// shapes lie apart in x or y by more than any narrow-phase bounding test would accept, which
// changes no result, only the work.
//
// Narrow phase. testPair dispatches on the two shape types: plane against anything, sphere
// against sphere, cube against sphere, and Minkowski portal refinement for every other convex
// pair. Every test fills a PhysicsCollision whose normal points from B towards A.
class CollisionDetector : public TavObject {
public:
  struct AABBElement;

  struct IntervalElement {
    float lower = 0.0f;            // lower bound along z
    AABBElement* owner = nullptr;  // the record inside the actor map's node
    // Kept by each detection for its sweep (which copies them into its entries in the sorted
    // order): the body's filters, and the x and y extent of its bounding sphere over the
    // step's movement and that movement once more (the reach of every narrow-phase bounding
    // test), for bodies of a bounded shape. Two bodies whose extents lie apart in x or y
    // cannot touch in the narrow phase.
    float xLower = 0.0f, xUpper = 0.0f, yLower = 0.0f, yUpper = 0.0f;
    uint32_t checkMask = 0;        // the body's collision-check mask
    bool enabled = false;          // the body is enabled
    bool positionLocked = false;   // the body's position is locked
    bool bounded = false;          // the x and y extent holds (a sphere, cube or mesh of finite size)
  };

  struct AABBElement {
    IntervalElement* interval = nullptr;
    float upper = 0.0f;            // upper bound along z
    PhysicsActor* actor = nullptr;
  };

  // The world's capacity (the warning calls it MAX_COLLISION_DETECTOR_NODES).
  static constexpr uint32_t kDefaultCapacity = 1024;

  explicit CollisionDetector(uint32_t capacity = kDefaultCapacity);
  ~CollisionDetector() override;
  CollisionDetector(const CollisionDetector&) = delete;
  CollisionDetector& operator=(const CollisionDetector&) = delete;

  // False when the pool is exhausted, when the body has no shape, or when it is already held;
  // the interval is computed by the next detection.
  bool addActor(PhysicsActor* actor);
  // False when the body is not held.
  bool removeActor(PhysicsActor* actor);
  bool holds(PhysicsActor* actor) const { return m_actors.find(actor) != m_actors.end(); }
  uint32_t getActorCount() const { return m_actors.size(); }
  uint32_t getFreeCount() const { return m_uFreeCount; }
  uint32_t getCapacity() const { return m_pool.size(); }
  const TavArray<IntervalElement*>& getSortedIntervals() const { return m_sorted; }
  // The interval element of a held body (null when not held).
  const IntervalElement* findInterval(PhysicsActor* actor) const;

  // Appends one record per touching pair to out, keeping out ordered by time of impact (equal
  // times in the order found). dt is the step length.
  void detectCollisions(TavArray<PhysicsCollision>& out, float dt);

  // The narrow phase: true when a contact was written to the record.
  bool testPair(PhysicsActor* first, PhysicsActor* second, PhysicsCollision& record, float dt);
  bool testPlane(PhysicsActor* body, PhysicsActor* plane, PhysicsCollision& record, float dt);
  bool testSphereSphere(PhysicsActor* a, PhysicsActor* b, PhysicsCollision& record, float dt);
  bool testCubeSphere(PhysicsActor* cube, PhysicsActor* sphere, PhysicsCollision& record, float dt);
  bool testConvex(PhysicsActor* a, PhysicsActor* b, PhysicsCollision& record, float dt);

  // Puts the records from index existing on where inserting them one at a time, in their
  // order, each before the first record of a strictly later time (or at the end), would have
  // put them; the records before existing keep their order. Times that are not numbers (never
  // later than anything) and records already out of order included; in O(n log n).
  static void placeByTime(TavArray<PhysicsCollision>& out, uint32_t existing);

private:
  void updateIntervals();
  void sortIntervals();

  // A record's place while placeByTime sorts: the key of its run and where it was.
  struct Keyed {
    float key;
    uint32_t index;
  };

  // One body as the sweep reads it, in the sorted order.
  struct SweepEntry {
    float lower, upper;              // the z interval
    float xLower, xUpper, yLower, yUpper;
    uint32_t checkMask;              // 0 for a disabled body
    bool positionLocked;
    bool bounded;
    PhysicsActor* actor;
  };

  TavArray<IntervalElement*> m_sorted;
  TavMap<AABBElement, PhysicsActor*> m_actors;
  TavArray<IntervalElement> m_pool;
  TavArray<IntervalElement*> m_freeStack;
  uint32_t m_uFreeCount;
  TavArray<SweepEntry> m_sweep;      // sized to the capacity once, like the pool
};

// Geometry helpers of the narrow phase.
// Squared distance from point to centre at most squaredRadius.
bool pointInSphere(const TavVector3D& point, const TavVector3D& centre, float squaredRadius);
// The point projects inside the segment and lies within the radius of that projection.
bool pointNearSegment(const TavVector3D& point, const TavVector3D& start, const TavVector3D& end, float squaredRadius);
// Within the radius of either end or of the segment between them.
bool capsuleContainsPoint(const TavVector3D& point, const TavVector3D& start, const TavVector3D& end,
                          float squaredRadius);
