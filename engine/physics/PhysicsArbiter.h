#pragma once
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/containers/Map.h"
#include "engine/core/math/Vector3D.h"

class PhysicsActor;
class PhysicsArbiter;
// An arbiter in the world's map under its pair key (map nodes stay put while others come and go).
using PhysicsArbiterNode = TavMapNode<PhysicsArbiter, uint32_t>;

// Contact constraints and the arbiter that keeps them for one touching pair of bodies.
//
// A contact is stored in the two bodies' frames, so it follows them as they move; it is kept
// (and warm-started with last step's accumulated normal impulse) while its two anchor points
// stay within kContactTolerance of each other. The normal points from B towards A; the
// accumulated normal impulse never becomes positive (negative values push the pair apart).
// Velocities along the normal are measured with approaching pairs positive.

// Kinds of constraint (getType).
enum PhysicsConstraintType : int32_t {
  kPhysicsConstraintNone = 0,
  kPhysicsConstraintContact = 1,
};

// Anchors further apart than this end a contact at the next pre-step.
constexpr float kContactTolerance = 0.05f;
// Contacts one pair keeps at most.
constexpr uint32_t kMaxContactsPerPair = 4;

class PhysicsConstraint {
public:
  virtual ~PhysicsConstraint() {}
  virtual void preStep(PhysicsActor* a, PhysicsActor* b, float dt);
  virtual void applyImpulse(PhysicsActor* a, PhysicsActor* b, float dt);
  virtual bool isValid(PhysicsActor* a, PhysicsActor* b, float tolerance) const;
  virtual int32_t getType() const { return kPhysicsConstraintNone; }
};

// A non-penetration constraint with position correction, restitution and Coulomb friction
// along one direction (the tangential part of the relative velocity of each pass).
//
// Position correction: penetration up to kContactSlop is tolerated and a quarter of the rest is
// corrected per step (bias = (penetration - slop) x 0.25 / dt). Restitution: in the contact's
// first pre-step after it was set, when the pair approaches faster than
// kRestitutionThreshold, the target separating speed becomes restitution x approach speed
// (the restitution bias is that less the position bias, never below 0). Resting contacts,
// which are set again as they rock, approach slower and never bounce.
class ConstraintContact : public PhysicsConstraint {
public:
  static constexpr float kContactSlop = 0.01f;
  static constexpr float kBiasRate = 0.25f;
  static constexpr float kRestitutionThreshold = 1.0f;

  ConstraintContact() {}
  // (Re)initialises the contact: age 0, no accumulated impulse, the pair's material mixed.
  void setContact(PhysicsActor* a, PhysicsActor* b, const TavVector3D& localA, const TavVector3D& localB,
                  const TavVector3D& normal);
  // Midway between the two anchors, in world coordinates.
  TavVector3D getWorldMidpoint(const PhysicsActor* a, const PhysicsActor* b) const;

  void preStep(PhysicsActor* a, PhysicsActor* b, float dt) override;
  void applyImpulse(PhysicsActor* a, PhysicsActor* b, float dt) override;
  // A contact not yet prepared (age 0) is valid; otherwise its anchors must lie within tolerance.
  bool isValid(PhysicsActor* a, PhysicsActor* b, float tolerance) const override;
  int32_t getType() const override { return kPhysicsConstraintContact; }
  // isValid, then (when valid) the world midpoint and preStep, rotating each anchor once for
  // all three. False, with nothing changed, when the contact is no longer valid.
  bool checkAndPrepare(PhysicsActor* a, PhysicsActor* b, float dt, float tolerance, TavVector3D& midpoint);

  int32_t age = 0;                    // pre-steps since the contact was last set
  float normalMass = 0.0f;            // 1 / K along the normal
  float tangentMass = 0.0f;           // 1 / K along the friction direction
  float bias = 0.0f;                  // position-correction velocity
  float accumulatedImpulse = 0.0f;    // sum of normal impulses, never positive
  float restitutionBias = 0.0f;       // bounce velocity target
  float restitution = 0.0f;           // the pair's restitution
  float friction = 0.0f;              // the pair's friction coefficient
  float biasFactor = 0.0f;            // 0.25 / dt of the last pre-step
  TavVector3D localA;                 // anchor in A's frame
  TavVector3D localB;                 // anchor in B's frame
  TavVector3D normal;                 // world, unit, from B towards A
  TavVector3D tangent;                // friction direction of the last pass
  float previousStep = 0.0f;          // dt of the last pre-step; 0 when just set
  // Kept by the pre-step for the passes, during which orientations stand still.
  TavVector3D armA;                   // anchor A rotated into the world, from A's centre
  TavVector3D armB;                   // anchor B likewise, from B's centre
  float inverseMassSum = 0.0f;        // 1/mA + 1/mB

private:
  // The pre-step from the arms rA, rB and the world anchors pA, pB.
  void prepare(PhysicsActor* a, PhysicsActor* b, float dt, const TavVector3D& rA, const TavVector3D& rB,
               const TavVector3D& pA, const TavVector3D& pB);
};

