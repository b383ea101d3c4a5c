#pragma once
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/containers/Map.h"
#include "engine/core/math/Vector3D.h"
#include "engine/core/object/Manager.h"
#include "engine/physics/CollisionDetector.h"
#include "engine/physics/ContactSolver.h"
#include "engine/physics/PhysicsArbiter.h"
#include "engine/physics/PhysicsArbiterIndex.h"
#include "engine/physics/PhysicsCollision.h"

class ConsoleLayerPhysicsPerf;
class PhysicsActor;

// A segment or ray query that a caller allocates and registers with a world; the world runs
// every active one after each update and writes its results.
struct IntersectQuery {
  TavVector3D start;       // world
  TavVector3D end;         // segment end, or the ray's direction
  TavVector3D vertex0;     // on a hit: a small surface triangle around it, in the hit body's frame
  TavVector3D vertex1;
  TavVector3D vertex2;
  TavVector3D hitPoint;    // on a hit: the nearest hit point, world
  uint32_t mask = 0;       // a body counts when its flags hold every bit of the mask
  bool isSegment = false;  // segment (start to end) or ray (from start along end)
  bool hit = false;        // result of the last run
  bool active = false;     // only active queries run
};

// The rigid-body world. A Manager on the EventManager's update list (its constructor adds it;
// the list keeps it alive), stepped at a fixed rate: each update adds the frame time (times the
// time scale) to an accumulator and runs whole steps of stepSize while the accumulator exceeds
// one (strictly), at most 0.25 s a frame; with variableStep each update is one step of the whole
// accumulated time.
//
// One step: forces into momenta for every enabled body that is not static (gravity and air drag
// as one step force, except for attached and position-locked bodies); collision detection; one
// arbiter per touching pair (key: the smaller body id << 16 | the other id) gets the contact;
// the solver (pass 0 drops empty arbiters and prepares the rest, the other passes apply
// impulses); positions from velocities for every body.
//
// Bodies are listed in ascending order of mass when added, not owned. Their ids are the low 16
// bits of a running count, skipping ids that a listed body still holds. Bodies read by
// serialize are made (and owned) by the world.
//
// Cost: a step's work and memory follow its touching pairs, however many (a crowd of a
// thousand bodies that all overlap has half a million): a contact finds its pair's arbiter
// through a table by pair key, a body's arbiters are reached through its own list of them
// (PhysicsArbiter::BodyLinks), and the per-step lists double their room as they grow. No pair
// and no contact is left out.
//
// Serial form: stepSize, accumulator (floats), gravity, wind (vectors), airDrag, airDensity
// (floats), the body count (u32), then each body's own form. A step size read outside
// [kMinStepSize, kMaxFrameTime] is refused (logged, the old one kept); the count is checked
// against the bytes that remain before any body is made.
class PhysicsManager : public Manager {
public:
  // Update priority of the physics world (kept for reference; the kernel's list sets the order).
  static constexpr uint16_t kPriority = 400;
  static constexpr uint32_t kDefaultIterations = 10;
  static constexpr float kDefaultStepSize = 0.016f;
  // The most simulated time one update runs with fixed steps.
  static constexpr float kMaxFrameTime = 0.25f;
  // The shortest step a world read from a stream accepts (at most 250 steps a frame).
  static constexpr float kMinStepSize = 0.001f;
  // A ray query is a segment this long.
  static constexpr float kRayLength = 1000000.0f;

  using ArbiterMap = TavMap<PhysicsArbiter, uint32_t>;

  PhysicsManager();
  ~PhysicsManager() override;
  PhysicsManager(const PhysicsManager&) = delete;
  PhysicsManager& operator=(const PhysicsManager&) = delete;

  TAV_CLASS_NAME(PhysicsManager)
  void serialize(Serializer& serializer) override;
  void update(uint32_t milliseconds) override;
  void step(float dt, bool collide);

  // Offers the body to the detector. Accepted: it is listed before the first heavier body,
  // linked to this world (leaving any other) and numbered. Refused (detector full, no shape):
  // the warning is logged and the body is linked but not listed. A body already listed here is
  // left as it is.
  void addActor(PhysicsActor* actor);
  // When the detector held the body: its arbiters go, it is unlisted and unlinked. Otherwise nothing.
  void removeActor(PhysicsActor* actor);
  // Every arbiter of the body of this id drops its contacts (a lock change makes them stale).
  void clearContactsOf(uint16_t id);
  // Every arbiter of the body of this id is erased with its contacts. A body's id is the
  // world's to give (addActor): the arbiters are found through the bodies listed with the id.
  void removeArbitersOf(uint16_t id);

  uint32_t addIntersectQuery(IntersectQuery* query);
  void removeIntersectQuery(IntersectQuery* query);
  // The nearest hit ahead of start along the segment, among the bodies with a shape whose flags
  // hold every bit of mask. On a hit the outputs are written: the shape's triangle around the
  // hit in the body's frame and the hit point in world coordinates.
  bool segmentQuery(const TavVector3D& start, const TavVector3D& end, TavVector3D& vertex0, TavVector3D& vertex1,
                    TavVector3D& vertex2, TavVector3D& hitPoint, uint32_t mask) const;
  bool rayQuery(const TavVector3D& start, const TavVector3D& direction, TavVector3D& vertex0, TavVector3D& vertex1,
                TavVector3D& vertex2, TavVector3D& hitPoint, uint32_t mask) const;

  void setEnvironment(const TavVector3D& gravity, const TavVector3D& wind, float airDrag, float airDensity);
  TavVector3D& getGravity() { return m_gravity; }
  const TavVector3D& getWind() const { return m_wind; }
  float getAirDrag() const { return m_fAirDrag; }
  float getAirDensity() const { return m_fAirDensity; }
  void setDamping(float linear, float angular) {
    m_fLinearDamping = linear;
    m_fAngularDamping = angular;
  }
  void setStepSize(float stepSize, uint32_t iterations) {
    m_fStepSize = stepSize;
    m_uIterations = iterations;
  }
  void setPaused(bool paused) { m_bPaused = paused; }
  void setVariableStep(bool variable) { m_bVariableStep = variable; }
  bool isPaused() const { return m_bPaused; }
  bool isVariableStep() const { return m_bVariableStep; }

  float getStepSize() const { return m_fStepSize; }
  uint32_t getIterations() const { return m_uIterations; }
  float getAccumulator() const { return m_fAccumulator; }
  float getLinearDamping() const { return m_fLinearDamping; }
  float getAngularDamping() const { return m_fAngularDamping; }
  uint32_t getContactCount() const { return m_uContactCount; }
  const TavArray<PhysicsActor*>& getActors() const { return m_actors; }
  const TavArray<PhysicsCollision>& getCollisions() const { return m_collisions; }
  const ArbiterMap& getArbiters() const { return m_arbiters; }
  const TavArray<IntersectQuery*>& getQueries() const { return m_queries; }
  CollisionDetector* getDetector() const { return m_pDetector; }
  ConsoleLayerPhysicsPerf* getPerfPage() const { return m_pPerfPage; }
  uint32_t getNextId() const { return m_uNextId; }

  // The fields the console page edits in place.
  float* getStepSizeAddress() { return &m_fStepSize; }
  uint32_t* getIterationsAddress() { return &m_uIterations; }
  float* getLinearDampingAddress() { return &m_fLinearDamping; }
  float* getAngularDampingAddress() { return &m_fAngularDamping; }

  // The arbiter key of two body ids: the smaller one in the high half.
  static uint32_t pairKey(uint16_t a, uint16_t b);
  static bool keyMatches(uint32_t key, uint16_t id) { return (key >> 16) == id || (key & 0xFFFFu) == id; }

private:
  void applyForces(float dt);
  void recordContacts();
  void solve(float dt);
  void integratePositions(float dt);
  // The next id no listed body holds.
  uint16_t takeId();
  void deleteOwnedActors();
  // The arbiter of a pair key, or nullptr.
  ArbiterMap::Node* findArbiter(uint32_t key) const;
  // A new arbiter of the pair under key, linked into the map (right after hint when the key
  // follows it), the index and its bodies' lists; null when it could not be made. Called on
  // the general heap (an arbiter holds its contacts, which belong there).
  ArbiterMap::Node* makeArbiter(uint32_t key, PhysicsActor* a, PhysicsActor* b, ArbiterMap::Node* hint);
  // Erases an arbiter from the map, the index and its bodies' lists.
  void eraseArbiter(ArbiterMap::Node* node);
  // Puts a new arbiter first in the lists of its two bodies, or takes it out of them.
  void linkArbiter(ArbiterMap::Node* node);
  void unlinkArbiter(ArbiterMap::Node* node);
  // Erases every arbiter in the body's list.
  void removeArbitersOf(PhysicsActor* body);

  uint32_t m_uNextId;
  uint32_t m_uContactCount;
  uint32_t m_uIterations;
  float m_fStepSize;
  float m_fAccumulator;
  TavVector3D m_gravity;
  TavVector3D m_wind;
  float m_fAirDrag;
  float m_fAirDensity;
  bool m_bPaused;
  float m_fLinearDamping;
  float m_fAngularDamping;
  TavArray<PhysicsActor*> m_actors;
  TavArray<PhysicsCollision> m_collisions;
  TavArray<IntersectQuery*> m_queries;
  bool m_bVariableStep;
  ArbiterMap m_arbiters;
  // Every arbiter of the map by its key, while m_bIndexed; once the index could not grow, the
  // lookups walk the map.
  PhysicsArbiterIndex m_arbiterIndex;
  bool m_bIndexed = true;
  CollisionDetector* m_pDetector;
  ConsoleLayerPhysicsPerf* m_pPerfPage;
  // The collisions of this step whose pair has no arbiter yet (recordContacts).
  struct NewPair {
    uint32_t key;        // the pair key
    uint32_t collision;  // the collision's index in m_collisions
  };
  TavArray<NewPair> m_newPairs;
  // Bodies made by serialize (owned; also listed).
  TavArray<PhysicsActor*> m_ownedActors;

  // The passes after the first, over the prepared contacts in the order they visit them
  // (arbiters in key order, each one's constraints in list order).
  ContactSolver m_solver;
};