// An arbiter's list of constraints, with room for kMaxContactsPerPair of them inside itself:
// an arbiter of a crowded step is made without a heap block for its list. Constraints added
// from outside beyond that room move the list to the heap for good. A copy starts empty (an
// arbiter is copied only while its list is empty).
class PhysicsConstraintList : public TavArray<PhysicsConstraint*> {
public:
  PhysicsConstraintList() : TavArray<PhysicsConstraint*>(m_local, kMaxContactsPerPair) {}
  PhysicsConstraintList(const PhysicsConstraintList&) : PhysicsConstraintList() {}
  PhysicsConstraintList& operator=(const PhysicsConstraintList&) = delete;

private:
  PhysicsConstraint* m_local[kMaxContactsPerPair];
};

// The contacts of one touching pair, A having the smaller body id. Stored by value in the
// world's map; it owns its constraints. The contacts it makes live in four slots inside the
// arbiter itself (no allocation per contact, and a pair's contacts lie beside it in memory);
// a constraint put in the list from outside is deleted as usual. An arbiter is copied only
// while its list is empty (the world inserts a fresh one into its map): a copy never shares
// constraints.
//
// The world also threads each body's arbiters into a list of their own (the body holds the
// first, PhysicsActor::getFirstArbiter), through the links below: side 0 continues the list of
// A, side 1 the list of B. A copy starts unlinked, and an assignment keeps the links of the
// arbiter assigned to (they belong to its place in the map, not to its contents).
class PhysicsArbiter {
public:
  struct BodyLinks {
    PhysicsArbiterNode* next[2] = {nullptr, nullptr};  // the next arbiter of A (0) and of B (1)
    PhysicsArbiterNode* previous[2] = {nullptr, nullptr};
  };

  PhysicsArbiter();
  PhysicsArbiter(const PhysicsArbiter& other);
  PhysicsArbiter& operator=(const PhysicsArbiter& other);
  ~PhysicsArbiter();

  void setActors(PhysicsActor* a, PhysicsActor* b) {
    m_pActorA = a;
    m_pActorB = b;
  }
  PhysicsActor* getActorA() const { return m_pActorA; }
  PhysicsActor* getActorB() const { return m_pActorB; }
  TavArray<PhysicsConstraint*>& getConstraints() { return m_constraints; }
  const TavArray<PhysicsConstraint*>& getConstraints() const { return m_constraints; }
  uint32_t getContactCount() const { return m_uContactCount; }
  BodyLinks& getBodyLinks() { return m_links; }
  const BodyLinks& getBodyLinks() const { return m_links; }
  // The side of the body's list this arbiter continues: 0 for A, 1 for B.
  int sideOf(const PhysicsActor* body) const { return body == m_pActorA ? 0 : 1; }
  const TavVector3D& getCentre() const { return m_centre; }

  // Adds or replaces one contact (world points on A and B, the normal from B towards A). The
  // first four are always added; with four, a point within 0.05 of a contact's midpoint
  // replaces it, else the contact nearest the centre is replaced when the new point lies at
  // least as far from the centre, else the point is dropped.
  void addContact(const TavVector3D& pointA, const TavVector3D& pointB, const TavVector3D& normal);
  // Drops the contacts that are no longer valid, recomputes the centre, prepares the rest.
  void preStep(float dt);
  // One solver pass over the constraints.
  void applyImpulses(float dt);
  // Deletes every constraint and empties the list.
  void clearConstraints();

private:
  // A new contact in a free slot (on the general heap when every slot is taken, which only
  // constraints added from outside can cause).
  ConstraintContact* newContact();
  // Destroys a constraint of the list: in place when it sits in a slot, else with delete.
  void releaseConstraint(PhysicsConstraint* constraint);

  PhysicsActor* m_pActorA;
  PhysicsActor* m_pActorB;
  uint32_t m_uContactCount;
  TavVector3D m_centre;
  PhysicsConstraintList m_constraints;
  uint32_t m_uSlotsUsed;  // one bit per slot
  BodyLinks m_links;
  alignas(ConstraintContact) unsigned char m_slots[kMaxContactsPerPair][sizeof(ConstraintContact)];
};
